// Valuing racing lines: expected times, the costs of the line modes, which
// line may follow which, the cheapest chains over coming segments, and
// the robots' pick of their next line.
#include <cmath>
#include <cstring>

#include "bike/bike.h"
#include "core/launch.h"
#include "platform/platform.h"
#include "race/race.h"
#include "robot/robot_local.h"

static double clampd(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

// A tested line's expected time is its mean total time plus FAILURE_TICS times its share of failed
// runs. For example, with sum_total 400, 4 tests and 1 failure it is 100 + FAILURE_TICS / 5. An
// untested line uses its recorded total time plus a quarter, and adds the whole FAILURE_TICS once
// it has any failure.
double line_expected_time(const Line* l) {
  if (l->tests > 0) return (double)l->sum_total / l->tests + (double)FAILURE_TICS * l->failures / (l->tests + l->failures);
  return l->total_time * 5.0 / 4.0 + (l->failures > 0 ? FAILURE_TICS : 0);
}

// Counts the bits up to the highest set one, so 0 gives 0, 5 gives 3 and 8 gives 4.
static int bit_length(unsigned v) {
  int n = 0;
  while (v) n++, v >>= 1;
  return n;
}

// Modes 0-2 price a line by its mean first-segment time plus FAILURE_TICS scaled by the failure
// rate r. Mode 1 weights r by 8/7 and mode 2 by 4, clamped to 1, so in mode 2 a rate of 1/4
// already costs the full penalty. Modes 0 and 1 need more than four tests and mode 2 needs one;
// otherwise the result is LINE_TIME_NONE.
int32_t line_cost(const Line* l, int mode) {
  int64_t t = l->tests, f = l->failures;
  double r = t + f > 0 ? (double)f / (double)(t + f) : 0;
  switch (mode) {
    case 0: return t > 4 ? (int32_t)(l->sum_first / (double)t + (double)FAILURE_TICS * clampd(r, 0, 1)) : LINE_TIME_NONE;
    case 1: return t > 4 ? (int32_t)(l->sum_first / (double)t + (double)FAILURE_TICS * clampd(8.0 / 7 * r, 0, 1)) : LINE_TIME_NONE;
    case 2: return t > 0 ? (int32_t)(l->sum_first / (double)t + (double)FAILURE_TICS * clampd(4 * r, 0, 1)) : LINE_TIME_NONE;
    default:
      // Any other mode counts runs, not time. With 2 tests and 1 failure, t + 4f = 6 has 3 bits,
      // which gives a cost of 7000. Once there are at least six runs and failures exceed four
      // times the tests, the cost is a flat 100000.
      if (t + f < 6 || f <= 4 * t) return t + 4 * f == 0 ? 0 : 1000 * (bit_length((unsigned)(t + 4 * f)) + 4);
      return 100000;
  }
}

// Computes the circumcentre of three samples on the x-z plane, working relative to a, so d is
// twice the cross product of the two steps from a.
void circle_centre(const LineSample& a, const LineSample& b, const LineSample& c, double out[2]) {
  double bx = b.x - a.x, bz = b.z - a.z, cx = c.x - a.x, cz = c.z - a.z;
  double d = 2 * (bx * cz - bz * cx);
  double b2 = bx * bx + bz * bz, c2 = cx * cx + cz * cz;
  // Collinear: a centre far out on the bisector of the first step (a
  // circle that is nearly a straight line).
  if (std::fabs(d) <= 1e-9 * (b2 + c2) || !std::isfinite(d)) {
    // The offset runs perpendicular to the first step and is scaled by 1e6, so the radius is huge
    // and the curvature is close to zero.
    out[0] = a.x + bx / 2 - bz * 1e6;
    out[1] = a.z + bz / 2 + bx * 1e6;
    return;
  }
  out[0] = a.x + (cz * b2 - bz * c2) / d;
  out[1] = a.z + (bx * c2 - cx * b2) / d;
}

static double hdist(const double e[2], const LineSample& s) { return std::hypot(s.x - e[0], s.z - e[1]); }

// Line j may follow line i when j starts on the circle through i's last three samples, at i's
// radius within 2.5 (and never below zero), and j's second sample stays within 2 of that distance,
// so j runs along the circle rather than across it. Speeds are compared by magnitude because the
// sign only marks airborne samples. i's final speed may exceed j's start by at most 15.
bool lines_connect(const Line* i, const Line* j) {
  if (i->count < 3 || j->count < 2) return false;
  const LineSample* s = i->samples + i->count - 3;
  if (std::fabs(s[2].speed) > std::fabs(j->samples[0].speed) + 15) return false;
  double e[2];
  circle_centre(s[0], s[1], s[2], e);
  double L = hdist(e, s[2]), d0 = hdist(e, j->samples[0]), d1 = hdist(e, j->samples[1]);
  return d0 >= std::fmax(0.0, L - 2.5) && d0 <= L + 2.5 && std::fabs(d1 - d0) <= 2;
}

// Which line of segment g + m connects to which of g + m + 1, for m < k.
static bool* connections(int g, int k) {
  const int N = LINES_PER_SEGMENT;
  // k * N * N flags, owned by the caller, who must mem_free them.
  bool* c = (bool*)mem_alloc((size_t)k * N * N);
  if (!c) fatal_out_of_memory();
  for (int m = 0; m < k; m++) {
    Line *a = segment_lines(g + m), *b = segment_lines(g + m + 1);
    for (int p = 0; p < N; p++)
      for (int l = 0; l < N; l++) c[(m * N + p) * N + l] = lines_connect(&a[p], &b[l]);
  }
  return c;
}

// The cheapest chains from one start line s; fills row s of out.
static void chains_from(int s, int g, int k, const int32_t* costs, const bool* conn, int32_t* out, int8_t* back) {
  const int N = LINES_PER_SEGMENT;
  // d[l] is the cheapest chain cost from s that ends on line l of the segment reached so far.
  int64_t d[N], next[N];
  // The start line's own cost is counted from the outset.
  for (int l = 0; l < N; l++) d[l] = l == s ? costs[s] : CHAIN_NONE;
  for (int m = 1; m <= k; m++) {
    const Line* seg = segment_lines(g + m);
    for (int l = 0; l < N; l++) {
      next[l] = CHAIN_NONE;
      if (seg[l].count <= 0) continue;
      int8_t from = -1;
      for (int p = 0; p < N; p++)
        if (d[p] < CHAIN_NONE && conn[((m - 1) * N + p) * N + l] && d[p] < next[l]) next[l] = d[p], from = (int8_t)p;
      if (back) back[(m * N + l) * N + s] = from;
      // The line reached at step k is only an endpoint, so its cost is left out and a chain over k
      // segments pays k line costs. With g = first_segments and k = normal_segments, segment g + k
      // wraps back to g, which makes out[s][s] the cost of a closed lap.
      if (m < k && next[l] < CHAIN_NONE) next[l] += costs[m * N + l];
    }
    std::memcpy(d, next, sizeof d);
  }
  // Costs that reach CHAIN_NONE or more are saturated to CHAIN_NONE so they fit in int32_t.
  for (int x = 0; x < N; x++) out[s * N + x] = (int32_t)(d[x] < CHAIN_NONE ? d[x] : (int64_t)CHAIN_NONE);
}

// Fills out[s * N + x] with the cheapest chain from line s of segment g to line x of segment g +
// k. Rows whose start slot is empty, and every row when k <= 0, stay CHAIN_NONE. back may be null.
void chain_table(int g, int k, int mode, int32_t* out, int8_t* back) {
  const int N = LINES_PER_SEGMENT;
  for (int i = 0; i < N * N; i++) out[i] = CHAIN_NONE;
  if (k <= 0 || !segment_lines(g)) return;
  int32_t* costs = (int32_t*)mem_alloc(sizeof(int32_t) * (size_t)k * N);
  if (!costs) fatal_out_of_memory();
  for (int m = 0; m < k; m++) {
    const Line* seg = segment_lines(g + m);
    for (int l = 0; l < N; l++) costs[m * N + l] = seg[l].count > 0 ? line_cost(&seg[l], mode) : (int32_t)CHAIN_NONE;
  }
  bool* conn = connections(g, k);
  const Line* first = segment_lines(g);
  for (int s = 0; s < N; s++)
    if (first[s].count > 0) chains_from(s, g, k, costs, conn, out, back);
  mem_free(conn);
  mem_free(costs);
}

// ---------------------------------------------------------------------------
// Picking
// ---------------------------------------------------------------------------

static void line_quality(int g, int mode, double q[LINES_PER_SEGMENT]) {
  const int N = LINES_PER_SEGMENT;
  // The buffer is static, so it is shared by every call and reused on each one.
  static int32_t table[N * N];
  // Looks eight segments ahead and does not need back-pointers.
  chain_table(g, 8, mode, table, nullptr);
  const Line* seg = segment_lines(g);
  int64_t best[N], least = CHAIN_NONE;
  for (int i = 0; i < N; i++) {
    best[i] = CHAIN_NONE;
    for (int x = 0; x < N; x++) best[i] = table[i * N + x] < best[i] ? table[i * N + x] : best[i];
    // least only considers occupied slots, but best is computed for every slot.
    if (seg[i].count > 0 && best[i] < least) least = best[i];
  }
  // pull ramps up from 0 at 40 seconds of race clock to 1 at 60 seconds; at 50 seconds it is 0.5.
  double pull = clampd((race.clock * RACE_TIC_SECONDS - 40) * 0.05, 0, 1);
  int32_t preferred = mode < 3 ? line_table.preferred[mode * line_table.segments + line_segment(g)] : 0;
  for (int i = 0; i < N; i++) {
    // The cheapest line gets 1 and a line twice as costly gets 0.5. A chain cost of 0 counts as 1
    // to avoid dividing by zero.
    q[i] = best[i] == 0 ? 1 : (double)least / (double)best[i];
    // The preferred line is moved toward 1 by pull, so it dominates later in the race.
    if (preferred && seg[i].id == preferred) q[i] += (1 - q[i]) * pull;
    // In segment 0, q is squeezed into the range 0.8-1, so the path match decides most of the
    // pick.
    if (g == 0) q[i] = 0.8 + 0.2 * q[i];
  }
}

// How well a line starts where the robot's path ends.
static double line_match(const Bike* bike, const RobotState* r, const Line* l) {
  const LineSample* path = (const LineSample*)r->path.items;
  int n = r->path.count;
  if (n < 3) {
    // With no usable path, the score falls off with the 3D distance d from the bike frame to the
    // line start: d <= 4 gives 10, d = 52 gives 1.25 and d >= 100 gives 0. An empty line scores as
    // though d were 0.
    if (l->count <= 0) return 10 * std::pow(clampd(100.0 / 96, 0, 1), 3);
    float p[3];
    bike_frame_position(bike, p);
    const LineSample& s = l->samples[0];
    double d = std::sqrt((s.x - p[0]) * (s.x - p[0]) + (s.y - p[1]) * (s.y - p[1]) + (s.z - p[2]) * (s.z - p[2]));
    return 10 * std::pow(clampd((100 - d) / 96, 0, 1), 3);
  }
  if (l->count < 2) return 0;
  double e[2];
  circle_centre(path[n - 3], path[n - 2], path[n - 1], e);
  double rp = hdist(e, path[n - 1]), sp = std::fabs(path[n - 1].speed);
  double d0 = hdist(e, l->samples[0]), d1 = hdist(e, l->samples[1]), s0 = std::fabs(l->samples[0].speed);
  // The first factor is 1 when the line start lies within 1.5 of the path's radius and 0 beyond 5.
  // The second is 1 when the line's first step changes that distance by at most 1 and 0 at 3 or
  // more.
  double place = clampd((5 - std::fabs(rp - d0)) / 3.5, 0, 1) * clampd((3 - std::fabs(d1 - d0)) / 2, 0, 1);
  // The speed factor is 1 while the path's end is at most 10 faster than the line start, and 0
  // once it is 15 faster. A path-based match is therefore at most 1, against 10 in the pathless
  // case.
  return clampd((15 - (sp - s0)) / 5, 0, 1) * place * place * place;
}

Line* pick_line(Bike* bike, int g, int mode) {
  const int N = LINES_PER_SEGMENT;
  Line* seg = segment_lines(g);
  if (!seg) return nullptr;
  double q[N];
  line_quality(g, mode, q);
  const RobotState* r = robot_state(bike->slot);
  Line* winner = nullptr;
  double best = 0;
  for (int i = 0; i < N; i++) {
    if (seg[i].count <= 0) continue;
    // recent is 0 for a line picked this tic and rises to 1 three seconds later, which lowers the
    // quality of just-used lines.
    double recent = clampd((race.clock - (double)seg[i].last_picked) / (3.0 * RACE_TICS_PER_SECOND), 0, 1);
    double m = line_match(bike, r, &seg[i]);
    double score = q[i] * recent + m;
    if (launch.debug) log_printf("auto pilot: picking %d score = %f match = %f last_picked = %f\n", i, score, m,
                                 seg[i].last_picked * RACE_TIC_SECONDS);
    // The first occupied slot wins by default, and ties keep the earlier slot.
    if (!winner || score > best) winner = &seg[i], best = score;
  }
  if (!winner) return nullptr;
  // Lines ending near the winner's end are marked too, so the robots
  // spread over different lines.
  const LineSample& end = winner->samples[winner->count - 1];
  for (int i = 0; i < N; i++) {
    if (seg[i].count <= 0) continue;
    const LineSample& e = seg[i].samples[seg[i].count - 1];
    double dx = e.x - end.x, dy = e.y - end.y, dz = e.z - end.z;
    // 9 is the square of 3, so every line whose end lies within 3 units of the winner's end gets
    // its stamp.
    if (dx * dx + dy * dy + dz * dz <= 9) seg[i].last_picked = race.clock;
  }
  winner->last_picked = race.clock;
  return winner;
}
