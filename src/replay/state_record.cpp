// The 39-byte state record: a bike and rider quantised into fixed ranges,
// read back onto a bike, and blended between two records.
#include <cmath>
#include <cstring>
#include <initializer_list>

// The rider mount is re-made by the bike code that made it.
#include "bike/bike_local.h"
#include "replay/replay_local.h"
#include "track/track.h"

// Which build made a record: one bit of it rides in bit 0 of the fork byte,
// chosen by the low bits of the engine speed code.
static const uint32_t BUILD_IDENTIFIER = 0x44573036u;  // "DW06"

uint32_t code_get(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; i--) v = v << 8 | p[i];
  return v;
}

void code_put(uint8_t* p, int bytes, uint32_t code) {
  for (int i = 0; i < bytes; i++) p[i] = (uint8_t)(code >> (8 * i));
}

static double clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

static uint32_t max_code(int bytes) { return bytes >= 4 ? 0xffffffffu : (1u << (8 * bytes)) - 1; }

uint32_t fraction_code(double fraction, int bytes) {
  if (!(fraction > 0)) fraction = 0;  // also not-a-number
  if (fraction > 1) fraction = 1;
  return (uint32_t)std::floor(fraction * max_code(bytes) + 0.5);
}

double code_fraction(const uint8_t* p, int bytes) { return (double)code_get(p, bytes) / max_code(bytes); }

static void put(uint8_t* p, int bytes, double v, double lo, double hi) {
  code_put(p, bytes, fraction_code(hi > lo ? (v - lo) / (hi - lo) : 0, bytes));
}

static double get(const uint8_t* p, int bytes, double lo, double hi) { return lo + (hi - lo) * code_fraction(p, bytes); }

double record_world_size() { return terrain.world_size > 0 ? terrain.world_size : 1.0; }
double record_world_floor() { return terrain.world_size > 0 ? terrain.min_height : 0.0; }

static double swingarm_range(const BikeModel* m) { return m->linkage[2] > 0 ? m->linkage[2] : 1.0; }
static double fork_range(const BikeModel* m) { return m->fork_travel > 0 ? m->fork_travel : 1.0; }

static uint8_t flags_byte(const Bike* bike) {
  if (rider_down(bike)) {
    int c = bike->crash_timer;
    int level = (c * 15 - 15) / 127;
    return (uint8_t)(7 | (level > 15 ? 15 : level < 0 ? 0 : level) << 4);
  }
  int gear = bike->gear < 0 ? 0 : bike->gear > 6 ? 6 : bike->gear;
  int throttle = (int)std::floor(clamp01(bike->throttle) * 15 + 0.5);
  return (uint8_t)(gear | (bike->dab_extension > 0 ? 8 : 0) | throttle << 4);
}

void state_record_encode(const Bike* bike, uint8_t out[STATE_RECORD_BYTES]) {
  std::memset(out, 0, STATE_RECORD_BYTES);
  const BikeModel* m = bike->info;
  double S = record_world_size(), H0 = record_world_floor();
  const dReal* p = dBodyGetPosition(bike->bodies[BODY_FRAME]);
  put(out + SR_POSITION, 3, p[0], 0, S);
  put(out + SR_POSITION + 3, 3, p[1], H0, H0 + S);
  put(out + SR_POSITION + 6, 3, p[2], 0, S);
  const dReal* q = dBodyGetQuaternion(bike->bodies[BODY_FRAME]);
  for (int i = 0; i < 4; i++) put(out + SR_FRAME_QUAT + 2 * i, 2, q[i], -1, 1);
  put(out + SR_STEERING, 1, dJointGetHingeAngle(bike->joints[JOINT_STEERING]), -STEERING_RANGE, STEERING_RANGE);
  put(out + SR_SWINGARM, 1, dJointGetHingeAngle(bike->joints[JOINT_SWINGARM]), -swingarm_range(m), 0);
  out[SR_SWINGARM] |= 1;
  put(out + SR_FORK, 1, dJointGetSliderPosition(bike->joints[JOINT_FORK]), -fork_range(m), 0);
  const dReal* r = dBodyGetPosition(bike->bodies[BODY_RIDER]);
  for (int i = 0; i < 3; i++)
    put(out + SR_RIDER_OFFSET + 2 * i, 2, (r[i] - p[i]) * METRES_PER_FOOT, -RIDER_OFFSET_RANGE_M, RIDER_OFFSET_RANGE_M);
  const dReal* rq = dBodyGetQuaternion(bike->bodies[BODY_RIDER]);
  for (int i = 0; i < 4; i++) put(out + SR_RIDER_QUAT + 2 * i, 2, rq[i], -1, 1);
  put(out + SR_FRONT_WHEEL, 1, dJointGetHingeAngle(bike->joints[JOINT_FRONT_AXLE]), -M_PI, M_PI);
  put(out + SR_REAR_WHEEL, 1, dJointGetHingeAngle(bike->joints[JOINT_REAR_AXLE]), -M_PI, M_PI);
  out[SR_FLAGS] = flags_byte(bike);
  put(out + SR_RPM, 2, engine_rpm(bike), 0, RPM_RANGE);
  int bit = (BUILD_IDENTIFIER >> (out[SR_RPM] & 31)) & 1;
  out[SR_FORK] = (uint8_t)((out[SR_FORK] & ~1) | bit);
}

