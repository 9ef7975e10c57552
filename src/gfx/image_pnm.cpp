// PPM ("P6" binary, "P3" text) and PGM ("P5", "P2") pictures. A maximum
// value other than 255 is scaled to 0..255; above 255 each binary sample
// takes two bytes (most significant first).
#include <cstring>

#include "core/core.h"
#include "gfx/image.h"
#include "gfx/image_text.h"

struct PnmHeader {
  bool text;     // "P3" / "P2": samples as decimal text
  int width;     // pixels
  int height;    // pixels
  int maxval;    // largest sample value, 1..65535
};

// Magic, then width, height and maximum value, each after optional comments.
static const char* pnm_header(ByteCursor* c, char binary_magic, char text_magic, const char* parse_error,
                              const char* size_error, PnmHeader* h) {
  char magic[16];
  if (!cursor_token(c, magic, 15) || magic[0] != 'P' || magic[2] ||
      (magic[1] != binary_magic && magic[1] != text_magic))
    return parse_error;
  h->text = magic[1] == text_magic;
  cursor_skip_comments(c);
  if (!cursor_int(c, &h->width)) return size_error;
  cursor_skip_comments(c);
  if (!cursor_int(c, &h->height)) return size_error;
  cursor_skip_comments(c);
  if (!cursor_int(c, &h->maxval)) return size_error;
  if (h->width <= 0 || h->height <= 0 || h->width > PICTURE_MAX_SIDE || h->height > PICTURE_MAX_SIDE)
    return size_error;
  if (h->maxval <= 0 || h->maxval > 65535) return size_error;
  return nullptr;
}

static uint8_t scale_sample(int v, int maxval) {
  if (v > maxval) v = maxval;
  return (uint8_t)(maxval == 255 ? v : v * 255 / maxval);
}

// Reads width x height x channels samples into dst (level 0).
static const char* pnm_samples(ByteCursor* c, const PnmHeader* h, int channels, uint8_t* dst) {
  size_t count = (size_t)h->width * h->height * channels;
  if (h->text) {
    for (size_t i = 0; i < count; i++) {
      int v;
      cursor_skip_comments(c);
      if (!cursor_int(c, &v) || v < 0) return "Picture data truncated or bad";
      dst[i] = scale_sample(v, h->maxval);
    }
    return nullptr;
  }
  int bytes = h->maxval > 255 ? 2 : 1;
  for (size_t i = 0; i < count; i++, c->pos += bytes) {
    int v = bytes == 2 ? c->data[c->pos] << 8 | c->data[c->pos + 1] : c->data[c->pos];
    dst[i] = scale_sample(v, h->maxval);
  }
  return nullptr;
}

// Whether the data left can hold the samples: binary exactly, text at least
// one digit and one separator per sample (the last needs no separator).
static bool pnm_fits(const ByteCursor* c, const PnmHeader* h, int channels) {
  size_t count = (size_t)h->width * h->height * channels;
  if (h->text) return count <= (cursor_left(c) + 1) / 2;
  return count * (h->maxval > 255 ? 2 : 1) <= cursor_left(c);
}

static const char* pnm_read(const uint8_t* data, size_t size, int channels, Picture* out) {
  *out = Picture{};
  ByteCursor c = {data, size, 0};
  PnmHeader h;
  const char* error = channels == 3
                          ? pnm_header(&c, '6', '3', "Can't parse PPM header", "Can't get PPM dimensions", &h)
                          : pnm_header(&c, '5', '2', "Can't parse PGM header", "Can't get PGM dimensions", &h);
  if (error) return error;
  if (!h.text && !cursor_byte(&c)) return "Picture data truncated or bad";  // the separator
  if (!pnm_fits(&c, &h, channels)) return "Picture data truncated or bad";
  size_t bytes = channels == 3 ? mip_chain_bytes(h.width, h.height, 3) : (size_t)h.width * h.height;
  uint8_t* pixels = (uint8_t*)alloc_or_die(bytes);
  if ((error = pnm_samples(&c, &h, channels, pixels))) {
    mem_free(pixels);
    return error;
  }
  if (channels == 3) mip_build(pixels, h.width, h.height, 3, 0);
  *out = Picture{h.width, h.height, channels, pixels};
  return nullptr;
}

const char* read_ppm(const uint8_t* data, size_t size, Picture* out) { return pnm_read(data, size, 3, out); }
const char* read_pgm(const uint8_t* data, size_t size, Picture* out) { return pnm_read(data, size, 1, out); }
