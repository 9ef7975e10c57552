// Mip chains: alpha-weighted halving, nearest-neighbour resampling and the
// levels a "[mip_custom]" picture carries itself.
#include <algorithm>
#include <cstring>

#include "core/core.h"
#include "gfx/image.h"

void picture_free(Picture* p) {
  // Resets every field, so the picture reads as empty afterwards.
  mem_free(p->pixels);
  *p = Picture{};
}

int mip_level_count(int width, int height) {
  // Each side halves down to a floor of 1. Example: 8 x 2 gives 8x2, 4x1, 2x1 and 1x1, which is 4
  // levels.
  int n = 1;
  while (width > 1 || height > 1) {
    width = std::max(width / 2, 1), height = std::max(height / 2, 1);
    n++;
  }
  return n;
}

size_t mip_level_offset(int width, int height, int depth, int level) {
  // Sums the sizes of the levels before `level`. Example, 4 x 4 RGBA at level 3: 64 + 16 + 4 = 84
  // bytes.
  size_t offset = 0;
  for (int i = 0; i < level; i++) {
    offset += (size_t)width * height * depth;
    width = std::max(width / 2, 1), height = std::max(height / 2, 1);
  }
  return offset;
}

size_t mip_chain_bytes(int width, int height, int depth) {
  return mip_level_offset(width, height, depth, mip_level_count(width, height));
}

// One texel of the next level from n (2 or 4) source texels. With alpha,
// colours are weighted by it so transparent texels don't bleed their colour
// into coarser levels; fully opaque or fully transparent blocks average.
static void reduce_texel(const uint8_t* const* texel, int n, int depth, int mip_flags, uint8_t* out) {
  // n is 2 or 4, so the shift divides by n.
  int shift = n == 4 ? 2 : 1;
  if (depth != 4) {
    for (int c = 0; c < depth; c++) {
      int sum = 0;
      for (int i = 0; i < n; i++) sum += texel[i][c];
      out[c] = (uint8_t)(sum >> shift);
    }
    return;
  }
  int alpha_sum = 0, alpha_max = 0;
  for (int i = 0; i < n; i++) alpha_sum += texel[i][3], alpha_max = std::max(alpha_max, (int)texel[i][3]);
  // In mixed blocks alpha_sum is non-zero, so the division is defined. Example: an opaque red
  // texel beside a transparent blue one gives pure red, and alpha 255 >> 1 = 127.
  bool plain = alpha_sum == 0 || alpha_sum == 255 * n;
  for (int c = 0; c < 3; c++) {
    int sum = 0;
    for (int i = 0; i < n; i++) sum += plain ? texel[i][c] : texel[i][c] * texel[i][3];
    out[c] = (uint8_t)(plain ? sum >> shift : sum / alpha_sum);
  }
  out[3] = (uint8_t)((mip_flags & MIP_MAX_ALPHA) ? alpha_max : alpha_sum >> shift);
}

void mip_halve(const uint8_t* src, int width, int height, int depth, int mip_flags, uint8_t* dst) {
  int nw = std::max(width / 2, 1), nh = std::max(height / 2, 1);
  for (int y = 0; y < nh; y++) {
    for (int x = 0; x < nw; x++) {
      const uint8_t* texel[4];
      int n = 0;
      // A side of 1 is not halved, so the block takes one texel along it. For odd sides, the last
      // row or column is left out, e.g. width 5 reads columns 0 to 3.
      int x1 = width > 1 ? 2 * x + 1 : 2 * x, y1 = height > 1 ? 2 * y + 1 : 2 * y;
      int sy = height > 1 ? 2 * y : y, sx = width > 1 ? 2 * x : x;
      texel[n++] = src + ((size_t)sy * width + sx) * depth;
      if (width > 1) texel[n++] = src + ((size_t)sy * width + x1) * depth;
      if (height > 1) texel[n++] = src + ((size_t)y1 * width + sx) * depth;
      if (width > 1 && height > 1) texel[n++] = src + ((size_t)y1 * width + x1) * depth;
      reduce_texel(texel, n, depth, mip_flags, dst + ((size_t)y * nw + x) * depth);
    }
  }
}

