// The ground on a real GL context (Xvfb or SDL's offscreen driver on Mesa):
// re-baking after a height change touches only the textures over it, and
// Rabbit Hill seen from above its start is textured, shaded ground in every
// baking mode (saved as PNG next to the build for a look).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/core.h"
#include "core/launch.h"
#include "files/files.h"
#include "files/settings.h"
#include "gfx/gfx.h"
#include "gfx/scene_local.h"
#include "ground_view.h"
#include "platform/platform.h"
#include "track/terrain_textures.h"
#include "track/track.h"

namespace fs = std::filesystem;

// The driver's generated code keeps blocks the leak checker can't place.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace {

constexpr int kWidth = 640, kHeight = 360;

class GroundGl : public testing::Test {
 protected:
  GameWindow* window = nullptr;
  fs::path home;

  void SetUp() override {
    if (__lsan_disable) __lsan_disable();
    char pattern[] = "/tmp/dwground.XXXXXX";
    home = mkdtemp(pattern);
    const char* data = std::getenv("DW_DATA_DIR");
    setenv("DW_HOME", data ? data : DW_BINARY_DIR "/data", 1);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    vfs_shutdown();
    if (!std::getenv("SDL_VIDEODRIVER"))
      setenv("SDL_VIDEODRIVER", std::getenv("DISPLAY") ? "x11,offscreen" : "offscreen", 1);
    window = window_create("Dirtwave ground", kWidth, kHeight, 24, 0, 24, 0, 0);
    if (!window) GTEST_SKIP() << "no GL window could be made";
    int w, h;
    window_begin_frame(window, &w, &h);
    probe_gl();
    settings_defaults();
    render_params_derive();
    derive_capabilities();
  }

  void TearDown() override {
    if (window) {
      track_unload();
      terrain_textures_free();
      terrain_free();
      delete_textures(true);
      delete_programs();
      window_end_frame(window);
      window_destroy(window);
      gl_caps = GlCaps{};
    }
    vfs_shutdown();
    std::error_code ec;
    fs::remove_all(home, ec);
    if (__lsan_enable) __lsan_enable();
  }

  static std::vector<uint8_t> texels(unsigned tex) {
    std::vector<uint8_t> px((size_t)ground.size * ground.size * 3);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return px;
  }
};

// A 513 x 513 flat grid has 4 x 4 tile textures of 128 cells. A camera in
// the far corner keeps every level window away from the changed point, so
// only the tile texture under it may be baked again.
TEST_F(GroundGl, RebakeTouchesOnlyTheChangedTiles) {
  ASSERT_TRUE(terrain_alloc(8, 1.0f));
  terrain_textures_setup(1);
  ASSERT_TRUE(terrain_textures_create());
  ASSERT_TRUE(ground.ready);
  ASSERT_EQ(ground.layout.tiles, 4);
  SceneCamera far = ground_camera(40, 30, 40, 0.7, -0.3);
  terrain_prepare(far);
  long long baked = ground.bakes;
  EXPECT_EQ(terrain_prepare(far) ? ground.bakes : -1, baked);  // nothing stale: nothing baked
  std::vector<uint8_t> changed_before = texels(ground.names[tile_slot(ground.layout, 2, 0)]);
  std::vector<uint8_t> other_before = texels(ground.names[tile_slot(ground.layout, 0, 0)]);

  // A bump dug through the height write, marked by the brush.
  for (int r = 36; r <= 44; r++)
    for (int c = 296; c <= 304; c++) terrain_set_height(c, r, 2.0f);
  terrain.change_count++;
  terrain_mark_dirty(295, 305, 35, 45);
  terrain_prepare(far);
  EXPECT_EQ(ground.bakes - baked, 1);
  EXPECT_NE(texels(ground.names[tile_slot(ground.layout, 2, 0)]), changed_before);
  EXPECT_EQ(texels(ground.names[tile_slot(ground.layout, 0, 0)]), other_before);

  // Heights written with no brush to mark them: the reshade work finds the
  // dirty block, one block per reshade interval.
  baked = ground.bakes;
  terrain_set_height(450, 450, 3.0f);
  terrain_set_height(100, 300, 3.0f);
  EXPECT_EQ(terrain_reshades_pending(), 2);
  terrain_frame(1);  // frame 0 of the interval: reshades
  EXPECT_EQ(terrain_reshades_pending(), 1);
  terrain_frame(1);  // frame 1: waits
  EXPECT_EQ(terrain_reshades_pending(), 1);
  terrain_frame(1);
  EXPECT_EQ(terrain_reshades_pending(), 0);
  terrain_prepare(far);
  EXPECT_EQ(ground.bakes - baked, 2);

  // Next to the viewer a rut shows on the next frame, whatever the interval.
  // Its changed cells (48..52 x 58..62 with their neighbours) lie in the
  // windows of levels 3 to 5 around (40, 40): two level-3 textures (16
  // cells; x = 48 is the edge of both [32, 48] and [48, 64]), one of level 4
  // ([32, 64]), one of level 5 ([0, 64]), and tile texture (0, 0).
  baked = ground.bakes;
  terrain_set_height(50, 60, 1.0f);
  terrain_frame(255);
  EXPECT_EQ(terrain_reshades_pending(), 0);
  terrain_prepare(far);
  EXPECT_EQ(ground.bakes - baked, 5);
}

