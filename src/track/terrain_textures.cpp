// The baked ground textures: the tile textures over the whole track and the
// six windows of finer textures that follow the viewer, their placeholders,
// the bookkeeping of which are stale, and the per-frame reshading of ground
// that was dug or edited.
#include <GL/gl.h>
#include <GL/glext.h>

#include <climits>
#include <cstring>

#include "core/core.h"
#include "core/launch.h"
#include "files/settings.h"
#include "gfx/gfx.h"
#include "platform/platform.h"
#include "track/terrain_draw_local.h"
#include "track/terrain_textures.h"

GroundTextures ground;

int terrain_texture_mode_setting() {
  // Software, Hardware/Copy, Hardware/Direct, Shaders/Copy, Shaders/Direct.
  static const int modes[] = {TEXTURE_SOFTWARE, TEXTURE_COPY, TEXTURE_DIRECT, TEXTURE_COPY, TEXTURE_DIRECT};
  int i = settings.render_texture.index;
  return i >= 0 && i < 5 ? modes[i] : TEXTURE_SOFTWARE;
}

bool terrain_textures_setup(int texture_mode) {
  terrain_textures_free();
  int mode = texture_mode;
  if (mode == TEXTURE_DIRECT && !gl_caps.fbo) mode = TEXTURE_SOFTWARE;
  if (mode != TEXTURE_SOFTWARE && mode != TEXTURE_COPY && mode != TEXTURE_DIRECT) {
    console_message("Something went wrong setting up terrain texture rendering!");
    mode = TEXTURE_SOFTWARE;
  }
  static const char* const said[] = {"", "Terrain texture rendering with TexSubImage",
                                     "Terrain texture rendering with CopyTexSubImage",
                                     "Terrain texture rendering with framebuffer objects"};
  // Only a game that draws says how it bakes (tools load tracks without GL).
  if (gl_caps.probed) console_message(said[mode]);
  ground.mode = mode;
  int size = render_params.ground_texture_size;
  size = size < 32 ? 32 : (size > 1024 ? 1024 : size);
  // Copies come from the frame buffer and software bakes from the processor:
  // both stay affordable only up to 256 texels a side.
  if (mode != TEXTURE_DIRECT && size > 256) size = 256;
  ground.size = size;
  // The light is left to the "terrain" program only where the track asks
  // for dynamic lighting and the textures are baked on the card (which the
  // companions need); the fall-back to software above turns it off too.
  ground.shader_texturing = gl_caps.shader_terrain && lighting.dynamic && mode != TEXTURE_SOFTWARE;
  return ground.shader_texturing;
}

// ---------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------

// Checkerboard of squares `square` texels wide, darkened to `bright` / 255,
// so that an area not yet baked is recognisable.
static void placeholder(uint8_t* rgb, int size, int square, int bright) {
  static const uint8_t colours[2][3] = {{255, 64, 255}, {64, 255, 64}};
  square = square < 1 ? 1 : square;
  for (int j = 0; j < size; j++) {
    for (int i = 0; i < size; i++) {
      const uint8_t* c = colours[((i / square) + (j / square)) & 1];
      for (int k = 0; k < 3; k++) rgb[3 * ((size_t)i + (size_t)size * j) + k] = (uint8_t)(c[k] * bright / 255);
    }
  }
}

unsigned ground_texture_new() {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  return name;
}

static unsigned make_texture(const uint8_t* rgb) {
  GLuint name = ground_texture_new();
  if (ground.mipmaps) {
    // The card rebuilds the smaller levels after every sub-image upload.
    if (ground.mode != TEXTURE_DIRECT) glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, GL_TRUE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  } else {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  }
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, ground.size, ground.size, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  if (ground.mipmaps && ground.mode == TEXTURE_DIRECT) ground_generate_mipmap();
  glBindTexture(GL_TEXTURE_2D, 0);
  texture_memory += (uint32_t)(ground.size * ground.size * 3 * (ground.mipmaps ? 4 : 3) / 3);
  return name;
}

static void create_all() {
  int slots = texture_slot_count(ground.layout), tiles = ground.layout.tiles * ground.layout.tiles;
  ground.names.assign((size_t)slots, 0);
  ground.state.assign((size_t)slots, TEXTURE_UNBAKED);
  ground.origin_x.assign((size_t)slots, INT_MIN);
  ground.origin_z.assign((size_t)slots, INT_MIN);
  ground.extent.assign((size_t)slots, 0);
  std::vector<uint8_t> rgb((size_t)ground.size * ground.size * 3);
  static const int bright[LOD_LEVELS] = {255, 212, 170, 127, 85, 42};
  placeholder(rgb.data(), ground.size, 16, 0);
  for (int t = 0; t < tiles; t++) {
    // The far ground comes from the low-detail textures when there are
    // those: the tile textures would never be drawn.
    if (!ground.low.count) ground.names[(size_t)t] = make_texture(rgb.data());
    ground.origin_x[(size_t)t] = (t % ground.layout.tiles) * ground.layout.tile_extent;
    ground.origin_z[(size_t)t] = (t / ground.layout.tiles) * ground.layout.tile_extent;
    ground.extent[(size_t)t] = ground.layout.tile_extent;
  }
  for (int l = 0; l < LOD_LEVELS; l++) {
    if (!ground.layout.level_extent[l]) continue;
    placeholder(rgb.data(), ground.size, 64 >> l, bright[l]);
    for (int w = 0; w < LOD_WINDOW * LOD_WINDOW; w++) {
      size_t slot = (size_t)(tiles + l * LOD_WINDOW * LOD_WINDOW + w);
      ground.names[slot] = make_texture(rgb.data());
      ground.extent[slot] = ground.layout.level_extent[l];
    }
    loading_tick("Creating LOD textures");
  }
}