bool state_record_rider_down(const uint8_t record[STATE_RECORD_BYTES]) { return (record[SR_FLAGS] & 7) == 7; }

// Rider down: the mount lets go and the crash timer is held up, so the
// bike's own crash countdown never puts him back on between records.
static void rider_state_apply(Bike* bike, bool down) {
  if (down) {
    if (!rider_down(bike)) dJointAttach(bike->joints[JOINT_RIDER_MOUNT], nullptr, nullptr);
    bike->crash_timer = CRASH_TICS;
  } else if (rider_down(bike)) {
    bike->crash_timer = 0;
    rider_mount_attach(bike);
  }
}

void state_record_apply(Bike* bike, const uint8_t record[STATE_RECORD_BYTES]) {
  if (!bike || !bike->in_use) return;
  bool down = state_record_rider_down(record);
  rider_state_apply(bike, down);
  BodyPose poses[BIKE_BODIES];
  record_body_poses(bike->info, record, poses);
  body_poses_apply(bike, poses);
  int flags = record[SR_FLAGS];
  if (!down) {
    set_gear(bike, (flags & 7) > 5 ? 5 : flags & 7);
    bike->throttle = (float)(flags >> 4) / 15.0f;
  } else {
    bike->throttle = 0;
  }
  bike->engine_speed = (float)(get(record + SR_RPM, 2, 0, RPM_RANGE) / 9.549296585513721);
}

// ---------------------------------------------------------------------------
// Blending two records
// ---------------------------------------------------------------------------

static void blend_field(const uint8_t* a, const uint8_t* b, uint8_t* out, int bytes, double t) {
  double fa = code_fraction(a, bytes), fb = code_fraction(b, bytes);
  code_put(out, bytes, fraction_code(clamp01(fa + t * (fb - fa)), bytes));
}

// Componentwise along the short arc, then normalised (in [-1, 1] space).
static void blend_quaternion(const uint8_t* a, const uint8_t* b, uint8_t* out, double t) {
  double qa[4], qb[4], q[4], dot = 0, len = 0;
  for (int i = 0; i < 4; i++) {
    qa[i] = code_fraction(a + 2 * i, 2) * 2 - 1;
    qb[i] = code_fraction(b + 2 * i, 2) * 2 - 1;
    dot += qa[i] * qb[i];
  }
  for (int i = 0; i < 4; i++) {
    if (dot < 0) qa[i] = -qa[i];
    q[i] = qa[i] + t * (qb[i] - qa[i]);
    len += q[i] * q[i];
  }
  len = std::sqrt(len);
  for (int i = 0; i < 4; i++) code_put(out + 2 * i, 2, fraction_code((len > 0 ? q[i] / len : qb[i]) * 0.5 + 0.5, 2));
}

