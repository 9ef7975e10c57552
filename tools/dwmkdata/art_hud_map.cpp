// A track's overview map ("map.png" in its folder) for the HUD: the ground's
// surfaces seen from above, shaded by the slope so hills and jumps read,
// on a see-through dark frame. Drawn from the generated terrain before it
// is written.
#include <algorithm>
#include <cmath>

#include "art.h"
#include "track/track.h"
#include "track_gen.h"

namespace {

const int kMapSize = 256;          // pixels a side
const float kMapAlpha = 0.8f;      // the view shows through a little
const float kRelief = 0.55f;       // how strongly slopes shade
const Rgba kFrame = rgb(20, 20, 24, 0.85f);

Rgba surface_colour(int surface) {
  // Transition tiles show as the surface covering most of them.
  switch (gen_surface_look(surface)) {
    case SURF_HARDPACK: return rgb(196, 150, 98);
    case SURF_LOAM: return rgb(150, 104, 64);
    case SURF_SAND: return rgb(226, 206, 150);
    case SURF_GRASS: return rgb(78, 128, 60);
    case SURF_CONCRETE: return rgb(170, 170, 170);
    default: return rgb(120, 120, 120);
  }
}

// Light from the top-left of the map, as on a printed relief map.
float relief(float x, float z) {
  float n[3];
  terrain_normal(x, z, n);
  float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (!(len > 0)) return 1;
  const float light[3] = {-0.5f, 0.707f, -0.5f};
  float lit = (n[0] * light[0] + n[1] * light[1] + n[2] * light[2]) / len;
  return std::clamp(1 + kRelief * (lit - 0.707f) * 2, 0.35f, 1.3f);
}

}  // namespace

bool mk_track_map(const std::string& outdir, const std::string& folder) {
  Canvas c = canvas_make(kMapSize, kMapSize, 4, kFrame);
  float ws = terrain.world_size;
  for (int py = 2; py < kMapSize - 2; py++)
    for (int px = 2; px < kMapSize - 2; px++) {
      float x = (px + 0.5f) / kMapSize * ws, z = (py + 0.5f) / kMapSize * ws;
      int i = std::clamp((int)(x / terrain.tile_size), 0, terrain.tiles - 1);
      int j = std::clamp((int)(z / terrain.tile_size), 0, terrain.tiles - 1);
      Rgba colour = scale(surface_colour(terrain.tilemap[i + (size_t)terrain.tiles * j]), relief(x, z));
      colour.r = std::min(colour.r, 1.0f), colour.g = std::min(colour.g, 1.0f), colour.b = std::min(colour.b, 1.0f);
      colour.a = kMapAlpha;
      c.at(px, py) = colour;
    }
  return art_write_png(outdir, folder + "/map.png", c);
}
