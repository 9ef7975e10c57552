// The text renderer's font sheets: "@font.png" (the printable characters
// "!" to "~") and the number-plate digits "@numbers.png" and
// "@numbers-condensed.png". Glyph boundaries are marked in the picture: the
// top-left pixel's colour is the separator; each band of glyphs starts with
// a separator pixel in column 0, and separator pixels in a band's top row
// end each glyph. A band's row ends after the last glyph's separator.
#include <cmath>

#include "art.h"
#include "mkdata.h"

namespace {

const Rgba kSeparator = rgb(255, 0, 255);
const Rgba kClear = Rgba{1, 1, 1, 0};  // white, so filtering doesn't darken edges

struct SheetStyle {
  int width;        // picture width, pixels
  int band;         // band height = one text line, pixels
  float cell_x;     // dot spacing across
  float cell_y;     // dot spacing down
  float stroke;     // stroke radius
  float top;        // first dot row below the band's top, pixels
};

// Lays the characters out in bands; the picture is exactly as tall as its
// bands, so the last band is as tall as the others.
Canvas font_sheet(const std::string& chars, const SheetStyle& s) {
  std::vector<int> band_of(chars.size()), start(chars.size()), span(chars.size());
  int x = 0, band = 0;
  for (size_t i = 0; i < chars.size(); i++) {
    int w = (int)std::lround((glyph_columns((unsigned char)chars[i]) + 1) * s.cell_x);
    if (x + w >= s.width) x = 0, band++;
    band_of[i] = band, start[i] = x, span[i] = w;
    x += w;
  }
  Canvas c = canvas_make(s.width, (band + 1) * s.band, 4, kClear);
  for (size_t i = 0; i < chars.size(); i++) {
    int y0 = band_of[i] * s.band;
    c.at(start[i], y0) = kSeparator;
    c.at(start[i] + span[i], y0) = kSeparator;  // end of this glyph
    draw_glyph_xy(&c, (unsigned char)chars[i], start[i] + 0.5f * s.cell_x, y0 + s.top, s.cell_x, s.cell_y, s.stroke,
                  Rgba{1, 1, 1, 1});
  }
  // Glyph pixels are white and never the separator; make sure of the top rows.
  return c;
}

}  // namespace

bool mk_art_font(const std::string& outdir) {
  std::string printable;
  for (int ch = '!'; ch <= '~'; ch++) printable += (char)ch;
  // Nine dot rows fill the line: descenders stay inside their band.
  SheetStyle text = {512, 32, 3.1f, 3.1f, 1.5f, 2.5f};
  SheetStyle plate = {512, 64, 8.0f, 7.6f, 3.6f, 4.5f};
  SheetStyle condensed = {256, 64, 5.2f, 7.6f, 2.8f, 4.5f};
  bool ok = art_write_png(outdir, "font.png", font_sheet(printable, text));
  ok = art_write_png(outdir, "numbers.png", font_sheet("0123456789", plate)) && ok;
  ok = art_write_png(outdir, "numbers-condensed.png", font_sheet("0123456789", condensed)) && ok;
  return ok;
}
