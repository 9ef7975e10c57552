// Low-detail ground textures: the whole track at one texel per grid cell,
// made in software from the same shaded surface colours as the baked
// textures, used for the ground beyond the viewer's texture windows when
// the textures are baked on the card. Ground that was dug or edited is
// refreshed one texture per reshade interval, and only its changed part.
#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "core/core.h"
#include "core/launch.h"
#include "gfx/gfx.h"
#include "platform/platform.h"
#include "track/terrain_textures.h"

int low_detail_count(int cells) {
  // A grid under 128 cells would get none; one texture still covers it.
  int a = (cells / 128 + 2) / 3;
  return a < 1 ? 1 : a;
}

int low_detail_size(int cells, int index) {
  int rest = cells + 1 - LOW_CORE * index;  // grid points from the core on
  int want = (rest < LOW_CORE ? rest : LOW_CORE) + 2 * LOW_MARGIN;
  int size = 1;
  while (size < want && size < LOW_SIZE_MAX) size *= 2;
  return size;
}

static int clampi(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Renders cells [c0, c1) x [r0, r1) of texture (i, j) and uploads them.
static void low_detail_upload(int i, int j, int c0, int c1, int r0, int r1) {
  int cells = terrain.dim - 1, ox = low_detail_origin(i), oz = low_detail_origin(j);
  int w = low_detail_size(cells, i), h = low_detail_size(cells, j);
  c0 = clampi(c0, ox, ox + w), c1 = clampi(c1, ox, ox + w);
  r0 = clampi(r0, oz, oz + h), r1 = clampi(r1, oz, oz + h);
  if (c0 >= c1 || r0 >= r1) return;
  std::vector<uint8_t> rgb((size_t)(c1 - c0) * (r1 - r0) * 3);
  bake_rect(c0, r0, c1 - c0, r1 - r0, 1.0f, rgb.data());
  glBindTexture(GL_TEXTURE_2D, ground.low.names[(size_t)(i + ground.low.count * j)]);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, c0 - ox, r0 - oz, c1 - c0, r1 - r0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  glBindTexture(GL_TEXTURE_2D, 0);
}

bool low_detail_create() {
  low_detail_free();
  int cells = terrain.dim - 1, a = low_detail_count(cells);
  loading_show("Creating low detail textures", true);
  if (launch.debug >= 1) log_printf("%dx%d low detail textures needed for %dx%d field\n", a, a, cells, cells);
  LowDetail* low = &ground.low;
  low->count = a;
  low->names.assign((size_t)a * a, 0);
  low->dirty.assign((size_t)a * a, 0);
  low->box.assign((size_t)a * a * 4, 0);
  low->cursor = 0;
  while (glGetError() != GL_NO_ERROR) {
  }
  for (int j = 0; j < a; j++) {
    for (int i = 0; i < a; i++) {
      int w = low_detail_size(cells, i), h = low_detail_size(cells, j);
      low->names[(size_t)(i + a * j)] = ground_texture_new();
      // Far ground shimmers without mipmaps; the card keeps them up to date.
      bool mip = ground.mipmaps && gl_caps.generate_mipmap;
      if (mip) glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, GL_TRUE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mip ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
      texture_memory += (uint32_t)(w * h * 3 * (mip ? 4 : 3) / 3);
      glBindTexture(GL_TEXTURE_2D, 0);
      if (glGetError() != GL_NO_ERROR) {
        console_message("Error creating low LOD textures");
        low_detail_free();
        return false;
      }
      int ox = low_detail_origin(i), oz = low_detail_origin(j);
      low_detail_upload(i, j, ox, ox + w, oz, oz + h);
      loading_tick("Creating low detail textures");
    }
  }
  loading_done("Creating low detail textures");
  return true;
}

void low_detail_free() {
  LowDetail* low = &ground.low;
  if (!low->names.empty() && gl_caps.probed) glDeleteTextures((GLsizei)low->names.size(), low->names.data());
  *low = LowDetail();
}

// The cells a texture's refresh looks after: its core and the cells that
// border it (their shading feeds its edge texels).
static void low_area(int index, int* lo, int* hi) {
  *lo = LOW_CORE * index - 1;
  *hi = LOW_CORE * (index + 1) + 1;
}

// Widens box (c0, c1, r0, r1) to hold the given ranges.
static void box_grow(int box[4], int c0, int c1, int r0, int r1) {
  box[0] = std::min(box[0], c0), box[1] = std::max(box[1], c1);
  box[2] = std::min(box[2], r0), box[3] = std::max(box[3], r1);
}

void low_detail_mark(int c0, int c1, int r0, int r1) {
  LowDetail* low = &ground.low;
  for (int j = 0; j < low->count; j++) {
    int z0, z1;
    low_area(j, &z0, &z1);
    if (r1 < z0 || r0 > z1) continue;
    for (int i = 0; i < low->count; i++) {
      int x0, x1;
      low_area(i, &x0, &x1);
      if (c1 < x0 || c0 > x1) continue;
      size_t t = (size_t)(i + low->count * j);
      int* b = &low->box[4 * t];
      if (!low->dirty[t]) b[0] = b[2] = INT_MAX, b[1] = b[3] = INT_MIN;
      low->dirty[t] = 1;
      box_grow(b, c0, c1, r0, r1);
    }
  }
}

// Whether any grid point of the square has shading waiting (heights
// changed with nobody marking them), a word of bits at a time.
static bool shading_waits(int c0, int c1, int r0, int r1) {
  int last = terrain.dim - 1;
  c0 = clampi(c0, 0, last), c1 = clampi(c1, 0, last), r0 = clampi(r0, 0, last), r1 = clampi(r1, 0, last);
  for (int r = r0; r <= r1; r++) {
    size_t first = (size_t)c0 + (size_t)terrain.dim * r, end = (size_t)c1 + (size_t)terrain.dim * r;
    for (size_t p = first; p <= end;) {
      if ((p & 31) == 0 && p + 31 <= end) {
        if (terrain.shading_dirty[p >> 5]) return true;
        p += 32;
        continue;
      }
      if (bits_get(terrain.shading_dirty, p)) return true;
      p++;
    }
  }
  return false;
}

static bool low_dirty(int t) {
  int i = t % ground.low.count, j = t / ground.low.count, x0, x1, z0, z1;
  low_area(i, &x0, &x1);
  low_area(j, &z0, &z1);
  return ground.low.dirty[(size_t)t] || shading_waits(x0, x1, z0, z1);
}

int low_detail_pending() {
  int pending = 0, n = ground.low.count * ground.low.count;
  for (int t = 0; t < n; t++) pending += low_dirty(t);
  return pending;
}

// Refreshes the next dirty texture after the cursor: its waiting shading,
// the tile and level textures over what changed, and the changed part of
// its own picture. False when none was dirty.
bool low_detail_refresh() {
  LowDetail* low = &ground.low;
  int n = low->count * low->count;
  for (int k = 0; k < n; k++) {
    int t = (low->cursor + k) % n;
    if (!low_dirty(t)) continue;
    low->cursor = (t + 1) % n;
    int i = t % low->count, j = t / low->count, x0, x1, z0, z1;
    low_area(i, &x0, &x1);
    low_area(j, &z0, &z1);
    int box[4] = {INT_MAX, INT_MIN, INT_MAX, INT_MIN};
    if (low->dirty[(size_t)t]) std::copy(&low->box[4 * (size_t)t], &low->box[4 * (size_t)t] + 4, box);
    low->dirty[(size_t)t] = 0;
    int shaded[4];
    // A reshaded point changes the texels of the cells around it.
    if (reshade_square(x0, z0, x1 - x0, shaded))
      box_grow(box, shaded[0] - 1, shaded[1] + 1, shaded[2] - 1, shaded[3] + 1);
    if (box[0] > box[1]) return true;
    mark_stale(box[0], box[1], box[2], box[3]);
    low_detail_upload(i, j, box[0] - 1, box[1] + 1, box[2] - 1, box[3] + 1);
    return true;
  }
  return false;
}

unsigned low_detail_for_block(int tx, int tz, float matrix[16]) {
  const LowDetail* low = &ground.low;
  if (!low->count) return 0;
  int e = ground.layout.tile_extent, cells = terrain.dim - 1;
  int i = clampi(tx * e / LOW_CORE, 0, low->count - 1), j = clampi(tz * e / LOW_CORE, 0, low->count - 1);
  int ox = low_detail_origin(i), oz = low_detail_origin(j);
  float w = (float)low_detail_size(cells, i), h = (float)low_detail_size(cells, j);
  // Tile coordinates s, t run 0..1 over cells tx e .. (tx + 1) e.
  for (int k = 0; k < 16; k++) matrix[k] = 0;
  matrix[0] = e / w;
  matrix[5] = e / h;
  matrix[10] = matrix[15] = 1;
  matrix[12] = (tx * e - ox) / w;
  matrix[13] = (tz * e - oz) / h;
  return low->names[(size_t)(i + low->count * j)];
}
