// Private to the ground's drawing: the baked texture set and the ways of
// baking it (software, copying from the frame, a framebuffer object).
#pragma once

#include <cstdint>
#include <vector>

#include "track/terrain_draw_local.h"

enum TextureMode { TEXTURE_SOFTWARE = 1, TEXTURE_COPY = 2, TEXTURE_DIRECT = 3 };
enum { TEXTURE_UNBAKED = -1, TEXTURE_FRESH = 0 };  // else the stamp it went stale at
// The window (128 cells a side) reshaded every frame around the viewer.
enum { NEAR_RESHADE_LEVEL = 4 };

// Low-detail textures (copy and direct modes): one texel per grid cell over
// the whole track, a x a textures whose 384-cell cores tile the grid with
// 64 cells of margin each side. They give the far ground its picture in
// place of the tile textures, and their round-robin refresh is how dug
// ground far from the viewer gets reshaded.
enum { LOW_CORE = 384, LOW_MARGIN = 64, LOW_SIZE_MAX = 512 };
int low_detail_count(int cells);            // a: textures a side for a grid of cells a side
int low_detail_size(int cells, int index);  // texels along one axis of texture column/row index
inline int low_detail_origin(int index) { return LOW_CORE * index - LOW_MARGIN; }

struct LowDetail {
  int count;                      // a (0: not in use)
  std::vector<unsigned> names;    // GL textures, a x a row-major
  std::vector<uint8_t> dirty;     // marked by terrain_mark_dirty
  std::vector<int> box;           // per texture: cells c0, c1, r0, r1 marked so far
  int cursor;                     // next texture the refresh looks at
};

struct GroundTextures {
  bool ready;                     // textures exist for the loaded terrain
  int mode;                       // TextureMode in use
  int size;                       // texels a side of every baked texture
  bool mipmaps;                   // smaller levels kept by the card
  bool shader_texturing;          // normal and specular companions, "terrain" program
  TextureLayout layout;
  std::vector<unsigned> names;    // GL texture per slot
  std::vector<int> state;         // TEXTURE_UNBAKED, TEXTURE_FRESH or stale stamp
  std::vector<int> origin_x;      // cells: the square a slot shows (INT_MIN: none yet)
  std::vector<int> origin_z;
  std::vector<int> extent;        // cells a side of a slot's square
  int stamp;                      // staleness counter, one per marked change
  unsigned frames;                // frames seen by the reshade work
  int reshade_cursor;             // next tile block the reshade looks at
  long long bakes;                // textures baked so far (statistics, tests)
  LodView view;                   // the last viewer drawn from
  bool have_view;
  std::vector<uint8_t> buffer;    // software bake target
  unsigned framebuffer;           // GL framebuffer object (direct mode)
  LowDetail low;
  std::vector<unsigned> normals;   // per slot: normal companion (shader texturing)
  std::vector<unsigned> speculars; // per slot: specular companion
  unsigned base_normals;           // the ground's normal texture, a texel per grid point
  unsigned flat_normal;            // a surface normal texel for flat ground
  unsigned vertex_buffer;          // GL buffer the frame's ground mesh goes into
  size_t vertex_buffer_bytes;      // its size; it grows and never shrinks
};
extern GroundTextures ground;

void terrain_texture_update(const LodView& view);
void ground_vertex_buffer_free();
// A new texture, bound, edge-clamped and magnified linearly.
unsigned ground_texture_new();
// Marks the tile and level textures over the cell ranges stale.
void mark_stale(int c0, int c1, int r0, int r1);

// Low-detail textures (terrain_textures_low.cpp): creation (false when
// the card refuses them), marking, the refresh of one dirty texture, the
// count of dirty ones, and the texture showing a tile texture's block
// with the texture matrix that maps the block's coordinates into it.
bool low_detail_create();
void low_detail_free();
void low_detail_mark(int c0, int c1, int r0, int r1);
bool low_detail_refresh();
int low_detail_pending();
unsigned low_detail_for_block(int tx, int tz, float matrix[16]);
bool reshade_square(int c0, int r0, int extent, int box[4]);

// Baking on the card (terrain_bake_gl.cpp).
bool ground_framebuffer_create();
void ground_framebuffer_free();
void ground_generate_mipmap();
void bake_gl_begin();
void bake_region_gl(size_t slot, int c0, int r0, int extent);

// Shader texturing companions (terrain_textures_shader.cpp).
void companions_create();
void companions_free();
void companions_upload_normals(const int box[4]);
void companions_bake_normals(int c0, int r0, int extent);
void companions_bake_specular();
void companions_draw_begin();
void companions_bind(size_t slot);
void companions_draw_end();
void bake_gl_end();

struct SceneCamera;
void terrain_view(const SceneCamera& camera, LodView* view);
const GroundMesh* terrain_prepare(const SceneCamera& camera);
