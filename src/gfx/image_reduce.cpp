// Shrinking a texture before upload: the configured level drop, then the
// lossless reduction that drops every level its next level reproduces.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "gfx/image.h"

// Upsamples one direction: n source texels along a line of `stride` bytes
// apart into 2n (or copies when the side did not halve).
static void upsample_line(const uint8_t* src, int n, int grow, size_t stride, int depth, uint8_t* dst,
                          size_t dst_stride) {
  for (int i = 0; i < n * grow; i++) {
    int s = i / grow;
    int far = grow == 1 ? s : (i % 2 == 0 ? std::max(s - 1, 0) : std::min(s + 1, n - 1));
    for (int c = 0; c < depth; c++)
      dst[i * dst_stride + c] = (uint8_t)((3 * src[s * stride + c] + src[far * stride + c]) >> 2);
  }
}

// Upsamples a w x h level to (w * gx) x (h * gy), gx and gy 1 or 2:
// horizontally first, then vertically, each pass truncating.
static void upsample(const uint8_t* src, int w, int h, int gx, int gy, int depth, uint8_t* dst) {
  int dw = w * gx, dh = h * gy;
  std::vector<uint8_t> wide((size_t)dw * h * depth);
  for (int y = 0; y < h; y++)
    upsample_line(src + (size_t)y * w * depth, w, gx, depth, depth, &wide[(size_t)y * dw * depth], depth);
  for (int x = 0; x < dw; x++)
    upsample_line(&wide[(size_t)x * depth], h, gy, (size_t)dw * depth, depth, dst + (size_t)x * depth,
                  (size_t)dw * depth);
  (void)dh;
}

void upsample2x(const uint8_t* src, int width, int height, int depth, uint8_t* dst) {
  upsample(src, width, height, 2, 2, depth, dst);
}

static bool within4(const uint8_t* a, const uint8_t* b, size_t n) {
  for (size_t i = 0; i < n; i++)
    if (std::abs((int)a[i] - (int)b[i]) > 4) return false;
  return true;
}

int texture_reduce_levels(const uint8_t* chain, int width, int height, int depth, int drop, int* dropped_plain) {
  int level = 0, levels = mip_level_count(width, height);
  int w = width, h = height;
  while (drop-- > 0 && w > 128 && h > 128) level++, w /= 2, h /= 2;
  if (dropped_plain) *dropped_plain = level;
  std::vector<uint8_t> up;
  while ((w > 16 || h > 16) && level + 1 < levels) {
    int nw = std::max(w / 2, 1), nh = std::max(h / 2, 1);
    up.resize((size_t)w * h * depth);
    upsample(chain + mip_level_offset(width, height, depth, level + 1), nw, nh, w / nw, h / nh, depth, up.data());
    if (!within4(up.data(), chain + mip_level_offset(width, height, depth, level), up.size())) break;
    level++, w = nw, h = nh;
  }
  return level;
}
