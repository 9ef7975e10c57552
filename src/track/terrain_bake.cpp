// Baking ground textures in software: for every texel, the surface texture
// of the tile cell under it (transition tiles laid over their base surface),
// the decals over it, all times the ground's shading.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/core.h"
#include "gfx/gfx.h"
#include "track/terrain_draw_local.h"

// ---------------------------------------------------------------------------
// Texture layout
// ---------------------------------------------------------------------------

void texture_layout(TextureLayout* out) {
  int cells = terrain.dim - 1;
  // Small grids get one tile texture covering all of them.
  out->tile_extent = cells < TILE_EXTENT_MAX ? cells : TILE_EXTENT_MAX;
  out->tiles = cells / out->tile_extent;
  // Level l textures cover 2 << l cells; levels as coarse as the tile
  // textures would only repeat them.
  for (int l = 0; l < LOD_LEVELS; l++) {
    int extent = 2 << l;
    out->level_extent[l] = extent < out->tile_extent ? extent : 0;
  }
}

int texture_slot_count(const TextureLayout& l) { return l.tiles * l.tiles + LOD_LEVELS * LOD_WINDOW * LOD_WINDOW; }

int tile_slot(const TextureLayout& l, int tx, int tz) {
  tx = tx < 0 ? 0 : (tx >= l.tiles ? l.tiles - 1 : tx);
  tz = tz < 0 ? 0 : (tz >= l.tiles ? l.tiles - 1 : tz);
  return tx + l.tiles * tz;
}

int level_slot(const TextureLayout& l, int level, int tx, int tz) {
  int wx = ((tx % LOD_WINDOW) + LOD_WINDOW) % LOD_WINDOW, wz = ((tz % LOD_WINDOW) + LOD_WINDOW) % LOD_WINDOW;
  return l.tiles * l.tiles + level * LOD_WINDOW * LOD_WINDOW + wx + LOD_WINDOW * wz;
}

// The viewer sits in the middle two textures of each window, at least one
// and a half textures from its edges.
void lod_windows(const TextureLayout& l, float x_ft, float z_ft, LodWindow out[LOD_LEVELS]) {
  float cx = x_ft / terrain.spacing, cz = z_ft / terrain.spacing;
  for (int i = 0; i < LOD_LEVELS; i++) {
    int e = l.level_extent[i];
    out[i].extent = e;
    out[i].tx = e ? (int)std::floor(cx / e + 0.5f) - LOD_WINDOW / 2 : 0;
    out[i].tz = e ? (int)std::floor(cz / e + 0.5f) - LOD_WINDOW / 2 : 0;
  }
}

// ---------------------------------------------------------------------------
// Surface pictures
// ---------------------------------------------------------------------------

static size_t chain_size(int w, int h) {
  size_t total = 0;
  for (;;) {
    total += (size_t)w * h * 4;
    if (w == 1 && h == 1) return total;
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
  }
}

void bake_surfaces_prepare() {
  for (int i = 0; i < terrain.surface_count; i++) {
    SurfaceTile* s = &terrain.surfaces[i];
    if (s->pixels || !s->texture) continue;
    const char* name = texture_name_of((unsigned)s->texture);
    if (!name) continue;
    std::string full = std::string("!") + name;
    int w = 0, h = 0;
    const uint8_t* chain = load_image(full.c_str(), &w, &h);
    if (!chain) continue;
    // The surface keeps its own copy: the image cache may drop its record
    // at a track change while the terrain still holds it.
    size_t size = chain_size(w, h);
    s->pixels = (uint8_t*)alloc_or_die(size);
    std::memcpy(s->pixels, chain, size);
    s->pixel_width = w;
    s->pixel_height = h;
  }
}

// ---------------------------------------------------------------------------
// Baking
// ---------------------------------------------------------------------------

// One mip level of a surface chosen for texels of `cells` grid cells each.
struct SurfaceLevel {
  const uint8_t* pixels;  // RGBA, null for an untextured surface
  int width, height;
};

static SurfaceLevel surface_level(const SurfaceTile* s, float cells_per_texel) {
  SurfaceLevel out = {s->pixels, s->pixel_width, s->pixel_height};
  if (!out.pixels) return out;
  // The texture repeats once per tile cell (2 grid cells).
  float source_per_texel = out.width * cells_per_texel / 2.0f;
  while (source_per_texel >= 2.0f && (out.width > 1 || out.height > 1)) {
    out.pixels += (size_t)out.width * out.height * 4;
    out.width = out.width > 1 ? out.width / 2 : 1;
    out.height = out.height > 1 ? out.height / 2 : 1;
    source_per_texel *= 0.5f;
  }
  return out;
}

static const uint8_t kUntextured[4] = {128, 128, 128, 255};

static const uint8_t* surface_texel(const SurfaceLevel& l, float u, float v) {
  if (!l.pixels) return kUntextured;
  float fu = u * 0.5f - std::floor(u * 0.5f), fv = v * 0.5f - std::floor(v * 0.5f);
  int x = (int)(fu * l.width), y = (int)(fv * l.height);
  x = x >= l.width ? l.width - 1 : x;
  y = y >= l.height ? l.height - 1 : y;
  return l.pixels + 4 * ((size_t)x + (size_t)l.width * y);
}

