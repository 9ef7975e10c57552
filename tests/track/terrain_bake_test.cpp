// Software baking of transition tiles (a tile map with one transition tile
// between two plain surfaces, its baked texels checked against corner
// weights worked out by hand), the low-detail texture grid, and when the
// ground is drawn with shader texturing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/core.h"
#include "files/settings.h"
#include "gfx/gfx.h"
#include "track/terrain_textures.h"
#include "track/track.h"

namespace {

// One-texel surface pictures (a mip chain of one level).
void solid_surface(SurfaceTile* s, uint8_t r, uint8_t g, uint8_t b, uint8_t a, int32_t code) {
  s->pixels = (uint8_t*)alloc_or_die(4);
  s->pixels[0] = r, s->pixels[1] = g, s->pixels[2] = b, s->pixels[3] = a;
  s->pixel_width = s->pixel_height = 1;
  s->transition = code;
}

struct TransitionBake : ::testing::Test {
  void SetUp() override { ASSERT_TRUE(terrain_alloc(4, 1.0f)); }
  void TearDown() override { terrain_free(); }

  // Surface 0 red (the base), 1 green (laid over), 2 the transition tile
  // from 0 to 1 with the given corner bits, drawn green with `alpha`. Cell
  // (1, 1) holds the transition tile, the rest the base.
  void fixture(int bits, uint8_t alpha) {
    terrain.surface_count = 3;
    solid_surface(&terrain.surfaces[0], 200, 0, 40, 255, (0 << 16) | (0 << 8));
    solid_surface(&terrain.surfaces[1], 0, 200, 40, 255, (1 << 16) | (1 << 8));
    solid_surface(&terrain.surfaces[2], 0, 200, 40, alpha, (0 << 16) | (1 << 8) | bits);
    terrain.tilemap[1 + terrain.tiles * 1] = 2;
    // Shading 255/2 would be exactly 1; the nearest byte, 127, is 254/255.
    std::memset(terrain.shading, 127, (size_t)terrain.dim * terrain.dim * 3);
  }
};

// Cell (1, 1) spans grid cells 2..4; baked at 4 texels, texel centres lie
// at 1/8, 3/8, 5/8 and 7/8 of the cell each way.
TEST_F(TransitionBake, TexelsFollowTheCornerWeights) {
  struct Case {
    int bits;         // corner layout: 8 low x low z, 4 high x low z, 2 low x high z, 1 high x high z
    uint8_t alpha;    // the transition texture's alpha
    int i, j;         // texel
    double share;     // share of the second surface, by hand
  };
  const Case cases[] = {
      // High-z corners second: a ramp along z alone.
      {3, 255, 0, 0, 1.0 / 8},
      {3, 255, 3, 0, 1.0 / 8},
      {3, 255, 1, 1, 3.0 / 8},
      {3, 255, 2, 2, 5.0 / 8},
      {3, 255, 0, 3, 7.0 / 8},
      // High-x corners second: a ramp along x.
      {5, 255, 0, 2, 1.0 / 8},
      {5, 255, 3, 2, 7.0 / 8},
      // One corner (low x, low z): (7/8)^2 there, (1/8)^2 in the far corner.
      {8, 255, 0, 0, 49.0 / 64},
      {8, 255, 3, 3, 1.0 / 64},
      {8, 255, 3, 0, 7.0 / 64},
      // Diagonal corners: both shares add up.
      {9, 255, 0, 0, 50.0 / 64},
      {9, 255, 3, 0, 14.0 / 64},
      // Three corners second: only the high-x high-z corner is the base.
      {14, 255, 3, 3, 1 - 49.0 / 64},
      // The texture's alpha scales the corner share.
      {3, 102, 0, 3, 7.0 / 8 * 0.4},
  };
  for (const Case& c : cases) {
    fixture(c.bits, c.alpha);
    std::vector<uint8_t> rgb(4 * 4 * 3);
    bake_region(2, 2, 2, 4, rgb.data());
    const uint8_t* t = &rgb[3 * (c.i + 4 * c.j)];
    double shade = 254.0 / 255.0;
    SCOPED_TRACE(testing::Message() << "bits " << c.bits << " alpha " << (int)c.alpha << " texel " << c.i << ","
                                    << c.j);
    EXPECT_NEAR(t[0], 200 * (1 - c.share) * shade, 1.0);
    EXPECT_NEAR(t[1], 200 * c.share * shade, 1.0);
    EXPECT_NEAR(t[2], 40 * shade, 1.0);
    terrain_free();
    ASSERT_TRUE(terrain_alloc(4, 1.0f));
  }
}

// The cells beside the transition tile stay their own surface, and along
// the shared edge the transition tile meets them without a step: its
// texels next to a base cell are nearly all base where the corners there
// are base.
TEST_F(TransitionBake, PlainNeighboursAreUntouched) {
  fixture(3, 255);
  std::vector<uint8_t> rgb(16 * 16 * 3);
  bake_region(0, 0, 8, 16, rgb.data());  // cells 0..3 of the tile map, 4 texels per cell
  auto red = [&](int i, int j) { return (double)rgb[3 * (i + 16 * j)]; };
  double base = 200 * 254.0 / 255.0;
  EXPECT_NEAR(red(2, 2), base, 1.0);              // cell (0, 0)
  EXPECT_NEAR(red(14, 6), base, 1.0);             // cell (3, 1)
  EXPECT_NEAR(red(4, 4), base * 7 / 8, 1.0);      // the transition cell's low-z row
  EXPECT_NEAR(red(7, 7), base * 1 / 8, 1.0);      // its high-z row
}

// Textures a side and their sizes: enough 384-cell cores to reach the far
// edge, each texture covering its core with the 64-cell margins.
TEST(LowDetail, CountAndSizesCoverTheGrid) {
  struct Case {
    int cells;
    int count;
    std::vector<int> sizes;
  };
  const Case cases[] = {
      {32, 1, {256}},           // the flat test track: one texture all the same
      {64, 1, {256}},           // 65 points + 128 of margin
      {128, 1, {512}},          // 129 + 128 = 257
      {512, 2, {512, 512}},     // the second core holds 129 points
      {1024, 3, {512, 512, 512}},
      {2048, 6, {512, 512, 512, 512, 512, 512}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cells);
    ASSERT_EQ(low_detail_count(c.cells), c.count);
    EXPECT_GE(LOW_CORE * c.count, c.cells);
    for (int i = 0; i < c.count; i++) {
      EXPECT_EQ(low_detail_size(c.cells, i), c.sizes[(size_t)i]) << "texture " << i;
      int core_end = LOW_CORE * (i + 1) < c.cells ? LOW_CORE * (i + 1) : c.cells;
      EXPECT_GE(low_detail_origin(i) + low_detail_size(c.cells, i), core_end + 1) << "texture " << i;
    }
  }
}

// Shader texturing needs the shader terrain method, the track's dynamic
// lighting and baking on the card; asking for framebuffer objects where
// there are none falls back to software, and so without it.
TEST(ShaderTexturing, OnlyWithShadersDynamicLightAndCardBaking) {
  struct Case {
    bool shader_terrain, dynamic, fbo;
    int asked;
    int mode;
    bool on;
  };
  const Case cases[] = {
      {true, true, true, 2, 2, true},   {true, true, true, 3, 3, true},   {true, true, false, 3, 1, false},
      {true, true, true, 1, 1, false},  {true, false, true, 2, 2, false}, {false, true, true, 3, 3, false},
  };
  GlCaps saved_caps = gl_caps;
  bool saved_dynamic = lighting.dynamic;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case asking mode " << c.asked << " shaders " << c.shader_terrain
                                    << " dynamic " << c.dynamic << " fbo " << c.fbo);
    gl_caps = GlCaps{};
    gl_caps.shader_terrain = c.shader_terrain;
    gl_caps.shaders = c.shader_terrain;
    gl_caps.fbo = c.fbo;
    lighting.dynamic = c.dynamic;
    EXPECT_EQ(terrain_textures_setup(c.asked), c.on);
    EXPECT_EQ(ground.mode, c.mode);
    terrain_textures_free();
  }
  gl_caps = saved_caps;
  lighting.dynamic = saved_dynamic;
}

}  // namespace
