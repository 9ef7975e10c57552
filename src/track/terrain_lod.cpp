// The ground's level-of-detail errors: for every quadtree node, the squared
// distance within which it must be split. Rebuilt in the background, a
// budget of work per frame, whenever the ground has been dug or edited.
#include <cmath>
#include <cstring>

#include "core/core.h"
#include "track/terrain_draw_local.h"

LodState lod;

void lod_free() {
  mem_free(lod.value[0]);
  mem_free(lod.value[1]);
  mem_free(lod.open);
  std::memset(&lod, 0, sizeof lod);
}

// The node's two corner triangles: the square split along the diagonal that
// alternates with the node's parity, as the grid's cells are.
struct CornerSurface {
  float h00, h10, h01, h11;  // corner heights (ft)
  bool odd;                  // (j + k) odd: diagonal from (0, 1) to (1, 0)
};

static CornerSurface corner_surface(int level, int j, int k) {
  int size = lod_size(level), c0 = j * size, r0 = k * size;
  return {terrain_h(c0, r0), terrain_h(c0 + size, r0), terrain_h(c0, r0 + size), terrain_h(c0 + size, r0 + size),
          ((j + k) & 1) != 0};
}

// Its height at (fx, fz) inside the square (fractions of its side).
static float surface_height(const CornerSurface& s, float fx, float fz) {
  if (s.odd) {
    if (fx + fz <= 1.0f) return s.h00 + fx * (s.h10 - s.h00) + fz * (s.h01 - s.h00);
    return s.h11 + (1 - fx) * (s.h01 - s.h11) + (1 - fz) * (s.h10 - s.h11);
  }
  if (fz <= fx) return s.h10 + (1 - fx) * (s.h00 - s.h10) + fz * (s.h11 - s.h10);
  return s.h01 + fx * (s.h11 - s.h01) + (1 - fz) * (s.h00 - s.h01);
}

// Largest deviation of the grid from the node's two triangles, a row at a
// time so that even the root's million points spread over frames: false
// when the budget ran out first (the rows done and the deviation so far
// are kept in the rebuild state).
static bool node_deviation(int level, int j, int k, int budget, int* work) {
  int size = lod_size(level);
  CornerSurface surface = corner_surface(level, j, k);
  float step = 1.0f / size;
  while (lod.build_row <= size) {
    const float* row = terrain.heights + (size_t)terrain.dim * (k * size + lod.build_row) + (size_t)j * size;
    float fz = lod.build_row * step;
    for (int c = 0; c <= size; c++) {
      float d = std::fabs(row[c] - surface_height(surface, c * step, fz));
      if (d > lod.build_dev) lod.build_dev = d;
    }
    *work += size + 1;
    lod.build_row++;
    if (budget >= 0 && *work >= budget && lod.build_row <= size) return false;
  }
  return true;
}

static float built_value(int level, int j, int k) {
  int side = 1 << level;
  if (j < 0 || k < 0 || j >= side || k >= side) return 0;
  return lod.value[1][lod_node(level, j, k)];
}

// The node's refine distance squared: its own error plus half its diagonal,
// never less than a child's or (with a margin of the node's size) that of a
// node ringing its children, so that neighbours end up at most one level
// apart.
static float node_value(int level, int j, int k, float dev, int* work) {
  double w = terrain.world_size, scale = std::ldexp(1.0, -level);
  double own = dev / lod.detail + w * 0.70710678 * scale;
  double value = own * own;
  if (level + 1 < lod.levels) {
    static const int ring[8][2] = {{0, -1}, {1, -1}, {2, 0}, {2, 1}, {1, 2}, {0, 2}, {-1, 1}, {-1, 0}};
    float m = 0;
    for (const auto& d : ring) m = std::fmax(m, built_value(level + 1, 2 * j + d[0], 2 * k + d[1]));
    *work += 80;
    double ringed = std::sqrt((double)m) + w * scale * 3.1622777 * 0.50048828;
    value = std::fmax(value, ringed * ringed);
    for (int c = 0; c < 4; c++) value = std::fmax(value, built_value(level + 1, 2 * j + (c & 1), 2 * k + (c >> 1)));
  }
  return value > 3.0e38 ? 3.0e38f : (float)value;
}

bool terrain_lod_update(int budget) {
  if (!lod.value[0]) return false;
  if (!lod.rebuilding) {
    if (terrain.change_count == lod.built_stamp) return false;
    lod.rebuilding = true;
    lod.build_stamp = terrain.change_count;
    lod.build_level = lod.levels - 1;
    lod.build_index = 0;
    lod.build_row = 0;
    lod.build_dev = 0;
  }
  int work = 0;
  while (lod.build_level >= 0) {
    int side = 1 << lod.build_level;
    int count = side * side;
    while (lod.build_index < count) {
      int j = lod.build_index % side, k = lod.build_index / side;
      if (!node_deviation(lod.build_level, j, k, budget, &work)) return false;
      lod.value[1][lod_node(lod.build_level, j, k)] = node_value(lod.build_level, j, k, lod.build_dev, &work);
      lod.build_index++;
      lod.build_row = 0;
      lod.build_dev = 0;
      if (budget >= 0 && work >= budget) return false;
    }
    lod.build_level--;
    lod.build_index = 0;
  }
  float* done = lod.value[1];
  lod.value[1] = lod.value[0];
  lod.value[0] = done;
  lod.rebuilding = false;
  lod.built_stamp = lod.build_stamp;
  return true;
}

void lod_create(double detail) {
  lod_free();
  lod.levels = terrain.n + 1;
  lod.nodes = lod_level_start(lod.levels);
  lod.value[0] = (float*)alloc_or_die(lod.nodes * sizeof(float));
  lod.value[1] = (float*)alloc_or_die(lod.nodes * sizeof(float));
  std::memset(lod.value[0], 0, lod.nodes * sizeof(float));
  lod.open = bits_alloc(lod.nodes);
  // A detail of 0 or less would divide by zero: take the finest usable.
  lod.detail = detail > 1e-6 ? detail : 1e-6;
  lod.built_stamp = terrain.change_count - 1;
  terrain_lod_update(LOD_UNLIMITED);
}
