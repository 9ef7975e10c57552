// Terrain deformation: the erode message codec, the wheel recorder, the
// erode queue with its budget and hold, the brushes, the dig and deposit
// of one stroke, the slope and depth limits, and erode values that would
// divide by zero.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/core.h"
#include "track/track.h"

namespace {

// A fresh terrain of exponent n, spacing 1 ft, heights from f(c, r), with
// one surface of default erode values (changed by the tests through
// erode()).
struct DeformTest : ::testing::Test {
  void SetUp() override {
    make(6, [](int, int) { return 0.0f; });
    console_clear();
  }
  void TearDown() override {
    erode_queue_reset();
    terrain_free();
  }

  void make(int n, const std::function<float(int, int)>& f) {
    ASSERT_TRUE(terrain_alloc(n, 1.0f));
    for (int r = 0; r < terrain.dim; r++)
      for (int c = 0; c < terrain.dim; c++) {
        terrain.heights[c + terrain.dim * r] = f(c, r);
        terrain.loaded_heights[c + terrain.dim * r] = f(c, r);
      }
    terrain_update_range();
    surface_defaults(&terrain.surfaces[0]);
    std::strcpy(terrain.surfaces[0].name, "dirt");
    terrain.surface_count = 1;
    erode_queue_reset();
  }
  ErodeParams& erode() { return terrain.surfaces[0].erode; }
  float h(int c, int r) { return terrain.heights[c + terrain.dim * r]; }
  double sum() { return terrain_heights_sum(terrain.heights); }