// Baking on the card, a 513 x 513 grid has 2 x 2 low-detail textures with
// cores of 384 cells. Marks and unmarked height changes make only the
// textures over them dirty; each reshade interval refreshes one, and only
// its changed texels.
TEST_F(GroundGl, LowDetailRefreshOnlyWhatChanged) {
  ASSERT_TRUE(terrain_alloc(8, 1.0f));
  terrain_textures_setup(2);
  ASSERT_TRUE(terrain_textures_create());
  ASSERT_EQ(ground.low.count, 2);
  EXPECT_EQ(terrain_reshades_pending(), 0);
  auto low_texels = [](int t, int size) {
    std::vector<uint8_t> px((size_t)size * size * 3);
    glBindTexture(GL_TEXTURE_2D, ground.low.names[(size_t)t]);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return px;
  };
  std::vector<uint8_t> before = low_texels(3, 512);

  terrain_mark_dirty(100, 110, 100, 110);  // inside the core of texture (0, 0)
  EXPECT_EQ(terrain_reshades_pending(), 1);
  terrain_mark_dirty(380, 390, 10, 20);    // across the border of (0, 0) and (1, 0)
  EXPECT_EQ(terrain_reshades_pending(), 2);
  terrain_set_height(450, 450, 6.0f);      // unmarked, in (1, 1)
  EXPECT_EQ(terrain_reshades_pending(), 3);
  for (int frame = 0; frame < 6; frame++) terrain_frame(1);  // three intervals
  EXPECT_EQ(terrain_reshades_pending(), 0);

  // Texture (1, 1) starts at cell 320: the bump at 450 changed texels
  // within a cell or two of (130, 130) and nothing else.
  std::vector<uint8_t> after = low_texels(3, 512);
  int changed = 0, stray = 0;
  for (int y = 0; y < 512; y++)
    for (int x = 0; x < 512; x++) {
      size_t p = 3 * ((size_t)x + 512 * (size_t)y);
      if (before[p] == after[p] && before[p + 1] == after[p + 1] && before[p + 2] == after[p + 2]) continue;
      changed++;
      stray += std::abs(x - 130) > 2 || std::abs(y - 130) > 2;
    }
  EXPECT_GT(changed, 0);
  EXPECT_EQ(stray, 0);
}

// A one-texel surface for both ways of baking: pixels for the software
// bake, a GL texture for the card.
void solid_surface_gl(SurfaceTile* s, const uint8_t rgba[4], int32_t code) {
  s->pixels = (uint8_t*)alloc_or_die(4);
  std::memcpy(s->pixels, rgba, 4);
  s->pixel_width = s->pixel_height = 1;
  s->transition = code;
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glBindTexture(GL_TEXTURE_2D, 0);
  s->texture = (int)name;
}

