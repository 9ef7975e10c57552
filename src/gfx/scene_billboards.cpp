// Billboards: upright quads turned to the camera, drawn back to front after
// everything opaque. The order comes from a radix sort of depth keys; where
// neighbours do not overlap on screen, billboards that share a texture are
// pulled together so a frame binds each texture fewer times.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "files/settings.h"
#include "gfx/gfx.h"
#include "track/track.h"

namespace {

// Quads of the particles and flaggers sort by their middle rather than
// their foot, so a spray drawn over the ground it lands on sorts well.
constexpr double KEY_SCALE = 1024;
constexpr double KEY_BIAS = 16777216;  // 2^24: keys of points behind the origin stay positive

// The camera's horizontal right vector (x, z): across the horizontal part of
// its view, or its own right axis when it looks straight up or down.
void horizontal_right(const SceneCamera& camera, double r[2]) {
  double fx = -camera.axes[6], fz = -camera.axes[8];
  double len = std::hypot(fx, fz);
  if (len > 1e-9) {
    r[0] = -fz / len, r[1] = fx / len;
    return;
  }
  double rx = camera.axes[0], rz = camera.axes[2];
  len = std::hypot(rx, rz);
  r[0] = len > 1e-9 ? rx / len : 1, r[1] = len > 1e-9 ? rz / len : 0;
}

struct Edges {
  double left[2], right[2];  // edge points relative to the camera (x, z)
};

Edges edges_of(const SceneCamera& camera, const Billboard* b, const double r[2]) {
  double hw = b->size * b->width * 0.5;
  double cx = b->position[0] - camera.eye[0], cz = b->position[2] - camera.eye[2];
  return {{cx - r[0] * hw, cz - r[1] * hw}, {cx + r[0] * hw, cz + r[1] * hw}};
}

double cross(const double a[2], const double b[2]) { return a[0] * b[1] - a[1] * b[0]; }

bool overlap(const Edges& a, const Edges& b) { return cross(a.right, b.left) < 0 && cross(b.right, a.left) < 0; }

// Within the window, brings the next billboard of entry i's texture right
// behind it when nothing it would jump over covers it.
void batch_textures(const SceneCamera& camera, int* order, int n, int window) {
  double r[2];
  horizontal_right(camera, r);
  for (int i = 0; i + 2 < n; i++) {
    unsigned texture = billboard_at(order[i])->texture;
    int k = 1;
    while (k < window && i + k < n && billboard_at(order[i + k])->texture != texture) k++;
    if (k < 2 || k >= window || i + k >= n) continue;
    Edges moved = edges_of(camera, billboard_at(order[i + k]), r);
    bool blocked = false;
    for (int j = i + 1; j < i + k && !blocked; j++) blocked = overlap(moved, edges_of(camera, billboard_at(order[j]), r));
    if (blocked) continue;
    int keep = order[i + k];
    std::memmove(order + i + 2, order + i + 1, sizeof(int) * (size_t)(k - 1));
    order[i + 1] = keep;
  }
}

}  // namespace

uint32_t billboard_depth_key(const SceneCamera& camera, const float position[3], float offset) {
  const double* back = camera.axes + 6;
  double depth = back[0] * position[0] + back[1] * position[1] + back[2] * position[2] + offset;
  double q = std::floor(depth * KEY_SCALE + KEY_BIAS);
  // Keys are 31-bit: anything farther than the range sorts as the farthest.
  if (!(q > 0)) return 0;
  return q > 2147483647.0 ? 2147483647u : (uint32_t)q;
}

void radix_sort_keys(const uint32_t* keys, int* order, int* scratch, int n) {
  if (n <= 1) return;
  for (int shift = 0; shift < 32; shift += 8) {
    int start[257] = {};
    for (int i = 0; i < n; i++) start[((keys[order[i]] >> shift) & 255) + 1]++;
    for (int b = 0; b < 256; b++) start[b + 1] += start[b];
    for (int i = 0; i < n; i++) scratch[start[(keys[order[i]] >> shift) & 255]++] = order[i];
    std::memcpy(order, scratch, sizeof(int) * (size_t)n);
  }
}