  // One message of the given points straight into the queue.
  void push(const std::vector<ErodePoint>& points) {
    uint8_t m[ERODE_MESSAGE_MAX];
    int length = erode_message_encode(points.data(), (int)points.size(), m, nullptr);
    erode_queue_push_message(m, (size_t)length);
  }
  // Erode steps at rate r until the queue is empty (the clock runs on).
  void drain(float rate, int32_t* clock) {
    for (int i = 0; i < 100000 && erode_queue_count() > 0; i++) erode_step(rate, nullptr, (*clock)++);
  }
  bool changed() {
    for (int i = 0; i < terrain.dim * terrain.dim; i++)
      if (terrain.heights[i] != terrain.loaded_heights[i]) return true;
    return false;
  }
  bool all_finite() {
    for (int i = 0; i < terrain.dim * terrain.dim; i++)
      if (!std::isfinite(terrain.heights[i])) return false;
    return true;
  }
};

std::vector<uint8_t> encode(const std::vector<ErodePoint>& points, std::vector<ErodePoint>* sent = nullptr) {
  uint8_t m[ERODE_MESSAGE_MAX];
  std::vector<ErodePoint> s(points.size());
  int length = erode_message_encode(points.data(), (int)points.size(), m, s.data());
  if (sent) *sent = s;
  return std::vector<uint8_t>(m, m + length);
}

// ---------------------------------------------------------------------------
// Message codec
// ---------------------------------------------------------------------------

// Worked by hand for a 64 ft world: the header steps of a lone point are
// -1/16 and +1/16 ft (q 32766 and 32769), x = 32 is q 8388607.5 rounded up,
// z = 16 is 4194303.75; a = 0.5 is 48 of 64, b = -0.5 is 16; a count of 16
// leaves both 2-bit fields 0.
TEST_F(DeformTest, MessageBytesOfALonePoint) {
  make(5, [](int, int) { return 0.0f; });
  ASSERT_EQ(terrain.world_size, 64.0f);
  std::vector<uint8_t> m = encode({{32, 16, 0.5f, -0.5f, 16}});
  std::vector<uint8_t> expected = {0x01, 0xfe, 0x7f, 0xfe, 0x7f, 0x01, 0x80, 0x01, 0x80,
                                   0x00, 0x00, 0x80, 0x00, 0x00, 0x40, 0xc0, 0x40};
  EXPECT_EQ(m, expected);
  ErodePoint p;
  ASSERT_EQ(erode_message_decode(m.data(), m.size(), &p, 1), 1);
  EXPECT_EQ(p.n, 16);  // not 0: the outer dig is not lost
  EXPECT_EQ(p.a, 0.5f);
  EXPECT_EQ(p.b, -0.5f);
  EXPECT_NEAR(p.x, 32.0f, 64.0f / 16777215);
}

// Every decoder follows the coordinates the sender rebuilt, bit for bit,
// and those stay within the quantisation of the points given.
TEST_F(DeformTest, MessageRoundTrip) {
  struct Case {
    const char* name;
    std::vector<ErodePoint> points;
    float position_tolerance;  // ft
  };
  std::vector<Case> cases;
  cases.push_back({"lone point at the origin", {{0, 0, -1, 0.96875f, 1}}, 1e-5f});
  cases.push_back({"lone point at the far corner", {{64, 64, 1, -1, 15}}, 1e-5f});
  std::vector<ErodePoint> line, zigzag, back;
  for (int i = 0; i < STROKE_POINTS; i++) {
    line.push_back({10 + 0.7f * i, 20 + 0.1f * i, 0.3f, -0.8f, 1 + i % 16});
    zigzag.push_back({32 + (i % 2 ? 15.5f : -15.5f), 32 - 0.25f * i, -0.2f, 0.4f, 16});
    back.push_back({60 - 0.9f * i * 0.9f, 50 - 0.5f * i, 0.01f, 0.02f, 7});
  }
  cases.push_back({"64 points along a line", line, 0.01f});
  cases.push_back({"steps spread over 62 ft", zigzag, 0.2f});
  cases.push_back({"negative steps", back, 0.01f});
  for (const Case& k : cases) {
    std::vector<ErodePoint> sent;
    std::vector<uint8_t> m = encode(k.points, &sent);
    ASSERT_EQ(m.size(), 17u + 4 * (k.points.size() - 1)) << k.name;
    std::vector<ErodePoint> got(STROKE_POINTS + 1);
    ASSERT_EQ(erode_message_decode(m.data(), m.size(), got.data(), (int)got.size()), (int)k.points.size()) << k.name;
    for (size_t i = 0; i < k.points.size(); i++) {
      const ErodePoint &in = k.points[i], &out = got[i];
      EXPECT_EQ(std::memcmp(&out, &sent[i], sizeof out), 0) << k.name << " point " << i;
      EXPECT_NEAR(out.x, in.x, k.position_tolerance) << k.name << " point " << i;
      EXPECT_NEAR(out.z, in.z, k.position_tolerance) << k.name << " point " << i;
      // Directions are cut down to 1/32 steps.
      EXPECT_LE(out.a, in.a) << k.name;
      EXPECT_GT(out.a, in.a - 1.0f / 32 - 1e-6f) << k.name;
      EXPECT_LE(out.b, in.b) << k.name;
      EXPECT_GT(out.b, in.b - 1.0f / 32 - 1e-6f) << k.name;
      EXPECT_EQ(out.n, in.n) << k.name;
    }
  }
}

TEST_F(DeformTest, MalformedMessagesAreIgnored) {
  std::vector<uint8_t> m = encode({{5, 5, 0, 1, 3}, {6, 5, 0, 1, 3}});
  ErodePoint p[4];
  EXPECT_EQ(erode_message_decode(m.data(), 16, p, 4), -1);  // short
  std::vector<uint8_t> other = m;
  other[0] = 2;
  EXPECT_EQ(erode_message_decode(other.data(), other.size(), p, 4), -1);
  erode_queue_push_message(m.data(), 16);
  erode_queue_push_message(other.data(), other.size());
  erode_queue_push_message(nullptr, 40);
  EXPECT_EQ(erode_queue_count(), 0);
  // Bytes past the last whole point are not a point.
  m.push_back(7);
  m.push_back(7);
  EXPECT_EQ(erode_message_decode(m.data(), m.size(), p, 4), 2);
  erode_queue_push_message(m.data(), m.size());
  EXPECT_EQ(erode_queue_count(), 2);
}

// ---------------------------------------------------------------------------
// Wheel recorder
// ---------------------------------------------------------------------------

// A wheel at (x, z) on the flat ground moving at velocity v, pushed by the
// ground with force f, spinning with slip velocity slip.
WheelTouch touch_at(float x, float z, const float v[3], const float f[3], float slip = 0) {
  WheelTouch t = {};
  t.point[0] = x;
  t.point[2] = z;
  t.depth = 0.05f;
  for (int i = 0; i < 3; i++) {
    t.velocity[i] = v[i];
    t.force[i] = f[i];
  }
  t.slip_velocity[0] = slip;
  return t;
}

// With the speed ramp moved below 0 a wheel that stands still and spins
// makes a sample every tic at one place: a point of 16 samples every 16
// tics, pushing along the force.
TEST_F(DeformTest, SpinningWheelMakesAPointEvery16Tics) {
  erode().off_speed = -2;
  erode().on_speed = -1;
  WheelRecorder r;
  wheel_recorder_clear(&r);
  const float still[3] = {0, 0, 0}, push[3] = {-200, 300, 0};
  WheelTouch t = touch_at(20, 30, still, push, 40);
  for (int tic = 0; tic < 16 * 5 + 1; tic++) erode_record_wheel(&r, &t, false, tic);
  ASSERT_EQ(r.point_count, 5);
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(r.points[i].n, 16);
    EXPECT_FLOAT_EQ(r.points[i].x, 20);
    // 200 lbf over the 50..150 ramp is full strength: length 1, along -x.
    EXPECT_NEAR(r.points[i].a, -1, 1e-5f);
    EXPECT_NEAR(r.points[i].b, 0, 1e-5f);
  }
}

