// View modes: which view the frame draws, and how Tab cycles through them.
#include "core/game.h"
#include "core/launch.h"
#include "bike/bike.h"
#include "files/settings.h"
#include "gfx/gfx.h"
#include "core/view_local.h"

#include <cmath>
#include <cstdio>

static bool track_loaded() { return loop_hooks.track_loaded && loop_hooks.track_loaded(); }
static bool watched_has_bike() { return loop_hooks.slot_has_bike && loop_hooks.slot_has_bike(game.watched_slot); }

void view_update() {
  if (game.view == VIEW_NO_TRACK && track_loaded()) game.view = VIEW_FIRST_PERSON;
  bool riding_view = game.view == VIEW_FIRST_PERSON || game.view == VIEW_CHASE || game.view == VIEW_EDITOR;
  if (game_riding() && !riding_view) game.view = VIEW_FIRST_PERSON;
  if (!watched_has_bike()) game.view = VIEW_TRACK_CAMERA;
  if (!track_loaded()) game.view = VIEW_NO_TRACK;
}

void view_cycle() {
  switch (game.view) {
    case VIEW_FIRST_PERSON:
      game.view = launch.editor ? VIEW_EDITOR : VIEW_CHASE;
      break;
    case VIEW_EDITOR:
      // Leaving the editor: the edited ground is shaded and the bikes set
      // down on it before anyone rides again.
      if (loop_hooks.editor_leave) loop_hooks.editor_leave();
      game.view = VIEW_CHASE;
      break;
    case VIEW_CHASE:
      game.view = VIEW_TRACK_CAMERA;
      break;
    case VIEW_TRACK_CAMERA:
      game.view = VIEW_FIRST_PERSON;
      break;
    default:
      break;
  }
}

// The rider's eyes: a point of the rider body tilted down by
// first_person_angle, carried into the world by the body's pose.
static void first_person_camera(int slot, SceneCamera* out) {
  const dReal* p = dBodyGetPosition(bikes[slot].bodies[BODY_RIDER]);
  const dReal* r = dBodyGetRotation(bikes[slot].bodies[BODY_RIDER]);  // 3 x 4, row-major
  double h = settings.first_person_height.value;
  double local[3] = {0, 0.5 + h * (1.0583830 - 0.5), -0.4 + h * (-1.1933695 + 0.4)};
  for (int i = 0; i < 3; i++)
    out->eye[i] = p[i] + r[i * 4 + 0] * local[0] + r[i * 4 + 1] * local[1] + r[i * 4 + 2] * local[2];
  double a = settings.first_person_angle.value * M_PI / 180.0;
  double c = cos(a), s = sin(a);
  for (int i = 0; i < 3; i++) {
    double y = r[i * 4 + 1], z = r[i * 4 + 2];
    out->axes[0 + i] = r[i * 4 + 0];
    out->axes[3 + i] = c * y - s * z;  // turned about x so that the view tilts down
    out->axes[6 + i] = s * y + c * z;
  }
  out->first_person_slot = slot;
}

ViewState view_state = {0, 10, 5, {0, 0, -1}, -1, {{0, 0, 0}, 0, 0, 0, 0, 90, 0}, 0, false, 0};

// Under --print-orientation every first-person frame prints the race time,
// the eye and the camera's x and z axes.
static void print_orientation(const SceneCamera& c) {
  double t = loop_hooks.race_tic_count ? loop_hooks.race_tic_count() * SECONDS_PER_TIC : 0;
  std::printf("t=%f p0=%f p1=%f p2=%f x0=%f x1=%f x2=%f z0=%f z1=%f z2=%f\n", t, c.eye[0], c.eye[1], c.eye[2],
              c.axes[0], c.axes[1], c.axes[2], c.axes[6], c.axes[7], c.axes[8]);
}

static void chase_view(int slot, SceneCamera* out) {
  double centre[3];
  chase_camera(&bikes[slot], game_riding(), out->eye, centre);
  axes_looking_at(out->eye, centre, out->axes);
}

static void track_camera_view(SceneCamera* out) {
  int count;
  const CameraKey* keys = keycam_keys(&count);
  double clock = loop_hooks.race_tic_count ? loop_hooks.race_tic_count() : 0, fov;
  if (keycam_mode() && keycam_pose(keys, count, clock, out->eye, out->axes, &fov)) {
    out->fov = (float)fov;
    return;
  }
  const CameraRecord* c = selected_camera_record();
  for (int i = 0; i < 3; i++) out->eye[i] = c->position[i];
  axes_from_angles(c->yaw, c->pitch, out->axes);
  out->fov = c->fov;
}

bool view_camera(SceneCamera* out) {
  if (!track_loaded() || game.view == VIEW_NO_TRACK) return false;
  *out = SceneCamera{};
  out->fov = (float)settings.fov.value;
  out->first_person_slot = -1;
  int slot = game.watched_slot;
  bool bike = watched_has_bike() && slot >= 0 && slot < BIKE_SLOTS;
  switch (bike ? game.view : VIEW_TRACK_CAMERA) {
    case VIEW_FIRST_PERSON:
      first_person_camera(slot, out);
      if (launch.print_orientation) print_orientation(*out);
      break;
    case VIEW_CHASE:
    case VIEW_EDITOR:  // the editor's own camera joins here; until then it chases
      chase_view(slot, out);
      break;
    default:
      track_camera_view(out);
      break;
  }
  return true;
}

void view_camera_controls(const double* channels) {
  if (game.view == VIEW_CHASE) orbit_controls(channels);
  else if (game.view == VIEW_TRACK_CAMERA) track_camera_controls(channels);
}
