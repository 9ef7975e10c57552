// Surfaces: defaults, friction and roll-resistance curves, the position to
// surface lookup, transition codes and tile painting.
#include <cmath>
#include <cstring>

#include "core/core.h"
#include "gfx/gfx.h"
#include "track/terrain_local.h"
#include "track/track.h"

void roost_defaults(RoostType* r) {
  // The memset zeroes every field not set below, including every fade step except alpha.
  std::memset(r, 0, sizeof *r);
  r->type = ROOST_UNUSED;
  r->texture = (int)load_texture("@roost.png");
  r->count = 10.0f;
  r->dig = 1.0f;
  r->slip_threshold = 4.0f;
  r->slow_angle = 1.5707964f;
  r->fast_angle = 0.19634955f;
  r->slow_speed = 0.0f;
  r->fast_speed = 64.0f;
  r->size = 0.25f;
  r->grow = 4.0f;
  r->drag = 0.5f;
  r->vscale = 1.0f;
  r->randomize = 15.0f;
  for (int k = 0; k < 4; k++) r->colour[k] = 255;
  // particle_fly applies this step each tic, so alpha drops from 255 to 0 (clamped) after 128
  // tics. With a tic of 1/128 s, that is one second.
  r->fade[3] = -2;
}

void erode_defaults(ErodeParams* e) {
  // Every field not set below stays zero.
  std::memset(e, 0, sizeof *e);
  e->depth = 1.0f;
  e->lower = 50.0f;
  e->upper = 150.0f;
  e->displacement = 2.0f;
  e->radius = 4.0f;
  e->inner_depth = 0.125f;
  e->inner_radius = 2.0f;
  e->min_slope = -0.5f;
  e->max_slope = 0.5f;
  e->off_speed = 10.0f;
  e->on_speed = 15.0f;
  e->slip_lower = 0.0f;
  e->slip_upper = 5.0f;
  e->slip_base_scale = 1.0f;
  e->slip_scale = 1.5f;
  e->downhill_scale = 0.0f;
  e->limit_depth[0] = 0.0f;
  e->limit_depth[1] = 1.0f;
  e->limit_first[0] = 1.0f;
  e->limit_second[0] = 1.0f;
  e->project_to_ground = 1.0f;
  e->lateral_scale = 1.0f;
  e->front_scale = 1.0f;
  e->limit_count = 2;
}

void surface_defaults(SurfaceTile* s) {
  std::memset(s, 0, sizeof *s);
  for (int i = 0; i < FRICTION_POINTS; i++) {
    s->friction[i].coefficient = 1.0f;
    s->friction[i].speed = FRICTION_UNUSED;
    s->roll[i].shallow = 5.0f;
    s->roll[i].deep = 15.0f;
    s->roll[i].speed = 0.0f;
  }
  // Only point 0 is in use, so by default the friction coefficient is 1 at every query.
  s->friction[0].speed = 1.0f;
  // Point 0 has speed 1 and every later point has speed 0, which ends the curve, so by default the
  // roll resistance is 5 shallow and 15 deep at any speed.
  s->roll[0].speed = 1.0f;
  for (int i = 0; i < ROOST_TYPES; i++) roost_defaults(&s->roost[i]);
  erode_defaults(&s->erode);
  s->texture_file = "";
}

// First point j whose speed is unused or strictly above the query; the
// caller interpolates between j - 1 and j.
float surface_friction(const SurfaceTile* s, int slip_function, float query) {
  // Slip functions 1 and 2 compare raw speeds, and every other value compares squared speeds. For
  // example, with points at speeds 2 and 4 the squared speeds are 4 and 16, so a query of 10 gives
  // t = (10 - 4) / 12 = 0.5.
  bool squared = slip_function != 1 && slip_function != 2;
  const FrictionPoint* p = s->friction;
  int j = 0;
  float sj = 0;
  for (; j < FRICTION_POINTS; j++) {
    if (p[j].speed == FRICTION_UNUSED) break;
    sj = squared ? p[j].speed * p[j].speed : p[j].speed;
    if (sj > query) break;
  }
  // A query below the first point takes the first coefficient.
  if (j == 0) return p[0].coefficient;
  // A query past the last point in use holds the last coefficient.
  if (j == FRICTION_POINTS || p[j].speed == FRICTION_UNUSED) return p[j - 1].coefficient;
  float s0 = squared ? p[j - 1].speed * p[j - 1].speed : p[j - 1].speed;
  // Two points at the same speed give t = 1, which avoids dividing by zero.
  float t = sj > s0 ? (query - s0) / (sj - s0) : 1.0f;
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return p[j - 1].coefficient + t * (p[j].coefficient - p[j - 1].coefficient);
}

