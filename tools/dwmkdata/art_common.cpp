// Canvas, noise, shapes and picture writing for the generators.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "art.h"
#include "core/core.h"
#include "gfx/image.h"
#include "mkdata.h"

// One vector holds width times height colours, each set to fill; depth only says how many of r, g,
// b, a the writers emit.
Canvas canvas_make(int width, int height, int depth, Rgba fill) {
  return Canvas{width, height, depth, std::vector<Rgba>((size_t)width * height, fill)};
}

// Converts 0 to 255 channels to the 0 to 1 floats the canvas uses; alpha is already 0 to 1, e.g.
// rgb(255, 0, 0, 0.5f) gives {1, 0, 0, 0.5}.
Rgba rgb(int r, int g, int b, float a) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }

Rgba mix(Rgba a, Rgba b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Alpha is kept; the channels may pass 1 and are only clamped when bytes are written.
Rgba scale(Rgba c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Weight is t times the colour's alpha. With wrap, coordinates fold into the canvas so a shape
// crossing an edge reappears opposite, keeping tiles seamless; without it, off-canvas pixels are
// skipped.
void blend(Canvas* c, int x, int y, Rgba colour, float t, bool wrap) {
  if (wrap) {
    // The double modulo keeps negatives in range: x = -3 on width 256 gives 253.
    x = ((x % c->width) + c->width) % c->width;
    y = ((y % c->height) + c->height) % c->height;
  } else if (x < 0 || y < 0 || x >= c->width || y >= c->height) {
    return;
  }
  t = std::clamp(t * colour.a, 0.0f, 1.0f);
  Rgba& d = c->at(x, y);
  // "Over" with straight alpha.
  float a = t + d.a * (1 - t);
  // A transparent pixel under a zero weight stays as it is, and the division below never sees
  // zero.
  if (a <= 0) return;
  // Colours are not premultiplied, so the old colour is weighted by its own alpha and the sum
  // divided by the new alpha; t = 0.5 over a transparent pixel gives the plain source colour at
  // alpha 0.5.
  d.r = (colour.r * t + d.r * d.a * (1 - t)) / a;
  d.g = (colour.g * t + d.g * d.a * (1 - t)) / a;
  d.b = (colour.b * t + d.b * d.a * (1 - t)) / a;
  d.a = a;
}

uint32_t hash3(int x, int y, uint32_t seed) {
  uint32_t h = seed * 0x9E3779B1u ^ (uint32_t)x * 0x85EBCA77u ^ (uint32_t)y * 0xC2B2AE3Du;
  h ^= h >> 15, h *= 0x2C1B3C6Du, h ^= h >> 12, h *= 0x297A2D39u, h ^= h >> 15;
  return h;
}

// Keeps the low 24 bits, which a float holds exactly, and maps them onto 0 to 1 inclusive.
float hash01(int x, int y, uint32_t seed) { return (hash3(x, y, seed) & 0xFFFFFF) / 16777215.0f; }

// Zero slope at both ends; e0 equal to e1 divides by zero.
float smoothstep(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Lattice values in -1 to 1 are wrapped modulo period, so with period 8, x and x + 8 give the same
// noise; period must be positive.
float value_noise(float x, float y, int period, uint32_t seed) {
  int x0 = (int)std::floor(x), y0 = (int)std::floor(y);
  float fx = x - x0, fy = y - y0;
  auto corner = [&](int cx, int cy) {
    return hash01(((cx % period) + period) % period, ((cy % period) + period) % period, seed) * 2 - 1;
  };
  float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  float top = corner(x0, y0) + (corner(x0 + 1, y0) - corner(x0, y0)) * sx;
  float bottom = corner(x0, y0 + 1) + (corner(x0 + 1, y0 + 1) - corner(x0, y0 + 1)) * sx;
  return top + (bottom - top) * sy;
}

// Each octave doubles frequency and period together, so every octave repeats over the same extent;
// dividing by the summed amplitudes keeps the result in -1 to 1.
float fbm(float x, float y, int period, int octaves, float gain, uint32_t seed) {
  float sum = 0, amplitude = 1, norm = 0;
  for (int i = 0; i < octaves; i++) {
    sum += amplitude * value_noise(x, y, period, seed + i * 101);
    norm += amplitude;
    x *= 2, y *= 2, period *= 2, amplitude *= gain;
  }
  return sum / norm;
}

// Coverage of a pixel by a shape given the signed distance at its centre.
static float coverage(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

// The box is padded one pixel past the radius; coverage runs from 1 at half a pixel inside the
// edge to 0 at half a pixel outside.
void fill_capsule(Canvas* c, float x0, float y0, float x1, float y1, float radius, Rgba colour, bool wrap) {
  int left = (int)std::floor(std::min(x0, x1) - radius - 1), right = (int)std::ceil(std::max(x0, x1) + radius + 1);
  int top = (int)std::floor(std::min(y0, y1) - radius - 1), bottom = (int)std::ceil(std::max(y0, y1) + radius + 1);
  float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
  for (int y = top; y <= bottom; y++) {
    for (int x = left; x <= right; x++) {
      float px = x + 0.5f - x0, py = y + 0.5f - y0;
      // Clamping the projection to the ends gives round caps; a zero-length segment becomes a
      // disc.
      float t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f) : 0;
      float d = std::hypot(px - t * dx, py - t * dy) - radius;
      float cov = coverage(d);
      if (cov > 0) blend(c, x, y, colour, cov, wrap);
    }
  }
}

void fill_disc(Canvas* c, float cx, float cy, float radius, Rgba colour, bool wrap) {
  fill_capsule(c, cx, cy, cx, cy, radius, colour, wrap);
}

// Each clipped pixel is weighted by the share of its area inside the rectangle: x0 = 2.25 gives
// column 2 weight 0.75.
void fill_rect(Canvas* c, float x0, float y0, float x1, float y1, Rgba colour) {
  for (int y = std::max(0, (int)std::floor(y0)); y < std::min(c->height, (int)std::ceil(y1)); y++)
    for (int x = std::max(0, (int)std::floor(x0)); x < std::min(c->width, (int)std::ceil(x1)); x++) {
      float cx = std::min(x + 1.0f, x1) - std::max((float)x, x0), cy = std::min(y + 1.0f, y1) - std::max((float)y, y0);
      blend(c, x, y, colour, std::clamp(cx, 0.0f, 1.0f) * std::clamp(cy, 0.0f, 1.0f));
    }
}

void fill_uv(Canvas* c, float u0, float v0, float u1, float v1, Rgba colour) {
  fill_rect(c, u0 * c->width, v0 * c->height, u1 * c->width, v1 * c->height, colour);
}

// The first depth channels of r, g, b, a are rounded to bytes; depth 3 drops alpha.
static std::vector<uint8_t> to_bytes(const Canvas& c) {
  std::vector<uint8_t> out((size_t)c.width * c.height * c.depth);
  for (size_t i = 0; i < c.px.size(); i++) {
    const Rgba& p = c.px[i];
    float v[4] = {p.r, p.g, p.b, p.a};
    for (int k = 0; k < c.depth; k++) out[i * c.depth + k] = (uint8_t)std::lround(std::clamp(v[k], 0.0f, 1.0f) * 255);
  }
  return out;
}

static std::vector<ArtThumb> g_written;

const std::vector<ArtThumb>& art_written() { return g_written; }

// A box-filtered thumbnail of at most 128 pixels a side.
static void remember(const std::string& rel, const Canvas& c) {
  // A 512 by 256 canvas gives step 4 and a 128 by 64 thumbnail; edge pixels past a whole step are
  // dropped.
  int step = std::max(1, std::max(c.width, c.height) / 128);
  Canvas t = canvas_make(std::max(1, c.width / step), std::max(1, c.height / step), 4, Rgba{0, 0, 0, 0});
  for (int y = 0; y < t.height; y++)
    for (int x = 0; x < t.width; x++) {
      Rgba sum{0, 0, 0, 0};
      for (int j = 0; j < step; j++)
        for (int i = 0; i < step; i++) {
          Rgba p = c.at(x * step + i, y * step + j);
          // Colour is averaged weighted by alpha so transparent pixels don't pull it toward black;
          // alpha is the plain mean.
          float a = c.depth == 4 ? p.a : 1;
          sum.r += p.r * a, sum.g += p.g * a, sum.b += p.b * a, sum.a += a;
        }
      float n = (float)(step * step);
      t.at(x, y) = sum.a > 0 ? Rgba{sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a / n} : Rgba{0, 0, 0, 0};
    }
  g_written.push_back({rel, t});
}

// An empty text passes a count of 0, so no comment chunk is written. A failed encode returns
// before any thumbnail; a failed file write still records one.
bool art_write_png(const std::string& outdir, const std::string& rel, const Canvas& c, const std::string& text) {
  std::vector<uint8_t> bytes = to_bytes(c);
  const char* texts[2] = {"Comment", text.c_str()};
  uint8_t* png = nullptr;
  size_t size = 0;
  if (!png_encode(bytes.data(), c.width, c.height, c.depth, texts, text.empty() ? 0 : 1, &png, &size)) {
    std::fprintf(stderr, "dwmkdata: can't encode %s\n", rel.c_str());
    return false;
  }
  bool ok = mk_write_file(outdir, rel, png, size);
  mem_free(png);
  remember(rel, c);
  return ok;
}

bool art_write_ppm(const std::string& outdir, const std::string& rel, const Canvas& c) {
  // A copy, so depth 3 is forced without touching the caller's canvas.
  Canvas rgb_only = c;
  rgb_only.depth = 3;
  std::vector<uint8_t> bytes = to_bytes(rgb_only);
  std::string header = "P6\n" + std::to_string(c.width) + " " + std::to_string(c.height) + "\n255\n";
  std::string file = header + std::string(bytes.begin(), bytes.end());
  remember(rel, rgb_only);
  return mk_write_file(outdir, rel, file.data(), file.size());
}
