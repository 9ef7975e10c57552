// The chase view: a camera behind the watched bike, looking along its way,
// or orbiting it when the player isn't riding.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "bike/bike.h"
#include "core/game.h"
#include "core/launch.h"
#include "core/view_local.h"
#include "files/settings.h"

static void horizontal_unit(const double v[3], double out[3], double* length) {
  *length = std::hypot(v[0], v[2]);
  out[1] = 0;
  out[0] = *length > 0 ? v[0] / *length : 0;
  out[2] = *length > 0 ? v[2] / *length : 0;
}

// The way the bike is going, flat on the ground. A bike pointing straight up
// or down, standing still, or sliding against its own heading gives no
// direction: the camera keeps the last one it had.
static void riding_direction(const Bike* bike, double out[3]) {
  const dReal* r = dBodyGetRotation(bike->bodies[BODY_FRAME]);
  const dReal* v = dBodyGetLinearVel(bike->bodies[BODY_FRAME]);
  double forward[3] = {-r[2], -r[6], -r[10]}, velocity[3] = {v[0], v[1], v[2]};
  double heading[3], course[3], heading_len, speed;
  horizontal_unit(forward, heading, &heading_len);
  horizontal_unit(velocity, course, &speed);
  double w = 0;
  if (std::strcmp(choice_name(&settings.rigid_camera), "Yes") != 0) w = std::clamp((speed - 10) * 0.05, 0.0, 1.0);
  double blend[3] = {heading[0] + (course[0] - heading[0]) * w, 0, heading[2] + (course[2] - heading[2]) * w};
  double unit[3], len;
  horizontal_unit(blend, unit, &len);
  double* last = view_state.chase_direction;
  if (len > 1e-6 && std::isfinite(len)) std::memcpy(last, unit, sizeof unit);
  else if (last[0] == 0 && last[2] == 0) last[2] = -1;  // nothing yet: the way a bike faces at rest
  std::memcpy(out, last, 3 * sizeof(double));
}

void chase_camera(const Bike* bike, bool riding, double eye[3], double centre[3]) {
  dBodyID frame = bike->bodies[BODY_FRAME];
  dVector3 c;
  dBodyGetRelPointPos(frame, launch.chase_center[0], launch.chase_center[1], launch.chase_center[2], c);
  for (int i = 0; i < 3; i++) centre[i] = c[i];
  double dir[3], distance, height;
  if (riding) {
    riding_direction(bike, dir);
    distance = settings.third_person_distance.value;
    height = settings.third_person_height.value;
  } else {
    dir[0] = std::sin(view_state.orbit_angle), dir[1] = 0, dir[2] = std::cos(view_state.orbit_angle);
    distance = view_state.orbit_distance;
    height = view_state.orbit_height;
  }
  eye[0] = centre[0] - dir[0] * distance;
  eye[2] = centre[2] - dir[2] * distance;
  eye[1] = std::max(camera_ground_height(eye[0], eye[2]) + 5, centre[1] + height);
}

void orbit_controls(const double* channels) {
  ViewState& v = view_state;
  v.orbit_angle += channels[CH_STEER] * 2 * M_PI / 1024;
  v.orbit_angle = std::remainder(v.orbit_angle, 2 * M_PI);
  if (channels[CH_THROTTLE] > 0.5) v.orbit_distance = std::max(v.orbit_distance - 1.0 / 64, 0.25);
  if (channels[CH_FRONT_BRAKE] > 0.5) v.orbit_distance += 1.0 / 64;
  v.orbit_height += SECONDS_PER_TIC * channels[CH_SHIFT];
}

void axes_looking_at(const double eye[3], const double centre[3], double axes[9]) {
  double z[3] = {eye[0] - centre[0], eye[1] - centre[1], eye[2] - centre[2]};
  double n = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
  if (!(n > 1e-9)) z[0] = 0, z[1] = 0, z[2] = 1, n = 1;
  for (double& k : z) k /= n;
  // right = up x backward; straight down or up, any right will do
  double x[3] = {z[2], 0, -z[0]};
  double m = std::hypot(x[0], x[2]);
  if (m < 1e-9) x[0] = 1, x[2] = 0, m = 1;
  x[0] /= m, x[2] /= m;
  double y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
  for (int i = 0; i < 3; i++) axes[i] = x[i], axes[3 + i] = y[i], axes[6 + i] = z[i];
}
