// Ground level of detail: the split rule against hand-worked refine
// distances, crack-free meshes (every inner edge shared by two triangles,
// the grid covered once) on grids down to 3 x 3, the paused rebuild, and the
// decal reader's handling of bad records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <tuple>

#include "files/files.h"
#include "track/terrain_draw_local.h"
#include "track/track.h"

namespace {

void make_terrain(int n, float s, const std::function<float(int, int)>& f) {
  ASSERT_TRUE(terrain_alloc(n, s));
  for (int r = 0; r < terrain.dim; r++)
    for (int c = 0; c < terrain.dim; c++) terrain.heights[c + terrain.dim * r] = f(c, r);
  terrain_update_range();
}

// A viewer high above (x, z) looking straight down, so nothing is culled;
// with_windows false leaves out the texture windows' forced splits.
LodView viewer(float x, float z, bool with_windows) {
  LodView v = {};
  v.eye_ft[0] = x, v.eye_ft[1] = 1000.0f, v.eye_ft[2] = z;
  v.forward[1] = -1.0f;
  if (with_windows) {
    TextureLayout layout;
    texture_layout(&layout);
    lod_windows(layout, x, z, v.windows);
  }
  return v;
}

struct LodTest : ::testing::Test {
  void TearDown() override {
    lod_free();
    terrain_free();
  }
};

// A 5 x 5 grid (spacing 1 ft, world 4 ft), flat but for the point (1, 1),
// raised by h. Worked by hand with g = 0.02:
//  - root: deviation h, half diagonal 4 x 0.70710678 = 2.8284; no ringing
//    nodes inside the grid, so the margin alone is (4 x 3.1622777 x
//    0.50048828)^2 = 6.3306^2 = 40.08;
//  - h = 0.1: (0.1 / 0.02 + 2.8284)^2 = 61.28.
// The root (centre (2, 2)) splits when that exceeds the squared distance
// from the viewer's grid point.
TEST_F(LodTest, RootSplitsWithinItsRefineDistance) {
  struct Case {
    float bump;      // ft
    float viewer_x;  // ft, viewer z is 2
    bool split;
  } cases[] = {
      {0.1f, 9.0f, true},    // 7^2 = 49 < 61.28
      {0.1f, 10.0f, false},  // 8^2 = 64 > 61.28
      {0.1f, 10.9f, false},  // the grid point counts, not the exact position
      {0.0f, 8.0f, true},    // 36 < 40.08
      {0.0f, 9.0f, false},   // 49 > 40.08
  };
  for (const Case& k : cases) {
    make_terrain(1, 1.0f, [&](int c, int r) { return c == 1 && r == 1 ? k.bump : 0.0f; });
    lod_create(0.02);
    lod_select(viewer(k.viewer_x, 2.0f, false));
    EXPECT_EQ(lod_is_open(0, 0, 0), k.split) << k.bump << " " << k.viewer_x;
  }
}

// The parent's value is at least its children's, and a rougher node is
// refined from farther away than a flat one of the same size.
TEST_F(LodTest, RoughGroundIsRefinedFromFartherAway) {
  make_terrain(4, 1.0f, [](int c, int r) { return c < 16 ? 0.0f : 0.3f * ((c * 7 + r * 13) % 5); });
  lod_create(0.02);
  const float* v = lod.value[lod.in_use];
  for (int level = 0; level + 1 < lod.levels; level++) {
    int side = 1 << level;
    for (int k = 0; k < side; k++)
      for (int j = 0; j < side; j++)
        for (int c = 0; c < 4; c++)
          EXPECT_GE(v[lod_node(level, j, k)], v[lod_node(level + 1, 2 * j + (c & 1), 2 * k + (c >> 1))]);
  }
  // Finest level: flat half (columns < 16) against the rough half.
  EXPECT_GT(v[lod_node(4, 12, 4)], v[lod_node(4, 2, 4)]);
}

// Every inner edge of the mesh belongs to exactly two triangles and border
// edges to one: a T-junction leaves an edge with a single triangle (or a
// vertex one side lacks). The triangles' areas add up to the grid's, so
// nothing is drawn twice. Also the vertex heights are the grid's.
void expect_watertight(const GroundMesh& mesh) {
  std::map<std::tuple<long, long, long, long>, int> edges;
  float s = terrain.spacing;
  double area = 0;
  auto key = [&](const GroundVertex& a, const GroundVertex& b) {
    auto pa = std::make_pair(std::lround(a.x / s), std::lround(a.z / s));
    auto pb = std::make_pair(std::lround(b.x / s), std::lround(b.z / s));
    if (pb < pa) std::swap(pa, pb);
    return std::make_tuple(pa.first, pa.second, pb.first, pb.second);
  };
  for (size_t t = 0; t + 2 < mesh.vertices.size(); t += 3) {
    const GroundVertex* v = &mesh.vertices[t];
    for (int i = 0; i < 3; i++) {
      edges[key(v[i], v[(i + 1) % 3])]++;
      int c = (int)std::lround(v[i].x / s), r = (int)std::lround(v[i].z / s);
      EXPECT_EQ(v[i].y, terrain.heights[c + terrain.dim * r]);
    }
    // Counter-clockwise seen from above: the upward side faces the sky.
    double cross = (v[1].z - v[0].z) * (v[2].x - v[0].x) - (v[1].x - v[0].x) * (v[2].z - v[0].z);
    EXPECT_GT(cross, 0);
    area += cross / 2;
  }
  long last = terrain.dim - 1;
  int open_edges = 0;
  for (const auto& e : edges) {
    auto [ax, az, bx, bz] = e.first;
    bool border = (ax == bx && (ax == 0 || ax == last)) || (az == bz && (az == 0 || az == last));
    if (e.second != (border ? 1 : 2)) open_edges++;
  }
  EXPECT_EQ(open_edges, 0);
  EXPECT_NEAR(area, (double)last * last * s * s, 1e-3 * last * last * s * s);
}

TEST_F(LodTest, MeshesHaveNoCracksOnAnyGridSize) {
  struct Case {
    int n;
    double detail;
  } cases[] = {{0, 0.02}, {1, 0.02}, {4, 0.02}, {4, 0.002}, {6, 0.02}, {6, 0.004}};
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  for (const Case& k : cases) {
    // Rolling ground with random bumps: every level gets some error.
    make_terrain(k.n, 1.5f, [&](int c, int r) { return 3.0f * std::sin(c * 0.21f) * std::cos(r * 0.13f) + u(rng); });
    lod_create(k.detail);
    float w = terrain.world_size;
    for (float fx : {0.05f, 0.5f, 0.93f}) {
      for (float fz : {0.1f, 0.62f}) {
        for (bool windows : {false, true}) {
          lod_select(viewer(fx * w, fz * w, windows));
          EXPECT_FALSE(lod_check_cracks()) << "n=" << k.n;
          GroundMesh mesh;
          lod_build_mesh(viewer(fx * w, fz * w, windows), &mesh);
          SCOPED_TRACE("n=" + std::to_string(k.n) + " at " + std::to_string(fx) + "," + std::to_string(fz));
          expect_watertight(mesh);
        }
      }
    }
  }
  EXPECT_FALSE(lod.crack_reported);
}

// The check itself: a leaf beside a node split twice deeper is a crack.
TEST_F(LodTest, CrackCheckFindsALeafBesideATwiceSplitNode) {
  make_terrain(3, 1.0f, [](int, int) { return 0.0f; });
  lod_create(0.02);
  auto open = [](int level, int j, int k) { bits_set(lod.open, lod_node(level, j, k)); };
  std::memset(lod.open, 0, (lod.nodes + 31) / 32 * 4);
  open(0, 0, 0);
  open(1, 0, 0);
  EXPECT_FALSE(lod_check_cracks());
  open(2, 1, 0);  // its children touch the unsplit level-1 node (1, 0)
  EXPECT_TRUE(lod_check_cracks());
  EXPECT_TRUE(lod.crack_reported);
}

// The finest level near the viewer shows every grid point: the mesh there is
// the grid's own triangulation, 8 triangles per tile cell.
TEST_F(LodTest, FlatTestTrackSizeIsDrawnWhole) {
  make_terrain(4, 2.0f, [](int, int) { return 0.0f; });
  TextureLayout layout;
  texture_layout(&layout);
  EXPECT_EQ(layout.tiles, 1);
  EXPECT_EQ(layout.tile_extent, 32);
  lod_create(0.02);
  GroundMesh mesh;
  lod_select(viewer(32.0f, 32.0f, true));
  lod_build_mesh(viewer(32.0f, 32.0f, true), &mesh);
  expect_watertight(mesh);
  EXPECT_GT(mesh.vertices.size(), 0u);
  // Every vertex's texture coordinates lie inside its texture.
  for (const GroundVertex& v : mesh.vertices) {
    EXPECT_GE(v.s, 0.0f);
    EXPECT_LE(v.s, 1.0f);
    EXPECT_GE(v.t, 0.0f);
    EXPECT_LE(v.t, 1.0f);
  }
}

// A rebuild with a small budget pauses and, once complete, gives the same
// values as one done in a single call; it starts only when the ground moved.
TEST_F(LodTest, PausedRebuildMatchesAWholeOne) {
  make_terrain(5, 1.0f, [](int c, int r) { return (float)((c * 31 + r * 17) % 11) * 0.1f; });
  lod_create(0.02);
  EXPECT_FALSE(terrain_lod_update(100));  // nothing changed: no rebuild
  for (int c = 10; c < 20; c++) terrain_set_height(c, 12, 5.0f);
  terrain.change_count++;
  int frames = 0;
  while (!terrain_lod_update(500)) ASSERT_LT(++frames, 100000);
  EXPECT_GT(frames, 10);
  std::vector<float> paused(lod.value[lod.in_use], lod.value[lod.in_use] + lod.nodes);
  lod_create(0.02);
  for (size_t i = 0; i < lod.nodes; i++) ASSERT_EQ(paused[i], lod.value[lod.in_use][i]) << i;
}

// ---------------------------------------------------------------------------
// Decals
// ---------------------------------------------------------------------------

bool load_named(const char* name, Decal* d) {
  static const uint8_t pixel[4] = {255, 0, 0, 255};
  if (std::string(name) == "missing.png") return false;
  d->pixels = pixel;
  d->width = d->height = 1;
  return true;
}

TEST(Decals, BadRecordsEndTheFileOrAreDropped) {
  struct Case {
    const char* text;
    int count;  // decals kept
  } cases[] = {
      {"[ 10 20 ] 0.5 4 2 start.png\n[30 40] 0 8 1 logo.png\n", 2},
      {"[ 10 20 ] 0.5 4 2 start.png\n[ 30 x ] 0 8 1 logo.png\n[1 1] 0 1 1 a.png\n", 1},  // bad record ends it
      {"[ 10 20 ] 0 0 2 flat.png\n[1 1] 0 1 1 a.png\n", 1},       // zero size: no area, dropped
      {"[ 10 20 ] 0 4 0 thin.png\n[1 1] 0 1 1 a.png\n", 1},       // zero aspect: dropped
      {"[ 10 20 ] 0 -3 1 neg.png\n", 0},                          // negative size
      {"[ nan 20 ] 0 4 1 a.png\n[ 1 1 ] 0 4 1 b.png\n", 0},       // not a number: a bad record
      {"[ 1e39 20 ] 0 4 1 a.png\n[ 1 1 ] 0 4 1 b.png\n", 1},      // beyond a float: dropped
      {"[ 10 20 ] 1e30 4 1 a.png\n", 0},                          // absurd angle
      {"[ 10 20 ] 0 4 1 missing.png\n[1 1] 0 1 1 a.png\n", 1},    // picture missing: dropped
      {"[ 10 20 ] 0 4 1\n", 0},                                   // no texture name
      {"", 0},
  };
  for (const Case& k : cases) {
    Stream* s = stream_open_memory(k.text, std::strlen(k.text), "decals");
    ASSERT_NE(s, nullptr);
    std::vector<Decal> out;
    decals_parse(s, "decals", DecalSource{load_named}, &out);
    stream_close(s);
    EXPECT_EQ((int)out.size(), k.count) << k.text;
    for (Decal& d : out) {
      EXPECT_TRUE(std::isfinite(d.sin_a) && std::isfinite(d.cos_a));
      decal_release(&d);
    }
  }
}

// A 4 x 2 ft decal turned a quarter turn covers 2 ft along x and 4 along z.
TEST(Decals, TurnedDecalCoversItsRectangle) {
  make_terrain(3, 1.0f, [](int, int) { return 0.0f; });
  static const uint8_t pixels[4] = {1, 2, 3, 255};
  Decal d = {};
  d.x = 8, d.z = 8, d.angle = 1.5707963f, d.size = 2, d.aspect = 2;
  d.sin_a = std::sin(d.angle), d.cos_a = std::cos(d.angle);
  d.pixels = pixels, d.width = d.height = 1;
  const uint8_t* texel;
  EXPECT_TRUE(decal_texel(d, 8.9f, 9.9f, &texel));
  EXPECT_FALSE(decal_texel(d, 9.1f, 8.0f, &texel));
  EXPECT_FALSE(decal_texel(d, 8.0f, 10.1f, &texel));
  float x0, z0, x1, z1;
  decal_bounds(d, &x0, &z0, &x1, &z1);
  EXPECT_NEAR(x0, 7.0f, 1e-4f);
  EXPECT_NEAR(x1, 9.0f, 1e-4f);
  EXPECT_NEAR(z0, 6.0f, 1e-4f);
  EXPECT_NEAR(z1, 10.0f, 1e-4f);
  terrain_free();
}

}  // namespace