// A transition tile baked by the card (copied from the frame) matches the
// software bake of the same cell texel for texel, for straight, diagonal and
// three-corner layouts and a half-transparent texture.
TEST_F(GroundGl, CardBakesTransitionsLikeSoftware) {
  struct Case {
    int bits;
    uint8_t alpha;
  };
  for (const Case& c : {Case{3, 255}, Case{5, 255}, Case{9, 255}, Case{14, 255}, Case{8, 102}}) {
    SCOPED_TRACE(testing::Message() << "bits " << c.bits << " alpha " << (int)c.alpha);
    ASSERT_TRUE(terrain_alloc(4, 1.0f));
    terrain.surface_count = 3;
    const uint8_t base[4] = {200, 0, 40, 255}, over[4] = {0, 200, 40, 255}, tile[4] = {0, 200, 40, c.alpha};
    solid_surface_gl(&terrain.surfaces[0], base, 0);
    solid_surface_gl(&terrain.surfaces[1], over, (1 << 16) | (1 << 8));
    solid_surface_gl(&terrain.surfaces[2], tile, (1 << 8) | c.bits);
    terrain.tilemap[1 + terrain.tiles * 1] = 2;
    terrain_textures_setup(2);
    ASSERT_TRUE(terrain_textures_create());
    // Level 0 textures are one tile cell a side: bake cell (1, 1) into one.
    size_t slot = (size_t)level_slot(ground.layout, 0, 1, 1);
    bake_gl_begin();
    bake_region_gl(slot, 2, 2, 2);
    bake_gl_end();
    std::vector<uint8_t> card = texels(ground.names[slot]);
    std::vector<uint8_t> soft((size_t)ground.size * ground.size * 3);
    bake_region(2, 2, 2, ground.size, soft.data());
    int worst = 0;
    for (size_t i = 0; i < soft.size(); i++) worst = std::max(worst, std::abs(card[i] - soft[i]));
    // The card interpolates the corner shares linearly over 8 x 8 pieces of
    // the cell (off by up to 1/128 of the colour on a diagonal), and rounds
    // the shading to bytes.
    EXPECT_LE(worst, 4);
    for (int i = 0; i < terrain.surface_count; i++) {
      GLuint name = (GLuint)terrain.surfaces[i].texture;
      glDeleteTextures(1, &name);
    }
    terrain_textures_free();
    terrain_free();
  }
}

// Share of pixels of the lower half (the ground) for which pred holds.
template <typename F>
double lower_share(const std::vector<uint8_t>& rgb, F pred) {
  long hits = 0, total = 0;
  for (int y = 0; y < kHeight / 2; y++) {  // GL rows: bottom first
    for (int x = 0; x < kWidth; x++, total++) {
      const uint8_t* p = &rgb[3 * ((size_t)y * kWidth + x)];
      hits += pred(p[0], p[1], p[2]);
    }
  }
  return (double)hits / total;
}

