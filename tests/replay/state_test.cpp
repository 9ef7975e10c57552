// State records, their blending and the per-slot history.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "../bike/physics_fixture.h"
#include "replay/replay_local.h"

namespace {

using bike_test::data_dir;

class StateRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bike_test::use_data(data_dir());
    vfs_build_file_index();
    ASSERT_TRUE(physics_world_create());
    bike_test::flat_ground(6, 4, 10);  // 512 ft a side, ground at 10 ft
  }
  void TearDown() override {
    bike_destroy_all();
    physics_world_destroy();
    terrain_free();
  }
};

// A bike moved, turned and run for a while, so every joint sits away from
// its rest value.
Bike* ridden_bike(int slot) {
  Bike* b = bike_create("yz250f(2017)", slot, true, 7, nullptr, nullptr, nullptr, nullptr);
  bike_rotate(b, 0, 1, 0, 2.5f);
  bike_translate(b, 200, 12, 300);
  bike_set_down(b);
  bike_set_speed(b, 20);
  set_throttle(b, 0.6f);
  set_steering(b, 0.8f);
  for (int i = 0; i < 90; i++) bikes_world_tic(slot + 1);
  return b;
}

TEST_F(StateRecordTest, DecodedPoseMatchesTheBikeWithinTheQuantisation) {
  Bike* a = ridden_bike(0);
  uint8_t rec[STATE_RECORD_BYTES];
  state_record_encode(a, rec);
  EXPECT_EQ(rec[SR_SWINGARM] & 1, 1);  // marked as recorded
  Bike* b = bike_create("yz250f(2017)", 1, false, 7, nullptr, nullptr, nullptr, nullptr);
  state_record_apply(b, rec);
  double S = terrain.world_size;
  const dReal* pa = dBodyGetPosition(a->bodies[BODY_FRAME]);
  const dReal* pb = dBodyGetPosition(b->bodies[BODY_FRAME]);
  for (int i = 0; i < 3; i++) EXPECT_LE(std::fabs(pa[i] - pb[i]), S / 16777215.0 / 2 + 1e-9) << i;
  const dReal* qa = dBodyGetQuaternion(a->bodies[BODY_FRAME]);
  const dReal* qb = dBodyGetQuaternion(b->bodies[BODY_FRAME]);
  for (int i = 0; i < 4; i++) EXPECT_NEAR(qa[i], qb[i], 4.0 / 65535) << i;
  // The joints read back what was stored: one half step of each code.
  struct {
    int joint;
    bool slider;
    double step;
  } joints[] = {{JOINT_STEERING, false, M_PI / 2 / 255}, {JOINT_SWINGARM, false, a->info->linkage[2] / 255.0},
                {JOINT_FORK, true, a->info->fork_travel / 255.0}, {JOINT_FRONT_AXLE, false, 2 * M_PI / 255},
                {JOINT_REAR_AXLE, false, 2 * M_PI / 255}};
  for (const auto& j : joints) {
    double va = j.slider ? dJointGetSliderPosition(a->joints[j.joint]) : dJointGetHingeAngle(a->joints[j.joint]);
    double vb = j.slider ? dJointGetSliderPosition(b->joints[j.joint]) : dJointGetHingeAngle(b->joints[j.joint]);
    EXPECT_NEAR(va, vb, j.step * 0.5 + 2e-3) << "joint " << j.joint;
  }
  // Every body within a small distance of the original (joint codes move
  // the parts by at most a few hundredths of a foot).
  for (int i = 0; i < BIKE_BODIES; i++) {
    const dReal* x = dBodyGetPosition(a->bodies[i]);
    const dReal* y = dBodyGetPosition(b->bodies[i]);
    double d = std::sqrt((x[0] - y[0]) * (x[0] - y[0]) + (x[1] - y[1]) * (x[1] - y[1]) + (x[2] - y[2]) * (x[2] - y[2]));
    EXPECT_LT(d, 0.05) << "body " << i;
  }
  EXPECT_EQ(b->gear, a->gear);
  EXPECT_NEAR(engine_rpm(b), engine_rpm(a), 32768.0 / 65535);
}

// Records with chosen fraction codes, for the blending tests.
struct Fields {
  double x;            // position x fraction
  double q[4];         // frame quaternion
  double front_wheel;  // fraction of a turn
  int flags;
};

void make(const Fields& f, uint8_t* rec) {
  std::memset(rec, 0, STATE_RECORD_BYTES);
  code_put(rec + SR_POSITION, 3, fraction_code(f.x, 3));
  for (int i = 0; i < 4; i++) code_put(rec + SR_FRAME_QUAT + 2 * i, 2, fraction_code(f.q[i] * 0.5 + 0.5, 2));
  for (int i = 0; i < 4; i++) code_put(rec + SR_RIDER_QUAT + 2 * i, 2, fraction_code(f.q[i] * 0.5 + 0.5, 2));
  rec[SR_FRONT_WHEEL] = (uint8_t)fraction_code(f.front_wheel, 1);
  rec[SR_FLAGS] = (uint8_t)f.flags;
  rec[SR_SWINGARM] = 1;
}

double quat(const uint8_t* rec, int i) { return code_fraction(rec + SR_FRAME_QUAT + 2 * i, 2) * 2 - 1; }

