// Font sheets: the glyph rectangles are found from separator pixels inside
// the picture, so any picture drawn to the layout is a font.
//
// The top-left pixel's colour is the separator. The picture is cut into
// bands (one text line each): a band ends at the next separator pixel in
// column 0. In a band's top row, separator pixels mark where glyphs end;
// each glyph spans from one mark to the next.
#include <cstring>

#include "core/core.h"
#include "gfx/gfx.h"
#include "gfx/image.h"
#include "ui/ui.h"

Font font_text, font_numbers, font_numbers_condensed;
const char* const kFontCharacters =
    "!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";

// Characters a font lacks still move the pen, so missing glyphs leave a gap.
static const float kMissingAdvance = 2.0f / 3.0f;

namespace {

struct Sheet {
  const uint8_t* px;
  int width, height;
  uint8_t separator[4];
  bool is_separator(int x, int y) const { return !std::memcmp(px + 4 * ((size_t)y * width + x), separator, 4); }
  // The first row below top whose column-0 pixel is a separator, or the height.
  int band_bottom(int top) const {
    for (int y = top + 1; y < height; y++)
      if (is_separator(0, y)) return y;
    return height;
  }
  // The next separator in row y right of x, or the width.
  int next_mark(int x, int y) const {
    for (int c = x + 1; c < width; c++)
      if (is_separator(c, y)) return c;
    return width;
  }
};

void glyph_set(Font* font, unsigned char ch, const Sheet& s, int x0, int x1, int top, int bottom) {
  Glyph& g = font->glyphs[ch];
  g.present = true;
  g.left = (float)x0 / s.width;
  g.right = (float)x1 / s.width;
  g.top = (float)top / s.height;
  g.bottom = (float)bottom / s.height;
  g.advance = (float)(x1 - x0) / (float)(bottom - top);
}

// Hands out the spans of the bands in order, one per character. A band is
// used up when its top row has no further mark; the bands start again at the
// top once the picture is used up (a set longer than its sheet repeats
// glyphs), and a whole pass without a span ends the assignment.
void assign_glyphs(Font* font, const Sheet& s, const char* charset) {
  int top = 0, bottom = s.band_bottom(0), x = 0;
  int empty_bands = 0, bands = 0;
  for (int y = 0; y < s.height; y = s.band_bottom(y)) bands++;
  for (const char* c = charset; *c;) {
    int end = s.next_mark(x, top);
    if (end < s.width) {
      glyph_set(font, (unsigned char)*c++, s, x, end, top, bottom);
      x = end;
      empty_bands = 0;
      continue;
    }
    if (x == 0 && ++empty_bands > bands) return;
    top = bottom == s.height ? 0 : bottom;
    bottom = s.band_bottom(top);
    x = 0;
  }
}

}  // namespace

bool font_from_pixels(Font* font, uint8_t* rgba, int width, int height, const char* charset) {
  font_free(font);
  if (!rgba || width < 2 || height < 2) {
    mem_free(rgba);
    return false;
  }
  Sheet s = {rgba, width, height, {rgba[0], rgba[1], rgba[2], rgba[3]}};
  assign_glyphs(font, s, charset);
  for (size_t i = 0; i < (size_t)width * height; i++)
    if (!std::memcmp(rgba + 4 * i, s.separator, 4)) std::memset(rgba + 4 * i, 0, 4);
  font->pixels = rgba;
  font->width = width;
  font->height = height;
  for (Glyph& g : font->glyphs)
    if (!g.present) g.advance = kMissingAdvance;
  font->space = font->glyphs[(unsigned char)'-'].advance;
  return true;
}

// The sheet's pixels with their lower levels, so text drawn smaller than the
// sheet stays smooth.
static unsigned font_texture(const Font* font) {
  size_t level0 = (size_t)font->width * font->height * 4;
  uint8_t* chain = (uint8_t*)alloc_or_die(mip_chain_bytes(font->width, font->height, 4));
  std::memcpy(chain, font->pixels, level0);
  mip_build(chain, font->width, font->height, 4, 0);
  unsigned name = create_texture(chain, font->width, font->height, 4);
  mem_free(chain);
  return name;
}

bool load_font(Font* font, const char* image_name, const char* charset, bool make_texture) {
  int w = 0, h = 0;
  const uint8_t* cached = load_image(image_name, &w, &h);
  if (!cached || w <= 0 || h <= 0) {
    console_printf("Can't open font '%.512s'", image_name[0] == '!' ? image_name + 1 : image_name);
    font_free(font);
    return false;
  }
  uint8_t* copy = (uint8_t*)alloc_or_die((size_t)w * h * 4);
  std::memcpy(copy, cached, (size_t)w * h * 4);
  if (!font_from_pixels(font, copy, w, h, charset)) return false;
  if (make_texture) font->texture = font_texture(font);
  return true;
}

void font_free(Font* font) {
  mem_free(font->pixels);
  *font = Font{};
  for (Glyph& g : font->glyphs) g.advance = kMissingAdvance;
  font->space = kMissingAdvance;
}

void fonts_load() {
  load_font(&font_text, "!@font.png", kFontCharacters, true);
  load_font(&font_numbers, "!@numbers.png", "0123456789", false);
  load_font(&font_numbers_condensed, "!@numbers-condensed.png", "0123456789", false);
}

void fonts_free() {
  font_free(&font_text);
  font_free(&font_numbers);
  font_free(&font_numbers_condensed);
}
