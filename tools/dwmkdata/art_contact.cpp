// The contact sheet: every picture the generators wrote, as a thumbnail
// over a checkerboard (so transparency shows) with its name under it.
#include <algorithm>
#include <cstdio>
#include <fstream>

#include "art.h"
#include "core/core.h"
#include "gfx/image.h"
#include "mkdata.h"

namespace {

const int kCellW = 168, kCellH = 156, kColumns = 10;  // pixels per picture, pictures per row

// An 8-pixel checkerboard is drawn behind the thumbnail, centred across the cell and within a
// 128-pixel area 6 pixels below its top, then the thumbnail is blended over it at full weight.
void place(Canvas* sheet, const ArtThumb& t, int cx, int cy) {
  int x0 = cx + (kCellW - t.thumb.width) / 2, y0 = cy + 6 + (128 - t.thumb.height) / 2;
  for (int y = 0; y < t.thumb.height; y++)
    for (int x = 0; x < t.thumb.width; x++) {
      bool dark = ((x / 8) + (y / 8)) % 2;
      sheet->at(x0 + x, y0 + y) = dark ? rgb(150, 150, 150) : rgb(200, 200, 200);
      blend(sheet, x0 + x, y0 + y, t.thumb.at(x, y), 1);
    }
  std::string name = t.name;
  // The text scale shrinks so the name fits the cell less 8 pixels, capped at 1.3; the max guards
  // the zero width of an empty name.
  float cell = std::min(1.3f, (kCellW - 8) / std::max(1.0f, text_width(name, 1.0f)));
  draw_text_centred(sheet, name, cx + kCellW / 2.0f, cy + 138, cell, 0.55f, rgb(235, 235, 235));
}

}  // namespace

bool mk_contact_sheet(const std::string& path) {
  const std::vector<ArtThumb>& all = art_written();
  // Rounds up: 23 pictures make 3 rows; with none, max keeps one row so the sheet isn't empty.
  int rows = ((int)all.size() + kColumns - 1) / kColumns;
  Canvas sheet = canvas_make(kColumns * kCellW, std::max(1, rows) * kCellH, 3, rgb(40, 42, 46));
  for (size_t i = 0; i < all.size(); i++) place(&sheet, all[i], (int)(i % kColumns) * kCellW, (int)(i / kColumns) * kCellH);
  std::vector<uint8_t> bytes(sheet.px.size() * 3);
  for (size_t i = 0; i < sheet.px.size(); i++) {
    // Clamping before the cast keeps out-of-range colours from wrapping, and the added 0.5 rounds.
    bytes[i * 3] = (uint8_t)std::clamp(sheet.px[i].r * 255.0f + 0.5f, 0.0f, 255.0f);
    bytes[i * 3 + 1] = (uint8_t)std::clamp(sheet.px[i].g * 255.0f + 0.5f, 0.0f, 255.0f);
    bytes[i * 3 + 2] = (uint8_t)std::clamp(sheet.px[i].b * 255.0f + 0.5f, 0.0f, 255.0f);
  }
  uint8_t* png = nullptr;
  size_t size = 0;
  if (!png_encode(bytes.data(), sheet.width, sheet.height, 3, nullptr, 0, &png, &size)) return false;
  // The stream state is only checked after the write; a failed encode returns false with no
  // message.
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write((const char*)png, (std::streamsize)size);
  mem_free(png);
  if (!f) std::fprintf(stderr, "dwmkdata: can't write %s\n", path.c_str());
  return (bool)f;
}