// Wheel angles as fractions of a turn: a step of more than an eighth of a
// turn backwards is taken as a wrap forwards, and more than seven eighths
// forwards as a wrap backwards.
static void blend_wheel(uint8_t a, uint8_t b, uint8_t* out, double t) {
  double fa = a / 255.0, fb = b / 255.0;
  if (fb < fa - 0.125) fa -= 1;
  else if (fb > fa + 0.875) fb -= 1;
  double f = fa + t * (fb - fa);
  if (f < 0) f += 1;
  *out = (uint8_t)fraction_code(clamp01(f), 1);
}

void state_records_interpolate(const uint8_t a[STATE_RECORD_BYTES], const uint8_t b[STATE_RECORD_BYTES], double t,
                               uint8_t out[STATE_RECORD_BYTES]) {
  uint8_t r[STATE_RECORD_BYTES];
  double u = t < 1 ? t : 1;
  for (int i = 0; i < 3; i++) blend_field(a + 3 * i, b + 3 * i, r + 3 * i, 3, t);
  blend_quaternion(a + SR_FRAME_QUAT, b + SR_FRAME_QUAT, r + SR_FRAME_QUAT, u);
  for (int f : {SR_STEERING, SR_SWINGARM, SR_FORK}) blend_field(a + f, b + f, r + f, 1, u);
  for (int i = 0; i < 3; i++) blend_field(a + SR_RIDER_OFFSET + 2 * i, b + SR_RIDER_OFFSET + 2 * i, r + SR_RIDER_OFFSET + 2 * i, 2, u);
  blend_quaternion(a + SR_RIDER_QUAT, b + SR_RIDER_QUAT, r + SR_RIDER_QUAT, u);
  blend_wheel(a[SR_FRONT_WHEEL], b[SR_FRONT_WHEEL], r + SR_FRONT_WHEEL, u);
  blend_wheel(a[SR_REAR_WHEEL], b[SR_REAR_WHEEL], r + SR_REAR_WHEEL, u);
  r[SR_FLAGS] = a[SR_FLAGS];
  blend_field(a + SR_RPM, b + SR_RPM, r + SR_RPM, 2, u);
  r[SR_SWINGARM] &= (uint8_t)~1;  // made here, not received
  std::memcpy(out, r, STATE_RECORD_BYTES);
}

// ---------------------------------------------------------------------------
// Version-4 records
// ---------------------------------------------------------------------------

// The rider sat rigidly on the frame, somewhere between the model's two
// lean positions; the offset is turned into the world by the frame's
// orientation.
void state_record_from_v4(int model, const uint8_t v4[STATE_RECORD_V4_BYTES], uint8_t out[STATE_RECORD_BYTES]) {
  std::memset(out, 0, STATE_RECORD_BYTES);
  std::memcpy(out, v4, 20);
  std::memcpy(out + SR_FRONT_WHEEL, v4 + 21, 5);
  std::memcpy(out + SR_RIDER_QUAT, v4 + SR_FRAME_QUAT, 8);
  const BikeModel* m = bike_model(model);
  if (!m) m = bike_model(BIKE_DEFAULT_MODEL);
  double f = v4[20] / 255.0;
  double lean = m->rider_lean_min + f * (m->rider_lean_max - m->rider_lean_min);
  double local[3], world[3];
  for (int i = 0; i < 3; i++)
    local[i] = (double)m->rider_position[i] + lean * m->rider_lean_axis[i] - m->frame_position[i];
  dQuaternion q;
  for (int i = 0; i < 4; i++) q[i] = get(v4 + SR_FRAME_QUAT + 2 * i, 2, -1, 1);
  dNormalize4(q);
  dMatrix3 R;
  dRfromQ(R, q);
  for (int i = 0; i < 3; i++) world[i] = R[4 * i] * local[0] + R[4 * i + 1] * local[1] + R[4 * i + 2] * local[2];
  for (int i = 0; i < 3; i++)
    put(out + SR_RIDER_OFFSET + 2 * i, 2, world[i] * METRES_PER_FOOT, -RIDER_OFFSET_RANGE_M, RIDER_OFFSET_RANGE_M);
}