void surface_roll_resistance(const SurfaceTile* s, float speed, float* shallow, float* deep) {
  const RollPoint* p = s->roll;
  int j = 0;
  for (; j < ROLL_POINTS; j++) {
    // Here a speed of 0 marks the end of the curve, where friction uses FRICTION_UNUSED.
    if (p[j].speed == 0.0f || p[j].speed > speed) break;
  }
  // Below the first point, or past the end of the curve, the nearest point's values are held
  // without interpolation.
  if (j == 0 || j == ROLL_POINTS || p[j].speed == 0.0f) {
    const RollPoint* q = j == 0 ? &p[0] : &p[j - 1];
    *shallow = q->shallow;
    *deep = q->deep;
    return;
  }
  float t = p[j].speed > p[j - 1].speed ? (speed - p[j - 1].speed) / (p[j].speed - p[j - 1].speed) : 1.0f;
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  *shallow = p[j - 1].shallow + t * (p[j].shallow - p[j - 1].shallow);
  *deep = p[j - 1].deep + t * (p[j].deep - p[j - 1].deep);
}

static int tile_index(float v) {
  float f = v / terrain.tile_size;
  // For example, with a tile size of 4 and 64 tiles, v = 10 gives 2, v = -3 gives 0 and v = 1000
  // gives 63.
  if (!(f > 0)) return 0;  // also a value that is not a number
  float last = (float)(terrain.tiles - 1);
  return f > last ? terrain.tiles - 1 : (int)f;
}

int surface_at(float x, float z) {
  if (!terrain.tilemap) return 0;
  // Tiles are stored row by row along z. With no tilemap, surface 0 is returned.
  return terrain.tilemap[tile_index(x) + (size_t)terrain.tiles * tile_index(z)];
}

const SurfaceTile* surface_get(int index) {
  static SurfaceTile fallback;
  static bool made;
  // An index out of range gets one shared default surface named "default", which is built on first
  // use.
  if (terrain.surfaces && index >= 0 && index < terrain.surface_count) return &terrain.surfaces[index];
  if (!made) {
    surface_defaults(&fallback);
    std::strcpy(fallback.name, "default");
    made = true;
  }
  return &fallback;
}

// ---------------------------------------------------------------------------
// Transition codes
// ---------------------------------------------------------------------------

// Length of s up to (not including) the first `stop` character.
static size_t span_to(const char* s, char stop) {
  const char* e = std::strchr(s, stop);
  return e ? (size_t)(e - s) : std::strlen(s);
}

// First surface whose file name up to "." equals the n characters at key.
static int surface_by_stem(const SurfaceTile* table, int count, const char* key, size_t n) {
  for (int i = 0; i < count; i++) {
    const char* f = table[i].texture_file ? table[i].texture_file : "";
    // The stem is the file name up to its first ".", so "grass.png" matches the key "grass" with n
    // = 5.
    size_t len = span_to(f, '.');
    if (len == n && std::strncmp(f, key, n) == 0) return i;
  }
  return -1;
}

