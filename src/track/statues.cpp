// Statues: creation with their models, textures and collision shapes, the
// orientation that leans them with the ground, and the 8 x 8 grid that finds
// the statues near a bike.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/core.h"
#include "gfx/gfx.h"
#include "track/objects_local.h"
#include "track/terrain_local.h"
#include "track/track.h"

// A heading of this or more makes a camera-facing statue whose facing size
// is 2^heading; past the cap the size is already beyond any view distance.
constexpr float FACING_HEADING = 3.25f;
constexpr float FACING_HEADING_MAX = 64.0f;

float statue_orient(float m[9], float x, float z, float heading) {
  if (heading >= FACING_HEADING) {
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::memcpy(m, identity, sizeof identity);
    return std::exp2(std::min(heading, FACING_HEADING_MAX));
  }
  float xr[3] = {std::cos(heading), 0, -std::sin(heading)};
  float up[3] = {0, 1, 0};
  if (heading > -2 * (float)M_PI && terrain_loaded()) {
    float h0 = terrain_height(x, z);
    up[0] = -(terrain_height(x + 1, z) - h0);
    up[2] = -(terrain_height(x, z + 1) - h0);
    vec_normalise(up);
  }
  float zr[3];
  vec_cross(xr, up, zr);
  vec_normalise(zr);
  vec_cross(up, zr, xr);
  vec_normalise(xr);
  for (int k = 0; k < 3; k++) m[k] = xr[k], m[3 + k] = up[k], m[6 + k] = zr[k];
  return 0;
}

// Horizontal reach of a model's vertices from its origin (every part and
// level of detail shares the base model's outline).
static float model_reach(const Model* model) {
  float r2 = 0;
  for (const Model* p = model; p; p = p->next_part)
    for (int v = 0; v < p->vertex_count; v++) {
      const float* q = p->positions + 3 * v;
      r2 = std::max(r2, q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
    }
  return std::sqrt(r2);
}

// The first texture that loads of base + each ending ("_norm.seq", ...).
static unsigned first_texture(const std::string& base, const char* kind, const char* tail) {
  static const char* const kEndings[] = {".seq", ".png", ".ppm"};
  for (const char* e : kEndings) {
    std::string name = base + kind + tail + e;
    unsigned t = load_texture(name.c_str());
    if (t) return t;
  }
  return 0;
}

// A normal or specular map next to the texture ("_norm"/"_spec" before its
// extension, "-repeat" kept), else next to the model.
static unsigned companion_map(const char* texture, const char* model, const char* kind) {
  if (texture) {
    std::string base = texture;
    size_t dot = base.rfind('.');
    if (dot != std::string::npos) base.resize(dot);
    const char* tail = "";
    if (base.size() >= 7 && base.compare(base.size() - 7, 7, "-repeat") == 0) {
      base.resize(base.size() - 7);
      tail = "-repeat";
    }
    if (unsigned t = first_texture(base, kind, tail)) return t;
  }
  if (!model) return 0;
  std::string base = model;
  size_t dot = base.rfind('.');
  if (dot != std::string::npos) base.resize(dot);
  return first_texture(base, kind, "");
}

static float checked_heading(float heading) {
  if (heading > FACING_HEADING_MAX) {
    console_printf("Warning: statue heading %g is too large, %g used", heading, FACING_HEADING_MAX);
    return FACING_HEADING_MAX;
  }
  return heading;
}

int statue_create(float x, float height, float z, float heading, const char* model, const char* texture,
                  const char* shape) {
  if (!objects.created) objects_create();
  Statue s = {};
  s.hit_tic = -1;
  s.model_file = model ? pool_string(model) : nullptr;
  s.texture_file = texture ? pool_string(texture) : nullptr;
  s.shape_file = shape ? pool_string(shape) : nullptr;
  s.model = model ? get_model(model) : nullptr;
  s.texture = texture ? load_texture(texture) : 0;
  if (gl_caps.shaders) {
    s.normal_map = companion_map(texture, model, "_norm");
    s.specular_map = companion_map(texture, model, "_spec");
  }
  if (shape) {
    s.shape = get_shape(shape);
    if (!s.shape) console_printf("Warning: missing shape file %.900s", shape);
  }
  s.position[0] = x;
  s.position[1] = (terrain_loaded() ? terrain_height(x, z) : 0.0f) + height;
  s.position[2] = z;
  s.height = height;
  s.heading = checked_heading(heading);
  s.facing_size = statue_orient(s.orientation, x, z, s.heading);
  s.radius = std::max(s.model ? model_reach(s.model) : 0.0f, s.shape ? s.shape->bounding_radius : 0.0f);
  array_append(&objects.statues, &s);
  return objects.statues.count - 1;
}

// ---------------------------------------------------------------------------
// Statue grid
// ---------------------------------------------------------------------------

int statue_grid_cell(float coordinate, float world_size) {
  if (!(world_size > 0)) return 0;
  double c = std::floor(((double)coordinate / world_size - 0.125) * (4.0 / 3.0) * (double)STATUE_GRID);
  if (!(c >= 0)) return 0;  // below, or not a number
  return c > STATUE_GRID - 1 ? STATUE_GRID - 1 : (int)c;
}

static float world_size() { return terrain_loaded() ? terrain.world_size : 1.0f; }

struct CellRange {
  int x0, x1, z0, z1;
};

static CellRange cells_around(float x, float z, float reach) {
  float w = world_size();
  return {statue_grid_cell(x - reach, w), statue_grid_cell(x + reach, w), statue_grid_cell(z - reach, w),
          statue_grid_cell(z + reach, w)};
}

static GrowArray* grid_cell(int cx, int cz) { return &objects.grid[cz * STATUE_GRID + cx]; }

void statue_grid_insert(int index) {
  if (!objects.created || index < 0 || index >= objects.statues.count) return;
  const Statue* s = statue_at(index);
  CellRange r = cells_around(s->position[0], s->position[2], s->radius);
  for (int cz = r.z0; cz <= r.z1; cz++)
    for (int cx = r.x0; cx <= r.x1; cx++) array_append(grid_cell(cx, cz), &index);
}

void statue_grid_fill() {
  if (!objects.created) objects_create();
  for (GrowArray& cell : objects.grid) cell.count = 0;
  for (int i = 0; i < objects.statues.count; i++) statue_grid_insert(i);
}

int statues_near(const float position[3], float margin, int* out, int max) {
  if (!objects.created) return 0;
  CellRange q = cells_around(position[0], position[2], margin);
  int n = 0;
  for (int cz = q.z0; cz <= q.z1; cz++)
    for (int cx = q.x0; cx <= q.x1; cx++) {
      GrowArray* cell = grid_cell(cx, cz);
      for (int k = 0; k < cell->count && n < max; k++) {
        int i = *(int*)array_at(cell, k);
        const Statue* s = statue_at(i);
        // A statue sits in every cell its circle touches: take it only in
        // the first cell that the query shares with it.
        CellRange r = cells_around(s->position[0], s->position[2], s->radius);
        if (cx != std::max(r.x0, q.x0) || cz != std::max(r.z0, q.z0)) continue;
        float dx = s->position[0] - position[0], dz = s->position[2] - position[2];
        float reach = s->radius + margin;
        if (dx * dx + dz * dz <= reach * reach) out[n++] = i;
      }
    }
  return n;
}
