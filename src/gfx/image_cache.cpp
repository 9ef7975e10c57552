// Decoded pictures kept for software use (the ground baker): RGBA mip
// chains by name, aged by track generation like the textures.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/launch.h"
#include "files/files.h"
#include "gfx/gfx.h"
#include "gfx/texture_local.h"

// Finds the cached record whose name field matches, or null when none does.
static ImageRecord* image_cached(const char* name) {
  int i = record_by_name(&g_images, offsetof(ImageRecord, name), name);
  return i < 0 ? nullptr : (ImageRecord*)array_at(&g_images, i);
}

static bool image_read(const char* name, Picture* p) {
  size_t size = 0;
  // The whole file is read into memory; a missing file fails before any format is tried.
  uint8_t* data = (uint8_t*)file_to_string(name, &size);
  if (!data) {
    if (launch.debug) console_printf("Can't open image \"%.900s\"", name);
    return false;
  }
  char token[16];
  first_token(data, size, token);
  // The first token picks the reader. error starts non-null, so an unrecognised token counts as
  // failure.
  const char* error = "";
  if (!std::strcmp(token, "Q7")) error = read_q(data, size, 4, p);
  else if (!std::strcmp(token, "Q6")) error = read_q(data, size, 3, p);
  else if (!std::strcmp(token, "P3") || !std::strcmp(token, "P6")) error = read_ppm(data, size, p);
  // The bytes are freed before the PNG attempt, which reloads by name. So both a failed reader and
  // an unknown token fall back to the PNG loader.
  mem_free(data);
  return !error || png_load_named(name, p, nullptr);
}

// RGBA, power-of-two sides (the largest not above the side), and up to drop
// levels removed while a level holds more than 16,384 pixels.
static void image_shape(Picture* p, int drop) {
  // Only level 0 is widened, three bytes to four with opaque alpha. The lower levels are then
  // rebuilt from it.
  if (p->depth != 4) {
    uint8_t* rgba = (uint8_t*)alloc_or_die(mip_chain_bytes(p->width, p->height, 4));
    for (size_t i = 0; i < (size_t)p->width * p->height; i++) {
      std::memcpy(rgba + i * 4, p->pixels + i * 3, 3);
      rgba[i * 4 + 3] = 255;
    }
    mip_build(rgba, p->width, p->height, 4, 0);
    mem_free(p->pixels);
    *p = Picture{p->width, p->height, 4, rgba};
  }
  // pow2_below(side + 1) gives the largest power of two not above side. For example, 300 gives
  // 256, and 256 stays 256.
  int w = pow2_below(p->width + 1), h = pow2_below(p->height + 1);
  if (w != p->width || h != p->height) {
    uint8_t* chain = mip_resample(p->pixels, p->width, p->height, 4, w, h, 0);
    mem_free(p->pixels);
    *p = Picture{w, h, 4, chain};
  }
  // Example: 512 x 512 with drop 3 goes to 256 and then 128. At 128 x 128 (16,384 pixels) the loop
  // stops, so level is 2.
  int level = 0;
  while (drop-- > 0 && (long long)w * h > 16384) level++, w = std::max(w / 2, 1), h = std::max(h / 2, 1);
  if (!level) return;
  size_t bytes = mip_chain_bytes(w, h, 4);
  uint8_t* chain = (uint8_t*)alloc_or_die(bytes);
  // A chain's tail from any level is itself a full chain of that level's size, so one copy
  // suffices.
  std::memcpy(chain, p->pixels + mip_level_offset(p->width, p->height, 4, level), bytes);
  mem_free(p->pixels);
  *p = Picture{w, h, 4, chain};
}

const uint8_t* load_image(const char* name, int* width, int* height) {
  texture_lists_init();
  int drop = render_params.model_texture_level;
  // A leading '!' keeps every level. The name is cached without the '!'.
  if (name[0] == '!') drop = 0, name++;
  ImageRecord* r = image_cached(name);
  if (!r) {
    Picture p;
    if (!image_read(name, &p)) return nullptr;
    image_shape(&p, drop);
    ImageRecord rec = {p.width, p.height, 4, p.pixels, cache_generation, (size_t)p.width * p.height * 4,
                       text_copy(name)};
    // On failure the record's pixels and name copy are freed here, as the array did not take them.
    if (!array_append(&g_images, &rec)) {
      mem_free(rec.pixels), mem_free(rec.name);
      return nullptr;
    }
    r = (ImageRecord*)array_at(&g_images, g_images.count - 1);
  } else if (r->generation != 0) {
    r->generation = cache_generation;
  }
  *width = r->width;
  *height = r->height;
  return r->pixels;
}

const char* image_name_of(const uint8_t* pixels) {
  // Matches by pointer identity, not by content.
  for (int i = 0; pixels && i < g_images.count; i++) {
    ImageRecord* r = (ImageRecord*)array_at(&g_images, i);
    if (r->pixels == pixels) return r->name;
  }
  return nullptr;
}