// A rolling wheel makes points about 1 ft apart; lifting it sends the
// stroke 65 tics after its last sample and empties the recorder.
TEST_F(DeformTest, RollingWheelStrokeGoesOutWhenIdle) {
  WheelRecorder r;
  wheel_recorder_clear(&r);
  const float v[3] = {32, 0, 0}, push[3] = {0, 250, 120};
  int tic = 0;
  for (; tic < 128; tic++) {
    WheelTouch t = touch_at(10 + 32.0f * tic / 128, 40, v, push);
    erode_record_wheel(&r, &t, false, tic);
  }
  ASSERT_GE(r.point_count, 28);
  for (int i = 1; i < r.point_count; i++) EXPECT_NEAR(r.points[i].x - r.points[i - 1].x, 1.0f, 0.26f) << i;
  int points = r.point_count + 1;  // the samples still gathered make one more
  WheelTouch off = touch_at(0, 0, v, push);
  off.depth = 0;
  for (int last = tic - 1; tic <= last + 64; tic++) erode_record_wheel(&r, &off, false, tic);
  EXPECT_EQ(erode_queue_count(), 0);
  erode_record_wheel(&r, &off, false, tic);
  EXPECT_EQ(erode_queue_count(), points);
  EXPECT_EQ(r.point_count, 0);
  EXPECT_EQ(r.samples, 0);
}

// A full stroke goes out as one 64-point message; a point that would spread
// the steps over more than 64 ft sends the stroke without it.
TEST_F(DeformTest, StrokesSplitAt64PointsAnd64Feet) {
  WheelRecorder r;
  wheel_recorder_clear(&r);
  const float v[3] = {128, 0, 0}, push[3] = {150, 300, 0};
  for (int tic = 0; tic < 65 * 16; tic++) {  // 1 ft per tic: every sample a point
    WheelTouch t = touch_at(1 + tic % 60, 5 + tic / 60, v, push);
    erode_record_wheel(&r, &t, false, tic);
    if (erode_queue_count() > 0) {
      // The first jump back from x = 60 to 1 (a -59 ft step after +1 ft
      // steps) spreads x steps over 60 ft: still one stroke.
      EXPECT_EQ(erode_queue_count(), STROKE_POINTS);
      EXPECT_EQ(r.point_count, 1);
      break;
    }
  }
  erode_queue_reset();
  wheel_recorder_clear(&r);
  // At 1 ft apart every sample closes the last point: points 1, 2, 3, 50
  // (steps 1, 1, 47: a spread of 46 ft), then 2 (a step of -48 ft would
  // spread them over 95 ft).
  float xs[] = {1, 2, 3, 50, 2, 2, 3};
  int tic = 0;
  for (float x : xs) {
    WheelTouch t = touch_at(x, 5, v, push);
    erode_record_wheel(&r, &t, false, tic++);
  }
  EXPECT_EQ(erode_queue_count(), 4);
  ASSERT_EQ(r.point_count, 1);
  EXPECT_FLOAT_EQ(r.points[0].x, 2);
  EXPECT_EQ(r.points[0].n, 2);
}

