// dwshot: pictures of a race from the game's views, headless: the whole
// scene, or the bikes and riders alone (--bikes-only).
//   dwshot --track NAME [--robots N] [--spread] [--tics T] [--view first|chase|tv]
//          [--hide-rider] [--bikes-only] [--size WxH] [--fov DEG] [--orbit ANGLE,DISTANCE]
//          [--keycam NAME] --out FILE.png
//   dwshot --loading TEXT [--size WxH] --out FILE.png
// --keycam reads the keyframes "@keycam/NAME" and shows the track-camera
// view in keycam mode; --loading draws the loading screen with TEXT.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bike/bike.h"
#include "core/game.h"
#include "core/startup.h"
#include "files/settings.h"
#include "gfx/gfx.h"
#include "platform/platform.h"
#include "ride.h"
#include "shot.h"

struct ShotArgs {
  const char* track = nullptr;
  const char* out = nullptr;
  const char* keycam = nullptr;   // keyframe file name
  const char* loading = nullptr;  // loading-screen text
  int robots = 1, tics = 256, view = VIEW_CHASE, width = 1280, height = 720;
  bool spread = false, hide_rider = false, bikes_only = false;
  double fov = 0;                        // 0: the setting's
  double orbit_angle = 0, orbit_distance = 10;
};

static bool parse(int argc, char** argv, ShotArgs* a) {
  for (int i = 1; i < argc; i++) {
    const char* o = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!std::strcmp(o, "--spread")) a->spread = true;
    else if (!std::strcmp(o, "--hide-rider")) a->hide_rider = true;
    else if (!std::strcmp(o, "--bikes-only")) a->bikes_only = true;
    else if (!v) return std::fprintf(stderr, "dwshot: '%s' needs a value\n", o), false;
    else if (!std::strcmp(o, "--track")) a->track = v, i++;
    else if (!std::strcmp(o, "--out")) a->out = v, i++;
    else if (!std::strcmp(o, "--keycam")) a->keycam = v, a->view = VIEW_TRACK_CAMERA, i++;
    else if (!std::strcmp(o, "--loading")) a->loading = v, i++;
    else if (!std::strcmp(o, "--robots")) a->robots = std::atoi(v), i++;
    else if (!std::strcmp(o, "--tics")) a->tics = std::atoi(v), i++;
    else if (!std::strcmp(o, "--fov")) a->fov = std::atof(v), i++;
    else if (!std::strcmp(o, "--orbit") && std::sscanf(v, "%lf,%lf", &a->orbit_angle, &a->orbit_distance) == 2) i++;
    else if (!std::strcmp(o, "--size") && std::sscanf(v, "%dx%d", &a->width, &a->height) == 2) i++;
    else if (!std::strcmp(o, "--view")) {
      a->view = !std::strcmp(v, "first") ? VIEW_FIRST_PERSON : !std::strcmp(v, "tv") ? VIEW_TRACK_CAMERA : VIEW_CHASE;
      i++;
    } else return std::fprintf(stderr, "dwshot: unknown option '%s'\n", o), false;
  }
  if (a->robots < 1 || a->robots > BIKE_SLOTS || a->width < 16 || a->height < 16 || a->tics < 0)
    return std::fprintf(stderr, "dwshot: --robots 1..160, --size at least 16x16, --tics >= 0\n"), false;
  if (a->out && (a->track || a->loading)) return true;
  return std::fprintf(stderr, "dwshot: --out and one of --track or --loading are required\n"), false;
}

// The loading screen with a message, as the track load shows it.
static int loading_shot(const ShotArgs& a) {
  startup_fonts();
  loading_frame_draw(a.loading, a.width, a.height);
  bool ok = shot_write_png(a.out, a.width, a.height);
  std::printf("loading=\"%s\" written=%d\n", a.loading, ok ? 1 : 0);
  return ok ? 0 : 1;
}

int main(int argc, char** argv) {
  ShotArgs a;
  if (!parse(argc, argv, &a)) return 1;
  ride_find_data(argv[0]);
  GameWindow* window = shot_window(a.width, a.height);
  if (!window) return std::fprintf(stderr, "dwshot: no GL window\n"), 1;
  if (a.loading) {
    int status = loading_shot(a);
    window_destroy(window);
    return status;
  }
  if (!shot_race(a.track, a.robots)) return 1;
  if (a.spread) shot_spread();
  shot_tics(a.tics);
  choice_set_by_name(&settings.hide_rider, a.hide_rider ? "Yes" : "No");
  if (a.fov > 0) real_set(&settings.fov, a.fov);
  orbit_set(a.orbit_angle, a.orbit_distance);
  if (a.keycam && (!keycam_readkeys(a.keycam) || (!keycam_mode() && !keycam_toggle())))
    return std::fprintf(stderr, "dwshot: no keyframes in '%s'\n", a.keycam), 1;
  SceneCamera camera;
  if (!shot_camera(a.view, &camera)) return std::fprintf(stderr, "dwshot: no camera for that view\n"), 1;
  if (a.bikes_only) bikes_only_frame(camera, a.width, a.height);
  else scene_draw(camera, a.width, a.height);
  bool ok = shot_write_png(a.out, a.width, a.height);
  std::printf("eye=%.2f,%.2f,%.2f polygons=%ld written=%d\n", camera.eye[0], camera.eye[1], camera.eye[2],
              model_stats.polygons, ok ? 1 : 0);
  window_destroy(window);
  return ok ? 0 : 1;
}
