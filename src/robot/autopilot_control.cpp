// The auto pilot's controllers. The path controller aims at a point a
// little ahead on the path, turns the curve to it into a lean and a roll
// rate the steering tracks, limits the lean to what the ground grips, and
// holds the line's speed, slowing for jumps and for slower bikes ahead.
// The recovery controller brings a robot that lost its path back to it.
//
// Lean and roll here are positive to the left (the sense of the frame's
// spin about its own backward axis).
#include <cmath>

#include "bike/bike.h"
#include "race/race.h"
#include "robot/robot_local.h"
#include "track/track.h"

static double clampd(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

// What the controllers know about the bike this tic.
struct Motion {
  float frame[3];     // ft
  float velocity[3];  // ft/s
  double v;           // speed
  double b[3], s[3];  // backward along the velocity, and the side axis (right)
  double lean;        // rad, positive left
  double spin[3];     // frame spin in its own axes (rad/s)
  double g;           // load of the turn in g (see motion_of)
  double radius;      // present turning radius (ft), signed: centre at frame + radius * s
};

static void motion_of(const Bike* bike, Motion* m) {
  bike_frame_position(bike, m->frame);
  bike_frame_velocity(bike, m->velocity);
  const float* V = m->velocity;
  m->v = std::sqrt(V[0] * V[0] + V[1] * V[1] + V[2] * V[2]);
  if (m->v > 0) m->b[0] = -V[0] / m->v, m->b[1] = -V[1] / m->v, m->b[2] = -V[2] / m->v;
  else m->b[0] = 0, m->b[1] = 0, m->b[2] = 1;
  m->s[0] = m->b[2], m->s[1] = 0, m->s[2] = -m->b[0];
  m->lean = -lean_angle(bike);
  float w[3];
  bike_frame_spin(bike, w);
  for (int k = 0; k < 3; k++) m->spin[k] = w[k];
  // The turn is taken at 1 g. The tyres' contact forces would give the
  // load, but those of a single tic spike at every whoop and landing: read
  // as the load of the turn, a spike makes the present turn look several
  // times tighter than it is, the desired radius overcorrects three times
  // that error, and the robot leaves its line. (Limiting how fast the load
  // may rise instead did no better.)
  m->g = 1;
  m->radius = turning_radius(m->v, m->g, m->lean);
}

double turning_radius(double v, double g, double lean) {
  // Upright the circle is a straight line: a very large radius, never a
  // division by zero.
  double t = std::tan(lean);
  if (!(std::fabs(t) >= 1e-6)) t = t < 0 ? -1e-6 : 1e-6;
  return -v * v / (32 * std::fmax(g, 1.0) * t);
}

double jump_time(double distance, double v, int samples) {
  // At a standstill a jump ahead is as far off as can be; one right here
  // is now.
  double travel = v > 1e-3 ? distance / v : (distance > 1e-3 ? 1e6 : 0);
  return samples / 4.0 + travel;
}

static int first_airborne_pair(const RobotState* r, int i) {
  const LineSample* p = (const LineSample*)r->path.items;
  for (int j = (i < 0 ? 0 : i); j <= i + 19 && j + 1 < r->path.count; j++)
    if (p[j].speed < 0 && p[j + 1].speed < 0) return j;
  return -1;
}

static double time_to_jump(const Motion& m, const LineSample& si, int i, int j) {
  if (j < 0) return 1e6;
  double d = std::sqrt(std::pow(si.x - m.frame[0], 2) + std::pow(si.y - m.frame[1], 2) + std::pow(si.z - m.frame[2], 2));
  return jump_time(d, m.v, j - i);
}

// ---------------------------------------------------------------------------
// Traffic
// ---------------------------------------------------------------------------

// A footprint: 2 ft to each side, from 4 ft behind the frame to 4 ft plus
// the speed ahead, along the direction of travel.
struct Footprint {
  double c[2], d[2];  // frame (x, z) and unit direction of travel
  double back, front;
};

static Footprint footprint_of(const Bike* bike) {
  Footprint f;
  float p[3], v[3];
  bike_frame_position(bike, p);
  bike_frame_velocity(bike, v);
  double len = std::hypot(v[0], v[2]);
  f.c[0] = p[0], f.c[1] = p[2];
  if (len > 1e-3) {
    f.d[0] = v[0] / len, f.d[1] = v[2] / len;
  } else {
    float r[9];
    bike_frame_rotation(bike, r);
    double h = std::hypot(r[2], r[8]);
    f.d[0] = h > 0 ? -r[2] / h : 0, f.d[1] = h > 0 ? -r[8] / h : -1;
  }
  f.back = 4, f.front = 4 + bike_speed(bike);
  return f;
}

// The extent of a footprint along an axis.
static void project(const Footprint& f, const double axis[2], double* lo, double* hi) {
  double c = f.c[0] * axis[0] + f.c[1] * axis[1];
  double along = f.d[0] * axis[0] + f.d[1] * axis[1], across = -f.d[1] * axis[0] + f.d[0] * axis[1];
  double a0 = -f.back * along, a1 = f.front * along;
  double mid = c + (a0 + a1) / 2, half = std::fabs(a1 - a0) / 2 + 2 * std::fabs(across);
  *lo = mid - half, *hi = mid + half;
}

// Separating axes: the two rectangles' own axes.
static bool overlap(const Footprint& a, const Footprint& b) {
  const double axes[4][2] = {{a.d[0], a.d[1]}, {-a.d[1], a.d[0]}, {b.d[0], b.d[1]}, {-b.d[1], b.d[0]}};
  for (const auto& axis : axes) {
    double alo, ahi, blo, bhi;
    project(a, axis, &alo, &ahi);
    project(b, axis, &blo, &bhi);
    if (ahi < blo || bhi < alo) return false;
  }
  return true;
}

static const Bike* bike_ahead(const Bike* bike) {
  Footprint mine = footprint_of(bike);
  const Bike* best = nullptr;
  double best_d = 0;
  for (int s = 0; s < BIKE_SLOTS; s++) {
    const Bike* o = &bikes[s];
    if (!o->in_use || o == bike || !race.slots[s].entered) continue;
    Footprint f = footprint_of(o);
    double dx = f.c[0] - mine.c[0], dz = f.c[1] - mine.c[1];
    if (dx * (mine.d[0] + f.d[0]) + dz * (mine.d[1] + f.d[1]) <= 0 || !overlap(mine, f)) continue;
    double d = std::hypot(dx, dz);
    if (!best || d < best_d) best = o, best_d = d;
  }
  return best;
}

static double traffic(Bike* bike, const Motion& m, double line_speed, double target) {
  const Bike* o = bike_ahead(bike);
  if (!o) return target;
  double t = std::fmin((race.clock - race.gate_drop_tic) * RACE_TIC_SECONDS, 100.0);
  double k = clampd((t - 3) / 2, 0, 1) * clampd((120 - t) / 100, 0, 1), margin = 12 + 8 * k;
  float op[3], ov[3];
  bike_frame_position(o, op);
  bike_frame_velocity(o, ov);
  // The other's speed along this bike's present turn.
  double c[3] = {m.frame[0] + m.radius * m.s[0], m.frame[1], m.frame[2] + m.radius * m.s[2]};
  double r[3] = {op[0] - c[0], 0, op[2] - c[2]}, rl = std::hypot(r[0], r[2]);
  double rem[3] = {ov[0], ov[1], ov[2]};
  if (rl > 1e-6) {
    double along = (ov[0] * r[0] + ov[2] * r[2]) / (rl * rl);
    rem[0] -= along * r[0], rem[2] -= along * r[2];
  }
  double u = rem[0] * m.b[0] + rem[1] * m.b[1] + rem[2] * m.b[2] < 0 ? std::sqrt(rem[0] * rem[0] + rem[1] * rem[1] + rem[2] * rem[2]) : 0;
  double dist = std::hypot(op[0] - m.frame[0], op[2] - m.frame[2]);
  if (dist < margin) return std::fmin(line_speed, (1 - k / 4) * u);
  if (u >= line_speed) return target;
  double a = (m.v - u) / 5, closing = (m.v * a - 2.5 * a * a) - (a * u + dist);
  if (closing <= -margin) return target;
  double w = clampd((closing + margin) / 3, 0, 1);
  for (int32_t& id : bike->line_ids) id = -1;
  return target + (u - target) * w;
}

// ---------------------------------------------------------------------------
// Speed control
// ---------------------------------------------------------------------------

void robot_speed_control(Bike* bike, float target) {
  double v = bike_speed(bike);
  if (bike->contacts[WHEEL_REAR].depth <= 0) {
    // In the air: the throttle and rear brake pitch the bike.
    float spin[3], front[3], rear[3];
    bike_frame_spin(bike, spin);
    bike_body_position(bike, BODY_FRONT_WHEEL, front);
    bike_body_position(bike, BODY_REAR_WHEEL, rear);
    double wx = spin[0];
    set_clutch(bike, 1);
    set_front_brake(bike, 0);
    set_rear_brake(bike, 0);
    if ((rear[1] <= front[1] || wx >= 0) && wx >= -M_PI / 4) {
      set_throttle(bike, 0);
      set_clutch(bike, 0.125f);
      if (front[1] > rear[1] + 1 && wx >= -M_PI / 8) set_clutch(bike, 0), set_rear_brake(bike, 1);
    } else {
      set_throttle(bike, 1);
      set_clutch(bike, 0.125f);
    }
    return;
  }
  double t = target;
  if (v < t - 1) set_throttle(bike, 1), set_front_brake(bike, 0), set_rear_brake(bike, 0);
  else if (v <= t) set_throttle(bike, (float)(1 - (v - (t - 1)))), set_front_brake(bike, 0), set_rear_brake(bike, 0);
  else {
    float brake = (float)clampd(v - t, 0, 1);
    set_throttle(bike, 0), set_front_brake(bike, brake), set_rear_brake(bike, brake);
  }
  double rpm = engine_rpm(bike);
  set_clutch(bike, bike_gear(bike) == 0 ? (float)clampd((rpm - (bike->info->shift_down_rpm - 1000)) / 1000, 0, 1) : 1);
}

// ---------------------------------------------------------------------------
// Path controller
// ---------------------------------------------------------------------------

// The point to aim at, and the lean gain and roll-rate limit it leaves.
static LineSample aim_point(const Bike* bike, const RobotState* r, const Motion& m, int i, int j, double tj,
                            double* gain, double* rate) {
  if (race_record(bike->slot)->progress < 1) return path_at(r, r->position + 4);
  const LineSample* p = (const LineSample*)r->path.items;
  int ns = 0;
  for (int k = i + 1; k <= i + 6 && k < r->path.count; k++) {
    double o[3] = {p[k].x - m.frame[0], p[k].y - m.frame[1], p[k].z - m.frame[2]};
    double ahead = -(o[0] * m.b[0] + o[1] * m.b[1] + o[2] * m.b[2]), side = o[0] * m.s[0] + o[2] * m.s[2];
    if (!(ahead > 0 && std::fabs(side) <= ahead / 8)) break;
    ns++;
  }
  double f = clampd((20 - ns) / 17.0, 0, 1);
  *gain = 4 * f, *rate *= f;
  if (tj >= 2) return path_at(r, r->position + (ns < 5 || std::fabs(m.lean) >= M_PI / 8 ? 2 : 3));
  // Near a take-off the aim swings to where the line leaves it.
  double w = clampd(2 * (2 - tj), 0, 1);
  LineSample a = path_at(r, i + 3), j0 = path_at(r, j), j3 = path_at(r, j + 3);
  a.x += (float)(w * ((m.frame[0] + j3.x - j0.x) - a.x));
  a.y += (float)(w * ((m.frame[1] + j3.y - j0.y) - a.y));
  a.z += (float)(w * ((m.frame[2] + j3.z - j0.z) - a.z));
  return a;
}

// The radius of the turn that meets the aim point, overshooting the
// present circle's error twice; a point behind asks for a full turn.
static double desired_radius(const Motion& m, const LineSample& aim) {
  double o[3] = {aim.x - m.frame[0], aim.y - m.frame[1], aim.z - m.frame[2]};
  double a = o[0] * m.s[0] + o[2] * m.s[2], f = -(o[0] * m.b[0] + o[1] * m.b[1] + o[2] * m.b[2]);
  if (f <= 0) return a >= 0 ? 10 : -10;
  double R = m.radius, da = a - R, df = f, len = std::hypot(da, df);
  double px = len > 0 ? R + da / len * std::fabs(R) : R + std::fabs(R), pf = len > 0 ? df / len * std::fabs(R) : 0;
  double a2 = a + 2 * (a - px), f2 = f + 2 * (f - pf);
  if (std::fabs(a2) < 1e-6) a2 = a2 < 0 ? -1e-6 : 1e-6;
  return (a2 * a2 + f2 * f2) / (2 * a2);
}

// Cuts the lean target to what the ground at a point grips; true when cut.
static bool grip_limit(const Bike* bike, const Motion& m, double x, double z, double* theta) {
  float n[3], r[9];
  terrain_normal((float)x, (float)z, n);
  bike_frame_rotation(bike, r);
  // The normal in the frame's axes (the rotation's columns are the axes).
  double nx = r[0] * n[0] + r[3] * n[1] + r[6] * n[2], ny = r[1] * n[0] + r[4] * n[1] + r[7] * n[2];
  double phi = std::atan2(nx, ny);
  const SurfaceTile* ground = surface_get(surface_at((float)x, (float)z));
  double mu = ground ? ground->friction[0].coefficient : 1;
  double most = std::fmin(std::atan(std::fmax(mu, 0.0)), 1.1780972);
  double before = *theta;
  *theta = clampd(*theta, (m.lean - phi) - most, (m.lean - phi) + most);
  return *theta != before;
}

static double lean_target(Bike* bike, RobotState* r, const Motion& m, int i, double rd, double* target) {
  double theta = std::atan((-m.v * m.v / rd) / (32 * m.g));
  const LineSample* p = (const LineSample*)r->path.items;
  bool cut = false;
  for (int k = i + 4; k >= i; k--) {
    int c = k < 0 ? 0 : (k >= r->path.count ? r->path.count - 1 : k);
    cut = grip_limit(bike, m, p[c].x, p[c].z, &theta) || cut;
  }
  float w[3], wv[3];
  bike_body_position(bike, BODY_FRONT_WHEEL, w);
  bike_body_velocity(bike, BODY_FRONT_WHEEL, wv);
  cut = grip_limit(bike, m, w[0] + wv[0] / 4, w[2] + wv[2] / 4, &theta) || cut;
  if (cut) {
    *target = std::fmin(*target, std::sqrt(std::tan(std::fabs(theta)) * m.g * std::fabs(rd) * 32));
    r->last_grip_limit = race.clock;
  }
  return theta;
}

static void steer(Bike* bike, const Motion& m, double tau) {
  double e = clampd(tau - m.spin[2], -0.125, 0.125), x = m.spin[2] - (tau - e);
  double c = bike_slip_steering(bike);
  const float* pv = bike->contacts[WHEEL_FRONT].point_velocity;
  double u = std::sqrt(pv[0] * pv[0] + pv[1] * pv[1] + pv[2] * pv[2]);
  // In the air the bars are let go straight. Turned toward zero front slip,
  // which means nothing off the ground, they rolled the bike in flight: it
  // landed leaning the wrong way for the turn and left its line.
  double s = 0;
  if (bike->contacts[WHEEL_FRONT].depth > 0) {
    double a = clampd((4 - u) / 4, 0, 1);
    s = 4 * x * a + c * (1 - a);
  }
  set_steering(bike, (float)clampd(s, -1, 1));
}

static void shape_throttle(Bike* bike, RobotState* r, double factor) {
  double d = factor * bike->throttle, t;
  if (race.clock - r->last_grip_limit >= RACE_TICS_PER_SECOND / 8) t = clampd(d, r->previous_throttle - 1.0 / 32, 1);
  else t = clampd(d, 0, r->previous_throttle + 1.0 / 32);
  r->previous_throttle = (float)t;
  set_throttle(bike, (float)clampd(t, 0, 1));
}

void robot_path_control(Bike* bike, RobotState* r) {
  if (race.clock - r->last_advance > 3 * RACE_TICS_PER_SECOND) {
    r->recovery = 3;
    return;
  }
  set_sit_dab(bike, 0);
  Motion m;
  motion_of(bike, &m);
  double p = r->position;
  int i = (int)std::floor(p);
  LineSample si = path_at(r, i), si1 = path_at(r, i + 1);
  double line_speed = std::fabs(si.speed) + (std::fabs(si1.speed) - std::fabs(si.speed)) * (p - i), target = line_speed;
  int j = first_airborne_pair(r, i);
  double tj = time_to_jump(m, si, i, j);
  double rate = M_PI / m.g, gain = 4;
  target = traffic(bike, m, line_speed, target);
  LineSample aim = aim_point(bike, r, m, i, j, tj, &gain, &rate);
  double rd = desired_radius(m, aim);
  double theta = lean_target(bike, r, m, i, rd, &target);
  const float* pv = bike->contacts[WHEEL_FRONT].point_velocity;
  double slip = std::sqrt(pv[0] * pv[0] + pv[1] * pv[1] + pv[2] * pv[2]);
  double factor = clampd((16 - slip) / 16, 0, 1);
  if (m.v < 7.5) theta = 0, factor = 1;
  else if (m.v < 10) {
    double k = (m.v - 7.5) * 0.4;
    theta *= k, factor = 1 - (1 - factor) * k;
  }
  if (tj < 3) {
    double w = clampd((3 - tj) / 2, 0, 1), w2 = clampd((3 - tj) / 3, 0, 1);
    factor += (1 - factor) * w;
    target += (std::fmax(m.v, std::fabs(si.speed) + 2) - target) * w;
    double most = M_PI / 2 - 1.3744469 * w;
    theta = clampd(theta, -most, most);
    rate += (M_PI / 8 - rate) * w2;
  }
  double tau = gain * (theta - m.lean);
  bool same = (tau >= 0 && m.lean >= 0) || (tau < 0 && m.lean < 0);
  if (!same) rate *= 2;
  tau = clampd(tau, -rate, rate);
  bike_value_set(bike, BV_FULL_LOCK_SPEED, 1);
  bike_value_set(bike, BV_RESTRICTED_LOCK_SPEED, 50);
  bike_value_set(bike, BV_RESTRICTED_LOCK_ANGLE, clampd((1 + 4 * clampd(std::fabs(tau) / M_PI, 0, 1)) * M_PI / 180, 0, M_PI / 4));
  steer(bike, m, tau);
  robot_speed_control(bike, (float)target);
  shape_throttle(bike, r, factor);
}

// ---------------------------------------------------------------------------
// Recovery controller
// ---------------------------------------------------------------------------

// Stuck for long: pushed toward the target at walking pace, half its
// weight lifted, the bars centred and a foot down.
static void pushed(Bike* bike, const Motion& m, const LineSample& target) {
  double dx = target.x - m.frame[0], dz = target.z - m.frame[2], len = std::hypot(dx, dz);
  float v[3] = {len > 0 ? (float)(5 * dx / len) : 0, 0, len > 0 ? (float)(5 * dz / len) : 0};
  bike_frame_pull(bike, v, 2000);
  float lift[3] = {0, 16 * bike->total_mass, 0};
  bike_frame_force(bike, lift);
  set_steering(bike, (float)clampd(-(bike_steering_angle(bike) + bike_steering_rate(bike)) / 4, -1, 1));
  set_sit_dab(bike, 1);
  set_throttle(bike, 0);
  set_clutch(bike, 0);
  set_front_brake(bike, 0);
  set_rear_brake(bike, 0);
}

// Rides slowly toward a point: 15 ft/s (5 while slow and leaning), the
// lean limited by the speed, a foot down below 10 ft/s. True when the
// point lies within about 14 degrees of the nose.
static bool steer_to(Bike* bike, const Motion& m, double tx, double ty, double tz) {
  set_sit_dab(bike, 0);
  double L = 0.5, speed = 15;
  if (m.v < 10) {
    L = 1.0 / 6;
    set_sit_dab(bike, 1);
    if (std::fabs(m.lean) > 1.0 / 6) speed = 5;
  } else if (m.v < 20) {
    L = (1.0 / 3 + (2.0 / 3) * (m.v - 10) / 10) * 0.5;
  }
  float rot[9];
  bike_frame_rotation(bike, rot);
  double d[3] = {tx - m.frame[0], ty - m.frame[1], tz - m.frame[2]};
  double x = d[0] * rot[0] + d[1] * rot[3] + d[2] * rot[6], z = d[0] * rot[2] + d[1] * rot[5] + d[2] * rot[8];
  double lean = std::fabs(x) <= -z && z < 0 ? clampd(x / (2 * z), -L, L) : (x >= 0 ? -L : L);
  set_steering(bike, (float)clampd(2 * (m.spin[2] - clampd(4 * (lean - m.lean), -4, 4)), -1, 1));
  robot_speed_control(bike, (float)speed);
  return -z >= 4 * std::fabs(x);
}

// A robot that left its path may pass a gate outside it, and the gates
// behind it then no longer count: it must go back for it. Missed: its
// path already holds lines two segments past the gate, and it is more
// than 30 ft beyond the gate's line.
bool gate_missed_at(int next_segment, int counted, const TimingGate& g, const float frame[3]) {
  if (next_segment - 1 < counted + 2) return false;
  return (frame[0] - g.centre[0]) * g.direction[0] + (frame[2] - g.centre[2]) * g.direction[2] > 30;
}

bool robot_missed_gate(const Bike* bike, const RobotState* r) {
  if (!timing_valid() || race_record(bike->slot)->finished) return false;
  int progress = race_record(bike->slot)->progress;
  float f[3];
  bike_frame_position(bike, f);
  return gate_missed_at(r->next_segment, counted_before(progress), timing.gates[timing_gate_of(progress)], f);
}

// Back to the missed gate: to a point 25 ft before it, then through it
// (gate_return 1 and 2). Once it counts, the recovery controller brings
// the robot back to its path. Stuck for 12 s in either phase it is pushed
// as in recovery; after 40 s it gives this gate up (gate_return 3) and
// rides on.
bool robot_gate_return(Bike* bike, RobotState* r) {
  int progress = race_record(bike->slot)->progress;
  int32_t now = race.clock;
  if (r->gate_progress >= 0 && progress != r->gate_progress) r->gate_return = 0, r->gate_progress = -1;
  if (r->gate_return == 3) return false;
  if (r->gate_return == 0) {
    if (!robot_missed_gate(bike, r)) return false;
    r->gate_return = 1, r->gate_progress = progress, r->gate_since = r->gate_start = now;
  }
  if (now - r->gate_start > 40 * RACE_TICS_PER_SECOND) {
    r->gate_return = 3;
    r->recovery = 3;
    r->last_advance = now;
    return false;
  }
  const TimingGate& g = timing.gates[timing_gate_of(progress)];
  Motion m;
  motion_of(bike, &m);
  double side = r->gate_return == 1 ? -25 : 25;
  LineSample target = {(float)(g.centre[0] + side * g.direction[0]), m.frame[1],
                       (float)(g.centre[2] + side * g.direction[2]), 0, 0};
  if (r->gate_return == 1 && std::hypot(target.x - m.frame[0], target.z - m.frame[2]) < 12)
    r->gate_return = 2, r->gate_since = now;
  // Once through, the recovery controller takes the robot back to its path.
  r->recovery = 3;
  r->last_advance = now;
  if (now - r->gate_since > 12 * RACE_TICS_PER_SECOND) pushed(bike, m, target);
  else steer_to(bike, m, target.x, target.y, target.z);
  return true;
}

// The path sample nearest to the bike (horizontally), among ten samples
// either side of the target pointer: further back the path may pass close
// by in the other direction.
static int nearest_sample(const RobotState* r, const float frame[3], double* distance) {
  const LineSample* p = (const LineSample*)r->path.items;
  int n = r->path.count, lo = r->index - 10 < 0 ? 0 : r->index - 10, hi = r->index + 10 < n ? r->index + 10 : n;
  int nearest = lo < n ? lo : n - 1;
  *distance = 1e30;
  for (int k = lo; k < hi; k++) {
    double d = std::hypot(p[k].x - frame[0], p[k].z - frame[2]);
    if (d < *distance) *distance = d, nearest = k;
  }
  return nearest;
}

bool back_on_path_at(const RobotState* r, const float frame[3], const float velocity[3]) {
  if (r->path.count < 2) return false;
  double speed = std::hypot(velocity[0], velocity[2]), distance;
  int k = nearest_sample(r, frame, &distance);
  if (speed < 10 || distance > 8) return false;
  const LineSample* p = (const LineSample*)r->path.items;
  int a = k + 1 < r->path.count ? k : k - 1;
  double dx = p[a + 1].x - p[a].x, dz = p[a + 1].z - p[a].z, len = std::hypot(dx, dz);
  return len > 1e-3 && (dx * velocity[0] + dz * velocity[2]) / (len * speed) >= std::cos(M_PI / 6);
}

bool robot_back_on_path(const Bike* bike, const RobotState* r) {
  float f[3], v[3];
  bike_frame_position(bike, f);
  bike_frame_velocity(bike, v);
  return back_on_path_at(r, f, v);
}

int rejoin_index(RobotState* r, const float frame[3]) {
  double distance;
  int nearest = nearest_sample(r, frame, &distance), k = nearest;
  const LineSample* p = (const LineSample*)r->path.items;
  while (k + 1 < r->path.count && std::hypot(p[k].x - p[nearest].x, p[k].z - p[nearest].z) < 25) k++;
  if (k > r->index) r->index = k, r->last_advance = race.clock;
  return k;
}

void robot_recovery_control(Bike* bike, RobotState* r) {
  int32_t now = race.clock;
  if (now - r->last_advance > 40 * RACE_TICS_PER_SECOND && r->path.count > 0) {
    r->recovery = 3;
    r->index = now % r->path.count;
    r->last_advance = now;
  }
  if (robot_back_on_path(bike, r)) {
    r->recovery = 0;
    r->last_advance = now;
    robot_path_control(bike, r);
    return;
  }
  Motion m;
  motion_of(bike, &m);
  LineSample target = path_at(r, rejoin_index(r, m.frame));
  if (now - r->last_advance > 19 * RACE_TICS_PER_SECOND) {
    pushed(bike, m, target);
    return;
  }
  // Still turning toward the path: the three advances start over. (Near
  // the path and along it the robot has left recovery above, whatever
  // curve or jump comes next.)
  if (!steer_to(bike, m, target.x, target.y, target.z)) r->recovery = 3;
}