int billboards_order(const SceneCamera& camera, int lookahead, int* out) {
  int total = billboard_count();
  static std::vector<uint32_t> keys;
  static std::vector<int> scratch;
  keys.resize((size_t)total);
  scratch.resize((size_t)total);
  float eye[3] = {(float)camera.eye[0], (float)camera.eye[1], (float)camera.eye[2]};
  uint32_t own = billboard_depth_key(camera, eye, 0);
  int n = 0;
  for (int i = 0; i < total; i++) {
    const Billboard* b = billboard_at(i);
    if (!b->texture || !b->colour[3]) continue;
    float offset = i < ROOST_PARTICLES + flagger_count() ? b->size * b->width : 0;
    keys[(size_t)i] = billboard_depth_key(camera, b->position, offset);
    if (keys[(size_t)i] < own) out[n++] = i;
  }
  radix_sort_keys(keys.data(), out, scratch.data(), n);
  if (lookahead > 1) batch_textures(camera, out, n, lookahead);
  return n;
}

namespace {

// The vertex arrays of one frame's quads, kept between frames so a frame
// allocates nothing once they have grown.
struct QuadArrays {
  std::vector<float> xyz, st;
  std::vector<uint8_t> rgba;
};

void quad_put(QuadArrays* q, int at, const Billboard* b, const double r[2]) {
  float hw = b->size * b->width * 0.5f;
  float dx = (float)r[0] * hw, dz = (float)r[1] * hw;
  const float* p = b->position;
  const float corners[4][5] = {{p[0] - dx, p[1], p[2] - dz, 0, 1},
                               {p[0] + dx, p[1], p[2] + dz, 1, 1},
                               {p[0] + dx, p[1] + b->size, p[2] + dz, 1, 0},
                               {p[0] - dx, p[1] + b->size, p[2] - dz, 0, 0}};
  float* xyz = &q->xyz[(size_t)at * 12];
  float* st = &q->st[(size_t)at * 8];
  uint8_t* rgba = &q->rgba[(size_t)at * 16];
  for (int k = 0; k < 4; k++) {
    std::memcpy(xyz + 3 * k, corners[k], sizeof(float) * 3);
    std::memcpy(st + 2 * k, corners[k] + 3, sizeof(float) * 2);
    std::memcpy(rgba + 4 * k, b->colour, 4);
  }
}

// Whether any of the quad can show: its bounding sphere against the view.
// Quads wholly outside cost the rasteriser's clipping and a bind for nothing.
bool quad_in_view(const SceneCamera& camera, const Billboard* b) {
  double half = 0.5 * b->size;
  double centre[3] = {b->position[0], b->position[1] + half, b->position[2]};
  return sphere_in_view(camera, centre, half * std::sqrt(1 + b->width * b->width));
}

// Keeps the entries of the drawing order that can show, in their order.
int keep_in_view(const SceneCamera& camera, int* order, int n) {
  int kept = 0;
  for (int i = 0; i < n; i++)
    if (quad_in_view(camera, billboard_at(order[i]))) order[kept++] = order[i];
  return kept;
}

}  // namespace

void billboards_draw(const SceneCamera& camera) {
  static std::vector<int> order;
  order.resize((size_t)billboard_count());
  int lookahead = settings.billboard_optimize_lookahead;
  int n = keep_in_view(camera, order.data(), billboards_order(camera, lookahead, order.data()));
  if (n == 0) return;
  double r[2];
  horizontal_right(camera, r);
  static QuadArrays q;
  if (q.rgba.size() < (size_t)n * 16) q.xyz.resize((size_t)n * 12), q.st.resize((size_t)n * 8), q.rgba.resize((size_t)n * 16);
  for (int i = 0; i < n; i++) quad_put(&q, i, billboard_at(order[(size_t)i]), r);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, q.xyz.data());
  glTexCoordPointer(2, GL_FLOAT, 0, q.st.data());
  glColorPointer(4, GL_UNSIGNED_BYTE, 0, q.rgba.data());
  for (int start = 0; start < n;) {
    unsigned texture = billboard_at(order[(size_t)start])->texture;
    int end = start + 1;
    while (end < n && billboard_at(order[(size_t)end])->texture == texture) end++;
    glBindTexture(GL_TEXTURE_2D, texture);
    render_stats.counts[RS_TEXTURE_CHANGES]++;
    glDrawArrays(GL_QUADS, start * 4, (end - start) * 4);
    start = end;
  }
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glColor4f(1, 1, 1, 1);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  render_stats.counts[RS_BILLBOARDS] += n;
}
