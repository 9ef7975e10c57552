// Riders driven from outside (demo riders, remote riders): posed each tic
// from their history, lifted out of the ground, and, for a while after a
// local bike touches one, simulated and pulled back toward the recorded
// pose by a spring. Also the ghost fade of demo riders.
#include <cmath>
#include <cstring>

#include "files/settings.h"
#include "race/race.h"
#include "replay/replay_local.h"
#include "track/track.h"

// The blend timer of a touched bike (s): simulated above this, posed below.
static const double SIMULATED_ABOVE = 0.25;
static const double PULL_LIMIT = 2500;  // lbf and ft lbf

static void bodies_switch(Bike* bike, bool simulated) {
  for (int i = 0; i < BIKE_BODIES; i++) {
    dBodySetForce(bike->bodies[i], 0, 0, 0);
    dBodySetTorque(bike->bodies[i], 0, 0, 0);
    if (simulated) dBodyEnable(bike->bodies[i]);
    else dBodyDisable(bike->bodies[i]);
  }
}

// The bottom of the rear wheel (its centre plus the wheel's radius along the
// frame's down direction) must not be in the ground.
static void lift_out_of_ground(Bike* bike) {
  if (!terrain_loaded()) return;
  const dReal* c = dBodyGetPosition(bike->bodies[BODY_REAR_WHEEL]);
  const dReal* R = dBodyGetRotation(bike->bodies[BODY_FRAME]);
  const WheelBlock& w = bike->info->rear_wheel;
  double r = (double)w.tire_ring_radius + w.tire_section_radius;
  double bottom[3] = {c[0] - r * R[1], c[1] - r * R[5], c[2] - r * R[9]};
  double ground = terrain_height((float)bottom[0], (float)bottom[2]);
  if (!(bottom[1] < ground)) return;
  bike_translate(bike, 0, (float)(ground - bottom[1]), 0);
}

// The foot goes down quickly while the record says so, and comes up at
// half that speed.
static void dab_follow(Bike* bike, const uint8_t* record) {
  bool dab = (record[SR_FLAGS] & 8) || state_record_rider_down(record);
  float step = dab ? 8.0f / 128 : -4.0f / 128;
  float d = bike->dab_extension + step;
  bike->dab_extension = d < 0 ? 0 : d > 1 ? 1 : d;
}

static void pose_directly(Bike* bike, const uint8_t* pose, const uint8_t* older, const uint8_t* newer, int32_t n) {
  BodyPose a[BIKE_BODIES], b[BIKE_BODIES];
  record_body_poses(bike->info, older, a);
  record_body_poses(bike->info, newer, b);
  state_record_apply(bike, pose);
  body_velocities_set(bike, a, b, n > 0 ? n * TIC_SECONDS : 0);
  lift_out_of_ground(bike);
}

static void limit(double v[3]) {
  double m2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  if (m2 <= PULL_LIMIT * PULL_LIMIT) return;
  double s = PULL_LIMIT / std::sqrt(m2);
  for (int i = 0; i < 3; i++) v[i] *= s;
}

// Spring and damper of the pull at blend time T: free flight first, then a
// spring that ramps up until the bike is posed directly again.
static void pull_constants(double T, double* k, double* c) {
  if (T > 0.75) {
    *k = *c = 0;
  } else if (T > 0.5) {
    double s = (0.75 - T) * 4;
    *k = 5000 * s, *c = -500 * s;
  } else {
    double s = (0.5 - T) * 2;
    *k = 5000 + 45000 * s, *c = -500;
  }
}

