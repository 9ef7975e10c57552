// The auto pilot's path rules on hand-made paths: when a robot off its
// path counts as back on it, where it aims to rejoin, and how a finished
// robot's path leads off the racing line.
#include <gtest/gtest.h>

#include <cmath>

#include "core/core.h"
#include "race/race.h"
#include "robot/robot_local.h"

namespace {

// A straight path along +x, one sample every 10 ft at 40 ft/s, then (when
// `back` is set) a return leg 20 ft to the side, running along -x: a
// hairpin, so the path passes close by itself the other way.
struct HandPath : ::testing::Test {
  RobotState r{};
  void SetUp() override { array_init(&r.path, sizeof(LineSample)); }
  void TearDown() override { array_free(&r.path); }
  void add(float x, float z) {
    LineSample s = {x, 0, z, 40, 0};
    ASSERT_TRUE(array_append(&r.path, &s));
  }
  void straight(int n) {
    for (int k = 0; k < n; k++) add(10.0f * k, 0);
  }
  const LineSample& at(int k) const { return ((const LineSample*)r.path.items)[k]; }
};

TEST_F(HandPath, BackOnPathNeedsNearMovingAndHeadingAlong) {
  straight(40);
  r.index = 20;
  struct Case {
    const char* what;
    float x, z, vx, vz;
    bool back;
  } cases[] = {
      {"on the line, along it", 150, 2, 40, 0, true},
      {"7 ft beside it, 20 degrees off", 150, 7, 40, 14.5f, true},
      {"10 ft beside it", 150, 10, 40, 0, false},
      {"too slow", 150, 0, 8, 0, false},
      {"the wrong way", 150, 0, -40, 0, false},
      {"across it", 150, 0, 0, 40, false},
      {"45 degrees off", 150, 0, 30, 30, false},
      {"on the line far behind the target pointer", 20, 0, 40, 0, false},
  };
  for (const Case& c : cases) {
    float f[3] = {c.x, 3, c.z}, v[3] = {c.vx, 0, c.vz};
    EXPECT_EQ(back_on_path_at(&r, f, v), c.back) << c.what;
  }
  RobotState empty{};
  float f[3] = {0, 0, 0}, v[3] = {40, 0, 0};
  EXPECT_FALSE(back_on_path_at(&empty, f, v)) << "no path";
}

TEST_F(HandPath, RejoinAimsPastTheNearestSampleAndMovesThePointerOnlyForward) {
  straight(40);
  race.clock = 5000;
  struct Case {
    const char* what;
    int index;
    float x, z;
    int target, index_after;
  } cases[] = {
      // Beside sample 12: 25 ft on is sample 15 (30 ft); the pointer was behind.
      {"slid past the pointer", 8, 121, 30, 15, 15},
      // The pointer is ahead of the rejoin point: it stays.
      {"short of the pointer", 20, 121, 30, 15, 20},
      // Far beside sample 35: near the path's end the target is its last sample.
      {"near the end", 30, 380, 50, 39, 39},
  };
  for (const Case& c : cases) {
    r.index = c.index;
    r.last_advance = 0;
    float f[3] = {c.x, 0, c.z};
    EXPECT_EQ(rejoin_index(&r, f), c.target) << c.what;
    EXPECT_EQ(r.index, c.index_after) << c.what;
    EXPECT_EQ(r.last_advance, c.index_after > c.index ? race.clock : 0) << c.what;
  }
}

TEST_F(HandPath, RejoinIgnoresTheReturnLegOfAHairpin) {
  // Out along +x to 300 ft, back along -x 20 ft to the side.
  straight(31);
  for (int k = 0; k < 31; k++) add(300 - 10.0f * k, 20);
  r.index = 12;
  // The bike stands on the return leg beside sample 10: the nearest
  // sample within reach of the pointer is on the way out, not back.
  float f[3] = {100, 0, 19};
  int k = rejoin_index(&r, f);
  EXPECT_LT(k, 31) << "aimed at the return leg";
  EXPECT_GT(at(k).x, 100);
}

TEST_F(HandPath, FinishedRobotPullsAsideThenKeepsItsDistance) {
  straight(30);
  for (int side : {1, -1}) {
    for (int k = 0; k < 30; k++) ((LineSample*)r.path.items)[k] = LineSample{10.0f * k, 0, 0, 40, 0};
    path_pull_aside(&r, 10, side);
    for (int k = 0; k <= 10; k++) EXPECT_EQ(at(k).z, 0) << "sample " << k << " is behind the robot";
    // Right of travel along +x is +z; each sample moves across the line only.
    for (int k = 11; k < 30; k++) {
      EXPECT_EQ(at(k).x, 10.0f * k) << k;
      EXPECT_LE(std::fabs(at(k).z), 15.001) << k;
      EXPECT_GE(at(k).z * side, 0) << k;
      if (k > 11) {
        EXPECT_GE(std::fabs(at(k).z), std::fabs(at(k - 1).z)) << k;
      }
    }
    EXPECT_NEAR(at(18).z, 15.0f * side, 1e-4) << "15 ft out eight samples on";
    EXPECT_NEAR(at(29).z, 15.0f * side, 1e-4);
  }
  // From at or past the end there is nothing left to move.
  path_pull_aside(&r, 29.5, 1);
  path_pull_aside(&r, 40, 1);
  EXPECT_NEAR(at(29).z, -15.0f, 1e-4);
}

}  // namespace

namespace {

// A gate at (100, 0) left along +x, 24 ft wide each side. A robot that has
// lines two segments past it and is well beyond its line missed it; one
// still before it, only just past it, or with no lines that far, did not.
TEST(MissedGate, NeedsLinesTwoSegmentsOnAndDistancePastTheGate) {
  const TimingGate g = {{100, 0, 0}, {1, 0, 0}, 24};
  struct Case {
    const char* what;
    int next_segment;
    float x, z;
    bool missed;
  } cases[] = {
      {"passed beside it, well beyond", 7, 160, 60, true},
      {"beyond it, lines only one segment on", 6, 160, 60, false},
      {"just past its line", 7, 125, 60, false},
      {"still before it", 9, 60, 0, false},
      {"far to the side, level with it", 9, 100, 200, false},
  };
  for (const Case& c : cases) {
    float f[3] = {c.x, 0, c.z};
    EXPECT_EQ(gate_missed_at(c.next_segment, 4, g, f), c.missed) << c.what;
  }
}

}  // namespace
