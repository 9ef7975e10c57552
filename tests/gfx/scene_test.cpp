// The world frame: billboard ordering (radix sort, texture regrouping) on
// fixtures, the projection's view extents, and whole frames drawn on an
// offscreen GL context and checked by their pixels.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/core.h"
#include "core/launch.h"
#include "files/files.h"
#include "files/settings.h"
#include "gfx/gfx.h"
#include "platform/platform.h"
#include "race/race.h"
#include "track/track.h"

namespace fs = std::filesystem;

extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace {

SceneCamera camera_at(double x, double y, double z) {
  SceneCamera c = {};
  c.eye[0] = x, c.eye[1] = y, c.eye[2] = z;
  c.axes[0] = c.axes[4] = c.axes[8] = 1;  // looking north (-z)
  c.fov = 90;
  c.first_person_slot = -1;
  return c;
}

TEST(RadixSort, StableAndAscendingLikeAStableSort) {
  std::mt19937 rng(3);
  for (int n : {0, 1, 2, 100, 5000}) {
    std::vector<uint32_t> keys((size_t)n);
    for (auto& k : keys) k = rng() % 64 + (rng() % 4 << 24);  // many equal keys, all four bytes used
    std::vector<int> order((size_t)n), scratch((size_t)n), want((size_t)n);
    for (int i = 0; i < n; i++) order[(size_t)i] = want[(size_t)i] = i;
    radix_sort_keys(keys.data(), order.data(), scratch.data(), n);
    std::stable_sort(want.begin(), want.end(), [&](int a, int b) { return keys[(size_t)a] < keys[(size_t)b]; });
    EXPECT_EQ(order, want) << n;
  }
}

// Culling must never leave out a sphere any part of which is in the view:
// checked against points sampled through random spheres. It may keep some
// outside (near the frustum's corners) but must drop the clearly outside.
TEST(ViewCulling, NoSphereWithAPointInViewIsLeftOut) {
  SceneView saved = scene_view;
  scene_view.x = 1.2, scene_view.y = 0.7;
  SceneCamera c = camera_at(10, 2, -3);
  auto point_in_view = [&](const double p[3]) {
    double v[3] = {p[0] - c.eye[0], p[1] - c.eye[1], p[2] - c.eye[2]};  // axes are the identity
    return v[2] < 0 && std::fabs(v[0]) <= -v[2] * scene_view.x && std::fabs(v[1]) <= -v[2] * scene_view.y;
  };
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(-1, 1);
  int seen = 0, culled = 0;
  for (int n = 0; n < 3000; n++) {
    double centre[3] = {c.eye[0] + 40 * u(rng), c.eye[1] + 40 * u(rng), c.eye[2] + 40 * u(rng)};
    double radius = 4 * (u(rng) + 1);
    bool any = false;
    for (int k = 0; k < 400 && !any; k++) {
      double p[3] = {u(rng), u(rng), u(rng)};
      if (p[0] * p[0] + p[1] * p[1] + p[2] * p[2] > 1) continue;
      for (int i = 0; i < 3; i++) p[i] = centre[i] + radius * p[i];
      any = point_in_view(p);
    }
    bool kept = sphere_in_view(c, centre, radius);
    if (any) EXPECT_TRUE(kept) << centre[0] << " " << centre[1] << " " << centre[2] << " r " << radius;
    seen += any, culled += !kept;
  }
  EXPECT_GT(seen, 100);
  EXPECT_GT(culled, 1000);  // the sides and the back are really left out
  const double behind[3] = {10, 2, 10}, wide[3] = {60, 2, -13};
  EXPECT_FALSE(sphere_in_view(c, behind, 1));
  EXPECT_FALSE(sphere_in_view(c, wide, 1));
  scene_view.x = 0;  // no projection yet: nothing is left out
  EXPECT_TRUE(sphere_in_view(c, behind, 1));
  scene_view = saved;
}

struct Billboards : ::testing::Test {
  void SetUp() override {
    terrain_free();
    objects_create();
  }
  void TearDown() override { objects_free(); }
  // A billboard on flat ground with a texture handle (no GL is needed to sort).
  int add(float x, float z, unsigned texture, float width = 1) {
    int i = billboard_create(x, 0, z, 2, width, nullptr);
    billboard_at(i)->texture = texture;
    return i;
  }
  std::vector<int> order(const SceneCamera& c, int lookahead) {
    std::vector<int> out((size_t)billboard_count());
    out.resize((size_t)billboards_order(c, lookahead, out.data()));
    return out;
  }
};

TEST_F(Billboards, FarthestFirstAndOnlyWhatCanBeSeen) {
  SceneCamera c = camera_at(0, 1, 0);
  int far = add(0, -50, 1), near = add(0, -5, 1), mid = add(0, -20, 1);
  add(0, 10, 1);                            // behind the camera
  add(0, -30, 0);                           // no texture
  billboard_at(add(0, -40, 1))->colour[3] = 0;  // transparent
  EXPECT_EQ(order(c, 1), (std::vector<int>{far, mid, near}));
  // Turned round (looking south), the one behind comes into view first.
  c.axes[0] = -1, c.axes[8] = -1;
  EXPECT_EQ(order(c, 1).size(), 1u);
}

TEST_F(Billboards, SameTexturesPulledTogetherWhereNothingOverlaps) {
  SceneCamera c = camera_at(0, 1, 0);
  // Depth order a(t1) b(t2) d(t1): d may jump over b only when apart on screen.
  int a = add(-10, -40, 1), b = add(10, -30, 2), d = add(-10, -20, 1);
  EXPECT_EQ(order(c, 1), (std::vector<int>{a, b, d}));   // lookahead 1: sorted order kept
  EXPECT_EQ(order(c, 8), (std::vector<int>{a, d, b}));   // b is off to the right: regrouped
  EXPECT_EQ(order(c, 2), (std::vector<int>{a, b, d}));   // d lies beyond the window
  billboard_at(b)->position[0] = -15;                     // now b stands in line with d, overlapping it
  EXPECT_EQ(order(c, 8), (std::vector<int>{a, b, d}));
}

// An offscreen window with a small world: a flat 32 ft ground, a sky, a red
// billboard and a green statue in front of a camera looking north.
class SceneFrame : public ::testing::Test {
 protected:
  fs::path root, data;
  GameWindow* window = nullptr;
  static constexpr int W = 320, H = 240;

  void SetUp() override {
    char pattern[] = "/tmp/dwscene.XXXXXX";
    root = mkdtemp(pattern);
    data = root / "data";
    fs::create_directories(data);
    setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
    setenv("DW_HOME", data.c_str(), 1);
    vfs_shutdown();
    if (!std::getenv("SDL_VIDEODRIVER"))
      setenv("SDL_VIDEODRIVER", std::getenv("DISPLAY") ? "x11,offscreen" : "offscreen", 1);
    window = window_create("Dirtwave scene", W, H, 24, 8, 24, 0, 0);
    if (!window) GTEST_SKIP() << "no GL window could be made";
    settings_defaults();
    probe_gl();
    // Mesa's shader compiler keeps blocks reached only from its generated
    // code; the leak checker looks away while the programs build.
    if (__lsan_disable) __lsan_disable();
    derive_capabilities();
    if (__lsan_enable) __lsan_enable();
    cache_generation = 0;
    for (const char* face : {"sky-n", "sky-e", "sky-s", "sky-w", "sky-u"}) file(std::string(face) + ".ppm", ppm(20, 40, 200));
    file("red.ppm", ppm(220, 10, 10));
    file("green.ppm", ppm(10, 220, 10));
    file("panel.qm",  // 4 ft square facing south (+z), standing on its base
         "4 2\n-2 0 0 0 0 1 0 0\n2 0 0 0 0 1 1 0\n2 4 0 0 0 1 1 1\n-2 4 0 0 0 1 0 1\n0 1 2\n0 2 3\n");
    ASSERT_TRUE(terrain_alloc(3, 4.0f));
    objects_create();
    roost_particles_create(ROOST_PARTICLES);
  }

  void TearDown() override {
    if (window) {
      objects_free();
      terrain_free();
      lighting_free();
      delete_all_models();
      delete_textures(true);
      delete_programs();
      window_destroy(window);
      gl_caps = GlCaps{};
    }
    vfs_shutdown();
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  void file(const std::string& rel, const std::string& bytes) {
    std::ofstream f(data / rel, std::ios::binary);
    f << bytes;
  }
  static std::string ppm(int r, int g, int b) {
    std::string s = "P6\n4 4\n255\n";
    for (int i = 0; i < 16; i++) s += (char)r, s += (char)g, s += (char)b;
    return s;
  }

  void draw(const SceneCamera& c) {
    if (__lsan_disable) __lsan_disable();
    scene_draw(c, W, H);
    glFinish();
    if (__lsan_enable) __lsan_enable();
  }
  // The pixel where a world point shows (rows from the bottom).
  std::vector<int> pixel_of(const SceneCamera& c, float x, float y, float z) {
    double w[3] = {x - c.eye[0], y - c.eye[1], z - c.eye[2]}, v[3];
    for (int i = 0; i < 3; i++) v[i] = c.axes[3 * i] * w[0] + c.axes[3 * i + 1] * w[1] + c.axes[3 * i + 2] * w[2];
    double sx = v[0] / -v[2], sy = v[1] / -v[2];
    int col = (int)((sx + scene_view.x) / (2 * scene_view.x) * W), row = (int)((sy + scene_view.y) / (2 * scene_view.y) * H);
    uint8_t rgb[3];
    glReadPixels(col, row, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    return {rgb[0], rgb[1], rgb[2]};
  }
};

TEST_F(SceneFrame, ViewExtentsFollowTheWindowShape) {
  set_projection(1920, 1080, 110);
  double t = std::tan(55 * M_PI / 180);
  EXPECT_NEAR(scene_view.y, 0.75 * t, 1e-12);
  EXPECT_NEAR(scene_view.x, 0.75 * t * 16 / 9, 1e-12);
  set_projection(1024, 768, 110);
  EXPECT_NEAR(scene_view.x, t, 1e-12);
  EXPECT_NEAR(scene_view.y, t * 0.75, 1e-12);
  set_projection(0, 0, 90);  // a minimised window: no division by zero
  EXPECT_TRUE(std::isfinite(scene_view.x) && std::isfinite(scene_view.y));
}

TEST_F(SceneFrame, SkyStatueAndBillboardShow) {
  lighting_defaults();
  lighting_textures_load();
  ASSERT_NE(lighting.sky[SKY_NORTH], 0u);
  int b = billboard_create(16, 0, 10, 4, 1, "@red.ppm");
  ASSERT_NE(billboard_at(b)->texture, 0u);
  statue_create(8, 0, 10, 0, "@panel.qm", "@green.ppm", nullptr);
  statue_grid_fill();
  bool built = gl_caps.shaders;
  for (bool shaders : {false, true}) {
    SCOPED_TRACE(shaders ? "shaders" : "fixed function");
    if (shaders && !built) continue;
    gl_caps.shaders = shaders;
    SceneCamera c = camera_at(16, 3, 24);
    draw(c);
    std::vector<int> sky = pixel_of(c, 16, 100, -200);
    EXPECT_EQ(sky, (std::vector<int>{20, 40, 200}));
    std::vector<int> red = pixel_of(c, 16, 2, 10);
    EXPECT_GT(red[0], 150);
    EXPECT_LT(red[1], 60);
    std::vector<int> green = pixel_of(c, 8, 2, 10);  // lit by the sun from (1, 1, 1)
    EXPECT_GT(green[1], 120);
    EXPECT_LT(green[0], 60);
    EXPECT_GT(render_stats.counts[RS_BILLBOARDS], 0);
    EXPECT_GT(model_stats.polygons, 0);
  }
  std::vector<uint8_t> px((size_t)W * H * 3);
  glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, px.data());
  EXPECT_TRUE(write_png_rgb((fs::path(DW_BINARY_DIR) / "scene_frame.png").c_str(), px.data(), W, H));
}

// Billboards and statues wholly outside the view are not drawn: only the
// ones in front are counted.
TEST_F(SceneFrame, ThingsOutOfViewAreLeftOut) {
  lighting_defaults();
  lighting_textures_load();
  billboard_create(16, 0, 10, 4, 1, "@red.ppm");
  billboard_create(200, 0, 24, 4, 1, "@red.ppm");  // level with the camera, far to the east
  statue_create(8, 0, 10, 0, "@panel.qm", "@green.ppm", nullptr);
  statue_create(8, 0, 60, 0, "@panel.qm", "@green.ppm", nullptr);  // behind
  statue_grid_fill();
  int panel = 0;
  for (const Model* part = get_model("@panel.qm"); part; part = part->next_part) panel += part->triangle_count;
  ASSERT_GT(panel, 0);
  render_stats_frame_end();
  draw(camera_at(16, 3, 24));
  EXPECT_EQ(render_stats.counts[RS_BILLBOARDS], 1);
  EXPECT_EQ(model_stats.polygons, panel);
}

TEST_F(SceneFrame, FogHidesFarThingsInItsColour) {
  lighting_defaults();
  ASSERT_TRUE(lighting_line("fog [1 1 1] 0.5"));
  lighting_textures_load();
  billboard_create(16, 0, 10, 4, 1, "@red.ppm");
  SceneCamera c = camera_at(16, 3, 24);
  draw(c);
  std::vector<int> red = pixel_of(c, 16, 2, 10);  // 14 ft into thick fog
  EXPECT_GT(red[1], 240);
  EXPECT_GT(red[2], 240);
}

TEST_F(SceneFrame, SunFlareShowsOnlyAgainstOpenSky) {
  for (const char* face : {"sky-n", "sky-e", "sky-s", "sky-w", "sky-u"}) file(std::string(face) + ".ppm", ppm(250, 250, 250));
  settings.lens_flare.index = 1;
  lighting_defaults();
  ASSERT_TRUE(lighting_line("flare_element [0 1] [1 1 1] 0.05 @red.ppm"));
  ASSERT_TRUE(lighting_line("flare_vector [0 0.2 -1]"));  // just above straight ahead
  lighting_textures_load();
  SceneCamera c = camera_at(16, 3, 24);
  draw(c);
  const LensFlare* f = (const LensFlare*)array_at(&lighting.flares, 0);
  EXPECT_FLOAT_EQ(f->visibility, 1);
  billboard_create(16, 0, 10, 8, 1, "@red.ppm");  // a red board in front of the sun
  draw(c);
  EXPECT_FLOAT_EQ(f->visibility, 0);
  c.axes[0] = -1, c.axes[8] = -1;  // looking south: the sun is behind
  draw(c);
  EXPECT_FLOAT_EQ(f->visibility, 0);
}

TEST_F(SceneFrame, StarterWalksAndChangesFlags) {
  for (int i = 1; i <= 5; i++) file("s" + std::to_string(i) + ".ppm", ppm(i * 40, 0, 0));
  for (int i = 1; i <= 4; i++) file("f" + std::to_string(i) + ".ppm", ppm(0, i * 40, 0));
  std::string text = "[10 0 10] [20 0 10] 4 0.5 2 @s1.ppm @s2.ppm @s3.ppm @s4.ppm @s5.ppm\n"
                     "[30 0 30] 4 0.5 @f1.ppm @f2.ppm @f3.ppm @f4.ppm\n";
  Stream* st = stream_open_memory(text.data(), text.size(), "flaggers");
  ASSERT_EQ(flaggers_read_stream(st), 2);
  stream_close(st);
  int starter = ROOST_PARTICLES;
  track.loaded = true;
  struct Case {
    double seconds;
    int texture;  // s1..s5
    float x;
  } cases[] = {{0, 1, 10}, {5.2, 2, 10}, {5.5, 3, 10}, {7, 4, 15}, {7.9, 4, 19.5f}, {8.5, 5, 20}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.seconds);
    race.clock = (int)(k.seconds * 128);
    flaggers_update();
    std::string want = "@s" + std::to_string(k.texture) + ".ppm";
    EXPECT_EQ(billboard_at(starter)->texture, load_texture(want.c_str()));
    EXPECT_NEAR(billboard_at(starter)->position[0], k.x, 0.05);
  }
  race.order_count = 0;  // nobody racing: the finish flagger waves the first flag
  EXPECT_EQ(billboard_at(starter + 1)->texture, load_texture("@f1.ppm"));
  track.loaded = false;
  race.clock = 0;
}

TEST_F(SceneFrame, MissingSkyStillClearsTheFrame) {
  lighting_defaults();
  for (auto& name : lighting.sky_names) std::snprintf(name, sizeof name, "@nowhere.ppm");
  fs::remove(data / "sky-u.ppm");  // and the up face's default is gone too
  lighting_textures_load();
  ASSERT_EQ(lighting.sky[SKY_UP], 0u);
  glClearColor(1, 0, 1, 1);  // last frame's leftovers
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(0, 0, 0, 1);
  SceneCamera c = camera_at(16, 3, 24);
  c.axes[4] = 0, c.axes[5] = 1, c.axes[7] = -1, c.axes[8] = 0;  // looking straight up
  draw(c);
  std::vector<int> up = pixel_of(c, 16, 100, 24.001f);
  EXPECT_EQ(up, (std::vector<int>{0, 0, 0}));
}

}  // namespace
