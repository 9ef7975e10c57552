// The auto pilot: once per tic, before the bike's own tic, a robot keeps
// its path of racing lines filled, finds its place on it, and writes the
// same controls a player writes: holding and revving at the gate, the
// launch, then the path or the recovery controller.
#include <cmath>
#include <cstring>

#include "bike/bike.h"
#include "race/race.h"
#include "robot/robot_local.h"

static RobotState g_robots[BIKE_SLOTS];

static double clampd(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }
static double uniform01() { return random_next() * (1.0 / 4294967296.0); }
static double now_seconds() { return race.clock * RACE_TIC_SECONDS; }

RobotState* robot_state(int slot) { return &g_robots[slot]; }

void robot_states_free() {
  for (RobotState& r : g_robots) {
    array_free(&r.path);
    r = RobotState{};
    r.gate_progress = -1;
    array_init(&r.path, sizeof(LineSample));
  }
}

static LineSample* path_items(const RobotState* r) { return (LineSample*)r->path.items; }

LineSample path_at(const RobotState* r, double x) {
  int n = r->path.count;
  if (n <= 0) return LineSample{};
  if (!(x >= 0)) x = 0;
  int i = (int)std::floor(x);
  double f = x - i;
  const LineSample* p = path_items(r);
  const LineSample& a = p[i < n ? i : n - 1];
  const LineSample& b = p[i + 1 < n ? i + 1 : n - 1];
  return LineSample{(float)(a.x + (b.x - a.x) * f), (float)(a.y + (b.y - a.y) * f), (float)(a.z + (b.z - a.z) * f),
                    (float)(a.speed + (b.speed - a.speed) * f), (float)(a.lean + (b.lean - a.lean) * f)};
}

static void forward_of(const Bike* bike, float out[3]) {
  float r[9];
  bike_frame_rotation(bike, r);
  out[0] = -r[2], out[1] = -r[5], out[2] = -r[8];
}

// ---------------------------------------------------------------------------
// The path
// ---------------------------------------------------------------------------

void robot_path_advance(Bike* bike, RobotState* r) {
  if (r->index >= r->path.count) return;
  const LineSample* p = path_items(r);
  const LineSample& q = p[r->index];
  float f[3], fw[3];
  bike_frame_position(bike, f);
  forward_of(bike, fw);
  double d = std::hypot(q.x - f[0], q.z - f[2]);
  if (d >= (r->recovery == 3 ? 30 : 60)) return;
  if (d > 4 && r->index > 0) {
    const LineSample& o = p[r->index - 1];
    double sx = q.x - o.x, sz = q.z - o.z;
    // A step back against the direction of travel waits until it is near.
    if (sx * sx + sz * sz > 1 && sx * fw[0] + sz * fw[2] < 0) return;
  }
  r->index++;
  r->last_advance = race.clock;
  if (r->index >= r->path.count) r->index = r->path.count = 0;
  if (r->recovery > 0) r->recovery--;
}

static void path_append(RobotState* r, const LineSample& s) {
  if (!array_append(&r->path, &s)) fatal_out_of_memory();
}

static void hermite(const double p0[3], const double t0[3], const double p1[3], const double t1[3], double t,
                    double out[3]) {
  double t2 = t * t, t3 = t2 * t;
  double h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
  for (int k = 0; k < 3; k++) out[k] = h00 * p0[k] + h10 * t0[k] + h01 * p1[k] + h11 * t1[k];
}

// The samples between the old path's end and the new line's start are
// replaced by a smooth curve from one to the other.
static void splice(const Bike* bike, RobotState* r, int a) {
  LineSample* p = path_items(r);
  int s = a - 5 > r->index ? a - 5 : r->index;
  if (s >= a || a >= r->path.count || p[s].speed < 0 || p[a].speed < 0) return;
  double span = a - s, p0[3], t0[3], p1[3] = {p[a].x, p[a].y, p[a].z}, t1[3] = {0, 0, 0};
  if (a + 1 < r->path.count) t1[0] = (p[a + 1].x - p[a].x) * span, t1[1] = (p[a + 1].y - p[a].y) * span, t1[2] = (p[a + 1].z - p[a].z) * span;
  if (s == 0) {
    float f[3], fw[3];
    bike_frame_position(bike, f);
    forward_of(bike, fw);
    for (int k = 0; k < 3; k++) p0[k] = f[k], t0[k] = fw[k] * 7.5 * a;
  } else {
    p0[0] = p[s].x, p0[1] = p[s].y, p0[2] = p[s].z;
    t0[0] = (p[s].x - p[s - 1].x) * span, t0[1] = (p[s].y - p[s - 1].y) * span, t0[2] = (p[s].z - p[s - 1].z) * span;
  }
  const LineSample ps = p[s], pa = p[a];
  for (int k = s + 1; k < a; k++) {
    double t = (k - s) / span, out[3];
    hermite(p0, t0, p1, t1, t, out);
    p[k].x = (float)out[0], p[k].y = (float)out[1], p[k].z = (float)out[2];
    p[k].speed = (float)std::fmin(p[k].speed, ps.speed + (pa.speed - ps.speed) * t);
    p[k].lean = (float)(ps.lean + (pa.lean - ps.lean) * t);
  }
}

