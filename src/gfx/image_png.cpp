// PNG through libpng, from and to bytes in memory: pictures as RGB or RGBA
// with their text chunks (the per-texture hints), and the encoder the
// screenshots and the data generator use.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <string>

#include "core/core.h"
#include "gfx/image.h"

namespace {

struct MemoryIn {
  const uint8_t* data;  // the file
  size_t size;          // bytes in data
  size_t pos;           // next byte
};

// Compares n with the bytes left rather than pos + n with size, so the sum cannot overflow. On a
// short read, png_error jumps out through error_cb and the copy never runs; for example, size 100,
// pos 90 and n 16 fails.
void read_cb(png_structp png, png_bytep out, png_size_t n) {
  MemoryIn* in = (MemoryIn*)png_get_io_ptr(png);
  if (n > in->size - in->pos) png_error(png, "PNG data truncated");
  std::memcpy(out, in->data + in->pos, n);
  in->pos += n;
}

// Each entry point keeps one thread_local slot, so a returned message stays valid until the next
// call on the same thread.
struct ErrorSlot {
  char text[128];  // libpng's message of the failure
};

// libpng requires an error handler not to return, so after the message is stored, png_longjmp goes
// back to the caller's setjmp.
void error_cb(png_structp png, png_const_charp text) {
  ErrorSlot* slot = (ErrorSlot*)png_get_error_ptr(png);
  std::snprintf(slot->text, sizeof slot->text, "Can't read PNG: %s", text);
  png_longjmp(png, 1);
}

// Warnings are dropped, and reading or writing goes on.
void warning_cb(png_structp, png_const_charp) {}

// Values from every chunk are appended back to back, with no separator, and the keys are dropped.
// A text_length of zero falls back to strlen.
void append_text(png_structp png, png_infop info, std::string* out) {
  png_textp text;
  int count = 0;
  if (info && png_get_text(png, info, &text, &count) > 0)
    for (int i = 0; i < count; i++)
      if (text[i].text) out->append(text[i].text, text[i].text_length ? text[i].text_length : std::strlen(text[i].text));
}

// Expands every colour type to 8-bit RGB or RGBA; returns the depth.
int set_transforms(png_structp png, png_infop info) {
  int type = png_get_color_type(png, info), bits = png_get_bit_depth(png, info);
  bool trns = png_get_valid(png, info, PNG_INFO_tRNS);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY && bits < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (trns) png_set_tRNS_to_alpha(png);
  if (bits == 16) png_set_strip_16(png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  // This must come after the png_set_* calls so that the row bytes and later reads reflect the
  // expanded 8-bit layout.
  png_read_update_info(png, info);
  // A palette or grey picture with a tRNS chunk gains alpha and gives 4. A 16-bit RGB picture
  // without alpha gives 3.
  return (type & PNG_COLOR_MASK_ALPHA) || trns ? 4 : 3;
}

// Deflate shrinks at most about 1032:1; a header promising more pixels than
// the data could hold is refused before anything is allocated.
bool plausible_size(png_uint_32 w, png_uint_32 h, int depth, size_t file_size) {
  // The product is taken in 64 bits. For a 1000 x 1000 RGBA header (4,000,000 bytes), the file
  // must be at least 3577 bytes: (4,000,000 − 65,536) / 1100 rounded up.
  return (unsigned long long)w * h * depth <= (unsigned long long)file_size * 1100 + 65536;
}

}  // namespace

// Returns nullptr on success and a message otherwise. On success, *out owns the pixels and
// *info_out is the joined text chunks, or null when there are none.
const char* read_png(const uint8_t* data, size_t size, Picture* out, char** info_out) {
  static thread_local ErrorSlot slot;
  *out = Picture{};
  *info_out = nullptr;
  if (size < 8 || png_sig_cmp(data, 0, 8)) return "Not a PNG file";
  MemoryIn in = {data, size, 0};
  slot.text[0] = 0;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &slot, error_cb, warning_cb);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  png_infop end = info ? png_create_info_struct(png) : nullptr;
  // These are volatile because they are assigned after setjmp and read after a possible longjmp;
  // the values of plain locals are indeterminate there.
  uint8_t* volatile pixels = nullptr;
  png_bytep* volatile rows = nullptr;
  // The string is held through a pointer set before setjmp, so a longjmp out of libpng skips no
  // destructor; it is deleted at the end.
  std::string* text = new std::string;
  const char* error = "Can't read PNG";
  // setjmp returns 0 on the first pass and nonzero when error_cb jumps back. A failed struct
  // creation skips the block and keeps the generic message.
  if (end && setjmp(png_jmpbuf(png)) == 0) {
    png_set_read_fn(png, &in, read_cb);
    // libpng then rejects a larger width or height inside png_read_info.
    png_set_user_limits(png, PICTURE_MAX_SIDE, PICTURE_MAX_SIDE);
    png_read_info(png, info);
    append_text(png, info, text);
    int depth = set_transforms(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    // The row pointers below assume rows packed at exactly w * depth bytes; for example, 100 RGB
    // pixels must give 300 bytes.
    if (png_get_rowbytes(png, info) != (size_t)w * depth) png_error(png, "unsupported layout");
    if (!plausible_size(w, h, depth, size)) png_error(png, "image too large for its data");
    // The buffer is sized for the whole mip chain, with level 0 written at its start.
    pixels = (uint8_t*)alloc_or_die(mip_chain_bytes((int)w, (int)h, depth));
    rows = (png_bytep*)alloc_or_die(sizeof(png_bytep) * h);
    for (png_uint_32 y = 0; y < h; y++) rows[y] = pixels + (size_t)y * w * depth;
    png_read_image(png, rows);
    // Text chunks that follow the image data land in end and are appended after those from before
    // it.
    png_read_end(png, end);
    append_text(png, end, text);
    *out = Picture{(int)w, (int)h, depth, pixels};
    error = nullptr;
  } else if (slot.text[0]) {
    error = slot.text;
  }
  png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, end ? &end : nullptr);
  mem_free(rows);
  // On success the pixels now belong to *out, so they are freed only on failure.
  if (error) mem_free(pixels);
  if (!error && !text->empty()) {
    *info_out = (char*)alloc_or_die(text->size() + 1);
    std::memcpy(*info_out, text->c_str(), text->size() + 1);
  }
  delete text;
  return error;
}