// The flat test track is a 33 x 33 grid, one tile texture for all of it:
// seen from above its middle the whole view is baked ground.
TEST_F(GroundGl, FlatTestTrackIsDrawnWhole) {
  ASSERT_TRUE(track_select_and_load("tracks/flattest", false));
  ASSERT_TRUE(ground.ready);
  EXPECT_EQ(ground.layout.tiles, 1);
  SceneCamera camera = ground_camera(32, terrain_height(32, 32) + 12, 32, 0.0, -1.4);
  ground_frame(camera, kWidth, kHeight);
  ground_frame(camera, kWidth, kHeight);
  std::vector<uint8_t> rgb((size_t)kWidth * kHeight * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  EXPECT_LT(lower_share(rgb, [](int r, int g, int b) { return r == 50 && g == 153 && b == 204; }), 0.001);
  EXPECT_LT(lower_share(rgb, [](int r, int g, int b) { return (r > g + 80 && b > g + 80) || r + g + b < 6; }), 0.001);
  EXPECT_GT(terrain_polygons(nullptr), 0);
}

struct ModeCase {
  int mode;
  const char* name;
};

class GroundPicture : public GroundGl, public testing::WithParamInterface<ModeCase> {};

TEST_P(GroundPicture, RabbitHillFromAboveTheStartIsTexturedGround) {
  settings.render_texture.index = GetParam().mode == 1 ? 0 : (GetParam().mode == 2 ? 1 : 2);
  ASSERT_TRUE(track_select_and_load("tracks/rabbithill", false));
  ASSERT_TRUE(ground.ready);
  // Above the starting gate, looking down the start straight.
  float x = 190, z = 750;
  SceneCamera camera = ground_camera(x, terrain_height(x, z) + 20, z, 0.0, -0.35);
  for (int frame = 0; frame < 3; frame++) {
    ground_frame(camera, kWidth, kHeight);
    terrain_frame(0);  // the copy mode bakes here, after the frame
  }
  ground_frame(camera, kWidth, kHeight);
  glFinish();
  std::vector<uint8_t> rgb((size_t)kWidth * kHeight * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  std::string png = std::string(DW_BINARY_DIR) + "/ground_rabbithill_" + GetParam().name + ".png";
  EXPECT_TRUE(write_png_rgb(png.c_str(), rgb.data(), kWidth, kHeight));

  // The ground fills the lower half: no clear colour showing through.
  double sky = lower_share(rgb, [](int r, int g, int b) { return r == 50 && g == 153 && b == 204; });
  EXPECT_LT(sky, 0.001);
  // No placeholder checkerboard: its magenta and green squares never occur
  // in dirt and grass (and an unbaked tile texture is black).
  double placeholder = lower_share(rgb, [](int r, int g, int b) {
    return (r > g + 80 && b > g + 80) || (g > r + 120 && g > b + 120) || (r + g + b < 6);
  });
  EXPECT_LT(placeholder, 0.001);
  // Textured and shaded: brightness varies, neither black nor washed out.
  double sum = 0, sum2 = 0;
  long n = 0;
  for (int y = 0; y < kHeight / 2; y++) {
    for (int x2 = 0; x2 < kWidth; x2++, n++) {
      const uint8_t* p = &rgb[3 * ((size_t)y * kWidth + x2)];
      double l = 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
      sum += l, sum2 += l * l;
    }
  }
  double mean = sum / n, spread = std::sqrt(sum2 / n - mean * mean);
  EXPECT_GT(mean, 40);
  EXPECT_LT(mean, 220);
  EXPECT_GT(spread, 6);
  int most = 0;
  EXPECT_GT(terrain_polygons(&most), 100);
  EXPECT_FALSE(lod_check_cracks());
}

// Mean luminance of the lower half of the frame, read back after drawing.
double ground_luminance(std::vector<uint8_t>* rgb) {
  rgb->resize((size_t)kWidth * kHeight * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb->data());
  double sum = 0;
  for (int y = 0; y < kHeight / 2; y++)
    for (int x = 0; x < kWidth; x++) {
      const uint8_t* p = &(*rgb)[3 * ((size_t)y * kWidth + x)];
      sum += 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
    }
  return sum / (kWidth * kHeight / 2);
}

// Rabbit Hill asks for dynamic lighting: with a shader method the ground is
// lit per pixel from its normal companions, and it must look like the
// ground with the light baked in (same sun, same ambient, same shadows).
TEST_F(GroundGl, ShaderLitGroundMatchesBakedLight) {
  double mean[2];
  for (int shaders = 1; shaders >= 0; shaders--) {
    settings.use_shader.index = 1;                   // Yes
    settings.render_texture.index = shaders ? 4 : 2;  // Shaders/Direct, Hardware/Direct
    derive_capabilities();
    if (shaders && !gl_caps.shader_terrain) GTEST_SKIP() << "no shaders on this GL";
    ASSERT_TRUE(track_select_and_load("tracks/rabbithill", false));
    EXPECT_EQ(ground.shader_texturing, shaders == 1);
    float x = 190, z = 750;
    SceneCamera camera = ground_camera(x, terrain_height(x, z) + 20, z, 0.0, -0.35);
    for (int frame = 0; frame < 3; frame++) {
      glClearColor(0.196078f, 0.6f, 0.8f, 0.0f);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glEnable(GL_DEPTH_TEST);
      glEnable(GL_CULL_FACE);
      ground_projection(camera, kWidth, kHeight);
      glFogf(GL_FOG_DENSITY, 0);
      light_set();
      terrain_draw(camera);
    }
    glFinish();
    std::vector<uint8_t> rgb;
    mean[shaders] = ground_luminance(&rgb);
    std::string png = std::string(DW_BINARY_DIR) + "/ground_rabbithill_" + (shaders ? "shaders" : "baked") + ".png";
    EXPECT_TRUE(write_png_rgb(png.c_str(), rgb.data(), kWidth, kHeight));
    track_unload();
    terrain_textures_free();
    terrain_free();
  }
  EXPECT_GT(mean[1], 40);
  EXPECT_NEAR(mean[1], mean[0], 0.08 * mean[0]);
}

INSTANTIATE_TEST_SUITE_P(Modes, GroundPicture,
                         testing::Values(ModeCase{1, "software"}, ModeCase{2, "copy"}, ModeCase{3, "direct"}),
                         [](const testing::TestParamInfo<ModeCase>& i) { return std::string(i.param.name); });

}  // namespace