static bool segment_has_lines(int g) {
  const Line* seg = segment_lines(g);
  if (!seg) return false;
  for (int i = 0; i < LINES_PER_SEGMENT; i++)
    if (seg[i].count > 0) return true;
  return false;
}

// The race's first line was ridden from some other grid place, standing
// still for its first samples. A robot rides it from its own place: the
// standstill is dropped and the line is shifted by the robot's offset from
// the line's start, the shift fading out along the line (by distance) to
// nothing at its end, the first gate. So the field leaves the gate side by
// side and closes up by the first gate, instead of every robot first
// steering for the one spot the line was started from.
static void first_line_from_grid(const Bike* bike, RobotState* r, const Line* line) {
  const LineSample* l = line->samples;
  int first = 0;
  while (first + 1 < line->count && std::hypot(l[first + 1].x - l[0].x, l[first + 1].z - l[0].z) <= 3) first++;
  double length = 0;
  for (int k = first + 1; k < line->count; k++) length += std::hypot(l[k].x - l[k - 1].x, l[k].z - l[k - 1].z);
  float f[3];
  bike_frame_position(bike, f);
  const double d[3] = {f[0] - l[first].x, f[1] - l[first].y, f[2] - l[first].z};
  double along = 0;
  for (int k = first; k < line->count; k++) {
    if (k > first) along += std::hypot(l[k].x - l[k - 1].x, l[k].z - l[k - 1].z);
    double w = length > 0 ? 1 - along / length : 0;
    LineSample s = l[k];
    s.x += (float)(d[0] * w), s.y += (float)(d[1] * w), s.z += (float)(d[2] * w);
    path_append(r, s);
  }
  const LineSample* p = path_items(r);
  int k = 0;
  while (k < r->path.count && std::hypot(p[k].x - p[0].x, p[k].z - p[0].z) <= 10) k++;
  r->index = k;
  r->last_advance = 30 * RACE_TICS_PER_SECOND;
}

static void append_line(Bike* bike, RobotState* r, const Line* line, int g) {
  if (r->index > 30) {
    int drop = r->index - 30;
    std::memmove(r->path.items, path_items(r) + drop, sizeof(LineSample) * (size_t)(r->path.count - drop));
    r->path.count -= drop;
    r->index = 30;
  }
  if (g == 0 && r->path.count == 0) {
    first_line_from_grid(bike, r, line);
    return;
  }
  if (r->path.count == 0)
    for (int k = 0; k < 5; k++) path_append(r, line->samples[0]);
  int a = r->path.count;
  for (int k = 0; k < line->count; k++) path_append(r, line->samples[k]);
  splice(bike, r, a);
}

void robot_path_extend(Bike* bike, RobotState* r) {
  if (r->index < r->path.count - 10 || !line_table.lines || race_record(bike->slot)->finished) return;
  int g = r->next_segment;
  if (!segment_has_lines(g)) return;
  Line* line = pick_line(bike, g, robot_line_mode(bike));
  if (!line) return;
  bike->line_ids[g & 3] = line->id;
  r->next_segment = g + 1;
  append_line(bike, r, line, g);
}

int robot_line_mode(const Bike* bike) {
  const Personality* p = personality_info(personality_of(bike));
  double lead = 0;
  if (race.order_count >= 2 && race.order[0].slot == bike->slot) {
    const OrderEntry& second = race.order[1];
    int32_t mine = gate_time(bike->slot, second.progress - 1);
    if (second.progress > 0 && mine >= 0 && second.time > mine) lead = (second.time - mine) * RACE_TIC_SECONDS;
  }
  return lead > p->lead_threshold ? p->leading_mode : p->mode;
}

