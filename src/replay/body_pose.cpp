// A state record as the poses of a bike's seven bodies: the frame where the
// record puts it, the fork turned about the steering axis and slid along it,
// the swingarm turned about its pivot, the wheels turned on their axles and
// the rider where the record puts him. The joints were made with every body
// at its catalogue place and unrotated, so a joint value of 0 is that place.
#include <cmath>
#include <cstring>

#include "replay/replay_local.h"

// The solver measures a hinge's angle as the turn of its first body against
// its second: the fork and the swingarm are first bodies against the frame,
// the wheels second bodies against their carriers. The fork slider's
// position grows as the upper body moves up the axis from the lower one.
static const double FIRST_BODY_TURN = 1.0;
static const double SLIDER_UPPER_MOVE = 1.0;

static void quat_axis_angle(dQuaternion q, const double axis[3], double angle) {
  dQFromAxisAndAngle(q, axis[0], axis[1], axis[2], angle);
}

// v rotated by unit quaternion q.
static void quat_rotate(const dQuaternion q, const double v[3], double out[3]) {
  dMatrix3 R;
  dRfromQ(R, q);
  for (int i = 0; i < 3; i++) out[i] = R[4 * i] * v[0] + R[4 * i + 1] * v[1] + R[4 * i + 2] * v[2];
}

static void quat_from_record(const uint8_t* p, dQuaternion q) {
  for (int i = 0; i < 4; i++) q[i] = code_fraction(p + 2 * i, 2) * 2 - 1;
  double len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  if (!(len > 1e-9)) {
    q[0] = 1, q[1] = q[2] = q[3] = 0;
    return;
  }
  for (int i = 0; i < 4; i++) q[i] /= len;
}

// A pose given in the frame's rest coordinates (point relative to the
// frame's rest centre, rotation relative to the frame) carried into the
// world by the frame's pose.
static void to_world(const BodyPose& frame, const double local[3], const dQuaternion local_rotation, BodyPose* out) {
  double w[3];
  quat_rotate(frame.rotation, local, w);
  for (int i = 0; i < 3; i++) out->position[i] = frame.position[i] + w[i];
  dQMultiply0(out->rotation, frame.rotation, local_rotation);
}

struct RecordValues {
  double steering, swingarm, fork, front_wheel, rear_wheel;  // rad, rad, ft, rad, rad
};

static RecordValues record_values(const BikeModel* m, const uint8_t* r) {
  RecordValues v;
  double swing = m->linkage[2] > 0 ? m->linkage[2] : 1.0, travel = m->fork_travel > 0 ? m->fork_travel : 1.0;
  v.steering = -STEERING_RANGE + 2 * STEERING_RANGE * code_fraction(r + SR_STEERING, 1);
  v.swingarm = -swing + swing * code_fraction(r + SR_SWINGARM, 1);
  v.fork = -travel + travel * code_fraction(r + SR_FORK, 1);
  v.front_wheel = -M_PI + 2 * M_PI * code_fraction(r + SR_FRONT_WHEEL, 1);
  v.rear_wheel = -M_PI + 2 * M_PI * code_fraction(r + SR_REAR_WHEEL, 1);
  return v;
}

static void rel(const float* p, const float* origin, double out[3]) {
  for (int i = 0; i < 3; i++) out[i] = (double)p[i] - origin[i];
}

static void front_end_poses(const BikeModel* m, const RecordValues& v, const BodyPose& frame, BodyPose* out) {
  const double x_axis[3] = {1, 0, 0};
  double axis[3], head[3], lower[3], wheel[3], len = 0;
  for (int i = 0; i < 3; i++) {
    axis[i] = (double)m->steering_head[i] - m->fork_lower_position[i];
    len += axis[i] * axis[i];
  }
  len = std::sqrt(len);
  for (int i = 0; i < 3; i++) axis[i] = len > 0 ? axis[i] / len : (i == 1);
  rel(m->steering_head, m->frame_position, head);
  rel(m->fork_lower_position, m->steering_head, lower);
  rel(m->front_wheel.center, m->steering_head, wheel);
  dQuaternion steer, spin, wheel_rotation;
  quat_axis_angle(steer, axis, FIRST_BODY_TURN * v.steering);
  to_world(frame, head, steer, &out[BODY_FORK_UPPER]);
  // The lower leg and the wheel slide down the axis as the fork extends.
  double slide = -SLIDER_UPPER_MOVE * v.fork, p[3], q[3];
  quat_rotate(steer, lower, p);
  quat_rotate(steer, wheel, q);
  for (int i = 0; i < 3; i++) {
    p[i] += head[i] + slide * axis[i];
    q[i] += head[i] + slide * axis[i];
  }
  to_world(frame, p, steer, &out[BODY_FORK_LOWER]);
  quat_axis_angle(spin, x_axis, -FIRST_BODY_TURN * v.front_wheel);
  dQMultiply0(wheel_rotation, steer, spin);
  to_world(frame, q, wheel_rotation, &out[BODY_FRONT_WHEEL]);
}