void mip_build(uint8_t* chain, int width, int height, int depth, int mip_flags) {
  while (width > 1 || height > 1) {
    // Each level is written directly after the previous one, so chain must hold mip_chain_bytes.
    uint8_t* next = chain + (size_t)width * height * depth;
    mip_halve(chain, width, height, depth, mip_flags, next);
    chain = next;
    width = std::max(width / 2, 1), height = std::max(height / 2, 1);
  }
}

uint8_t* mip_resample(const uint8_t* src, int width, int height, int depth, int new_w, int new_h, int mip_flags) {
  uint8_t* out = (uint8_t*)alloc_or_die(mip_chain_bytes(new_w, new_h, depth));
  for (int y = 0; y < new_h; y++) {
    // Source row y * height / new_h, in 64-bit to avoid overflow. Example: 300 to 256, row 255
    // reads row 298.
    int sy = (int)((long long)y * height / new_h);
    for (int x = 0; x < new_w; x++) {
      int sx = (int)((long long)x * width / new_w);
      std::memcpy(out + ((size_t)y * new_w + x) * depth, src + ((size_t)sy * width + sx) * depth, depth);
    }
  }
  mip_build(out, new_w, new_h, depth, mip_flags);
  return out;
}

static void copy_block(const Picture* p, int x0, int y0, int w, int h, uint8_t* dst) {
  // Copies a w x h block at (x0, y0) of level 0 into a tightly packed destination.
  for (int y = 0; y < h; y++)
    std::memcpy(dst + (size_t)y * w * p->depth, p->pixels + ((size_t)(y0 + y) * p->width + x0) * p->depth,
                (size_t)w * p->depth);
}

bool mip_take_custom(Picture* p) {
  // Example: 256 x 384 gives T = 256. Level 1 sits at (0, 256), and levels 2 onwards stack from
  // (128, 256) downward.
  int W = p->width, H = p->height, T = 2 * H / 3;
  if ((2 * H) % 3 != 0 || T < 1) return false;
  uint8_t* chain = (uint8_t*)alloc_or_die(mip_chain_bytes(W, T, p->depth));
  int levels = mip_level_count(W, T), column_y = T;
  int lw = W, lh = T;
  for (int level = 0; level < levels; level++) {
    int x = level == 0 ? 0 : level == 1 ? 0 : W / 2;
    int y = level == 0 ? 0 : level == 1 ? T : column_y;
    uint8_t* dst = chain + mip_level_offset(W, T, p->depth, level);
    if (x + lw <= W && y + lh <= H) {
      copy_block(p, x, y, lw, lh, dst);
    } else {
      // The file stops short of this level: make it and the rest by halving.
      mip_build(chain + mip_level_offset(W, T, p->depth, level - 1), std::max(W >> (level - 1), 1),
                std::max(T >> (level - 1), 1), p->depth, 0);
      break;
    }
    // Only the right column advances; levels 0 and 1 have fixed places.
    if (level >= 2) column_y += lh;
    lw = std::max(lw / 2, 1), lh = std::max(lh / 2, 1);
  }
  mem_free(p->pixels);
  p->pixels = chain;
  // Width is unchanged; only the extra rows of the file layout go away.
  p->height = T;
  return true;
}

int pow2_below(int side) {
  // Strictly below: 1 and 2 give 1, 5 gives 4, 8 gives 4.
  int p = 1;
  while (p * 2 < side) p *= 2;
  return p;
}

// side & (side - 1) clears the lowest set bit, which leaves zero only when exactly one bit was
// set.
bool is_pow2(int side) { return side > 0 && (side & (side - 1)) == 0; }
