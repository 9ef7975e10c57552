// The lean ring (how steep the ground is across the bike) and the track
// map with every rider on it.
#include <GL/gl.h>

#include <cmath>
#include <cstdio>

#include "bike/bike.h"
#include "files/files.h"
#include "files/settings.h"
#include "gfx/gfx.h"
#include "gfx/hud_local.h"
#include "race/race.h"
#include "platform/platform.h"
#include "track/track.h"
#include "track/track_seams.h"

static const float kLeanUnit = 0.93361005f;   // ring radius, fraction of the half-height
static const float kMapUnit = 0.46680503f;    // map side at scale 1, fraction of the half-height
static const float kLeanRed = 0.6283185f;     // 36 degrees: steeper than a rider can hold

LeanSegment lean_segment(float a) {
  float deg = a * 180.0f / (float)M_PI;
  LeanSegment s;
  s.from = a >= 0 ? -90.0f : 90.0f;
  s.to = a >= 0 ? deg - 90.0f : deg + 90.0f;
  s.pieces = (int)(std::fabs(a) * 31.0f / (float)M_PI) + 1;
  s.red = std::fabs(a) > kLeanRed;
  return s;
}

// The ground's slope across the bike: the ground normal in the frame's axes.
static float ground_across(const Bike* bike) {
  float p[3], r[9], n[3];
  bike_frame_position(bike, p);
  bike_frame_rotation(bike, r);
  terrain_normal(p[0], p[2], n);
  // The normal's components along the frame's first and second axes (r read as rows, columns 0 and
  // 1); atan2 gives 0 when the normal lies along the second axis.
  float x = n[0] * r[0] + n[1] * r[3] + n[2] * r[6];
  float y = n[0] * r[1] + n[1] * r[4] + n[2] * r[7];
  return std::atan2(x, y);
}

void hud_lean(const HudView& v, int slot) {
  // Only setting index 1 shows the ring; terrain_normal needs a loaded track.
  if (settings.setup.lean_indicator.index != 1 || !track.loaded) return;
  LeanSegment s = lean_segment(ground_across(&bikes[slot]));
  float u = kLeanUnit * v.y, shade = s.red ? 1.0f : 0.0f;
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glScalef(u, u, 1);
  glDisable(GL_TEXTURE_2D);
  glBegin(GL_QUAD_STRIP);
  // Each step adds a clear inner vertex at half radius and an outer one at alpha 0.25, so the band
  // fades toward the centre; it is red only past kLeanRed.
  for (int i = 0; i <= s.pieces; i++) {
    float deg = s.from + (s.to - s.from) * i / s.pieces, rad = deg * (float)M_PI / 180.0f;
    float sx = std::sin(rad), sy = std::cos(rad);
    glColor4f(shade, 0, 0, 0);
    glVertex2f(0.5f * sx, 0.5f * sy);
    glColor4f(shade, 0, 0, 0.25f);
    glVertex2f(sx, sy);
  }
  glEnd();
  glLoadIdentity();
}

// The track's overview map, loaded with the track; 0 when it has none.
static unsigned g_map_texture;

void map_texture_load(const char* path) {
  // Cleared first so that a track without a map does not keep the previous track's map.
  g_map_texture = 0;
  Stream* s = stream_open(path, "rb");
  // A missing file fails silently; only a file that opens but fails to load is logged.
  if (!s) return;
  stream_close(s);
  char name[1100];
  // A path longer than the buffer is cut off by snprintf.
  std::snprintf(name, sizeof name, "!%s", path);
  g_map_texture = load_texture(name);
  if (!g_map_texture) log_printf("map '%s' not loaded\n", path);
}

// Emits only colour and vertices; the caller supplies glBegin(GL_QUADS) and glEnd.
static void map_square(float x, float z, float half, float r, float g, float b) {
  glColor4f(r, g, b, 1);
  glVertex2f(x - half, z - half);
  glVertex2f(x + half, z - half);
  glVertex2f(x + half, z + half);
  glVertex2f(x - half, z + half);
}

static void map_position(int slot, float* x, float* z) {
  float p[3];
  bike_frame_position(&bikes[slot], p);
  *x = p[0] / terrain.world_size;
  *z = p[2] / terrain.world_size;
}

static void map_riders(float scale) {
  glDisable(GL_TEXTURE_2D);
  glBegin(GL_QUADS);
  // First pass: a black square twice the marker's size behind each rider, seen as an outline
  // around the second pass.
  for (int s = 0; s < BIKE_SLOTS; s++) {
    if (!bikes[s].in_use) continue;
    float x, z;
    map_position(s, &x, &z);
    map_square(x, z, 1 / (64 * scale), 0, 0, 0);
  }
  // The running order is walked in reverse so the leader is drawn last, on top; an unfinished
  // leader is green, finished riders dark grey, and the rest white.
  for (int i = race.order_count - 1; i >= 0; i--) {
    int s = race.order[i].slot;
    if (!bikes[s].in_use) continue;
    float x, z, shade = race.slots[s].record.finished ? 0.25f : 1.0f;
    map_position(s, &x, &z);
    if (!race.slots[s].record.finished && i == 0) map_square(x, z, 1 / (128 * scale), 0, 1, 0);
    else map_square(x, z, 1 / (128 * scale), shade, shade, shade);
  }
  glEnd();
}

static void map_arrow(int slot, float k, float r, float g, float b) {
  float x, z, rot[9];
  map_position(slot, &x, &z);
  bike_frame_rotation(&bikes[slot], rot);
  // Forward is the negative of the frame's third axis flattened onto the ground plane; a zero or
  // NaN length draws nothing.
  float fx = -rot[2], fz = -rot[8], len = std::sqrt(fx * fx + fz * fz);
  if (!(len > 0)) return;
  fx /= len, fz /= len;
  glColor4f(r, g, b, 1);
  glBegin(GL_TRIANGLES);
  // Tip 1.5 k ahead; the back corners sit k behind and k to either side.
  glVertex2f(x + fx * k * 1.5f, z + fz * k * 1.5f);
  glVertex2f(x - fx * k - fz * k, z - fz * k + fx * k);
  glVertex2f(x - fx * k + fz * k, z - fz * k - fx * k);
  glEnd();
}

void hud_map(const HudView& v, int slot) {
  unsigned texture = g_map_texture;
  if (!texture || !(terrain.world_size > 0)) return;
  float scale = (float)settings.map_scale, m = scale * kMapUnit * v.y;
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // The map fills the top-right square of side m; scale 1 with half-height 1 gives m of about
  // 0.467.
  overlay_picture(texture, v.x - m, v.y - m, v.x, v.y, 0, 0, 1, 1);
  // Map coordinates: x right, z down from the map's top-left corner.
  glTranslatef(v.x - m, v.y, 0);
  // A negative y scale makes z grow downward from the top-left corner, matching the picture's
  // rows.
  glScalef(m, -m, 1);
  map_riders(scale);
  if (bikes[slot].in_use) {
    float k = 3 / (128 * scale);
    // A black arrow with a red one half its size on top gives the watched rider an outlined
    // marker.
    map_arrow(slot, k, 0, 0, 0);
    map_arrow(slot, k / 2, 1, 0, 0);
  }
  glLoadIdentity();
}
