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

void bake_region(int c0, int r0, int extent, int size, uint8_t* rgb) {
  float step = (float)extent / size;
  SurfaceLevel levels[SURFACE_MAX] = {};
  for (int i = 0; i < terrain.surface_count; i++) levels[i] = surface_level(&terrain.surfaces[i], step);
  std::vector<const Decal*> near = decals_over(c0, r0, extent);
  int last = terrain.dim - 1, tiles = terrain.tiles;
  for (int j = 0; j < size; j++) {
    float v = r0 + (j + 0.5f) * step;
    v = v < 0 ? 0 : (v > last ? last : v);
    int tj = (int)(v * 0.5f);
    tj = tj >= tiles ? tiles - 1 : tj;
    for (int i = 0; i < size; i++) {
      float u = c0 + (i + 0.5f) * step;
      u = u < 0 ? 0 : (u > last ? last : u);
      int ti = (int)(u * 0.5f);
      ti = ti >= tiles ? tiles - 1 : ti;
      int index = terrain.tilemap[ti + (size_t)tiles * tj];
      index = index < terrain.surface_count ? index : 0;
      // A transition tile shows its base surface beneath its own texture.
      int base = (terrain.surfaces[index].transition >> 16) & 255;
      float colour[3];
      const uint8_t* t = surface_texel(levels[base < terrain.surface_count ? base : index], u, v);
      for (int k = 0; k < 3; k++) colour[k] = t[k];
      if (base != index) blend_over(colour, surface_texel(levels[index], u, v));
      for (const Decal* d : near) {
        const uint8_t* texel;
        if (decal_texel(*d, u * terrain.spacing, v * terrain.spacing, &texel)) blend_over(colour, texel);
      }
      uint8_t* o = rgb + 3 * ((size_t)i + (size_t)size * j);
      for (int k = 0; k < 3; k++) {
        float c = colour[k] * shading_at(u, v, k) * (2.0f / 255.0f);
        o[k] = (uint8_t)(c > 255.0f ? 255 : (int)c);
      }
    }
  }
}
