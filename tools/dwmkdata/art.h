// Shared by the picture generators (art_*.cpp): a canvas, tileable noise,
// antialiased shapes, glyph strokes, and writing pictures (each written
// picture is also remembered for the contact sheet).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgba {
  float r, g, b, a;  // 0..1
};

struct Canvas {
  int width, height;        // pixels
  int depth;                // 3 (RGB) or 4 (RGBA) when written
  std::vector<Rgba> px;     // rows top to bottom
  Rgba& at(int x, int y) { return px[(size_t)y * width + x]; }
  const Rgba& at(int x, int y) const { return px[(size_t)y * width + x]; }
};

Canvas canvas_make(int width, int height, int depth, Rgba fill);
Rgba rgb(int r, int g, int b, float a = 1);
Rgba mix(Rgba a, Rgba b, float t);
Rgba scale(Rgba c, float k);  // colour times k, alpha kept
// Paints c over the pixel with coverage t (0..1), wrapping coordinates when
// wrap is set (tileable pictures).
void blend(Canvas* c, int x, int y, Rgba colour, float t, bool wrap = false);

// Deterministic hashing and value noise. Noise with a period repeats every
// `period` units in x and y, so pictures built from it tile.
uint32_t hash3(int x, int y, uint32_t seed);
float hash01(int x, int y, uint32_t seed);
float value_noise(float x, float y, int period, uint32_t seed);
// Sum of octaves, each of twice the frequency and `gain` the amplitude;
// about -1..1.
float fbm(float x, float y, int period, int octaves, float gain, uint32_t seed);
float smoothstep(float e0, float e1, float x);

// Antialiased shapes in pixel coordinates (centres at +0.5).
void fill_disc(Canvas* c, float cx, float cy, float radius, Rgba colour, bool wrap = false);
void fill_capsule(Canvas* c, float x0, float y0, float x1, float y1, float radius, Rgba colour, bool wrap = false);
void fill_rect(Canvas* c, float x0, float y0, float x1, float y1, Rgba colour);
// Fills the rectangle of texture coordinates (0..1, v down).
void fill_uv(Canvas* c, float u0, float v0, float u1, float v1, Rgba colour);

// Glyph strokes from the 5 x 7 dot font (g, j, p, q and y reach two rows
// below the line): the dots joined to their
// neighbours as capsules. Characters 32..126.
int glyph_columns(int ch);  // used columns (0 for space)
void draw_glyph(Canvas* c, int ch, float x, float y, float cell, float stroke, Rgba colour);
void draw_glyph_xy(Canvas* c, int ch, float x, float y, float cell_x, float cell_y, float stroke, Rgba colour);
// Advance in pixels of a text drawn with draw_text.
float text_width(const std::string& text, float cell);
void draw_text(Canvas* c, const std::string& text, float x, float y, float cell, float stroke, Rgba colour);
void draw_text_centred(Canvas* c, const std::string& text, float cx, float y, float cell, float stroke, Rgba colour);

// Writes the canvas as PNG (optional text chunk "Comment") or binary PPM;
// false with a message on failure.
bool art_write_png(const std::string& outdir, const std::string& rel, const Canvas& c, const std::string& text = "");
bool art_write_ppm(const std::string& outdir, const std::string& rel, const Canvas& c);

// Every picture written so far, as a small thumbnail with its name.
struct ArtThumb {
  std::string name;
  Canvas thumb;  // at most 128 x 128, RGBA
};
const std::vector<ArtThumb>& art_written();