// ---------------------------------------------------------------------------
// Queue, budget and hold
// ---------------------------------------------------------------------------

TEST_F(DeformTest, BudgetGrowsWithTheBacklog) {
  struct Case {
    int queued, budget;
  } cases[] = {{0, 4}, {511, 4}, {512, 5}, {8192, 20}, {8256, 21}, {10000, 51}, {131072, 256 + 1920 + 4}};
  for (const Case& k : cases) EXPECT_EQ(erode_step_budget(k.queued), k.budget) << k.queued;

  // 10000 queued: 10000 / 512 + 1808 / 64 + 4 = 19 + 28 + 4 = 51 in one tic.
  std::vector<ErodePoint> stroke(STROKE_POINTS, ErodePoint{30, 30, 0, 1, 1});
  for (int i = 0; i < 10000 / STROKE_POINTS; i++) push(stroke);
  push(std::vector<ErodePoint>(10000 % STROKE_POINTS, ErodePoint{30, 30, 0, 1, 1}));
  ASSERT_EQ(erode_queue_count(), 10000);
  erode_step(1, nullptr, 0);
  EXPECT_EQ(erode_queue_count(), 10000 - 51);
}

// Points within 10 ft of the local rider wait, but no longer than 256 tics.
TEST_F(DeformTest, PointsNearTheRiderWaitAtMost256Tics) {
  push({{20, 20, 0, 1, 4}});
  const float rider[3] = {25, 3, 27};  // 8.6 ft away
  for (int32_t clock = 100; clock <= 100 + ERODE_HOLD_TICS; clock++) erode_step(1, rider, clock);
  EXPECT_EQ(erode_queue_count(), 1);
  EXPECT_FALSE(changed());
  erode_step(1, rider, 101 + ERODE_HOLD_TICS);
  EXPECT_EQ(erode_queue_count(), 0);
  EXPECT_TRUE(changed());

  const float far[3] = {40.5f, 0, 20};  // 10.5 ft
  push({{30, 20, 0, 1, 4}});
  erode_step(1, far, 1000);
  EXPECT_EQ(erode_queue_count(), 0);
}

TEST_F(DeformTest, FullQueueDropsPointsAndSaysSoOnce) {
  std::vector<ErodePoint> stroke(STROKE_POINTS, ErodePoint{30, 30, 0, 1, 1});
  for (int i = 0; i < ERODE_QUEUE_SIZE / STROKE_POINTS; i++) push(stroke);
  EXPECT_EQ(erode_queue_count(), ERODE_QUEUE_SIZE);
  EXPECT_STREQ(console_line(0), "");
  push(stroke);
  push(stroke);
  EXPECT_EQ(erode_queue_count(), ERODE_QUEUE_SIZE);
  EXPECT_STREQ(console_line(0), "Erode queue full!");
  EXPECT_STREQ(console_line(1), "");
  erode_queue_reset();
  EXPECT_EQ(erode_queue_count(), 0);
}

// ---------------------------------------------------------------------------
// Brushes
// ---------------------------------------------------------------------------

