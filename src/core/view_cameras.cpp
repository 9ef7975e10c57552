// The track-camera view: the track's TV cameras and the free camera, their
// selection by digit and by timing gate, the aiming controller that follows
// the watched bike or the player's panning, and the free camera's flight.
#include <algorithm>
#include <cmath>

#include "bike/bike.h"
#include "core/game.h"
#include "core/view_local.h"
#include "files/settings.h"
#include "race/race.h"

// std::remainder brings any angle into [-π, π]; for example 3π/2 becomes -π/2, so yaw differences
// take the short way round.
static double wrap_pi(double a) { return std::remainder(a, 2 * M_PI); }

// Moves value toward goal by at most step, without overshooting.
static double approach(double value, double goal, double step) {
  if (value < goal) return std::min(value + step, goal);
  return std::max(value - step, goal);
}

// Zero counts as neither sign, so a zero rate never passes as agreeing with an error.
static bool same_sign(double a, double b) { return (a > 0 && b > 0) || (a < 0 && b < 0); }

// Yaw is measured from +z toward +x and pitch from the horizontal, the same convention
// axes_from_angles turns back into a direction.
static void angles_to(const CameraRecord& cam, const double target[3], double* yaw, double* pitch) {
  double dx = target[0] - cam.position[0], dy = target[1] - cam.position[1], dz = target[2] - cam.position[2];
  *yaw = std::atan2(dx, dz);
  *pitch = std::atan2(dy, std::hypot(dx, dz));
}

// The auto field of view frames a size S at the target's distance: the
// view's full angle is 2 atan(S / d), in degrees.
static double auto_fov(const CameraRecord& cam, const double target[3]) {
  // For example, auto_size equal to the distance gives 2 × 45 = 90 degrees.
  double dx = target[0] - cam.position[0], dy = target[1] - cam.position[1], dz = target[2] - cam.position[2];
  return std::atan2((double)cam.auto_size, std::sqrt(dx * dx + dy * dy + dz * dz)) * (360 / M_PI);
}

void camera_aim(CameraRecord* cam, const CameraAim& aim) {
  const double dt = SECONDS_PER_TIC;
  double ref_yaw = cam->yaw, ref_pitch = cam->pitch, want_yaw, want_pitch;
  // Automatic aim predicts the target one tic ahead to get the angular rate it moves at, clamped
  // to ±2π rad/s, and adds that rate to the aim error only when both point the same way, so the
  // camera never races ahead of a target turning back.
  if (aim.automatic) {
    double y0, p0, y1, p1, ahead[3];
    for (int i = 0; i < 3; i++) ahead[i] = aim.target[i] + aim.velocity[i] * dt;
    angles_to(*cam, aim.target, &y0, &p0);
    angles_to(*cam, ahead, &y1, &p1);
    double wy = std::clamp(wrap_pi(y1 - y0) / dt, -2 * M_PI, 2 * M_PI);
    double wp = std::clamp((p1 - p0) / dt, -2 * M_PI, 2 * M_PI);
    // Right after a switch the reference is the target direction itself, so the error is zero and
    // the new camera starts already on the bike.
    if (aim.just_switched) ref_yaw = y0, ref_pitch = p0;
    double ey = wrap_pi(y0 - ref_yaw), ep = p0 - ref_pitch;
    // The yaw error acts as a rate capped at ±π/2 rad/s; the pitch error is scaled by π/4.
    want_yaw = std::clamp(ey, -M_PI / 2, M_PI / 2) + (same_sign(wy, ey) ? wy : 0);
    want_pitch = (same_sign(wp, ep) ? wp : 0) + ep * M_PI / 4;
    if (cam->auto_size > 0) {
      double goal = auto_fov(*cam, aim.target);
      // The zoom speed is twice the remaining difference plus 1 degree per second; for example, 10
      // degrees off moves 21 degrees/s × dt this tic.
      double step = dt * (2 * std::fabs(goal - cam->fov) + 1);
      cam->fov = (float)(aim.just_switched ? goal : approach(cam->fov, goal, step));
    }
  } else {
    // Full pan input turns at 3π/8 rad/s in yaw and π/4 rad/s in pitch.
    want_yaw = aim.pan_yaw * 3 * M_PI / 8;
    want_pitch = aim.pan_pitch * M_PI / 4;
  }
  if (aim.just_switched) {
    cam->yaw_rate = (float)want_yaw, cam->pitch_rate = (float)want_pitch;
  } else {
    // Rates slew toward the wanted ones by at most π rad/s per second, so aim changes ease in
    // rather than jump.
    cam->yaw_rate = (float)approach(cam->yaw_rate, want_yaw, M_PI * dt);
    cam->pitch_rate = (float)approach(cam->pitch_rate, want_pitch, M_PI * dt);
  }
  cam->yaw = (float)wrap_pi(ref_yaw + cam->yaw_rate * dt);
  cam->pitch = (float)std::clamp(ref_pitch + cam->pitch_rate * dt, -M_PI / 2, M_PI / 2);
}

