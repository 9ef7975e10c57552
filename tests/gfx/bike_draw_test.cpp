// Drawing bikes: the two-bone limb solution on reachable, out-of-reach and
// degenerate targets, number plate colours and pixels, level-of-detail
// choice of the data set's wheels, and on a GL context the plates' texture
// memory over 160 bikes and the rider actually on screen.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "../bike/physics_fixture.h"
#include "bike/bike.h"
#include "core/core.h"
#include "core/launch.h"
#include "files/settings.h"
#include "gfx/gfx.h"
#include "platform/platform.h"

extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

using namespace bike_test;

namespace {

double dist(const double* a, const double* b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }

TEST(TwoBoneIk, ReachableTargetKeepsBothLengths) {
  struct Case {
    double target[3], hint[3];
  } cases[] = {
      {{0, -2, 0}, {0, -1, -5}},    // a leg bending forward
      {{1.2, 0.3, 0.8}, {2, 5, 0}},
      {{0, 0, 2.5}, {0, -3, 1}},
  };
  const double root[3] = {0, 0, 0}, a = 1.328, b = 1.701;
  for (const Case& c : cases) {
    double m[3];
    EXPECT_TRUE(ik_two_bone(root, c.target, a, b, c.hint, m));
    EXPECT_NEAR(dist(root, m), a, 1e-9);
    EXPECT_NEAR(dist(m, c.target), b, 1e-9);
    // The joint bends towards the hint: both lie on the same side of the axis.
    double axis[3] = {c.target[0], c.target[1], c.target[2]}, n = dist(axis, root);
    double along_m = (m[0] * axis[0] + m[1] * axis[1] + m[2] * axis[2]) / (n * n);
    double along_h = (c.hint[0] * axis[0] + c.hint[1] * axis[1] + c.hint[2] * axis[2]) / (n * n);
    double side = 0;
    for (int i = 0; i < 3; i++) side += (m[i] - along_m * axis[i]) * (c.hint[i] - along_h * axis[i]);
    EXPECT_GT(side, 0);
  }
}

// Beyond reach the chain stretches towards the target to 0.95 of its length.
TEST(TwoBoneIk, OutOfReachTargetIsPulledIn) {
  const double root[3] = {0, 0, 0}, target[3] = {0, -10, 0}, hint[3] = {0, 0, -1};
  double m[3];
  EXPECT_FALSE(ik_two_bone(root, target, 0.9, 1.15, hint, m));
  EXPECT_NEAR(dist(root, m), 0.9, 1e-9);
  // The far end 0.95 (a + b) down the axis is 1.15 from the joint.
  double end[3] = {0, -0.95 * 2.05, 0};
  EXPECT_NEAR(dist(m, end), 1.15, 1e-9);
}

TEST(TwoBoneIk, DegenerateTargetsGiveNoNaN) {
  struct Case {
    const char* name;
    double target[3], hint[3], a, b;
  } cases[] = {
      {"target on the root", {0, 0, 0}, {0, 0, -1}, 1, 1.5},
      {"target and hint on the root", {0, 0, 0}, {0, 0, 0}, 1, 1.5},
      {"hint on the axis", {0, -1, 0}, {0, -3, 0}, 1, 1},
      {"too near to fold to", {0, -0.1, 0}, {1, 0, 0}, 0.5, 2},
      {"zero-length bones", {0, -1, 0}, {1, 0, 0}, 0, 0},
  };
  const double root[3] = {0, 0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double m[3];
    ik_two_bone(root, c.target, c.a, c.b, c.hint, m);
    for (double v : m) EXPECT_TRUE(std::isfinite(v));
    EXPECT_NEAR(dist(root, m), c.a, 1e-9);
  }
}

TEST(NumberPlate, ColoursFromTheInfoText) {
  struct Case {
    const char* info;
    uint8_t bg[3], fg[3];
  } cases[] = {
      {nullptr, {255, 255, 255}, {0, 0, 0}},
      {"", {255, 255, 255}, {0, 0, 0}},
      {"[numberbackground:1.000,0.000,0.500][numberforeground:0.2,0.4,2]", {255, 0, 127}, {51, 102, 255}},
      {"[numberforeground:x,1,1]", {255, 255, 255}, {0, 0, 0}},  // doesn't scan: default kept
      {"[compress][numberbackground:-1,0,0]", {0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    uint8_t bg[3], fg[3];
    plate_colours(c.info, bg, fg);
    EXPECT_EQ(0, std::memcmp(bg, c.bg, 3)) << (c.info ? c.info : "null");
    EXPECT_EQ(0, std::memcmp(fg, c.fg, 3)) << (c.info ? c.info : "null");
  }
}

class WithData : public testing::Test {
 protected:
  void SetUp() override {
    use_data(data_dir());
    launch_defaults();
    render_params_derive();
  }
};

// Digits in the foreground colour on the background, a transparent white
// ring on every level; a long number still fits (condensed, then smaller).
TEST_F(WithData, PlatePixels) {
  const uint8_t bg[3] = {200, 20, 20}, fg[3] = {10, 10, 240};
  for (const char* number : {"7", "1234567"}) {
    SCOPED_TRACE(number);
    uint8_t* chain = plate_pixels(number, bg, fg);
    int foreground = 0, background = 0;
    for (int y = 1; y < 127; y++)
      for (int x = 1; x < 127; x++) {
        const uint8_t* p = &chain[4 * (y * 128 + x)];
        foreground += !std::memcmp(p, fg, 3), background += !std::memcmp(p, bg, 3);
      }
    EXPECT_GT(foreground, 200);
    EXPECT_GT(background, 4000);
    EXPECT_EQ(0, std::memcmp(&chain[0], "\xff\xff\xff\x00", 4));
    const uint8_t* level1 = chain + 128 * 128 * 4;
    EXPECT_EQ(0, std::memcmp(&level1[4 * (63 * 64 + 20)], "\xff\xff\xff\x00", 4));
    // Nothing painted beyond the 8-texel margin at the sides.
    for (int y = 1; y < 127; y++) EXPECT_EQ(0, std::memcmp(&chain[4 * (y * 128 + 4)], bg, 3));
    mem_free(chain);
  }
}

// Wheels and rider carry coarser levels: each from 2^level ft on (scale 1,
// bias 0), each lighter than the last.
TEST_F(WithData, LevelOfDetailByDistance) {
  struct Case {
    const char* path;
    std::vector<double> levels;  // distances of the chain after the base
  } cases[] = {
      {"@front_wheel.qm", {16, 32, 128}},
      {"@rear_wheel.qm", {16, 32, 128}},
      {"@rider_body.qm", {32}},
      {"@rider_head.qm", {32}},
  };
  auto triangles = [](const Model* m) {
    int n = 0;
    for (; m; m = m->next_part) n += m->triangle_count;
    return n;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Model* base = get_model(c.path);
    ASSERT_NE(base, nullptr);
    const Model* previous = base;
    for (double d : c.levels) {
      const Model* lod = previous->next_lod;
      ASSERT_NE(lod, nullptr);
      EXPECT_FLOAT_EQ(lod->lod_distance, d);
      EXPECT_EQ(model_pick_lod(base, d - 0.01, 0, 1), previous);
      EXPECT_EQ(model_pick_lod(base, d, 0, 1), lod);
      EXPECT_LT(triangles(lod), triangles(previous));
      previous = lod;
    }
    EXPECT_EQ(previous->next_lod, nullptr);
    EXPECT_EQ(model_pick_lod(base, 5000, 0, 1), previous);
  }
  delete_all_models();
}

class BikesOnScreen : public testing::Test {
 protected:
  GameWindow* window = nullptr;
  static constexpr int W = 160, H = 120;
  void SetUp() override {
    use_data(data_dir());
    if (!std::getenv("SDL_VIDEODRIVER"))
      setenv("SDL_VIDEODRIVER", std::getenv("DISPLAY") ? "x11,offscreen" : "offscreen", 1);
    window = window_create("Dirtwave bikes", W, H, 24, 8, 16, 0, 0);
    if (!window) GTEST_SKIP() << "no GL window could be made";
    if (__lsan_disable) __lsan_disable();
    settings_defaults();
    launch_defaults();
    render_params_derive();
    probe_gl();
    derive_capabilities();
    flat_ground(6, 4, 0);
    ASSERT_TRUE(physics_world_create());
  }
  void TearDown() override {
    if (!window) return;
    physics_world_destroy();
    terrain_free();
    delete_all_models();
    delete_textures(true);
    delete_programs();
    window_destroy(window);
    gl_caps = GlCaps{};
    if (__lsan_enable) __lsan_enable();
  }
  Bike* make(int slot, float x, float z) {
    Bike* b = bike_create("yz250f(2017)", slot, true, slot + 1, nullptr, nullptr, nullptr, nullptr);
    bike_translate(b, x, 0, z);
    return b;
  }
  // The frame from a camera 8 ft to the bike's left, looking at it.
  std::vector<uint8_t> frame(int first_person_slot = -1) {
    SceneCamera c = {{192, 4, 200}, {0, 0, 1, 0, 1, 0, -1, 0, 0}, 90, first_person_slot};
    bikes_only_frame(c, W, H);
    std::vector<uint8_t> px(W * H * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    return px;
  }
  static int differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); i += 3) n += std::memcmp(&a[i], &b[i], 3) != 0;
    return n;
  }
};

// Bikes wholly outside the view cost no triangles; one straddling the
// edge of the view is still drawn (its part inside shows).
TEST_F(BikesOnScreen, OnlyBikesInViewAreDrawn) {
  std::vector<uint8_t> empty = frame();
  make(0, 200, 200);
  struct Case {
    const char* where;
    float dx, dz;  // ft, moved from in front of the camera
    bool drawn;
  };
  const Case cases[] = {
      {"in front", 0, 0, true},
      {"behind the camera", -100, 0, false},
      {"far out to the side", 0, 200, false},
      {"straddling the right edge", 0, 8, true},  // the frame's centre outside, its front inside
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    bike_translate(&bikes[0], c.dx, 0, c.dz);
    model_stats = {};
    std::vector<uint8_t> px = frame();
    EXPECT_EQ(model_stats.polygons > 0, c.drawn);
    EXPECT_EQ(differing(empty, px) > 0, c.drawn);
    bike_translate(&bikes[0], -c.dx, 0, -c.dz);
  }
}

// Every plate made is taken off the counter exactly when its bike goes.
TEST_F(BikesOnScreen, PlateMemoryAfter160Bikes) {
  make(0, 200, 200);
  frame();  // loads the shared textures and models once
  bike_destroy_all();
  uint32_t before = texture_memory;
  for (int s = 0; s < BIKE_SLOTS; s++) make(s, 200 + (s % 16) * 6, 150 + (s / 16) * 10);
  frame();
  EXPECT_GE(texture_memory - before, 160u * 87380u);
  bike_destroy_all();
  EXPECT_EQ(texture_memory, before);
}

// A bike and rider are drawn, the rider's part goes with hide_rider from
// his own eyes, and a bike far away draws fewer triangles.
TEST_F(BikesOnScreen, BikeAndRiderInTheFrame) {
  std::vector<uint8_t> empty = frame();
  make(0, 200, 200);
  model_stats = {};
  std::vector<uint8_t> with_bike = frame();
  long near_polygons = model_stats.polygons;
  EXPECT_GT(differing(empty, with_bike), W * H / 20);
  // Lit and textured, not a silhouette: the white plastics and plates show.
  int bright = 0;
  for (size_t i = 0; i < with_bike.size(); i += 3)
    bright += with_bike[i] > 150 && with_bike[i + 1] > 150 && with_bike[i + 2] > 150;
  EXPECT_GT(bright, 30);  // a silhouette has none
  choice_set_by_name(&settings.hide_rider, "Yes");
  std::vector<uint8_t> hidden = frame(0);
  EXPECT_GT(differing(with_bike, hidden), 50);  // the rider is gone
  bike_translate(&bikes[0], 0, 0, -400);
  model_stats = {};
  frame();
  EXPECT_LT(model_stats.polygons, near_polygons);
}

}  // namespace