bool terrain_textures_create() {
  if (!gl_caps.probed || !terrain.heights) return true;
  ground.mipmaps = gl_caps.ground_mipmaps && (ground.mode == TEXTURE_DIRECT || gl_caps.generate_mipmap);
  if (ground.mode == TEXTURE_DIRECT && !ground_framebuffer_create()) ground.mode = TEXTURE_SOFTWARE;
  // Every mode needs the surface pictures: software bakes from them, the
  // card modes make their low-detail textures from them.
  bake_surfaces_prepare();
  uint32_t before = texture_memory;
  texture_layout(&ground.layout);
  if (ground.mode != TEXTURE_SOFTWARE && !low_detail_create()) return false;
  loading_show("Creating LOD textures", true);
  create_all();
  companions_create();
  // The detail follows the Ground Geometric Detail slider (0.125 / 70 =
  // 0.0018 ft per ft at its default). A fixed 0.02 would be eleven times
  // coarser: Rabbit Hill's whoops turn saw-toothed from 60 ft on, for a
  // saving (25-37k triangles down to 2-5k) that a fill-bound frame hardly
  // notices.
  lod_create(render_params.terrain_detail);
  loading_done("Creating LOD textures");
  if (launch.debug >= 1)
    log_printf("%lu bytes texture memory used by %d ground textures\n", (unsigned long)(texture_memory - before),
               (int)ground.names.size());
  ground.ready = true;
  return true;
}

void terrain_textures_free() {
  if (!ground.names.empty() && gl_caps.probed) glDeleteTextures((GLsizei)ground.names.size(), ground.names.data());
  ground_framebuffer_free();
  ground_vertex_buffer_free();
  if (gl_caps.probed) companions_free();
  low_detail_free();
  lod_free();
  decals_clear();
  ground = GroundTextures();
}

// ---------------------------------------------------------------------------
// Staleness and reshading
// ---------------------------------------------------------------------------

static bool overlaps(size_t slot, int c0, int c1, int r0, int r1) {
  int x = ground.origin_x[slot], z = ground.origin_z[slot], e = ground.extent[slot];
  if (x == INT_MIN) return false;
  return c0 <= x + e && c1 >= x && r0 <= z + e && r1 >= z;
}

void mark_stale(int c0, int c1, int r0, int r1) {
  ground.stamp++;
  for (size_t slot = 0; slot < ground.names.size(); slot++) {
    if (ground.state[slot] != TEXTURE_UNBAKED && overlaps(slot, c0, c1, r0, r1)) ground.state[slot] = ground.stamp;
  }
}

void terrain_mark_dirty(int c0, int c1, int r0, int r1) {
  if (!ground.ready) return;
  mark_stale(c0, c1, r0, r1);
  low_detail_mark(c0, c1, r0, r1);
}

// Refreshes the shading of the dirty grid points of a square (cells),
// giving their bounding box; false when none was dirty. Clean stretches
// are skipped a word of bits at a time.
bool reshade_square(int c0, int r0, int extent, int box[4]) {
  int last = terrain.dim - 1;
  box[0] = box[2] = INT_MAX;
  box[1] = box[3] = INT_MIN;
  int c_first = c0 < 0 ? 0 : c0, c_last = c0 + extent > last ? last : c0 + extent;
  for (int r = r0 < 0 ? 0 : r0; r <= r0 + extent && r <= last; r++) {
    size_t row = (size_t)terrain.dim * r;
    for (int c = c_first; c <= c_last; c++) {
      size_t p = row + (size_t)c;
      if ((p & 31) == 0 && terrain.shading_dirty[p >> 5] == 0) {
        c += 31;
        continue;
      }
      if (!bits_get(terrain.shading_dirty, p)) continue;
      terrain_shade(c, r, terrain.shading + 3 * p);
      bits_clear(terrain.shading_dirty, p);
      if (terrain.normal_dirty && bits_get(terrain.normal_dirty, p)) {
        terrain_normal_texel(c, r);
        bits_clear(terrain.normal_dirty, p);
      }
      box[0] = c < box[0] ? c : box[0], box[1] = c > box[1] ? c : box[1];
      box[2] = r < box[2] ? r : box[2], box[3] = r > box[3] ? r : box[3];
    }
  }
  if (box[0] == INT_MAX) return false;
  if (ground.base_normals) companions_upload_normals(box);
  return true;
}