static int32_t transition_code(const SurfaceTile* table, int count, int own) {
  const char* name = table[own].texture_file ? table[own].texture_file : "";
  // The code packs surface a into bits 16 to 23, surface b into bits 8 to 15, and a corner mask
  // into the low 4 bits. A plain surface puts its own index in both a and b.
  int32_t plain = (own << 16) | (own << 8);
  const char* dash = std::strchr(name, '-');
  if (!dash) return plain;
  int a = surface_by_stem(table, count, name, (size_t)(dash - name));
  if (a < 0) return plain;
  const char* rest = dash + 1;
  // A name such as "sand-alt2" is a variant of sand alone, so sand fills both halves of the code.
  if (std::strncmp(rest, "alt", 3) == 0 && rest[3] >= '0' && rest[3] <= '9') return (a << 16) | (a << 8);
  size_t blen = span_to(rest, '-');
  int b = surface_by_stem(table, count, rest, blen);
  // -256 is 0xFFFFFF00 as unsigned, so transition_corner reads 255 at every corner.
  if (b < 0) return -256;
  int32_t code = (a << 16) | (b << 8);
  // The four digits after a second dash form the mask. For example, with sand at 0 and grass at 1,
  // "sand-grass-0110.png" gives (0 << 16) | (1 << 8) | 6.
  if (rest[blen] == '-') {
    const char* bits = rest + blen + 1;
    int value = 0;
    for (int k = 0; k < 4; k++) {
      // A digit that is not 0 or 1 keeps the code without a mask.
      if (bits[k] != '0' && bits[k] != '1') return code;
      value = value * 2 + (bits[k] - '0');
    }
    code |= value;
  }
  return code;
}

void surface_transitions(SurfaceTile* table, int count) {
  for (int i = 0; i < count; i++) table[i].transition = transition_code(table, count, i);
}

int transition_corner(int32_t code, int bit) {
  uint32_t u = (uint32_t)code;
  // A corner whose bit is set takes surface b, and an unset corner takes surface a.
  return (u & (uint32_t)bit) ? (int)((u >> 8) & 255) : (int)((u >> 16) & 255);
}

// ---------------------------------------------------------------------------
// Tile painting
// ---------------------------------------------------------------------------

static int32_t cell_code(int i, int j) {
  int last = terrain.tiles - 1;
  // A cell outside the map reads its nearest edge tile.
  i = i < 0 ? 0 : (i > last ? last : i);
  j = j < 0 ? 0 : (j > last ? last : j);
  int s = terrain.tilemap[i + (size_t)terrain.tiles * j];
  // A tile index with no surface entry is treated as a plain code of itself.
  if (s >= terrain.surface_count) return (s << 16) | (s << 8);
  return terrain.surfaces[s].transition;
}

static void retile(int i, int j, int mask, int b) {
  // Each corner takes the painted surface b if its bit is in mask, and otherwise keeps the current
  // surface at that corner.
  static const int corner_bits[4] = {8, 4, 2, 1};
  int32_t code = cell_code(i, j);
  int wanted[4];
  for (int k = 0; k < 4; k++) {
    wanted[k] = (mask & corner_bits[k]) ? b : transition_corner(code, corner_bits[k]);
  }
  // Out-of-range cells stop here, before any write, because cell_code only clamps for reading.
  if (i < 0 || j < 0 || i >= terrain.tiles || j >= terrain.tiles) return;
  // The first surface whose four corners all match the wanted ones is used. If none matches, the
  // tile stays as it was.
  for (int s = 0; s < terrain.surface_count; s++) {
    int k = 0;
    while (k < 4 && transition_corner(terrain.surfaces[s].transition, corner_bits[k]) == wanted[k]) k++;
    if (k == 4) {
      terrain.tilemap[i + (size_t)terrain.tiles * j] = (uint8_t)s;
      return;
    }
  }
}

void surface_paint(int i, int j, int b) {
  // b is stored as one byte, so only 0 to 255 can be painted.
  if (!terrain.tilemap || b < 0 || b > 255) return;
  bool inside = i >= 0 && j >= 0 && i < terrain.tiles && j < terrain.tiles;
  // Painting the surface a tile already has changes nothing, so its neighbours are left alone.
  if (inside && terrain.tilemap[i + (size_t)terrain.tiles * j] == b) return;
  if (inside) terrain.tilemap[i + (size_t)terrain.tiles * j] = (uint8_t)b;
  // Each neighbour's mask names the corners it shares with the painted tile. Bit 1 is its (+i, +j)
  // corner, 2 is (-i, +j), 4 is (+i, -j) and 8 is (-i, -j). For example, the tile at (i, j - 1)
  // gets 3, meaning both of its +j corners.
  static const int nb[8][3] = {{-1, -1, 1}, {0, -1, 3}, {1, -1, 2}, {-1, 0, 5},
                               {1, 0, 10},  {-1, 1, 4}, {0, 1, 12}, {1, 1, 8}};
  for (int k = 0; k < 8; k++) retile(i + nb[k][0], j + nb[k][1], nb[k][2], b);
}
