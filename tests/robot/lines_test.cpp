// Racing lines on small hand-made tables: the lines file round trip and
// damaged files, costs and expected times, the connection test, eviction
// and the pick score; and the numbers the auto pilot must never let turn
// into NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bike/bike.h"
#include "files/files.h"
#include "race/race.h"
#include "robot/robot_local.h"

namespace fs = std::filesystem;

namespace {

// Samples every 10 ft along an arc of radius r around the origin, from
// angle a0 to a1 (rad), at a speed.
std::vector<LineSample> arc(double r, double a0, double a1, float speed) {
  std::vector<LineSample> out;
  int n = (int)std::ceil(std::fabs(a1 - a0) * r / 10);
  for (int k = 0; k <= n; k++) {
    double a = a0 + (a1 - a0) * k / n;
    out.push_back({(float)(r * std::cos(a)), 0, (float)(r * std::sin(a)), speed, 0});
  }
  return out;
}

std::vector<LineSample> straight(double x0, double z, int n, float speed) {
  std::vector<LineSample> out;
  for (int k = 0; k < n; k++) out.push_back({(float)(x0 + 10 * k), 0, (float)z, speed, 0});
  return out;
}

Line* put(int segment, int slot, const std::vector<LineSample>& s, int tests = 0, int failures = 0, int first = 1000) {
  Line* l = &segment_lines(segment)[slot];
  line_store(l, s.data(), (int)s.size(), first, 2 * first);
  l->tests = tests, l->failures = failures;
  l->sum_first = tests * first, l->sum_total = tests * 2 * first;
  return l;
}

struct Lines : ::testing::Test {
  void SetUp() override {
    line_table_create(1, 2);  // segment 0 on the first lap, 1 and 2 a normal lap
    robot_states_free();
    race.clock = 100 * RACE_TICS_PER_SECOND;
  }
  void TearDown() override {
    line_table_free();
    robot_states_free();
  }
};

TEST_F(Lines, FileRoundTrip) {
  put(0, 0, straight(0, 0, 4, 20), 3, 1, 900);
  Line* b = put(2, 7, arc(50, 0, 1, -12.5f), 70000, 2, 1500);  // a slot past the first is written packed
  b->best_first = 1400, b->best_total = 2900;
  fs::path file = fs::path(DW_BINARY_DIR) / "robot_test_lines";
  ASSERT_TRUE(lines_write_file(file.c_str()));
  line_table_create(1, 2);
  ASSERT_TRUE(lines_load(file.c_str()));
  const Line* a = &segment_lines(0)[0];
  ASSERT_EQ(a->count, 4);
  EXPECT_EQ(a->tests, 3);
  EXPECT_EQ(a->failures, 1);
  EXPECT_EQ(a->first_time, 900);
  EXPECT_EQ(a->total_time, 1800);
  EXPECT_FLOAT_EQ(a->samples[3].x, 30);
  EXPECT_FLOAT_EQ(a->samples[3].speed, 20);
  const Line* r = &segment_lines(2)[0];
  ASSERT_GT(r->count, 3);
  EXPECT_FLOAT_EQ(r->samples[1].speed, -12.5f);
  // 70000 tests are more than a count may hold, and their total time sum
  // is past 100 000 000 tics: halved twice, the sums with them.
  EXPECT_EQ(r->tests, 17500);
  EXPECT_EQ(r->sum_first, 17500 * 1500);
  EXPECT_EQ(r->sum_total, 17500 * 3000);
  EXPECT_EQ(r->failures, 0);
  EXPECT_EQ(r->best_first, 1400);
  EXPECT_NE(r->id, a->id);
  EXPECT_EQ(segment_lines(1)[0].count, 0);
}

TEST_F(Lines, DamagedFilesAreRefused) {
  struct Case {
    const char* name;
    const char* text;
    bool used;       // the file is taken (perhaps in part)
    int lines;       // lines stored afterwards
  } cases[] = {
      {"empty", "", false, 0},
      {"other magic", "ct02 3\n0\n0\n0\n", false, 0},
      {"other segment count", "ct03 4\n0\n0\n0\n0\n", false, 0},
      {"huge line count", "ct03 3\n2000000000\n1 1 1 0 0 0 0 0 0\n[0 0 0] 1 0\n", false, 0},
      {"negative line count", "ct03 3\n-1\n", false, 0},
      {"huge sample count", "ct03 3\n1\n999999999 1 1 0 0 0 0 0 0\n[0 0 0] 1 0\n", false, 0},
      {"negative tests", "ct03 3\n1\n1 1 1 -5 0 0 0 0 0\n[0 0 0] 1 0\n", false, 0},
      {"not a number in a sample", "ct03 3\n1\n2 1 1 0 0 0 0 0 0\n[0 0 0] 1 0\n[nan 0 0] 1 0\n0\n0\n", true, 0},
      {"short sample list drops the line", "ct03 3\n1\n2 1 1 0 0 0 0 0 0\n[0 0 0] 1 0\n[1 0 0] 1 0\n1\n2 1 1 0 0 0 0 0 0\n[0 0 0] 1 0\n", true, 1},
      {"missing numbers", "ct03 3\n1\n2 1 1\n", false, 0},
      {"good, whitespace-tolerant", "ct03 3 1 2 5 10 0 0 0 0 0 0 [ 0 0 0 ] 1 0 [1 0 0]1 0 0 0", true, 1},
  };
  for (const Case& c : cases) {
    line_table_create(1, 2);
    char why[128] = "";
    bool used = lines_parse(c.text, std::strlen(c.text), why, sizeof why);
    EXPECT_EQ(used, c.used) << c.name << ": " << why;
    EXPECT_EQ(lines_stored(), c.lines) << c.name;
    if (!c.used) EXPECT_NE(why[0], 0) << c.name;
  }
}

TEST_F(Lines, MoreThanFortyFiveLinesInASegmentAreDiscarded) {
  std::string text = "ct03 3\n50\n";
  for (int i = 0; i < 50; i++) text += "1 5 9 0 0 0 0 0 0\n[" + std::to_string(i) + " 0 0] 1 0\n";
  text += "1\n1 5 9 0 0 0 0 0 0\n[7 0 7] 1 0\n0\n";
  char why[128];
  ASSERT_TRUE(lines_parse(text.data(), text.size(), why, sizeof why)) << why;
  EXPECT_EQ(lines_stored(), LINES_PER_SEGMENT + 1);
  EXPECT_FLOAT_EQ(segment_lines(1)[0].samples[0].z, 7);
}

TEST_F(Lines, CostsAndExpectedTimes) {
  struct Case {
    int tests, failures, sum_first;
    int32_t cost[4];
  } cases[] = {
      // 5 tests at 1000: r = 0.
      {5, 0, 5000, {1000, 1000, 1000, 1000 * (3 + 4)}},
      // r = 1/6: 640/6 = 106.67, x 8/7 = 121.9, x 4 = 426.67 (fractions cut).
      {5, 1, 5000, {1106, 1121, 1426, 1000 * (4 + 4)}},
      // Too few tests for modes 0 and 1.
      {4, 0, 4000, {LINE_TIME_NONE, LINE_TIME_NONE, 1000, 1000 * (3 + 4)}},
      // Never ridden: mode 3 wants it most.
      {0, 0, 0, {LINE_TIME_NONE, LINE_TIME_NONE, LINE_TIME_NONE, 0}},
      // Failing far more than passing: r = 6/7, mode 2 charges the whole 5 s.
      {1, 6, 1000, {LINE_TIME_NONE, LINE_TIME_NONE, 1000 + 640, 100000}},
  };
  for (const Case& c : cases) {
    Line l{};
    l.tests = c.tests, l.failures = c.failures, l.sum_first = c.sum_first;
    for (int mode = 0; mode < 4; mode++)
      EXPECT_EQ(line_cost(&l, mode), c.cost[mode]) << c.tests << "/" << c.failures << " mode " << mode;
  }
  Line l{};
  l.tests = 3, l.failures = 1, l.sum_total = 3000;
  EXPECT_DOUBLE_EQ(line_expected_time(&l), 1000 + 640.0 / 4);
  l.tests = 0, l.total_time = 800;
  EXPECT_DOUBLE_EQ(line_expected_time(&l), 1000 + 640);
}

TEST_F(Lines, WhichLineMayFollowWhich) {
  Line* a = put(1, 0, arc(50, 0, M_PI / 2, 30));
  // The circle goes on: 10 ft steps on, and the same 3 ft further out.
  double step = 10.0 / 50;
  Line* on = put(2, 0, arc(50, M_PI / 2 + step, M_PI, 30));
  Line* out = put(2, 1, arc(53, M_PI / 2 + step, M_PI, 30));
  Line* slow = put(2, 2, arc(50, M_PI / 2 + step, M_PI, 10));
  Line* across = put(2, 3, {{0, 0, 50}, {10, 0, 60}});  // leaves the circle
  EXPECT_TRUE(lines_connect(a, on));
  EXPECT_FALSE(lines_connect(a, out));
  EXPECT_FALSE(lines_connect(a, slow));
  EXPECT_FALSE(lines_connect(a, across));
  // Along a straight: the circle is a line far out on the bisector.
  Line* s = put(0, 0, straight(0, 0, 5, 30));
  EXPECT_TRUE(lines_connect(s, put(1, 1, straight(50, 0, 3, 30))));
  EXPECT_TRUE(lines_connect(s, put(1, 2, straight(50, 2, 3, 30))));
  EXPECT_FALSE(lines_connect(s, put(1, 3, straight(50, 3, 3, 30))));
  Line two = *a;
  two.count = 2;
  EXPECT_FALSE(lines_connect(&two, on)) << "three samples make the closing curve";
}

TEST_F(Lines, EvictionNeedsAnEligibleLine) {
  Line* slots = segment_lines(1);
  for (int i = 0; i < LINES_PER_SEGMENT; i++) put(1, i, straight(0, 3.0 * i, 3, 30), 1, 2);
  EXPECT_EQ(line_to_evict(slots), nullptr);
  // One line passes as often as it fails: the only one that may go.
  slots[9].failures = 1;
  EXPECT_EQ(line_to_evict(slots), &slots[9]);
  // With more than 22 untested lines every line may go: the slowest does
  // (unique starts all count 3/4).
  for (int i = 0; i < LINES_PER_SEGMENT; i++) slots[i].tests = slots[i].failures = 0, slots[i].total_time = 1000 + i;
  EXPECT_EQ(line_to_evict(slots), &slots[LINES_PER_SEGMENT - 1]);
  // A line sharing its start with another is not kept as long.
  slots[0].samples[0] = slots[1].samples[0];
  slots[0].total_time = slots[1].total_time = 1000 + LINES_PER_SEGMENT - 2;
  EXPECT_EQ(line_to_evict(slots), &slots[0]);
}

// A ring track: segment 1 the first half circle, segment 2 the second.
TEST_F(Lines, PickPrefersChainedCheapLinesThatMatchThePath) {
  double step = 10.0 / 50;
  Line* a = put(1, 0, arc(50, 0, M_PI - step, 30), 5, 0, 1000);
  Line* b = put(1, 1, arc(60, 0, M_PI - step, 30), 5, 0, 500);   // cheap, but nothing follows it
  Line* a2 = put(1, 2, arc(51, 0, M_PI - step, 30), 5, 0, 1200); // ends 1 ft from a
  put(2, 0, arc(50, M_PI, 2 * M_PI - step, 30), 5, 0, 2000);
  put(2, 1, arc(51, M_PI, 2 * M_PI - step, 30), 5, 0, 2000);
  int32_t chains[LINES_PER_SEGMENT * LINES_PER_SEGMENT];
  chain_table(1, 8, 0, chains, nullptr);
  EXPECT_EQ(chains[0 * LINES_PER_SEGMENT + 0], 4 * 1000 + 4 * 2000);
  EXPECT_EQ(chains[1 * LINES_PER_SEGMENT + 0], CHAIN_NONE);

  // The robot's path ends on the ring just before the segment.
  Bike bike{};
  bike.slot = 3;
  RobotState* r = robot_state(3);
  for (const LineSample& s : arc(50, -3 * step, -step, 30)) array_append(&r->path, &s);
  Line* won = pick_line(&bike, 1, 0);
  EXPECT_EQ(won, a);
  EXPECT_EQ(a->last_picked, race.clock);
  EXPECT_EQ(a2->last_picked, race.clock) << "a line ending within 3 ft is marked too";
  EXPECT_LT(b->last_picked, 0);
  // Picked a moment ago, a loses its quality share: a line as good that
  // was not picked would now win; here every good line was marked, and the
  // match keeps a.
  EXPECT_EQ(pick_line(&bike, 1, 0), a);
}

TEST_F(Lines, NumbersStayFinite) {
  EXPECT_TRUE(std::isfinite(turning_radius(0, 1, 0)));
  EXPECT_TRUE(std::isfinite(turning_radius(40, 1, 0)));
  EXPECT_TRUE(std::isfinite(turning_radius(40, 0, -0.0)));
  EXPECT_GT(std::fabs(turning_radius(40, 1, 0)), 1e5) << "upright rides straight";
  EXPECT_LT(turning_radius(40, 1, 0.3), 0) << "leaning left turns left";
  EXPECT_DOUBLE_EQ(jump_time(0, 0, 0), 0);
  EXPECT_TRUE(std::isfinite(jump_time(10, 0, 3)));
  EXPECT_DOUBLE_EQ(jump_time(20, 10, 4), 3);
  // The finish slow-down at the very end of the path divides by nothing.
  RobotState* r = robot_state(5);
  for (const LineSample& s : straight(0, 0, 4, 30)) array_append(&r->path, &s);
  r->position = 4;
  robot_finish_slowdown(5);
  for (int k = 0; k < 4; k++) EXPECT_FLOAT_EQ(((LineSample*)r->path.items)[k].speed, 30);
  r->position = 1;
  robot_finish_slowdown(5);
  EXPECT_FLOAT_EQ(((LineSample*)r->path.items)[3].speed, 30 * (0.25f + 0.75f * 1 / 3));
}

}  // namespace
