// The predictive formats: "Q6" (RGB) and "Q7" (RGBA). Each stored byte is a
// residual added (mod 256) to a prediction from the left, upper and
// upper-left neighbours, which makes flat and smooth areas compress well.
#include <algorithm>
#include <cstring>

#include "core/core.h"
#include "gfx/image.h"
#include "gfx/image_text.h"

static int predict(const uint8_t* out, int x, int y, int width, int depth, int c) {
  size_t row = (size_t)width * depth;
  const uint8_t* p = out + (size_t)y * row + (size_t)x * depth + c;
  if (x == 0 && y == 0) return 0;
  if (y == 0) return p[-depth];
  if (x == 0) return p[-(ptrdiff_t)row];
  return std::clamp(p[-depth] + p[-(ptrdiff_t)row] - p[-(ptrdiff_t)row - depth], 0, 255);
}

static void q_decode(const uint8_t* src, int width, int height, int stored, int depth, uint8_t* out) {
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      uint8_t* px = out + ((size_t)y * width + x) * depth;
      for (int c = 0; c < depth; c++)
        // An RGB file read as RGBA is opaque.
        px[c] = c < stored ? (uint8_t)(predict(out, x, y, width, depth, c) + src[c]) : 255;
      src += stored;
    }
  }
}

// After the magic token: comments, width, comments, height, one separator
// byte, then the residuals.
static const char* q_body(ByteCursor* c, int stored, int depth, Picture* out) {
  int width, height;
  cursor_skip_comments(c);
  if (!cursor_int(c, &width)) return "Can't get Q image dimensions";
  cursor_skip_comments(c);
  if (!cursor_int(c, &height)) return "Can't get Q image dimensions";
  if (width <= 0 || height <= 0 || width > PICTURE_MAX_SIDE || height > PICTURE_MAX_SIDE)
    return "Can't get Q image dimensions";
  if (!cursor_byte(c)) return "Q image data truncated";
  size_t bytes = (size_t)width * height * stored;
  if (bytes > cursor_left(c)) return "Q image data truncated";
  uint8_t* pixels = (uint8_t*)alloc_or_die(mip_chain_bytes(width, height, depth));
  q_decode(c->data + c->pos, width, height, stored, depth, pixels);
  c->pos += bytes;
  mip_build(pixels, width, height, depth, 0);
  *out = Picture{width, height, depth, pixels};
  return nullptr;
}

const char* read_q_at(const uint8_t* data, size_t size, size_t* pos, int stored, int depth, Picture* out) {
  *out = Picture{};
  ByteCursor c = {data, size, *pos};
  const char* error = q_body(&c, stored, depth, out);
  *pos = c.pos;
  return error;
}

const char* read_q(const uint8_t* data, size_t size, int depth, Picture* out) {
  *out = Picture{};
  ByteCursor c = {data, size, 0};
  char magic[16];
  if (!cursor_token(&c, magic, 15) || (std::strcmp(magic, "Q6") && std::strcmp(magic, "Q7")))
    return "Not a Q6 or Q7 image";
  return q_body(&c, magic[1] == '6' ? 3 : 4, depth, out);
}
