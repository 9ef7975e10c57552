// View modes: which view the frame draws, and how Tab cycles through them.
#include "core/game.h"
#include "core/launch.h"
#include "bike/bike.h"
#include "files/settings.h"
#include "gfx/gfx.h"

#include <cmath>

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
    out->axes[3 + i] = c * y + s * z;  // turned about x so that the view tilts down
    out->axes[6 + i] = -s * y + c * z;
  }
  out->first_person_slot = slot;
}

bool view_camera(SceneCamera* out) {
  if (!track_loaded()) return false;
  *out = SceneCamera{};
  out->fov = (float)settings.fov.value;
  out->first_person_slot = -1;
  int slot = game.watched_slot;
  if (watched_has_bike() && slot >= 0 && slot < BIKE_SLOTS) {
    first_person_camera(slot, out);
    return true;
  }
  // No bike to watch: the free camera's starting place, looking down -z.
  out->axes[0] = out->axes[4] = out->axes[8] = 1;
  return true;
}
