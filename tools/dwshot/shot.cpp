// Setting up a headless race and its pictures (see shot.h).
#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bike/bike.h"
#include "core/core.h"
#include "core/game.h"
#include "core/launch.h"
#include "core/startup.h"
#include "files/files.h"
#include "files/settings.h"
#include "platform/platform.h"
#include "race/race.h"
#include "shot.h"
#include "track/track.h"

GameWindow* shot_window(int width, int height) {
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  GameWindow* w = window_create("Dirtwave bikes", width, height, 24, 8, 16, 0, 0);
  if (!w) return nullptr;
  settings_defaults();  // the shader choice is the game's default
  probe_gl();
  derive_capabilities();
  return w;
}

// Settings are reset to defaults before the render parameters are derived from them. The first
// `robots` slots get robot entrants and every other slot a demo entrant; for robots=3, slots 0 to
// 2 ride as robots. The loop hooks are captureless lambdas that read the globals `track`, `bikes`
// and `race` each time they are called.
bool shot_race(const char* track_name, int robots) {
  launch_defaults();
  settings_defaults();
  render_params_derive();
  startup_default_bike();
  std::string folder = std::string("tracks/") + track_name;
  race_select_track(folder.c_str());
  if (!physics_world_create()) return false;
  static int32_t entrants[RACE_SLOTS];
  for (int i = 0; i < RACE_SLOTS; i++) entrants[i] = i < robots ? ENTRANT_ROBOT : ENTRANT_DEMO;
  if (!race_reset(entrants, false, false, 0, 1000, 0)) {
    std::fprintf(stderr, "can't start a race on '%s'\n", folder.c_str());
    return false;
  }
  loop_hooks.track_loaded = [] { return track.loaded; };
  loop_hooks.slot_has_bike = [](int slot) { return slot >= 0 && slot < BIKE_SLOTS && bikes[slot].in_use; };
  loop_hooks.race_tic_count = [] { return (int)race.clock; };
  game.watched_slot = race.followed_slot;
  view_race_reset(race.followed_slot);
  return true;
}

void shot_spread() {
  int lead = race.followed_slot;
  if (lead < 0 || lead >= BIKE_SLOTS || !bikes[lead].in_use) return;
  const dReal* p = dBodyGetPosition(bikes[lead].bodies[BODY_FRAME]);
  int k = 0;
  for (int s = 0; s < BIKE_SLOTS; s++) {
    if (s == lead || !bikes[s].in_use) continue;
    // Ahead of the leader (-z at rest) and fanned out, each farther than the last.
    double distance = 12 * std::pow(1.18, k), across = std::sin(k * 2.4) * distance * 0.35;
    const dReal* q = dBodyGetPosition(bikes[s].bodies[BODY_FRAME]);
    double x = p[0] + across, z = p[2] - distance;
    // dy is the difference between the ground height at the new spot and at the old one, so the
    // bike keeps its height above the ground when it moves.
    float dy = terrain_height((float)x, (float)z) - terrain_height((float)q[0], (float)q[2]);
    bike_translate(&bikes[s], (float)(x - q[0]), dy, (float)(z - q[2]));
    bike_set_down(&bikes[s]);
    k++;
  }
}

void shot_tics(int count) {
  for (int i = 0; i < count; i++) race_tic();
}

bool shot_camera(int view, SceneCamera* out) {
  // game.view is set before view_camera is called and stays set afterwards.
  game.view = view;
  return view_camera(out);
}

bool shot_write_png(const char* path, int width, int height) {
  std::vector<uint8_t> pixels((size_t)width * height * 3);
  // Pack alignment 1 keeps rows unpadded, so each row is exactly width×3 bytes. With width 17 a
  // row is 51 bytes, which fits the buffer sized above.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  return write_png_rgb(path, pixels.data(), width, height);
}

#include "core/view_local.h"

// Writes the orbit fields of view_state, which comes from the view_local.h header included just
// above.
void orbit_set(double angle, double distance) {
  view_state.orbit_angle = angle;
  view_state.orbit_distance = distance;
}
