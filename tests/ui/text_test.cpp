// Text: glyph bounds found in font sheets (a hand-made one and the shipped
// one), text widths with colour codes, tabs and line breaks, the colours
// the escape sequences pick, and hostile texts.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tool_run.h"
#include "core/core.h"
#include "gfx/image.h"
#include "ui/ui.h"

namespace {

const uint8_t kSep[4] = {255, 0, 255, 255};
const uint8_t kInk[4] = {255, 255, 255, 255};

// A 16 x 8 sheet of two bands of 4 rows. Band 0's top row marks columns 0,
// 2, 5 and 11: glyphs of 2, 3 and 6 pixels. Band 1 (its column-0 pixel at
// row 4 is a separator) marks 0 and 3: one glyph of 3 pixels. Every other
// pixel is ink, so separators are the only thing the loader may clear.
uint8_t* hand_sheet() {
  const int w = 16, h = 8;
  uint8_t* px = (uint8_t*)mem_alloc(w * h * 4);
  for (int i = 0; i < w * h; i++) std::memcpy(px + 4 * i, kInk, 4);
  for (int x : {0, 2, 5, 11}) std::memcpy(px + 4 * x, kSep, 4);
  for (int x : {0, 3}) std::memcpy(px + 4 * (4 * w + x), kSep, 4);
  return px;
}

struct HandFont : ::testing::Test {
  Font font{};
  void SetUp() override { ASSERT_TRUE(font_from_pixels(&font, hand_sheet(), 16, 8, "a-bcd")); }
  void TearDown() override { font_free(&font); }
  float width(const char* text) { return font_text_width(&font, text); }
};

TEST_F(HandFont, GlyphBoundsComeFromTheSeparators) {
  struct Case {
    char ch;
    float left, right, top, bottom, advance;  // pixels, and advance in band heights
  } cases[] = {
      {'a', 0, 2, 0, 4, 0.5f},  {'-', 2, 5, 0, 4, 0.75f}, {'b', 5, 11, 0, 4, 1.5f},
      {'c', 0, 3, 4, 8, 0.75f},
      // The set is longer than the sheet: the bands start again at the top.
      {'d', 0, 2, 0, 4, 0.5f},
  };
  for (const Case& c : cases) {
    const Glyph& g = font.glyphs[(unsigned char)c.ch];
    SCOPED_TRACE(c.ch);
    EXPECT_TRUE(g.present);
    EXPECT_FLOAT_EQ(g.left, c.left / 16);
    EXPECT_FLOAT_EQ(g.right, c.right / 16);
    EXPECT_FLOAT_EQ(g.top, c.top / 8);
    EXPECT_FLOAT_EQ(g.bottom, c.bottom / 8);
    EXPECT_FLOAT_EQ(g.advance, c.advance);
  }
  EXPECT_FLOAT_EQ(font.space, 0.75f) << "a space is as wide as '-'";
  for (int code : {(int)'z', (int)' ', 0x80, 0xC8, 0xFF}) {
    EXPECT_FALSE(font.glyphs[code].present) << code;
    EXPECT_FLOAT_EQ(font.glyphs[code].advance, 2.0f / 3) << code;
  }
  // Separators became transparent; ink stayed.
  for (int x : {0, 2, 5, 11}) EXPECT_EQ(font.pixels[4 * x + 3], 0) << x;
  EXPECT_EQ(font.pixels[4 * (4 * 16) + 3], 0);
  EXPECT_EQ(font.pixels[4 * 1 + 3], 255);
  EXPECT_EQ(font.pixels[4 * (16 + 2) + 3], 255);
}

TEST_F(HandFont, WidthsWithCodesTabsAndLines) {
  const float a = 0.5f, b = 1.5f, space = 0.75f, missing = 2.0f / 3;
  std::string many_params = "\033[";
  for (int i = 0; i < 300; i++) many_params += "1;";
  many_params += "31ma";
  struct Case {
    std::string text;
    float width;
  } cases[] = {
      {"", 0},
      {"a", a},
      {"ab", a + b},
      {"a b", a + space + b},
      {"\033[31ma\033[0ma", 2 * a},          // colour codes take no room
      {"\033[1;31;42mb\033[22m", b},
      {"\033[2Ja", a},                       // cursor movement is skipped
      {"\033Ea", a},                         // a sequence without "["
      {"aaa\t", 8 * space},                  // tab to the next 8 spaces
      {"aaa\ta", 8 * space + a},
      {std::string(17, 'a') + "\ta", 16 * space + a},
      {"b\nab\na", a + b},                   // the widest line
      {"bb\ra", 2 * b},
      {"\xc8" "a\x80", missing + a + missing},  // codes above 127 lack glyphs
      {many_params, a},                      // parameters past the limit are dropped
      {"\033[12 a", space + a},              // a broken sequence ends at the space
      {"a\033[", a},                         // cut off at the end of the text
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(width(c.text.c_str()), c.width) << '"' << c.text << '"';
  EXPECT_EQ(text_line_count(""), 0);
  EXPECT_EQ(text_line_count("a\nb\n"), 3);
}

struct Collected {
  std::vector<TextQuad> quads;
  static void add(void* self, const TextQuad& q) { ((Collected*)self)->quads.push_back(q); }
};

TEST_F(HandFont, EscapeCodesPickColours) {
  const float caller[4] = {0.2f, 0.4f, 0.6f, 0.9f};
  struct Case {
    const char* text;
    int flags;
    std::vector<std::vector<float>> colours;  // per glyph r, g, b, a
  } cases[] = {
      {"\033[31ma\033[0ma", 0, {{0.75f, 0, 0, 0.9f}, {0.2f, 0.4f, 0.6f, 0.9f}}},
      {"\033[1ma\033[22ma", 0, {{0.45f, 0.65f, 0.85f, 0.9f}, {0.2f, 0.4f, 0.6f, 0.9f}}},
      {"\033[1;32ma\033[30ma", 0, {{0, 1, 0, 0.9f}, {0, 0, 0, 0.9f}}},  // bold black stays black
      {"\033[31;44ma", 0, {{0.75f, 0, 0, 0.9f}}},
      {"\033[31;44ma", TEXT_SHADOW_PASS, {{0, 0, 0.75f, 0.9f}}},  // the shadow takes 40-47 only
      {"\033[36ma\033[ma", 0, {{0, 0.75f, 0.75f, 0.9f}, {0.2f, 0.4f, 0.6f, 0.9f}}},
  };
  for (const Case& c : cases) {
    Collected got;
    text_layout(&font, c.text, caller, c.flags, Collected::add, &got);
    ASSERT_EQ(got.quads.size(), c.colours.size()) << c.text;
    for (size_t i = 0; i < got.quads.size(); i++)
      for (int k = 0; k < 4; k++) EXPECT_FLOAT_EQ(got.quads[i].rgba[k], c.colours[i][k]) << c.text << " glyph " << i;
  }
  // Quads sit on their lines, one unit high, advancing by the glyphs.
  Collected got;
  text_layout(&font, "ab\n\tb", caller, 0, Collected::add, &got);
  ASSERT_EQ(got.quads.size(), 3u);
  EXPECT_FLOAT_EQ(got.quads[1].x0, 0.5f);
  EXPECT_FLOAT_EQ(got.quads[1].x1, 2.0f);
  EXPECT_FLOAT_EQ(got.quads[2].x0, 6.0f);
  EXPECT_FLOAT_EQ(got.quads[2].y0, 1.0f);
  EXPECT_FLOAT_EQ(got.quads[2].y1, 2.0f);
}

TEST(FontSheet, EmptyOrUnmarkedPicturesAreSafe) {
  Font font{};
  EXPECT_FALSE(font_from_pixels(&font, nullptr, 0, 0, "abc"));
  // No separator anywhere but the corner: no glyph at all, and no endless
  // search for one.
  uint8_t* px = (uint8_t*)mem_calloc(8 * 8, 4);
  std::memcpy(px, kSep, 4);
  ASSERT_TRUE(font_from_pixels(&font, px, 8, 8, "abc"));
  EXPECT_FALSE(font.glyphs['a'].present);
  EXPECT_FLOAT_EQ(font_text_width(&font, "abc"), 2.0f);
  font_free(&font);
}

// The shipped sheet: every printable character has a glyph inside the
// picture, narrow letters are narrower than wide ones.
TEST(FontSheet, TheShippedFontHoldsEveryPrintableCharacter) {
  std::ifstream f(build_data() + "/font.png", std::ios::binary);
  ASSERT_TRUE(f) << "build the data set first";
  std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  Picture p{};
  char* info = nullptr;
  ASSERT_EQ(read_png((const uint8_t*)bytes.data(), bytes.size(), &p, &info), nullptr);
  mem_free(info);
  ASSERT_EQ(p.depth, 4);
  int w = p.width, h = p.height;
  uint8_t* rgba = (uint8_t*)mem_alloc((size_t)w * h * 4);
  std::memcpy(rgba, p.pixels, (size_t)w * h * 4);
  picture_free(&p);
  Font font{};
  ASSERT_TRUE(font_from_pixels(&font, rgba, w, h, kFontCharacters));
  for (const char* c = kFontCharacters; *c; c++) {
    const Glyph& g = font.glyphs[(unsigned char)*c];
    ASSERT_TRUE(g.present) << *c;
    EXPECT_LT(g.left, g.right) << *c;
    EXPECT_LT(g.top, g.bottom) << *c;
    EXPECT_LE(g.right, 1.0f) << *c;
    EXPECT_LE(g.bottom, 1.0f) << *c;
    EXPECT_GT(g.advance, 0.15f) << *c;
    EXPECT_LT(g.advance, 1.0f) << *c;
  }
  EXPECT_LT(font.glyphs['i'].advance, font.glyphs['W'].advance);
  EXPECT_FLOAT_EQ(font.space, font.glyphs['-'].advance);
  font_free(&font);
}

}  // namespace