// Where the bike is along its path: between the last sample behind it and
// the first ahead, walking back from the target.
void robot_path_position(const Bike* bike, RobotState* r) {
  const LineSample* p = path_items(r);
  float f[3], fw[3];
  bike_frame_position(bike, f);
  forward_of(bike, fw);
  auto ahead = [&](int k) { return (p[k].x - f[0]) * fw[0] + (p[k].y - f[1]) * fw[1] + (p[k].z - f[2]) * fw[2]; };
  int k = r->index - 1;
  if (k >= r->path.count) k = r->path.count - 1;
  if (k < 0 || ahead(k) < 0) {
    r->position = (float)r->index;
    return;
  }
  while (k >= 0 && ahead(k) >= 0) k--;
  if (k < 0) {
    r->position = 0;
    return;
  }
  double ak = ahead(k), ak1 = ahead(k + 1), gap = ak1 - ak;
  r->position = (float)(k + 1 + clampd(gap > 0 ? -ak / gap : 0, 0, 1));
}

bool robot_on_path(const Bike* bike) {
  const RobotState* r = robot_state(bike->slot);
  if (r->path.count <= 0) return false;
  const LineSample* p = path_items(r);
  float f[3];
  bike_frame_position(bike, f);
  double v = bike_speed(bike) * 15.0 / 16;
  int i = (int)std::floor(r->position);
  bool near = false, slow = false;
  for (int k = i - 1; k <= i + 1; k++) {
    if (k < 0 || k >= r->path.count) continue;
    double dx = p[k].x - f[0], dy = p[k].y - f[1], dz = p[k].z - f[2];
    near = near || dx * dx + dy * dy + dz * dz <= 16;
    slow = slow || v <= std::fabs(p[k].speed);
  }
  return near && slow;
}

void path_pull_aside(RobotState* r, double from, int side) {
  LineSample* s = path_items(r);
  int n = r->path.count;
  if (n < 2) return;
  int k0 = (int)std::ceil(from < 0 ? 0 : from);
  if (k0 >= n) return;
  LineSample before = s[k0 > 0 ? k0 - 1 : 0];  // the previous sample as it was
  for (int k = k0; k < n; k++) {
    const LineSample a = k > 0 ? before : s[k], b = s[k + 1 < n ? k + 1 : k];
    before = s[k];
    double dx = b.x - a.x, dz = b.z - a.z, len = std::hypot(dx, dz);
    if (len < 1e-6) continue;
    double t = clampd((k - from) / 8, 0, 1), w = 15 * side * t * t * (3 - 2 * t);
    // Right of the direction of travel is (-dz, dx).
    s[k].x += (float)(-dz / len * w), s[k].z += (float)(dx / len * w);
  }
}

// A finished robot rolls to a quarter of the line speed by the end of its
// path and stops there; the path first leads 15 ft off the racing line, to
// the side of it the robot is on, so it doesn't stand in the way of the
// riders still racing.
void robot_finish_slowdown(int slot) {
  RobotState* r = robot_state(slot);
  double p = r->position;
  int n = r->path.count;
  if (!(n - p > 0)) return;  // at the path's end already: it stops there anyway
  LineSample* s = path_items(r);
  for (int k = (int)std::ceil(p); k < n; k++) s[k].speed *= (float)(0.25 + 0.75 * (n - k) / (n - p));
  if (!bikes[slot].in_use) return;
  LineSample a = path_at(r, p), b = path_at(r, p + 1);
  float f[3];
  bike_frame_position(&bikes[slot], f);
  double right = -(b.z - a.z) * (f[0] - a.x) + (b.x - a.x) * (f[2] - a.z);
  path_pull_aside(r, p, right >= 0 ? 1 : -1);
}

// ---------------------------------------------------------------------------
// The start
// ---------------------------------------------------------------------------

// Highest gear up to second that the model has.
static int start_gear(const Bike* bike) { return gear_count_valid(bike->info, 1) ? 1 : 0; }

static void hold(Bike* bike, float throttle) {
  set_sit_dab(bike, 1);
  set_clutch(bike, 0);
  set_front_brake(bike, 1);
  set_rear_brake(bike, 1);
  set_steering(bike, 0);
  set_throttle(bike, throttle);
  bike_flag_set(bike, BIKE_FLAG_AUTO_SHIFT, false);
  set_gear(bike, start_gear(bike));
}

// Revving on the line until the 5 s mark; blips every 2 to 2.5 s.
static void rev(Bike* bike, RobotState* r, double now) {
  if (r->start_timer < 0) {
    hold(bike, 1);
    if (now > -r->start_timer) r->start_timer = (float)std::fmin(now + 2 + 0.5 * uniform01(), 5.0);
  } else {
    hold(bike, 0);
    if (now > r->start_timer) r->start_timer = (float)-(now + 0.25 + 0.5 * uniform01());
  }
}

