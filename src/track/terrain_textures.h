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

struct GroundTextures {
  bool ready;                     // textures exist for the loaded terrain
  int mode;                       // TextureMode in use
  int size;                       // texels a side of every baked texture
  bool mipmaps;                   // smaller levels kept by the card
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
};
extern GroundTextures ground;

void terrain_texture_update(const LodView& view);
bool reshade_square(int c0, int r0, int extent, int box[4]);

// Baking on the card (terrain_bake_gl.cpp).
bool ground_framebuffer_create();
void ground_framebuffer_free();
void ground_generate_mipmap();
void bake_gl_begin();
void bake_region_gl(unsigned texture, int c0, int r0, int extent);
void bake_gl_end();

struct SceneCamera;
void terrain_view(const SceneCamera& camera, LodView* view);
const GroundMesh* terrain_prepare(const SceneCamera& camera);
