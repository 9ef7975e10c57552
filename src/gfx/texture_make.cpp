// From a decoded picture to a texture: reading PNG with its hints, bringing
// the size to a power of two, dropping levels, then upload.
#include <cstring>
#include <string>

#include "core/core.h"
#include "files/files.h"
#include "gfx/gfx.h"
#include "gfx/texture_local.h"

// The hint text: the PNG's text chunks, then the ".info" file beside it.
static char* hints_with_info_file(const char* name, char* chunks) {
  // The ".info" text is appended after the chunk text. The result is one buffer the caller must
  // free.
  std::string path = std::string(name) + ".info";
  size_t size = 0;
  char* file = file_to_string(path.c_str(), &size);
  // With no ".info" file, the chunk text comes back unchanged, possibly null.
  if (!file) return chunks;
  size_t before = chunks ? std::strlen(chunks) : 0;
  char* joined = (char*)alloc_or_die(before + size + 1);
  if (chunks) std::memcpy(joined, chunks, before);
  // Copies size + 1 bytes, so the terminator at file[size] ends the joined text.
  std::memcpy(joined + before, file, size + 1);
  mem_free(chunks);
  mem_free(file);
  return joined;
}

bool png_load_named(const char* name, Picture* out, char** info_out) {
  size_t size = 0;
  uint8_t* data = (uint8_t*)file_to_string(name, &size);
  if (!data) return false;
  char* info = nullptr;
  const char* error = read_png(data, size, out, &info);
  mem_free(data);
  if (error) return false;
  info = hints_with_info_file(name, info);
  // Tags are found as substrings anywhere in the combined text, so a tag counts from either the
  // PNG chunks or the ".info" file.
  int mip_flags = info && std::strstr(info, "[mip_max_alpha]") ? MIP_MAX_ALPHA : 0;
  bool custom = info && std::strstr(info, "[mip_custom]");
  // If the custom chain is rejected, the picture falls back to the chain built on the next line.
  if (custom && !mip_take_custom(out)) {
    console_printf("Warning: Invalid height for custom MIP map in '%.950s'", name);
    custom = false;
  }
  if (!custom) mip_build(out->pixels, out->width, out->height, out->depth, mip_flags);
  // The hint text passes to the caller when asked for, otherwise it is freed here.
  if (info_out)
    *info_out = info;
  else
    mem_free(info);
  return true;
}

unsigned make_texture(Picture* p, int drop, int flags, const char* name) {
  // Each side is resampled to pow2_below of itself at the same depth. The old pixels are freed
  // before the Picture is rebuilt around the new chain.
  if (!is_pow2(p->width) || !is_pow2(p->height)) {
    console_printf("Warning: Non power of 2 texture '%.950s'", name);
    int w = pow2_below(p->width), h = pow2_below(p->height);
    uint8_t* chain = mip_resample(p->pixels, p->width, p->height, p->depth, w, h, 0);
    mem_free(p->pixels);
    *p = Picture{w, h, p->depth, chain};
  }
  int plain = 0;
  int level = texture_reduce_levels(p->pixels, p->width, p->height, p->depth, drop, &plain);
  // Halving per level with a floor of 1: 512x64 at level 3 gives 64x8, and at level 7 gives 4x1.
  int w = p->width >> level, h = p->height >> level;
  if (w < 1) w = 1;
  if (h < 1) h = 1;
  if (level > plain) console_printf("%.64s reduced to %dx%d (originally %dx%d)", name, w, h, p->width, p->height);
  unsigned gl_name =
      texture_upload(p->pixels + mip_level_offset(p->width, p->height, p->depth, level), w, h, p->depth, flags);
  // The picture is freed even when the upload returns 0.
  picture_free(p);
  return gl_name;
}