bool robot_start(Bike* bike, RobotState* r) {
  const double T0 = 5, now = now_seconds(), G = race.gate_drop_tic * RACE_TIC_SECONDS;
  if (now >= G + 5) return false;
  if (r->start_timer == 0) r->start_timer = (float)(2 * uniform01());
  if (now < T0) {
    rev(bike, r, now);
    return true;
  }
  if (r->start_timer <= T0) r->start_timer = (float)(T0 + 0.125 + 0.375 * uniform01());
  if (r->start_timer < G) {
    if (now < r->start_timer) {
      hold(bike, 0);
      return true;
    }
    const Personality* p = personality_info(personality_of(bike));
    r->start_timer = (float)(G + p->reaction_min + (p->reaction_max - p->reaction_min) * uniform01());
  }
  double S = r->start_timer;
  if (now < S) {
    hold(bike, 1);
    return true;
  }
  if (now >= S + 2) return false;
  double x = 4 * (now - S);
  set_throttle(bike, 1);
  set_sit_dab(bike, (float)clampd(1 - x, 0, 1));
  set_clutch(bike, (float)clampd(x, 0, 1));
  set_front_brake(bike, 0);
  set_rear_brake(bike, 0);
  set_steering(bike, 0);
  bool early = x < 0.75;
  bike_flag_set(bike, BIKE_FLAG_AUTO_SHIFT, !early);
  if (early && bike_gear(bike) > start_gear(bike)) set_gear(bike, start_gear(bike));
  r->previous_throttle = 1;
  return true;
}

// ---------------------------------------------------------------------------
// The tic
// ---------------------------------------------------------------------------

static void riding_aids(Bike* bike) {
  bike_flag_set(bike, BIKE_FLAG_WHEELIE_CUT, true);
  bike_flag_set(bike, BIKE_FLAG_WHEELIE_BRAKE, true);
  bike_flag_set(bike, BIKE_FLAG_FRONT_ANTILOCK, true);
  bike_flag_set(bike, BIKE_FLAG_REAR_ANTILOCK, true);
  bike_flag_set(bike, BIKE_FLAG_AUTO_SHIFT, true);
}

static void stop(Bike* bike) {
  set_throttle(bike, 0);
  set_clutch(bike, 0);
  set_front_brake(bike, 1);
  set_rear_brake(bike, 1);
  set_steering(bike, 0);
  set_sit_dab(bike, 1);
}

void robot_tic(Bike* bike) {
  if (!bike || !bike->in_use || personality_of(bike) == 0) return;
  RobotState* r = robot_state(bike->slot);
  riding_aids(bike);
  robot_path_advance(bike, r);
  robot_path_extend(bike, r);
  if (r->index >= r->path.count) {
    stop(bike);
    return;
  }
  robot_path_position(bike, r);
  if (robot_start(bike, r)) return;
  if (robot_gate_return(bike, r)) return;
  if (r->recovery > 0) robot_recovery_control(bike, r);
  else robot_path_control(bike, r);
}

// ---------------------------------------------------------------------------
// Where a fallen rider is turned to face
// ---------------------------------------------------------------------------

// A human rider faces along the quickest line of his segment, 4 samples on
// from the sample nearest him; without one, toward his next gate.
static bool human_target(const Bike* bike, float out[3]) {
  int progress = race_record(bike->slot)->progress;
  const Line* seg = segment_lines(counted_before(progress));
  const Line* best = nullptr;
  for (int i = 0; seg && i < LINES_PER_SEGMENT; i++)
    if (seg[i].count > 0 && (!best || seg[i].first_time < best->first_time)) best = &seg[i];
  float f[3];
  bike_frame_position(bike, f);
  if (best) {
    int near = 0;
    double nd = 1e30;
    for (int k = 0; k < best->count; k++) {
      double d = std::pow(best->samples[k].x - f[0], 2) + std::pow(best->samples[k].z - f[2], 2);
      if (d < nd) nd = d, near = k;
    }
    if (near + 1 < best->count) {
      const LineSample& s = best->samples[near + 4 < best->count ? near + 4 : best->count - 1];
      out[0] = s.x, out[1] = s.y, out[2] = s.z;
      return true;
    }
  }
  const TimingGate& g = timing.gates[timing_gate_of(progress)];
  out[0] = g.centre[0], out[1] = g.centre[1], out[2] = g.centre[2];
  return true;
}

static bool realign_target(Bike* bike, float out[3]) {
  if (!timing_valid() || race_record(bike->slot)->progress < 1 || race_record(bike->slot)->finished) return false;
  if (personality_of(bike) == 0) return human_target(bike, out);
  const RobotState* r = robot_state(bike->slot);
  if (r->index >= r->path.count) return false;
  const LineSample& s = path_items(r)[r->index];
  out[0] = s.x, out[1] = s.y, out[2] = s.z;
  return true;
}

void robot_realign_join() { bike_realign_target = realign_target; }