namespace {

struct MemoryOut {
  uint8_t* data;    // mem_alloc'd
  size_t size;      // bytes written
  size_t capacity;  // bytes allocated
};

// Capacity doubles from 4096 until the write fits. For example, capacity 4096, size 4000 and n 200
// grows it to 8192.
void write_cb(png_structp png, png_bytep bytes, png_size_t n) {
  MemoryOut* o = (MemoryOut*)png_get_io_ptr(png);
  if (o->size + n > o->capacity) {
    size_t cap = o->capacity ? o->capacity : 4096;
    while (cap < o->size + n) cap *= 2;
    o->data = (uint8_t*)mem_realloc(o->data, cap);
    // If reallocation fails, the process ends, so the lost old pointer does not matter.
    if (!o->data) fatal_out_of_memory();
    o->capacity = cap;
  }
  std::memcpy(o->data + o->size, bytes, n);
  o->size += n;
}

void flush_cb(png_structp) {}

}  // namespace

// texts holds text_count key/value pairs, and only the first 8 are written. Returns false for a
// depth other than 1, 3 or 4 or on a libpng error. On success the caller owns *out.
bool png_encode(const uint8_t* pixels, int width, int height, int depth, const char* const* texts, int text_count,
                uint8_t** out, size_t* out_size) {
  static thread_local ErrorSlot slot;
  // This table is indexed by depth; the zero entries are never used, because depth is checked
  // before it is read.
  static const int kTypes[5] = {0, PNG_COLOR_TYPE_GRAY, 0, PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA};
  MemoryOut o = {nullptr, 0, 0};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &slot, error_cb, warning_cb);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  if (info && (depth == 1 || depth == 3 || depth == 4) && setjmp(png_jmpbuf(png)) == 0) {
    png_set_write_fn(png, &o, write_cb, flush_cb);
    png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 8, kTypes[depth], PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_text chunks[8] = {};
    int n = text_count < 8 ? text_count : 8;
    for (int i = 0; i < n; i++) {
      chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
      chunks[i].key = (png_charp)texts[2 * i];
      chunks[i].text = (png_charp)texts[2 * i + 1];
    }
    if (n) png_set_text(png, info, chunks, n);
    png_write_info(png, info);
    // The source rows are packed, width * depth bytes each, with no padding.
    for (int y = 0; y < height; y++) png_write_row(png, pixels + (size_t)y * width * depth);
    png_write_end(png, info);
    ok = true;
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  if (!ok) {
    mem_free(o.data);
    return false;
  }
  *out = o.data;
  *out_size = o.size;
  return true;
}
