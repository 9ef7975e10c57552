// User interface: text drawn from bitmap font sheets whose glyph bounds are
// marked inside the picture, with ANSI colour sequences, tabs and shadows.
//
// Text is measured in text units: one unit is the height of a text line.
// text_lines(n) makes the screen's height hold n lines, origin at the top-left
// corner, y growing downwards; text_at then places the pen.
#pragma once

#include <cstdint>

enum { FONT_CODES = 256, TEXT_MAX_PARAMS = 64, TEXT_BATCH_QUADS = 256 };

struct Glyph {
  bool present;                    // the font's character set holds it
  float left, top, right, bottom;  // texture coordinates (0..1, top down)
  float advance;                   // text units
};

// A font sheet: the picture with its separator pixels made transparent, and
// one glyph record per character code.
struct Font {
  unsigned texture;        // GL texture, 0 for none
  uint8_t* pixels;         // RGBA rows top down (mem_alloc'd), null when not loaded
  int width, height;       // pixels
  float space;             // advance of a space: that of "-" (text units)
  Glyph glyphs[FONT_CODES];
};

// The sheets loaded at start-up: the text font and the number-plate digits
// (pixels only; the plate painter reads them).
extern Font font_text, font_numbers, font_numbers_condensed;

// The character set of the text font: "!" to "~" in code order.
extern const char* const kFontCharacters;

// Finds the glyphs of a sheet: takes ownership of rgba (width x height x 4,
// mem_alloc'd), clears its separator pixels and fills the glyph records
// for the characters of charset in order. False when the picture is empty.
bool font_from_pixels(Font* font, uint8_t* rgba, int width, int height, const char* charset);
// Reads a sheet through the picture cache; "Can't open font '%.512s'" on
// the console when it can't be read. make_texture uploads it for drawing.
bool load_font(Font* font, const char* image_name, const char* charset, bool make_texture);
void font_free(Font* font);
// Start-up and shutdown: the three sheets above.
void fonts_load();
void fonts_free();

// Widest line of the text in text units (escape sequences skipped, tabs to
// the next multiple of 8 space widths).
float text_width(const char* text);
float font_text_width(const Font* font, const char* text);
// Lines of the text (1 for a text without line feeds, 0 for "").
int text_line_count(const char* text);

// Styles of one pass over a text.
enum TextFlags {
  TEXT_SHADOW_PASS = 1,  // colours 40-47 apply, 30-37 are ignored
  TEXT_WITH_SHADOW = 2,  // draw_text: the shadow pass first
};

// One glyph as the layout places it: a quad of text units and its colour.
struct TextQuad {
  float x0, y0, x1, y1;      // text units, y down from the first line's top
  float s0, t0, s1, t1;      // texture coordinates
  float rgba[4];
};
// Lays out text for a pass: calls emit for every visible glyph. Returns
// the widest line's width. Used by drawing and measuring alike.
float text_layout(const Font* font, const char* text, const float rgba[4], int flags,
                  void (*emit)(void* context, const TextQuad& quad), void* context);
// The escape-code palette: 0..7 normal, 8..15 bold.
void text_palette(int index, float out[3]);

// Drawing (GL). text_lines sets the projection so the viewport's height
// holds n lines; text_at moves the pen to (x, y) in those units with a size
// factor. Text is drawn at the pen, first line on top. Drawing leaves the
// overlay state behind: blending on; depth test, culling, lighting and
// texturing off.
void text_lines(float n);
void text_at(float x, float y, float size = 1);
void draw_text(float r, float g, float b, float a, const char* text, int flags = 0);
// The black shadow at half the alpha 1/16 unit right and down, then the text.
void draw_text_shadowed(float r, float g, float b, float a, const char* text);
// Centred between left and right / ending at right, on the pen's line and
// at its size (left and right in the units of text_lines).
void draw_centred(float r, float g, float b, float a, float left, float right, const char* text, bool shadow);
void draw_right_aligned(float r, float g, float b, float a, float right, const char* text);
// Quads drawn since start-up (the benchmark's check that text was drawn).
extern long long text_quads_drawn;
