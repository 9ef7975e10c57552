// Private to the ground's drawing: the level-of-detail quadtree, the mesh it
// selects, the baked ground textures and the decals baked into them.
//
// Distances are in grid cells unless named _ft. A quadtree node of level i
// (0 the root, n + 0 the finest) covers (dim - 1) >> i cells a side; the
// finest nodes are one tile cell (2 x 2 grid cells).
#pragma once

#include <cstdint>
#include <vector>

#include "track/terrain_local.h"

enum {
  LOD_LEVELS = 6,        // texture windows that follow the viewer
  LOD_WINDOW = 4,        // each window is 4 x 4 textures
  TILE_EXTENT_MAX = 128, // grid cells a side of one tile texture
  FORCED_SPLIT = 64,     // nodes bigger than this (cells) are always split
  LOD_BUDGET = 8000,     // error-rebuild work per frame
  LOD_UNLIMITED = -1,
};

// ---------------------------------------------------------------------------
// Quadtree
// ---------------------------------------------------------------------------

struct LodState {
  int levels;              // n + 1 quadtree levels (the finest is n)
  size_t nodes;            // (4^levels - 1) / 3
  float* value[2];         // squared refine distance (ft^2): [in use], [being rebuilt]
  int in_use;              // which of value[] the selection reads
  bool rebuilding;         // a rebuild is part-way through
  int build_level;         // level and node the paused rebuild goes on from
  int build_index;
  int build_row;           // next row of that node's deviation scan
  float build_dev;         // its deviation so far (ft)
  int build_stamp;         // change count the running rebuild started at
  int built_stamp;         // change count of the last complete rebuild
  double detail;           // g: ft of deviation per ft of refine distance
  uint32_t* open;          // one bit per node: split this frame
  bool crack_reported;     // "Found a crack!" is said once
  int polygons, polygons_max;  // triangles drawn last frame, and the most
};
extern LodState lod;

// First node of a level and a node's index.
inline size_t lod_level_start(int level) { return (((size_t)1 << (2 * level)) - 1) / 3; }
inline size_t lod_node(int level, int j, int k) { return lod_level_start(level) + (size_t)j + ((size_t)k << level); }
inline int lod_size(int level) { return (terrain.dim - 1) >> level; }

// Arrays for the loaded grid, and the first complete error set.
void lod_create(double detail);
void lod_free();
// Continues (or starts, when the ground changed) the error rebuild; budget
// in work units, LOD_UNLIMITED to finish it now. True when a rebuild
// completed in this call.
bool terrain_lod_update(int budget);

// A 4 x 4 texture window at one level: its first texture column and row,
// in textures of extent cells.
struct LodWindow {
  int extent;  // cells a side of one texture of this level, 0 = level unused
  int tx, tz;  // first texture of the window
};

// The viewer for one frame's selection.
struct LodView {
  float eye_ft[3];              // camera position (ft)
  float forward[3];             // view direction (unit)
  LodWindow windows[LOD_LEVELS];
};

// Marks the nodes to split for this viewer (the split rule, the forced
// splits and the one-level balance between neighbours).
void lod_select(const LodView& view);
// Whether the selection has a leaf beside one refined two or more levels
// deeper; says "Found a crack!" the first time.
bool lod_check_cracks();
bool lod_is_open(int level, int j, int k);

// One drawn vertex: position (ft) and texture coordinates in its texture.
struct GroundVertex {
  float x, y, z;
  float s, t;
};
// Triangles of the selection grouped by texture slot (see texture_slot);
// culled leaves are left out.
struct GroundMesh {
  std::vector<GroundVertex> vertices;  // three per triangle
  std::vector<int> slot_first;         // per slot: first vertex
  std::vector<int> slot_count;         // per slot: vertex count
};
void lod_build_mesh(const LodView& view, GroundMesh* mesh);

// ---------------------------------------------------------------------------
// Baked textures
// ---------------------------------------------------------------------------

// Texture slots: the tile textures first (row-major), then per level 16
// window slots addressed by texture column and row modulo 4.
struct TextureLayout {
  int tile_extent;    // cells a side of one tile texture
  int tiles;          // tile textures a side
  int level_extent[LOD_LEVELS];  // cells a side, 0 when the level is not used
};
void texture_layout(TextureLayout* out);
int texture_slot_count(const TextureLayout& l);
int tile_slot(const TextureLayout& l, int tx, int tz);
int level_slot(const TextureLayout& l, int level, int tx, int tz);

// The window of each level around a viewer at (x, z) ft.
void lod_windows(const TextureLayout& l, float x_ft, float z_ft, LodWindow out[LOD_LEVELS]);

// Surface pictures for software baking: each surface's RGBA mip chain
// (copied into the surface record), loaded by name.
void bake_surfaces_prepare();
// Bakes the square of extent cells from cell (c0, r0) into size x size RGB
// texels (row 0 at the low-z edge): surface texels with transitions and
// decals, times the shading.
void bake_region(int c0, int r0, int extent, int size, uint8_t* rgb);
// The same for cols x rows texels of step cells each from cell (c0, r0).
void bake_rect(int c0, int r0, int cols, int rows, float step, uint8_t* rgb);
// Share (0..1) of a transition tile's second surface at (fx, fz) within its
// tile cell, from the corner bits of its transition code.
float transition_weight(int32_t code, float fx, float fz);

// ---------------------------------------------------------------------------
// Decals
// ---------------------------------------------------------------------------

struct Decal {
  float x, z;          // centre on the ground (ft)
  float angle;         // radians about the vertical
  float size;          // ft along the local z side
  float aspect;        // width / size
  float sin_a, cos_a;
  const uint8_t* pixels;  // RGBA mip chain (image cache), for software baking
  int width, height;
  unsigned texture;       // GL texture for baking on the card
  char* name;             // texture name as read
};

struct DecalList {
  std::vector<Decal> items;
};
extern DecalList decals;

// Parses decal records from text; bad records end the reading (with a
// warning), records with no area are dropped with a warning. load() gives
// the pixels and texture of a name (false drops the decal).
struct DecalSource {
  bool (*load)(const char* name, Decal* d);
};
struct Stream;
int decals_parse(Stream* s, const char* file_name, const DecalSource& source, std::vector<Decal>* out);
void decals_clear();
void decal_release(Decal* d);  // frees what a parsed decal owns
// The decal's texel over a ground position (ft), false when outside it.
bool decal_texel(const Decal& d, float x_ft, float z_ft, const uint8_t** rgba);
// Cell-space bounding square of a decal.
void decal_bounds(const Decal& d, float* x0, float* z0, float* x1, float* z1);