// What one brush takes, the other puts back, at any place on the map; the
// heights it changed are marked for the drawing and the editor.
TEST_F(DeformTest, BrushDepositPutsBackWhatBrushAddTook) {
  struct Case {
    float x, z, radius, amount;
  } cases[] = {{32, 32, 4, -0.5f}, {31.3f, 12.8f, 2.5f, 0.25f}, {0.5f, 40, 4, -1}, {0, 0, 6, -1}, {126, 120, 3, 2}};
  for (const Case& k : cases) {
    make(6, [](int c, int r) { return 0.01f * c - 0.02f * r; });
    double before = sum();
    int changes = terrain.change_count;
    double volume = terrain_brush_add(k.x, k.z, k.radius, k.amount);
    EXPECT_NEAR(sum() - before, volume, 1e-4) << k.x << "," << k.z;
    EXPECT_NE(volume, 0.0);
    terrain_brush_deposit(k.x + 3, k.z - 2, k.radius, -volume);
    EXPECT_NEAR(sum(), before, 1e-4) << k.x << "," << k.z;
    EXPECT_EQ(terrain.change_count, changes + 2);
  }
  make(6, [](int, int) { return 0.0f; });
  terrain.modified = 0;
  EXPECT_EQ(terrain_brush_add(10, 10, 2, 0), 0.0);
  EXPECT_EQ(terrain.modified, 0u);
  terrain_brush_add(10, 10, 2, -1);
  EXPECT_FLOAT_EQ(h(10, 10), -1);
  EXPECT_FLOAT_EQ(h(11, 10), -0.5f);  // t' = 1/2: weight 1/2
  EXPECT_FLOAT_EQ(h(12, 10), 0);
  EXPECT_EQ(terrain.modified, (unsigned)(TERRAIN_MOD_REDRAW | TERRAIN_MOD_UNSAVED | TERRAIN_MOD_EDITOR));
  size_t p = 10 + (size_t)terrain.dim * 10;
  EXPECT_TRUE((terrain.shading_dirty[p >> 5] >> (p & 31)) & 1);
}

// ---------------------------------------------------------------------------
// Digging
// ---------------------------------------------------------------------------

// A wheel crossing flat ground while the ground pushes it sideways (+z)
// digs along its track and throws the dirt to the other side (-z); the
// heights' sum stays what it was.
TEST_F(DeformTest, StrokeDigsTheTrackAndDepositsBeside) {
  WheelRecorder r;
  wheel_recorder_clear(&r);
  const float v[3] = {32, 0, 0}, push_z[3] = {0, 250, 150};
  int32_t tic = 0;
  for (; tic < 160; tic++) {
    WheelTouch t = touch_at(12 + 32.0f * tic / 128, 32, v, push_z);
    erode_record_wheel(&r, &t, false, tic);
  }
  WheelTouch off = touch_at(0, 0, v, push_z);
  off.depth = 0;
  for (int i = 0; i < 70; i++, tic++) erode_record_wheel(&r, &off, false, tic);
  ASSERT_GT(erode_queue_count(), 30);
  drain(16, &tic);

  double track = 0, beside = 0, other = 0, moved = 0;
  for (int c = 20; c <= 45; c++) {
    track += h(c, 32);
    beside += h(c, 30);  // the deposit point is 2 ft away at full strength
    other += h(c, 34);
  }
  for (int i = 0; i < terrain.dim * terrain.dim; i++) moved += std::fabs(terrain.heights[i]);
  EXPECT_LT(track, 0);
  EXPECT_LT(other, 0);
  EXPECT_GT(beside, 0);
  EXPECT_GT(moved, 1.0);
  EXPECT_LT(std::fabs(sum()), 1e-4 * moved);
  EXPECT_EQ(h(5, 32), 0);  // before the wheel came
}

// A deposit point far above or below the wheel (beyond the slope limits)
// leaves the ground as it is; a gentle slope is dug.
TEST_F(DeformTest, SlopeLimitsHold) {
  struct Case {
    float slope;  // rise per ft towards -z, where the dirt goes
    bool dug;
  } cases[] = {{1.0f, false}, {-1.0f, false}, {0.4f, true}, {-0.4f, true}};
  for (const Case& k : cases) {
    make(6, [&](int, int r) { return -k.slope * r; });
    double before = sum();
    push({{32, 32, 0, 1, 8}});
    int32_t clock = 0;
    drain(64, &clock);
    EXPECT_EQ(changed(), k.dug) << k.slope;
    EXPECT_NEAR(sum(), before, 1e-3) << k.slope;
  }
}

// The default limits dig with full strength at the loaded ground and with
// none 1 ft below it: a place dug again and again stops near 1 ft deep,
// and then nothing changes any more (the pile beside it is not limited by
// slope here).
TEST_F(DeformTest, DiggingStopsAtTheLastLimitDepth) {
  erode().max_slope = 100;
  for (int i = 0; i < 400; i++) push({{32, 32, 0, 1, 16}});
  int32_t clock = 0;
  drain(100, &clock);
  EXPECT_LT(h(32, 32), -0.99f);
  EXPECT_GT(h(32, 32), -1.0f - 1e-4f);
  std::vector<float> before(terrain.heights, terrain.heights + terrain.dim * terrain.dim);
  for (int i = 0; i < 50; i++) push({{32, 32, 0, 1, 16}});
  drain(100, &clock);
  float most = 0;
  for (size_t i = 0; i < before.size(); i++) most = std::fmax(most, std::fabs(terrain.heights[i] - before[i]));
  EXPECT_LT(most, 1e-4f);
}

