// Number plates: the rider's number painted with the plate digit fonts into
// a 128 x 128 texture, in the colours the bike's graphics texture asks for.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/core.h"
#include "gfx/gfx.h"
#include "gfx/image.h"
#include "gfx/texture_local.h"

static const int PLATE_SIDE = 128, PLATE_DIGITS = 7;
static const int kPlateMargin = 8;          // texels kept clear at each side
static const int kPlateGlyphHeight = 84;    // texels, digits at the normal size

// "[key" followed by "%f,%f,%f" (0..1 each) sets a colour; otherwise it
// stays as it was.
static void scan_colour(const char* info, const char* key, uint8_t out[3]) {
  const char* at = info ? std::strstr(info, key) : nullptr;
  float r, g, b;
  if (!at || std::sscanf(at + std::strlen(key), "%f,%f,%f", &r, &g, &b) != 3) return;
  const float v[3] = {r, g, b};
  for (int i = 0; i < 3; i++) out[i] = (uint8_t)(std::clamp(v[i], 0.0f, 1.0f) * 255.0f);
}

void plate_colours(const char* info, uint8_t background[3], uint8_t foreground[3]) {
  for (int i = 0; i < 3; i++) background[i] = 255, foreground[i] = 0;
  scan_colour(info, "[numberbackground:", background);
  scan_colour(info, "[numberforeground:", foreground);
}

// The digits of a font sheet: the top-left pixel is the separator colour;
// separator pixels in the first band's top row end each glyph.
struct DigitFont {
  const uint8_t* pixels;  // RGBA level 0
  int width, height;
  int band;               // band height (pixels)
  int left[10], right[10];
  bool ok;
};

static bool is_separator(const DigitFont& f, int x, int y) {
  return !std::memcmp(&f.pixels[4 * ((size_t)y * f.width + x)], f.pixels, 4);
}

static DigitFont digit_font(const char* name) {
  DigitFont f = {};
  f.pixels = load_image(name, &f.width, &f.height);
  if (!f.pixels || f.width < 2 || f.height < 2) return f;
  f.band = f.height;
  for (int y = 1; y < f.height; y++)
    if (is_separator(f, 0, y)) {
      f.band = y;
      break;
    }
  int x = 0;
  for (int d = 0; d < 10; d++) {
    int end = x + 1;
    while (end < f.width && !is_separator(f, end, 0)) end++;
    if (end >= f.width) return f;  // fewer than ten digits in the first band
    f.left[d] = x, f.right[d] = end, x = end;
  }
  f.ok = true;
  return f;
}

// Width (plate texels) of the digits at a glyph height.
static double text_width(const DigitFont& f, const char* text, double height) {
  double w = 0;
  for (const char* c = text; *c; c++)
    if (*c >= '0' && *c <= '9') w += (f.right[*c - '0'] - f.left[*c - '0']) * height / f.band;
  return w;
}

// Paints coverage (0 none .. 255 full) of the digits into the plate, centred,
// sampling the glyph alpha by nearest texel.
static void paint_digits(const DigitFont& f, const char* text, double height, uint8_t* coverage) {
  double scale = height / f.band, x0 = (PLATE_SIDE - text_width(f, text, height)) / 2;
  double y0 = (PLATE_SIDE - height) / 2;
  for (const char* c = text; *c; c++) {
    if (*c < '0' || *c > '9') continue;
    int d = *c - '0', span = f.right[d] - f.left[d];
    double w = span * scale;
    for (int py = std::max(0, (int)y0); py < std::min(PLATE_SIDE, (int)(y0 + height)); py++)
      for (int px = std::max(0, (int)x0); px < std::min(PLATE_SIDE, (int)(x0 + w)); px++) {
        int gx = f.left[d] + std::min(span - 1, (int)((px + 0.5 - x0) / scale));
        int gy = std::min(f.band - 1, (int)((py + 0.5 - y0) / scale));
        if (is_separator(f, gx, gy)) continue;
        uint8_t a = f.pixels[4 * ((size_t)gy * f.width + gx) + 3];
        uint8_t& cov = coverage[py * PLATE_SIDE + px];
        cov = std::max(cov, a);
      }
    x0 += w;
  }
}

// The digits' coverage of the plate: the normal digits, the condensed ones
// when those are too wide, shrunk further when even those don't fit.
static void plate_coverage(const char* number, uint8_t* coverage) {
  char text[PLATE_DIGITS + 1];
  std::snprintf(text, sizeof text, "%s", number);
  const double room = PLATE_SIDE - 2 * kPlateMargin;
  DigitFont f = digit_font("@numbers.png");
  if (!f.ok) return;
  if (text_width(f, text, kPlateGlyphHeight) > room) {
    DigitFont condensed = digit_font("@numbers-condensed.png");
    if (condensed.ok) f = condensed;
  }
  double height = kPlateGlyphHeight, w = text_width(f, text, height);
  if (w > room) height *= room / w;
  paint_digits(f, text, height, coverage);
}

uint8_t* plate_pixels(const char* number, const uint8_t background[3], const uint8_t foreground[3]) {
  std::vector<uint8_t> coverage(PLATE_SIDE * PLATE_SIDE, 0);
  plate_coverage(number ? number : "", coverage.data());
  uint8_t* chain = (uint8_t*)mem_alloc(mip_chain_bytes(PLATE_SIDE, PLATE_SIDE, 4));
  for (int i = 0; i < PLATE_SIDE * PLATE_SIDE; i++) {
    // The painted value is white where nothing was painted.
    int painted = 255 - coverage[i];
    for (int k = 0; k < 3; k++) chain[4 * i + k] = (uint8_t)(foreground[k] + (background[k] - foreground[k]) * painted / 255);
    chain[4 * i + 3] = 255;
  }
  mip_build(chain, PLATE_SIDE, PLATE_SIDE, 4, 0);
  // The outermost ring of every level is transparent white, so the plate's
  // edge fades instead of smearing when it is clamped.
  for (int level = 0, s = PLATE_SIDE; level < mip_level_count(PLATE_SIDE, PLATE_SIDE); level++, s = std::max(s / 2, 1)) {
    uint8_t* p = chain + mip_level_offset(PLATE_SIDE, PLATE_SIDE, 4, level);
    for (int y = 0; y < s; y++)
      for (int x = 0; x < s; x++)
        if (x == 0 || y == 0 || x == s - 1 || y == s - 1) std::memcpy(&p[4 * (y * s + x)], "\xff\xff\xff\x00", 4);
  }
  return chain;
}

unsigned make_number_plate(const char* number, const uint8_t background[3], const uint8_t foreground[3],
                           uint32_t* bytes_counted) {
  uint8_t* chain = plate_pixels(number, background, foreground);
  uint32_t before = texture_memory;
  unsigned tex = create_texture(chain, PLATE_SIDE, PLATE_SIDE, 4);
  mem_free(chain);
  *bytes_counted = texture_memory - before;
  return tex;
}

void number_plate_delete(unsigned texture, uint32_t bytes_counted) {
  if (!texture) return;
  texture_delete_gl(texture);
  // Take off exactly what the upload added; a counter restarted by a track
  // change in between holds less, and must not wrap below zero.
  texture_memory -= std::min(bytes_counted, texture_memory);
}