static float shading_at(float u, float v, int channel) {
  int c = (int)std::floor(u), r = (int)std::floor(v);
  float fx = u - c, fz = v - r;
  int last = terrain.dim - 1;
  auto at = [&](int cc, int rr) {
    cc = cc < 0 ? 0 : (cc > last ? last : cc);
    rr = rr < 0 ? 0 : (rr > last ? last : rr);
    return (float)terrain.shading[3 * ((size_t)cc + (size_t)terrain.dim * rr) + channel];
  };
  float top = at(c, r) + fx * (at(c + 1, r) - at(c, r));
  float bottom = at(c, r + 1) + fx * (at(c + 1, r + 1) - at(c, r + 1));
  return top + fz * (bottom - top);
}

static void blend_over(float colour[3], const uint8_t* rgba) {
  float a = rgba[3] / 255.0f;
  for (int k = 0; k < 3; k++) colour[k] += (rgba[k] - colour[k]) * a;
}

// The decals that reach into the square, so each texel tests only those.
static std::vector<const Decal*> decals_over(int c0, int r0, int extent) {
  std::vector<const Decal*> out;
  for (const Decal& d : decals.items) {
    float x0, z0, x1, z1;
    decal_bounds(d, &x0, &z0, &x1, &z1);
    if (x1 >= c0 && x0 <= c0 + extent && z1 >= r0 && z0 <= r0 + extent) out.push_back(&d);
  }
  return out;
}

// How much of a transition tile's second surface shows at (fx, fz) in the
// cell (0..1 each way): its corner bits interpolated bilinearly, so that
// neighbouring cells that share a corner agree along their common edge and
// the border runs smoothly across cells instead of along them. A code with
// no corner bits lays its texture over the whole cell.
float transition_weight(int32_t code, float fx, float fz) {
  int bits = (int)((uint32_t)code & 15u);
  if (bits == 0) return 1.0f;
  float low_x = 1.0f - fx, low_z = 1.0f - fz;
  return ((bits & 8) ? low_x * low_z : 0.0f) + ((bits & 4) ? fx * low_z : 0.0f) +
         ((bits & 2) ? low_x * fz : 0.0f) + ((bits & 1) ? fx * fz : 0.0f);
}

// Colour of the surfaces at (u, v) cells in tile cell (ti, tj): the base
// surface, with a transition or alternative texture laid over it.
static void ground_colour(const SurfaceLevel* levels, float u, float v, int ti, int tj, float colour[3]) {
  int index = terrain.tilemap[ti + (size_t)terrain.tiles * tj];
  index = index < terrain.surface_count ? index : 0;
  int32_t code = terrain.surfaces[index].transition;
  int base = (int)(((uint32_t)code >> 16) & 255);
  int second = (int)(((uint32_t)code >> 8) & 255);
  base = base < terrain.surface_count ? base : index;
  const uint8_t* t = surface_texel(levels[base], u, v);
  for (int k = 0; k < 3; k++) colour[k] = t[k];
  if (base == index) return;
  const uint8_t* over = surface_texel(levels[index], u, v);
  // An alternative texture (second == base) replaces the base where opaque.
  float w = second == base ? 1.0f : transition_weight(code, u * 0.5f - ti, v * 0.5f - tj);
  float a = w * over[3] / 255.0f;
  for (int k = 0; k < 3; k++) colour[k] += (over[k] - colour[k]) * a;
}

void bake_rect(int c0, int r0, int cols, int rows, float step, uint8_t* rgb) {
  SurfaceLevel levels[SURFACE_MAX] = {};
  for (int i = 0; i < terrain.surface_count; i++) levels[i] = surface_level(&terrain.surfaces[i], step);
  std::vector<const Decal*> near = decals_over(c0, r0, (int)std::ceil(step * (cols > rows ? cols : rows)));
  int last = terrain.dim - 1, tiles = terrain.tiles;
  for (int j = 0; j < rows; j++) {
    float v = r0 + (j + 0.5f) * step;
    v = v < 0 ? 0 : (v > last ? last : v);
    int tj = (int)(v * 0.5f);
    tj = tj >= tiles ? tiles - 1 : tj;
    for (int i = 0; i < cols; i++) {
      float u = c0 + (i + 0.5f) * step;
      u = u < 0 ? 0 : (u > last ? last : u);
      int ti = (int)(u * 0.5f);
      ti = ti >= tiles ? tiles - 1 : ti;
      float colour[3];
      ground_colour(levels, u, v, ti, tj, colour);
      for (const Decal* d : near) {
        const uint8_t* texel;
        if (decal_texel(*d, u * terrain.spacing, v * terrain.spacing, &texel)) blend_over(colour, texel);
      }
      uint8_t* o = rgb + 3 * ((size_t)i + (size_t)cols * j);
      for (int k = 0; k < 3; k++) {
        float c = colour[k] * shading_at(u, v, k) * (2.0f / 255.0f);
        o[k] = (uint8_t)(c > 255.0f ? 255 : (int)c);
      }
    }
  }
}

void bake_region(int c0, int r0, int extent, int size, uint8_t* rgb) {
  bake_rect(c0, r0, size, size, (float)extent / size, rgb);
}