// The outer dig is scaled by the point's sample count, 16 included: with
// no inner dig and the deposit far away the rut's centre goes down by
// rate / 2048 x erode_depth x n.
TEST_F(DeformTest, OuterDigScalesWithTheSampleCount) {
  for (int n : {1, 5, 16}) {
    make(6, [](int, int) { return 0.0f; });
    erode().inner_depth = 0;
    erode().displacement = 20;
    push({{32, 32, 0, 1, n}});
    int32_t clock = 0;
    drain(1, &clock);
    EXPECT_NEAR(h(32, 32), -n / 2048.0f, 1e-6f) << n;
  }
}

// ---------------------------------------------------------------------------
// Values that would divide by zero
// ---------------------------------------------------------------------------

// A push whose both components decode to 0 has no direction: the dirt stays
// where it was dug, nothing becomes NaN.
TEST_F(DeformTest, DirectionlessPointStaysFinite) {
  ErodePoint p = {32, 32, 0.01f, 0.02f, 16};
  std::vector<uint8_t> m = encode({p});
  ErodePoint back;
  ASSERT_EQ(erode_message_decode(m.data(), m.size(), &back, 1), 1);
  ASSERT_EQ(back.a, 0.0f);
  ASSERT_EQ(back.b, 0.0f);
  erode_queue_push_message(m.data(), m.size());
  int32_t clock = 0;
  drain(64, &clock);
  EXPECT_TRUE(all_finite());
  EXPECT_NEAR(sum(), 0, 1e-4);
}

// Each erode value pair that would divide by zero: the recorder and the
// erode step stay finite, and the check names the surface.
TEST_F(DeformTest, DegenerateErodeValuesStayFiniteAndWarn) {
  struct Case {
    const char* name;
    std::function<void(ErodeParams*)> set;
  } cases[] = {
      {"on_speed", [](ErodeParams* e) { e->on_speed = e->off_speed = 10; }},
      {"slip_upper", [](ErodeParams* e) { e->slip_upper = e->slip_lower = 2; }},
      {"erode_upper", [](ErodeParams* e) { e->upper = e->lower = 100; }},
      {"limit depths", [](ErodeParams* e) { e->limit_depth[1] = e->limit_depth[0]; }},
      {"radius", [](ErodeParams* e) { e->radius = 0; }},
      {"radius", [](ErodeParams* e) { e->inner_radius = 0; }},
  };
  for (const Case& k : cases) {
    make(6, [](int c, int) { return 0.05f * c; });
    k.set(&erode());
    console_clear();
    EXPECT_EQ(erode_params_check(terrain.surfaces, terrain.surface_count), 1) << k.name;
    EXPECT_NE(std::string(console_line(0)).find("tileinfo warning: surface 'dirt'"), std::string::npos) << k.name;
    WheelRecorder r;
    wheel_recorder_clear(&r);
    // Right at the speed, slip and force bounds, where 0 / 0 would be.
    const float v[3] = {10, 0, 0}, f[3] = {100, 300, 0};
    int32_t tic = 0;
    for (; tic < 200; tic++) {
      WheelTouch t = touch_at(20 + 10.0f * tic / 128, 30, v, f, 2);
      erode_record_wheel(&r, &t, tic % 2 == 0, tic);
      for (int i = 0; i < r.point_count; i++) ASSERT_TRUE(std::isfinite(r.points[i].a) && std::isfinite(r.points[i].b));
    }
    for (int i = 0; i < 16; i++) push({{30, 30, 0.6f, 0.5f, 16}, {31, 31, -0.6f, 0.5f, 1}});
    drain(64, &tic);
    EXPECT_TRUE(all_finite()) << k.name;
  }
  surface_defaults(&terrain.surfaces[0]);
  EXPECT_EQ(erode_params_check(terrain.surfaces, terrain.surface_count), 0);
}

}  // namespace