TEST(StateBlendTest, WheelWrapQuaternionSignAndExtrapolation) {
  const double c = std::cos(0.2), s = std::sin(0.2);
  struct Case {
    Fields a, b;
    double t;
    double x, wheel;   // expected position fraction and wheel fraction
    double q[4];       // expected quaternion up to sign
  } cases[] = {
      // 0.95 -> 0.05 of a turn goes forward through 1.0.
      {{0.2, {1, 0, 0, 0}, 0.95, 3}, {0.4, {1, 0, 0, 0}, 0.05, 5}, 0.5, 0.3, 1.0, {1, 0, 0, 0}},
      // Backwards across the wrap: 0.05 -> 0.95 passes 0.0.
      {{0.2, {1, 0, 0, 0}, 0.05, 0}, {0.2, {1, 0, 0, 0}, 0.95, 0}, 0.5, 0.2, 0.0, {1, 0, 0, 0}},
      // The newer quaternion is the same turn with the opposite sign: the
      // blend stays on it instead of passing through zero.
      {{0.5, {c, s, 0, 0}, 0.5, 0}, {0.5, {-c, -s, 0, 0}, 0.5, 0}, 0.5, 0.5, 0.5, {c, s, 0, 0}},
      // Past the newer record only the position runs on.
      {{0.2, {1, 0, 0, 0}, 0.2, 0}, {0.3, {c, s, 0, 0}, 0.4, 0}, 2.0, 0.4, 0.4, {c, s, 0, 0}},
  };
  for (const Case& k : cases) {
    uint8_t a[STATE_RECORD_BYTES], b[STATE_RECORD_BYTES], out[STATE_RECORD_BYTES];
    make(k.a, a);
    make(k.b, b);
    state_records_interpolate(a, b, k.t, out);
    EXPECT_NEAR(code_fraction(out + SR_POSITION, 3), k.x, 1e-6);
    double wheel = out[SR_FRONT_WHEEL] / 255.0;
    EXPECT_LT(std::fmin(std::fabs(wheel - k.wheel), 1 - std::fabs(wheel - k.wheel)), 2.0 / 255) << wheel;
    double dot = 0;
    for (int i = 0; i < 4; i++) dot += quat(out, i) * k.q[i];
    EXPECT_NEAR(std::fabs(dot), 1, 1e-4);
    EXPECT_EQ(out[SR_FLAGS], a[SR_FLAGS]);  // flags come from the older record
    EXPECT_EQ(out[SR_SWINGARM] & 1, 0);     // made here
  }
}

class HistoryTest : public ::testing::Test {
 protected:
  void SetUp() override { history_reset(); }
  // A record at position fraction x.
  static void at(double x, uint8_t* rec) { make({x, {1, 0, 0, 0}, 0, 0}, rec); }
  static double shown_x(int slot, int32_t g) {
    uint8_t pose[STATE_RECORD_BYTES], a[STATE_RECORD_BYTES], b[STATE_RECORD_BYTES];
    int32_t n;
    EXPECT_TRUE(history_pose_at(slot, g, pose, a, b, &n));
    return code_fraction(pose + SR_POSITION, 3);
  }
};

TEST_F(HistoryTest, FirstStateForATicWinsAndOlderStatesKeepTheOrder) {
  uint8_t r[STATE_RECORD_BYTES];
  at(0.1, r);
  history_add(3, r, 100);
  at(0.9, r);
  history_add(3, r, 100);
  at(0.3, r);
  history_add(3, r, 108);
  at(0.2, r);
  history_add(3, r, 104);  // late: goes between the two
  EXPECT_EQ(history_newest_tic(3), 108);
  EXPECT_EQ(history_pending(3), 3);
  int32_t tic;
  int32_t tics[3];
  for (int age = 0; age < 3; age++) ASSERT_TRUE(history_entry(3, age, r, &tics[age]));
  EXPECT_EQ(tics[0], 108);
  EXPECT_EQ(tics[1], 104);
  EXPECT_EQ(tics[2], 100);
  ASSERT_TRUE(history_entry(3, 2, r, &tic));
  EXPECT_NEAR(code_fraction(r + SR_POSITION, 3), 0.1, 1e-6);
  // Out-of-range slots are refused without touching anything.
  history_add(-1, r, 5);
  history_add(REPLAY_SLOTS, r, 5);
}

TEST_F(HistoryTest, ShownBetweenEntriesAndCarriedOnAtMostHalfASecond) {
  uint8_t r[STATE_RECORD_BYTES];
  // Moving 0.001 of the world per tic from tic 100 to tic 200.
  at(0.1, r);
  history_add(0, r, 100);
  at(0.2, r);
  history_add(0, r, 200);
  EXPECT_NEAR(shown_x(0, 150), 0.15, 1e-6);
  EXPECT_NEAR(shown_x(0, 200), 0.2, 1e-6);
  EXPECT_NEAR(shown_x(0, 230), 0.23, 1e-6);   // 30 tics old: 30 tics on
  EXPECT_NEAR(shown_x(0, 300), 0.264, 1e-6);  // 100 tics old: only 64 on
  EXPECT_NEAR(shown_x(0, 50), 0.1, 1e-6);     // before the first: the first
  uint8_t pose[STATE_RECORD_BYTES], a[STATE_RECORD_BYTES], b[STATE_RECORD_BYTES];
  int32_t n;
  EXPECT_FALSE(history_pose_at(1, 100, pose, a, b, &n));  // empty: not posed
}

TEST(GhostFadeTest, FadesBetweenHalfAndWholeDistance) {
  struct {
    double d, D, expected;
  } cases[] = {{0, 10, 0}, {5, 10, 0}, {7.5, 10, 0.5}, {10, 10, 1}, {50, 10, 1}, {0, 0, 1}, {3, -2, 1}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ghost_fade(c.d, c.D), c.expected) << c.d << " " << c.D;
}

}  // namespace
