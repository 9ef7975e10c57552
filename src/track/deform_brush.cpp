// The two height brushes of the deformable ground. Both weigh the grid
// points within the radius with the smoothstep 2t^3 - 3t^2 + 1 of the
// distance t (as a share of the radius), so a rut has no sharp edge, and
// both write through terrain_set_height, which marks what the drawing must
// refresh. Only points inside the grid take part: material is neither made
// nor lost at the edge of the map.
#include <cmath>

#include "track/deform_local.h"
#include "track/terrain_local.h"
#include "track/track.h"

namespace {

// The grid points a brush visits, in grid units, clipped to the grid.
struct BrushSquare {
  float u, w;       // brush centre (grid units)
  float g;          // radius (grid units)
  int c0, c1, r0, r1;  // columns and rows visited, inclusive
};

// Columns floor(u) + 1 - k .. floor(u) + k with k = ceil(g), the same for
// rows; false when nothing of it lies on the grid.
bool brush_square(float x, float z, float radius, BrushSquare* b) {
  if (!terrain.heights || terrain.edit_lock || !(radius > 0) || !std::isfinite(radius)) return false;
  if (!std::isfinite(x) || !std::isfinite(z)) return false;
  float s = terrain.spacing;
  b->u = x / s;
  b->w = z / s;
  b->g = radius / s;
  double k = std::ceil((double)b->g), last = terrain.dim - 1;
  double c0 = std::floor((double)b->u) + 1 - k, c1 = std::floor((double)b->u) + k;
  double r0 = std::floor((double)b->w) + 1 - k, r1 = std::floor((double)b->w) + k;
  if (c1 < 0 || r1 < 0 || c0 > last || r0 > last) return false;
  b->c0 = (int)(c0 < 0 ? 0 : c0);
  b->r0 = (int)(r0 < 0 ? 0 : r0);
  b->c1 = (int)(c1 > last ? last : c1);
  b->r1 = (int)(r1 > last ? last : r1);
  return b->g > 0;
}

// Points clearly beyond the radius are turned away by their squared
// distance (with a margin, so the result is exactly the formula's); the
// square root is taken only inside.
float brush_weight(const BrushSquare& b, int c, int r) {
  float dx = (float)c - b.u, dz = (float)r - b.w;
  float d2 = dx * dx + dz * dz;
  if (d2 > b.g * b.g * 1.001f) return 0;
  float t = std::sqrt(d2);
  if (t > b.g) return 0;
  float q = t / b.g;
  return 2 * q * q * q - 3 * q * q + 1;
}

// Grid point (c, r) raised by dh.
void raise_point(int c, int r, float dh) {
  terrain_set_height(c, r, terrain.heights[c + (size_t)terrain.dim * r] + dh);
}

// Weights kept between the deposit's two passes when the square is this
// small (any erode radius of a real surface); larger ones are recomputed.
enum { WEIGHT_CACHE = 64 * 64 };

}  // namespace

double terrain_brush_add(float x, float z, float radius, float amount) {
  BrushSquare b;
  if (amount == 0 || !std::isfinite(amount) || !brush_square(x, z, radius, &b)) return 0;
  double volume = 0;
  for (int r = b.r0; r <= b.r1; r++) {
    for (int c = b.c0; c <= b.c1; c++) {
      float weight = brush_weight(b, c, r);
      if (weight <= 0) continue;
      float dh = amount * weight;
      raise_point(c, r, dh);
      volume += dh;
    }
  }
  terrain.change_count++;
  return volume;
}

// W is at least 1 so that a brush barely touching a grid point does not
// pile all the volume onto it.
void terrain_brush_deposit(float x, float z, float radius, double volume) {
  BrushSquare b;
  if (volume == 0 || !std::isfinite(volume) || !brush_square(x, z, radius, &b)) return;
  float kept[WEIGHT_CACHE];
  bool keep = (size_t)(b.c1 - b.c0 + 1) * (size_t)(b.r1 - b.r0 + 1) <= WEIGHT_CACHE;
  double total = 0;
  size_t i = 0;
  for (int r = b.r0; r <= b.r1; r++) {
    for (int c = b.c0; c <= b.c1; c++) {
      float weight = brush_weight(b, c, r);
      if (keep) kept[i++] = weight;
      total += weight;
    }
  }
  if (total < 1) total = 1;
  i = 0;
  for (int r = b.r0; r <= b.r1; r++) {
    for (int c = b.c0; c <= b.c1; c++) {
      float weight = keep ? kept[i++] : brush_weight(b, c, r);
      if (weight > 0) raise_point(c, r, (float)(volume * weight / total));
    }
  }
  terrain.change_count++;
}
