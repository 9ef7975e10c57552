// Choosing the ground mesh for a viewer: which quadtree nodes are split,
// the balance that keeps neighbouring patches within one level of each
// other, the crack check, and the triangles of the patches with their
// texture coordinates.
#include <cmath>
#include <cstdio>

#include "platform/platform.h"
#include "track/terrain_draw_local.h"

bool lod_is_open(int level, int j, int k) {
  int side = 1 << level;
  if (level < 0 || level >= lod.levels - 1 || j < 0 || k < 0 || j >= side || k >= side) return false;
  return bits_get(lod.open, lod_node(level, j, k));
}

static void open_node(int level, int j, int k, std::vector<std::vector<int>>* lists) {
  // A node is only open with its parent: open the missing ancestors too.
  while (level >= 0 && !bits_get(lod.open, lod_node(level, j, k))) {
    bits_set(lod.open, lod_node(level, j, k));
    (*lists)[level].push_back(j + (k << level));
    level--;
    j >>= 1;
    k >>= 1;
  }
}

// Whether the node overlaps a window whose textures are smaller than it:
// such nodes are split so that every patch fits one texture of its window.
static bool forced_split(const LodView& view, int level, int j, int k) {
  int size = lod_size(level);
  if (size > FORCED_SPLIT) return true;
  int c0 = j * size, r0 = k * size;
  for (const LodWindow& w : view.windows) {
    if (w.extent == 0 || size <= w.extent) continue;
    int x0 = w.tx * w.extent, z0 = w.tz * w.extent, span = LOD_WINDOW * w.extent;
    if (c0 < x0 + span && c0 + size > x0 && r0 < z0 + span && r0 + size > z0) return true;
  }
  return false;
}

static bool wants_split(const LodView& view, int level, int j, int k) {
  if (forced_split(view, level, j, k)) return true;
  float s = terrain.spacing, half = 0.5f * lod_size(level);
  float dx = (j * lod_size(level) + half) * s - std::floor(view.eye_ft[0] / s) * s;
  float dz = (k * lod_size(level) + half) * s - std::floor(view.eye_ft[2] / s) * s;
  return lod.value[lod.in_use][lod_node(level, j, k)] > dx * dx + dz * dz;
}