static void pull_toward(Bike* bike, double T, const uint8_t* pose, const uint8_t* older, const uint8_t* newer,
                        int32_t n) {
  BodyPose a[BIKE_BODIES], b[BIKE_BODIES], target[BIKE_BODIES];
  record_body_poses(bike->info, older, a);
  record_body_poses(bike->info, newer, b);
  record_body_poses(bike->info, pose, target);
  double k, c, seconds = n > 0 ? n * TIC_SECONDS : 0;
  pull_constants(T, &k, &c);
  dBodyID frame = bike->bodies[BODY_FRAME];
  const dReal* p = dBodyGetPosition(frame);
  const dReal* v = dBodyGetLinearVel(frame);
  const dReal* w = dBodyGetAngularVel(frame);
  const dReal* q = dBodyGetQuaternion(frame);
  dQuaternion now = {q[0], q[1], q[2], q[3]};
  double error[3], turn[3], force[3], torque[3];
  rotation_between(now, target[BODY_FRAME].rotation, error);
  rotation_between(a[BODY_FRAME].rotation, b[BODY_FRAME].rotation, turn);
  for (int i = 0; i < 3; i++) {
    double tv = seconds > 0 ? (b[BODY_FRAME].position[i] - a[BODY_FRAME].position[i]) / seconds : 0;
    double tw = seconds > 0 ? turn[i] / seconds : 0;
    force[i] = k * (target[BODY_FRAME].position[i] - p[i]) + c * (v[i] - tv);
    torque[i] = k * error[i] + c * (w[i] - tw);
  }
  limit(force);
  limit(torque);
  dBodyAddForce(frame, force[0], force[1], force[2]);
  dBodyAddTorque(frame, torque[0], torque[1], torque[2]);
  double steer = -STEERING_RANGE + 2 * STEERING_RANGE * code_fraction(pose + SR_STEERING, 1);
  double steer_error = (steer - dJointGetHingeAngle(bike->joints[JOINT_STEERING])) / 4;
  set_steering(bike, (float)(steer_error < -1 ? -1 : steer_error > 1 ? 1 : steer_error));
  int flags = pose[SR_FLAGS];
  if (!state_record_rider_down(pose)) {
    set_gear(bike, (flags & 7) > 5 ? 5 : flags & 7);
    bike->throttle = (float)(flags >> 4) / 15.0f;
  } else if (!rider_down(bike)) {
    rider_crash(bike);
  }
}

void outside_rider_pose(int slot, int32_t race_clock) {
  if (slot < 0 || slot >= REPLAY_SLOTS || !bikes[slot].in_use) return;
  Bike* bike = &bikes[slot];
  SlotHistory* h = &histories[slot];
  uint8_t pose[STATE_RECORD_BYTES], older[STATE_RECORD_BYTES], newer[STATE_RECORD_BYTES];
  int32_t n = 0;
  bool simulated = h->blend > SIMULATED_ABOVE;
  h->blend = h->blend > TIC_SECONDS ? h->blend - TIC_SECONDS : 0;
  if (!history_pose_at(slot, race_clock < 0 ? 0 : race_clock, pose, older, newer, &n)) return;
  dab_follow(bike, pose);
  if (simulated && h->blend > SIMULATED_ABOVE) {
    pull_toward(bike, h->blend, pose, older, newer, n);
    return;
  }
  bodies_switch(bike, false);
  pose_directly(bike, pose, older, newer, n);
}

void remote_bike_touch(int slot) {
  if (slot < 0 || slot >= REPLAY_SLOTS || !bikes[slot].in_use) return;
  SlotHistory* h = &histories[slot];
  if (h->blend <= 0) {
    h->blend = 1;
    bodies_switch(&bikes[slot], true);
  } else if (h->blend <= SIMULATED_ABOVE) {
    h->blend = SIMULATED_ABOVE;  // a new episode only once this one ran out
  }
}

// ---------------------------------------------------------------------------
// Ghosts
// ---------------------------------------------------------------------------

double ghost_fade(double d, double fade_distance) {
  if (!(fade_distance > 0)) return 1;  // no fade distance: never fades
  double o = (d - fade_distance / 2) / (fade_distance / 2);
  return o < 0 ? 0 : o > 1 ? 1 : o;
}

double ghost_opacity(int slot) {
  if (slot < 0 || slot >= REPLAY_SLOTS || !bikes[slot].in_use) return 0;
  if (race.multiplayer || race.slots[slot].driver != DRIVER_OUTSIDE) return 1;
  for (int s = 0; s < REPLAY_SLOTS; s++) {
    if (!bikes[s].in_use || race.slots[s].driver != DRIVER_LOCAL) continue;
    float a[3], b[3];
    bike_frame_position(&bikes[slot], a);
    bike_frame_position(&bikes[s], b);
    double d = std::sqrt((double)(a[0] - b[0]) * (a[0] - b[0]) + (double)(a[1] - b[1]) * (a[1] - b[1]) +
                         (double)(a[2] - b[2]) * (a[2] - b[2]));
    return ghost_fade(d, settings.ghost_fade_distance.value);
  }
  return 1;
}
