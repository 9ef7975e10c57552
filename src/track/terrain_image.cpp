// The terrain's image files: terrain.png as 16-bit grey (read and written
// through libpng on our streams) and the binary PPM/PGM shading and shadow
// images.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "core/core.h"
#include "files/files.h"
#include "platform/platform.h"
#include "track/terrain_local.h"

static void png_read_cb(png_structp png, png_bytep data, png_size_t size) {
  Stream* s = (Stream*)png_get_io_ptr(png);
  if (stream_read_block(s, data, size) != size) png_error(png, "unexpected end of file");
}

static void png_write_cb(png_structp png, png_bytep data, png_size_t size) {
  Stream* s = (Stream*)png_get_io_ptr(png);
  if (stream_write_block(s, data, size) != size) png_error(png, "write failed");
}

static void png_flush_cb(png_structp) {}

static void png_warning_cb(png_structp, png_const_charp) {}

static void png_error_cb(png_structp png, png_const_charp text) {
  log_printf("PNG error: %s\n", text);
  png_longjmp(png, 1);
}

// Every form of PNG becomes one 16-bit grey sample per pixel: palettes and
// low bit depths are expanded, colour turned grey, alpha dropped, 8-bit
// samples widened by repeating the byte.
static void grey16_transforms(png_structp png, png_infop info) {
  int type = png_get_color_type(png, info);
  int depth = png_get_bit_depth(png, info);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (type & PNG_COLOR_MASK_ALPHA || png_get_valid(png, info, PNG_INFO_tRNS)) png_set_strip_alpha(png);
  if (type == PNG_COLOR_TYPE_PALETTE || (type & PNG_COLOR_MASK_COLOR))
    png_set_rgb_to_gray_fixed(png, 1, -1, -1);
  png_set_expand_16(png);
  png_set_swap(png);  // samples in this machine's order
  png_read_update_info(png, info);
}

// Whether w x h pixels of the given bytes each can come out of the stream's
// remaining bytes (compressed at most max_ratio to one); unknown sizes pass.
static bool image_fits(Stream* s, size_t w, size_t h, size_t bytes, size_t max_ratio) {
  if (w == 0 || h == 0 || w > IMAGE_SIDE_MAX || h > IMAGE_SIDE_MAX) return false;
  long long size = stream_size(s);
  if (size < 0) return true;
  long long left = size - stream_tell(s);
  return (long long)(w * h * bytes) <= (left < 0 ? 0 : left) * (long long)max_ratio;
}

// deflate turns at most about 1032 bytes into one; rows add a filter byte.
enum { DEFLATE_RATIO_MAX = 1100 };

bool png_read_grey16_stream(Stream* s, uint16_t** pixels_out, int* width, int* height) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_error_cb, png_warning_cb);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  uint16_t* volatile pixels = nullptr;
  png_bytep* volatile rows = nullptr;
  bool ok = false;
  if (info && setjmp(png_jmpbuf(png)) == 0) {
    png_set_read_fn(png, s, png_read_cb);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    // The header's size is checked against the file before any memory is
    // asked for it (one bit a pixel is the least a PNG can hold).
    if (!image_fits(s, w, (h + 7) / 8, 1, DEFLATE_RATIO_MAX)) png_error(png, "image larger than its file");
    grey16_transforms(png, info);
    if (png_get_rowbytes(png, info) != 2 * (size_t)w) png_error(png, "unsupported image");
    pixels = (uint16_t*)alloc_or_die((size_t)w * h * 2);
    rows = (png_bytep*)alloc_or_die(sizeof(png_bytep) * h);
    for (png_uint_32 y = 0; y < h; y++) rows[y] = (png_bytep)(pixels + (size_t)y * w);
    png_read_image(png, rows);
    *width = (int)w;
    *height = (int)h;
    ok = true;
  }
  png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
  mem_free(rows);
  if (!ok) {
    mem_free(pixels);
    return false;
  }
  *pixels_out = pixels;
  return true;
}

bool png_read_grey16(const char* name, uint16_t** pixels_out, int* width, int* height) {
  Stream* s = stream_open(name, "rb");
  if (!s) return false;
  bool ok = png_read_grey16_stream(s, pixels_out, width, height);
  stream_close(s);
  return ok;
}

bool png_write_grey16(const char* name, const uint16_t* pixels, int width, int height) {
  Stream* s = stream_open(name, "wb");
  if (!s) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_error_cb, png_warning_cb);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  if (info && setjmp(png_jmpbuf(png)) == 0) {
    png_set_write_fn(png, s, png_write_cb, png_flush_cb);
    png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 16, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_swap(png);
    for (int y = 0; y < height; y++) png_write_row(png, (png_const_bytep)(pixels + (size_t)y * width));
    png_write_end(png, info);
    ok = true;
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  if (!stream_close(s)) ok = false;
  return ok;
}

// ---------------------------------------------------------------------------
// Binary PPM (P6) and PGM (P5)
// ---------------------------------------------------------------------------

// Skips white space and "#" comments of a PNM header.
static void pnm_skip(Stream* s) {
  for (;;) {
    int c = stream_peek_char(s);
    if (c == '#') {
      while (c != STREAM_EOF && c != '\n') c = stream_read_char(s);
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      stream_read_char(s);
    } else {
      return;
    }
  }
}

static bool pnm_int(Stream* s, int* out) {
  pnm_skip(s);
  int v = 0, digits = 0, c;
  while ((c = stream_peek_char(s)) >= '0' && c <= '9' && digits < 9) {
    v = v * 10 + (c - '0');
    digits++;
    stream_read_char(s);
  }
  *out = v;
  return digits > 0;
}

bool pnm_read_stream(Stream* s, int channels, uint8_t** pixels_out, int* width, int* height) {
  int w = 0, h = 0, maxval = 0;
  bool ok = stream_read_char(s) == 'P' && stream_read_char(s) == (channels == 3 ? '6' : '5') &&
            pnm_int(s, &w) && pnm_int(s, &h) && pnm_int(s, &maxval) && maxval == 255;
  // Exactly one white-space byte separates the header from the samples.
  if (ok) ok = stream_read_char(s) != STREAM_EOF;
  // Samples are stored plain: the header's size must fit what is left.
  if (ok) ok = image_fits(s, (size_t)w, (size_t)h, (size_t)channels, 1);
  uint8_t* pixels = nullptr;
  if (ok) {
    size_t size = (size_t)w * h * channels;
    pixels = (uint8_t*)alloc_or_die(size);
    ok = stream_read_block(s, pixels, size) == size;
  }
  if (!ok) {
    mem_free(pixels);
    return false;
  }
  *pixels_out = pixels;
  *width = w;
  *height = h;
  return true;
}

int pnm_read(const char* name, int channels, uint8_t** pixels_out, int* width, int* height) {
  Stream* s = stream_open(name, "rb");
  if (!s) return 0;
  bool ok = pnm_read_stream(s, channels, pixels_out, width, height);
  stream_close(s);
  return ok ? 1 : -1;
}