static bool block_dirty(int b) {
  int e = ground.layout.tile_extent, c0 = (b % ground.layout.tiles) * e, r0 = (b / ground.layout.tiles) * e;
  int last = terrain.dim - 1;
  for (int r = r0; r <= r0 + e && r <= last; r++) {
    size_t first = (size_t)c0 + (size_t)terrain.dim * r;
    for (int c = 0; c <= e && c0 + c <= last; c++)
      if (bits_get(terrain.shading_dirty, first + (size_t)c)) return true;
  }
  return false;
}

int terrain_reshades_pending() {
  if (!ground.ready) return 0;
  if (ground.low.count) return low_detail_pending();
  int pending = 0;
  for (int b = 0; b < ground.layout.tiles * ground.layout.tiles; b++) pending += block_dirty(b);
  return pending;
}

// Reshades what changed in a square and marks the textures over it stale.
static void reshade_and_mark(int c0, int r0, int extent) {
  int box[4];
  if (reshade_square(c0, r0, extent, box)) terrain_mark_dirty(box[0] - 1, box[1] + 1, box[2] - 1, box[3] + 1);
}

// Ground whose heights changed (ruts, the editor) has dirty shading. Around
// the viewer it is reshaded every frame, so ruts show at once; elsewhere
// one block of the track (one low-detail texture when there are those) per
// reshade interval.
void terrain_frame(int reshade_mask) {
  if (!ground.ready) return;
  if (ground.mode == TEXTURE_COPY && ground.have_view) terrain_texture_update(ground.view);
  if (ground.have_view) {
    for (int l = NEAR_RESHADE_LEVEL; l >= 0; l--) {
      const LodWindow& w = ground.view.windows[l];
      if (!w.extent) continue;
      reshade_and_mark(w.tx * w.extent, w.tz * w.extent, LOD_WINDOW * w.extent);
      break;
    }
  }
  if ((ground.frames++ & reshade_mask) != 0) return;
  if (ground.low.count) {
    low_detail_refresh();
    return;
  }
  int blocks = ground.layout.tiles * ground.layout.tiles, e = ground.layout.tile_extent;
  for (int i = 0; i < blocks; i++) {
    int b = (ground.reshade_cursor + i) % blocks;
    if (!block_dirty(b)) continue;
    ground.reshade_cursor = (b + 1) % blocks;
    reshade_and_mark((b % ground.layout.tiles) * e, (b / ground.layout.tiles) * e, e);
    return;
  }
}

// ---------------------------------------------------------------------------
// Baking what the viewer needs
// ---------------------------------------------------------------------------

static void bake_slot(size_t slot) {
  int x = ground.origin_x[slot], z = ground.origin_z[slot], e = ground.extent[slot], box[4];
  // Heights dug since the last reshade: their shading first.
  reshade_square(x - 1, z - 1, e + 2, box);
  if (ground.mode == TEXTURE_SOFTWARE) {
    ground.buffer.resize((size_t)ground.size * ground.size * 3);
    bake_region(x, z, e, ground.size, ground.buffer.data());
    glBindTexture(GL_TEXTURE_2D, ground.names[slot]);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, ground.size, ground.size, GL_RGB, GL_UNSIGNED_BYTE, ground.buffer.data());
    glBindTexture(GL_TEXTURE_2D, 0);
  } else {
    bake_region_gl(slot, x, z, e);
  }
  ground.state[slot] = TEXTURE_FRESH;
  ground.bakes++;
}

static bool outside_grid(int x, int z, int e) {
  int cells = terrain.dim - 1;
  return x + e <= 0 || z + e <= 0 || x >= cells || z >= cells;
}

void terrain_texture_update(const LodView& view) {
  if (!ground.ready) return;
  int tiles = ground.layout.tiles * ground.layout.tiles;
  if (ground.mode != TEXTURE_SOFTWARE) bake_gl_begin();
  // With low-detail textures the far ground is drawn from them instead.
  for (int t = 0; t < tiles && !ground.low.count; t++)
    if (ground.state[(size_t)t] != TEXTURE_FRESH) bake_slot((size_t)t);
  for (int l = 0; l < LOD_LEVELS; l++) {
    const LodWindow& w = view.windows[l];
    if (!w.extent) continue;
    for (int dz = 0; dz < LOD_WINDOW; dz++) {
      for (int dx = 0; dx < LOD_WINDOW; dx++) {
        int tx = w.tx + dx, tz = w.tz + dz;
        size_t slot = (size_t)level_slot(ground.layout, l, tx, tz);
        bool moved = ground.origin_x[slot] != tx * w.extent || ground.origin_z[slot] != tz * w.extent;
        if (!moved && ground.state[slot] == TEXTURE_FRESH) continue;
        ground.origin_x[slot] = tx * w.extent;
        ground.origin_z[slot] = tz * w.extent;
        if (outside_grid(tx * w.extent, tz * w.extent, w.extent)) continue;
        bake_slot(slot);
      }
    }
  }
  if (ground.mode != TEXTURE_SOFTWARE) bake_gl_end();
}

int terrain_texture_age() {
  int oldest = 0;
  for (int s : ground.state)
    if (s > 0 && (oldest == 0 || s < oldest)) oldest = s;
  return oldest ? ground.stamp - oldest : 0;
}