static void rear_end_poses(const BikeModel* m, const RecordValues& v, const BodyPose& frame, BodyPose* out) {
  const double x_axis[3] = {1, 0, 0};
  double pivot[3], arm[3], wheel[3], p[3], q[3];
  rel(m->swingarm_pivot, m->frame_position, pivot);
  rel(m->swingarm_position, m->swingarm_pivot, arm);
  rel(m->rear_wheel.center, m->swingarm_pivot, wheel);
  dQuaternion turn, spin, wheel_rotation;
  quat_axis_angle(turn, x_axis, FIRST_BODY_TURN * v.swingarm);
  quat_rotate(turn, arm, p);
  quat_rotate(turn, wheel, q);
  for (int i = 0; i < 3; i++) p[i] += pivot[i], q[i] += pivot[i];
  to_world(frame, p, turn, &out[BODY_SWINGARM]);
  quat_axis_angle(spin, x_axis, -FIRST_BODY_TURN * v.rear_wheel);
  dQMultiply0(wheel_rotation, turn, spin);
  to_world(frame, q, wheel_rotation, &out[BODY_REAR_WHEEL]);
}

void record_body_poses(const BikeModel* m, const uint8_t record[STATE_RECORD_BYTES], BodyPose out[BIKE_BODIES]) {
  double S = record_world_size(), H0 = record_world_floor();
  BodyPose& frame = out[BODY_FRAME];
  frame.position[0] = S * code_fraction(record + SR_POSITION, 3);
  frame.position[1] = H0 + S * code_fraction(record + SR_POSITION + 3, 3);
  frame.position[2] = S * code_fraction(record + SR_POSITION + 6, 3);
  quat_from_record(record + SR_FRAME_QUAT, frame.rotation);
  RecordValues v = record_values(m, record);
  front_end_poses(m, v, frame, out);
  rear_end_poses(m, v, frame, out);
  BodyPose& rider = out[BODY_RIDER];
  for (int i = 0; i < 3; i++) {
    double metres = -RIDER_OFFSET_RANGE_M + 2 * RIDER_OFFSET_RANGE_M * code_fraction(record + SR_RIDER_OFFSET + 2 * i, 2);
    rider.position[i] = frame.position[i] + metres / METRES_PER_FOOT;
  }
  quat_from_record(record + SR_RIDER_QUAT, rider.rotation);
}

void body_poses_apply(Bike* bike, const BodyPose poses[BIKE_BODIES]) {
  for (int i = 0; i < BIKE_BODIES; i++) {
    dBodySetPosition(bike->bodies[i], poses[i].position[0], poses[i].position[1], poses[i].position[2]);
    dBodySetQuaternion(bike->bodies[i], poses[i].rotation);
  }
}

void rotation_between(const dQuaternion a, const dQuaternion b, double out[3]) {
  dQuaternion d;
  dQMultiply2(d, b, a);  // b * conj(a): the world turn from a to b
  if (d[0] < 0)
    for (double& c : d) c = -c;
  double s = std::sqrt(d[1] * d[1] + d[2] * d[2] + d[3] * d[3]);
  double angle = 2 * std::atan2(s, d[0]);
  for (int i = 0; i < 3; i++) out[i] = s > 1e-12 ? d[i + 1] / s * angle : 2 * d[i + 1];
}

void body_velocities_set(Bike* bike, const BodyPose a[BIKE_BODIES], const BodyPose b[BIKE_BODIES], double seconds) {
  for (int i = 0; i < BIKE_BODIES; i++) {
    double v[3], w[3];
    for (int k = 0; k < 3; k++) v[k] = seconds > 0 ? (b[i].position[k] - a[i].position[k]) / seconds : 0;
    rotation_between(a[i].rotation, b[i].rotation, w);
    for (double& c : w) c = seconds > 0 ? c / seconds : 0;
    dBodySetLinearVel(bike->bodies[i], v[0], v[1], v[2]);
    dBodySetAngularVel(bike->bodies[i], w[0], w[1], w[2]);
  }
}