CameraRecord* selected_camera_record() {
  const TrackCameras* tv = track_cameras();
  int k = view_state.selected_camera;
  // Any index outside the track's cameras, including -1, means the free camera.
  if (k >= 0 && k < tv->count) return &tv->list[k];
  return &view_state.free_camera;
}

void view_select_camera(int digit) {
  // Digit 0 selects -1, the free camera; a digit past the last camera selects the last one. For
  // example, with 3 cameras digit 5 gives index 2, and with none every digit gives the free
  // camera.
  view_state.selected_camera = std::min(digit, track_cameras()->count) - 1;
}

// The camera of the gate the watched rider is heading for, or -1.
static int gate_camera(int slot) {
  int first, normal, starting;
  timing_counts(&first, &normal, &starting);
  // Without normal timing gates there is no gate to head for.
  if (normal <= 0 || slot < 0 || slot >= RACE_SLOTS) return -1;
  int gate = timing_gate_of(race.slots[slot].record.progress);
  if (gate < 0 || gate >= CAMERA_GATES) return -1;
  int cam = track_cameras()->gate_camera[gate];
  return cam < track_cameras()->count ? cam : -1;
}

// Throttle and front brake speed the free camera up and down; it flies
// along its view and never below 2 ft over the ground.
static void free_camera_fly(const double* channels) {
  ViewState& v = view_state;
  const double dt = SECONDS_PER_TIC;
  // Holding throttle adds 80 per second but the decay below takes 60, so speed rises by 20 per
  // second net and hits the 100 cap after 5 s.
  if (channels[CH_THROTTLE] > 0.5) v.free_speed = std::min(v.free_speed + 80 * dt, 100.0);
  if (channels[CH_FRONT_BRAKE] > 0.5) v.free_speed = std::max(v.free_speed - 80 * dt, -100.0);
  v.free_speed = approach(v.free_speed, 0, 60 * dt);
  CameraRecord& c = v.free_camera;
  c.fov = (float)settings.fov.value;
  if (std::fabs(v.free_speed) <= 0.0001) return;
  double step = v.free_speed * dt;
  // The step follows the view direction built in axes_from_angles.
  c.position[0] += (float)(step * std::sin(c.yaw) * std::cos(c.pitch));
  c.position[1] += (float)(step * std::sin(c.pitch));
  c.position[2] += (float)(step * std::cos(c.yaw) * std::cos(c.pitch));
  c.position[1] = (float)std::max((double)c.position[1], camera_ground_height(c.position[0], c.position[2]) + 2);
}

void track_camera_controls(const double* channels) {
  ViewState& v = view_state;
  double dab = channels[CH_SIT_DAB];
  // Only the press edge of the sit/dab channel toggles auto switching, not holding it.
  if (dab > 0.5 && v.last_auto_channel <= 0.5) v.auto_switch = !v.auto_switch;
  v.last_auto_channel = dab;
  int slot = game.watched_slot;
  bool has_bike = slot >= 0 && slot < BIKE_SLOTS && bikes[slot].in_use;
  bool switched = false;
  if (v.auto_switch && has_bike) {
    int cam = gate_camera(slot);
    // While the free camera is selected, auto switching never leaves it.
    if (cam != v.selected_camera && cam != -1 && v.selected_camera != -1) v.selected_camera = cam, switched = true;
  }
  CameraAim aim = {};
  aim.automatic = v.auto_switch;
  aim.just_switched = switched;
  aim.pan_yaw = channels[CH_STEER];
  aim.pan_pitch = channels[CH_SHIFT];
  if (has_bike) {
    const dReal* p = dBodyGetPosition(bikes[slot].bodies[BODY_FRAME]);
    const dReal* vel = dBodyGetLinearVel(bikes[slot].bodies[BODY_FRAME]);
    // While paused the target's velocity is zeroed so the prediction adds no motion.
    for (int i = 0; i < 3; i++) aim.target[i] = p[i], aim.velocity[i] = game.paused ? 0 : vel[i];
  }
  // In automatic mode without a bike there is no target, so the camera stays as it was.
  if (has_bike || !v.auto_switch) camera_aim(selected_camera_record(), aim);
  free_camera_fly(channels);
}

void view_race_reset(int followed_slot) {
  // The free camera is set 5 units above the followed bike and keeps its angles.
  if (followed_slot < 0 || followed_slot >= BIKE_SLOTS || !bikes[followed_slot].in_use) return;
  const dReal* p = dBodyGetPosition(bikes[followed_slot].bodies[BODY_FRAME]);
  CameraRecord& c = view_state.free_camera;
  c.position[0] = (float)p[0], c.position[1] = (float)(p[1] + 5), c.position[2] = (float)p[2];
}

void axes_from_angles(double yaw, double pitch, double axes[9]) {
  double eye[3] = {0, 0, 0};
  // The eye at the origin makes axes_looking_at aim along this direction.
  double ahead[3] = {std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
  axes_looking_at(eye, ahead, axes);
}