// Every open node's parent's edge neighbours must be open, so that no leaf
// touches one two levels finer. Finest levels first: opening a node can only
// ask for more at coarser levels.
static void balance(std::vector<std::vector<int>>* lists) {
  static const int side4[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (int level = lod.levels - 2; level >= 1; level--) {
    for (size_t i = 0; i < (*lists)[level].size(); i++) {
      int code = (*lists)[level][i], side = 1 << level;
      int pj = (code & (side - 1)) >> 1, pk = (code >> level) >> 1, pside = side >> 1;
      for (const auto& d : side4) {
        int nj = pj + d[0], nk = pk + d[1];
        if (nj >= 0 && nk >= 0 && nj < pside && nk < pside) open_node(level - 1, nj, nk, lists);
      }
    }
  }
}

void lod_select(const LodView& view) {
  size_t words = (lod.nodes + 31) / 32;
  for (size_t i = 0; i < words; i++) lod.open[i] = 0;
  std::vector<std::vector<int>> lists((size_t)lod.levels);
  // Top down: a node's children are looked at only when it is split.
  std::vector<int> frontier = {0}, next;
  for (int level = 0; level + 1 < lod.levels && !frontier.empty(); level++) {
    next.clear();
    for (int code : frontier) {
      int j = code & ((1 << level) - 1), k = code >> level;
      if (!wants_split(view, level, j, k)) continue;
      bits_set(lod.open, lod_node(level, j, k));
      lists[level].push_back(code);
      for (int c = 0; c < 4; c++) next.push_back((2 * j + (c & 1)) + ((2 * k + (c >> 1)) << (level + 1)));
    }
    frontier.swap(next);
  }
  balance(&lists);
}

// A leaf is a node whose parent is open (or the root) and that is not open.
static bool is_leaf(int level, int j, int k) {
  if (lod_is_open(level, j, k)) return false;
  return level == 0 || lod_is_open(level - 1, j >> 1, k >> 1);
}

// Calls leaf(level, j, k) for every leaf, coarse first.
template <typename F>
static void for_each_leaf(int level, int j, int k, F& leaf) {
  if (!lod_is_open(level, j, k)) {
    leaf(level, j, k);
    return;
  }
  for (int c = 0; c < 4; c++) for_each_leaf(level + 1, 2 * j + (c & 1), 2 * k + (c >> 1), leaf);
}

bool lod_check_cracks() {
  bool crack = false;
  auto leaf = [&](int level, int j, int k) {
    static const int side4[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& d : side4) {
      // The same-size neighbour split, with a child on our side split too.
      int nj = j + d[0], nk = k + d[1];
      if (!lod_is_open(level, nj, nk)) continue;
      for (int c = 0; c < 4; c++) {
        int cj = 2 * nj + (c & 1), ck = 2 * nk + (c >> 1);
        bool touches = d[0] == 1 ? (c & 1) == 0 : d[0] == -1 ? (c & 1) == 1 : d[1] == 1 ? (c >> 1) == 0 : (c >> 1) == 1;
        if (touches && lod_is_open(level + 1, cj, ck)) crack = true;
      }
    }
  };
  for_each_leaf(0, 0, 0, leaf);
  if (crack && !lod.crack_reported) {
    lod.crack_reported = true;
    log_printf("Found a crack!\n");
  }
  return crack;
}

// ---------------------------------------------------------------------------
// Patches
// ---------------------------------------------------------------------------

// Whether the edge towards (dj, dk) carries its midpoint: when the
// neighbour there is finer, or at the finest level where both sides show
// every grid point (a border edge then too).
static bool edge_midpoint(int level, int j, int k, int dj, int dk) {
  if (level == lod.levels - 1) {
    int side = 1 << level, nj = j + dj, nk = k + dk;
    return nj < 0 || nk < 0 || nj >= side || nk >= side || is_leaf(level, nj, nk);
  }
  return lod_is_open(level, j + dj, k + dk);
}

// The farthest corner of the node's box along the view direction is
// behind the viewer: nothing of it can be seen.
static bool behind_viewer(const LodView& view, int level, int j, int k) {
  float s = terrain.spacing, size = lod_size(level) * s;
  float x = view.forward[0] > 0 ? (j + 1) * size : j * size;
  float z = view.forward[2] > 0 ? (k + 1) * size : k * size;
  float y = view.forward[1] > 0 ? terrain.max_height : terrain.min_height;
  float d = (x - view.eye_ft[0]) * view.forward[0] + (y - view.eye_ft[1]) * view.forward[1] +
            (z - view.eye_ft[2]) * view.forward[2];
  return d < 0;
}

struct PatchTexture {
  int slot;
  int c0, r0, extent;  // the texture's square (cells)
};

static PatchTexture patch_texture(const LodView& view, const TextureLayout& layout, int level, int j, int k) {
  int size = lod_size(level), c0 = j * size, r0 = k * size;
  for (int l = 0; l < LOD_LEVELS; l++) {
    const LodWindow& w = view.windows[l];
    if (w.extent == 0 || size > w.extent) continue;
    int tx = c0 / w.extent, tz = r0 / w.extent;
    if (tx < w.tx || tz < w.tz || tx >= w.tx + LOD_WINDOW || tz >= w.tz + LOD_WINDOW) continue;
    return {level_slot(layout, l, tx, tz), tx * w.extent, tz * w.extent, w.extent};
  }
  int tx = c0 / layout.tile_extent, tz = r0 / layout.tile_extent;
  return {tile_slot(layout, tx, tz), tx * layout.tile_extent, tz * layout.tile_extent, layout.tile_extent};
}

static GroundVertex ground_vertex(const PatchTexture& t, int c, int r) {
  float s = terrain.spacing;
  return {c * s, terrain_h(c, r), r * s, (float)(c - t.c0) / t.extent, (float)(r - t.r0) / t.extent};
}

// A fan about the node's centre through its corners and the midpoints its
// neighbours need, counter-clockwise seen from above.
static int patch_triangles(int level, int j, int k, const PatchTexture& t, std::vector<GroundVertex>* out) {
  int size = lod_size(level), half = size / 2, c0 = j * size, r0 = k * size;
  int ring[8][2];
  int n = 0;
  auto add = [&](int c, int r) { ring[n][0] = c, ring[n][1] = r, n++; };
  add(c0, r0);
  if (edge_midpoint(level, j, k, -1, 0)) add(c0, r0 + half);
  add(c0, r0 + size);
  if (edge_midpoint(level, j, k, 0, 1)) add(c0 + half, r0 + size);
  add(c0 + size, r0 + size);
  if (edge_midpoint(level, j, k, 1, 0)) add(c0 + size, r0 + half);
  add(c0 + size, r0);
  if (edge_midpoint(level, j, k, 0, -1)) add(c0 + half, r0);
  GroundVertex centre = ground_vertex(t, c0 + half, r0 + half);
  for (int i = 0; i < n; i++) {
    out->push_back(centre);
    out->push_back(ground_vertex(t, ring[i][0], ring[i][1]));
    out->push_back(ground_vertex(t, ring[(i + 1) % n][0], ring[(i + 1) % n][1]));
  }
  return n;
}

void lod_build_mesh(const LodView& view, GroundMesh* mesh) {
  TextureLayout layout;
  texture_layout(&layout);
  int slots = texture_slot_count(layout);
  // Leaves by texture slot, so that each texture is bound once.
  std::vector<std::vector<int>> by_slot((size_t)slots);
  std::vector<PatchTexture> textures;
  std::vector<int> leaves;  // level, j, k triples
  auto leaf = [&](int level, int j, int k) {
    if (behind_viewer(view, level, j, k)) return;
    PatchTexture t = patch_texture(view, layout, level, j, k);
    by_slot[(size_t)t.slot].push_back((int)textures.size());
    textures.push_back(t);
    leaves.insert(leaves.end(), {level, j, k});
  };
  for_each_leaf(0, 0, 0, leaf);
  mesh->vertices.clear();
  mesh->slot_first.assign((size_t)slots, 0);
  mesh->slot_count.assign((size_t)slots, 0);
  int triangles = 0;
  for (int slot = 0; slot < slots; slot++) {
    mesh->slot_first[(size_t)slot] = (int)mesh->vertices.size();
    for (int p : by_slot[(size_t)slot]) {
      const int* l = &leaves[3 * (size_t)p];
      triangles += patch_triangles(l[0], l[1], l[2], textures[(size_t)p], &mesh->vertices);
    }
    mesh->slot_count[(size_t)slot] = (int)mesh->vertices.size() - mesh->slot_first[(size_t)slot];
  }
  lod.polygons = triangles;
  if (triangles > lod.polygons_max) lod.polygons_max = triangles;
}
