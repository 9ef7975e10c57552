// Trees and bushes for Rabbit Hill's billboards: a broad oak, a dark fir, a
// birch and two bushes, each standing on the picture's bottom edge (the
// billboard's foot) on a transparent ground. Crowns are clusters of leafy
// blobs shaded as if lit from above and in front, so a tree reads as round
// from any side it is seen.
#include <algorithm>
#include <cmath>

#include "dress.h"
#include "mkdata.h"

const PlantKind kPlants[] = {
    {"tree-oak.png", 1.0f, 26, 40, true},
    {"tree-fir.png", 0.5f, 32, 52, true},
    {"tree-birch.png", 0.5f, 24, 36, true},
    {"bush-round.png", 2.0f, 4, 7, false},
    {"bush-broom.png", 2.0f, 3.5f, 6, false},
};
const int kPlantCount = (int)(sizeof kPlants / sizeof kPlants[0]);

namespace {

const uint32_t kSeed = 0x7EE5u;
const Rgba kBark = rgb(78, 60, 44), kBirchBark = rgb(226, 224, 212);
const Rgba kOakLeaf = rgb(64, 104, 40), kFirNeedle = rgb(34, 68, 46), kBirchLeaf = rgb(104, 140, 54);
const Rgba kBushLeaf = rgb(58, 96, 42), kBroomLeaf = rgb(70, 102, 38), kBroomFlower = rgb(236, 196, 40);

// A leafy blob: its edge frayed by noise, shaded by a sphere normal lit
// from the upper left and the front; the blob is darker the deeper it sits
// in the crown (depth 0 outside, 1 at the core).
void leaf_blob(Canvas* c, float cx, float cy, float r, Rgba leaf, float depth, uint32_t seed) {
  const float light[3] = {-0.45f, -0.6f, 0.66f};
  for (int y = (int)(cy - r * 1.3f); y <= (int)(cy + r * 1.3f); y++)
    for (int x = (int)(cx - r * 1.3f); x <= (int)(cx + r * 1.3f); x++) {
      if (x < 0 || y < 0 || x >= c->width || y >= c->height) continue;
      float dx = (x + 0.5f - cx) / r, dy = (y + 0.5f - cy) / r;
      float d = std::sqrt(dx * dx + dy * dy);
      // Leaves: small-scale noise both frays the outline and speckles it.
      float leaves = fbm(x / 3.0f, y / 3.0f, 4096, 3, 0.5f, seed);
      float edge = 1 - d + 0.35f * leaves;
      if (edge <= 0) continue;
      float nz = std::sqrt(std::max(0.0f, 1 - std::min(1.0f, d * d)));
      float lit = std::max(0.0f, dx * light[0] + dy * light[1] + nz * light[2]);
      float k = (0.45f + 0.75f * lit) * (1 - 0.35f * depth) * (0.85f + 0.3f * hash01(x, y, seed + 1));
      Rgba col = scale(leaf, k);
      col.g *= 1 + 0.08f * leaves;  // sunlit leaves a touch yellower
      blend(c, x, y, Rgba{col.r, col.g, col.b, 1}, std::min(1.0f, edge * 6));
    }
}

// Crown blobs scattered in an ellipse, the inner ones first (darker), the
// outer ones over them.
void crown(Canvas* c, float cx, float cy, float rx, float ry, float blob, int count, Rgba leaf, uint32_t seed) {
  for (int pass = 0; pass < 2; pass++)
    for (int i = 0; i < count; i++) {
      float a = hash01(i, 1, seed) * 2 * (float)M_PI, t = std::sqrt(hash01(i, 2, seed));
      bool inner = t < 0.55f;
      if (inner != (pass == 0)) continue;
      float r = blob * (0.7f + 0.6f * hash01(i, 3, seed));
      leaf_blob(c, cx + std::cos(a) * rx * t, cy + std::sin(a) * ry * t, r, leaf, inner ? 1 - t : 0.2f * (1 - t),
                seed + 10 + i);
    }
}

// A tapering trunk or branch with bark grain.
void limb(Canvas* c, float x0, float y0, float x1, float y1, float r0, float r1, Rgba bark, uint32_t seed) {
  int steps = (int)(std::hypot(x1 - x0, y1 - y0) / 1.5f) + 1;
  for (int i = 0; i < steps; i++) {
    float t = (float)i / steps, u = (float)(i + 1) / steps;
    float r = r0 + (r1 - r0) * t;
    Rgba b = scale(bark, 0.8f + 0.35f * hash01(i, 0, seed));
    fill_capsule(c, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, x0 + (x1 - x0) * u, y0 + (y1 - y0) * u, r, b);
  }
  // The shaded side.
  fill_capsule(c, x0 + r0 * 0.45f, y0, x1 + r1 * 0.45f, y1, std::max(0.5f, r1 * 0.5f), rgb(20, 14, 10, 0.35f));
}

Canvas oak() {
  Canvas c = canvas_make(256, 256, 4, Rgba{kOakLeaf.r, kOakLeaf.g, kOakLeaf.b, 0});
  limb(&c, 128, 256, 124, 140, 11, 7, kBark, kSeed);
  for (int i = 0; i < 6; i++) {
    float side = i % 2 ? 1.0f : -1.0f, y = 175 - i * 12.0f;
    limb(&c, 126, y, 126 + side * (40 + 10 * hash01(i, 0, kSeed)), y - 45, 4.5f, 1.5f, kBark, kSeed + i);
  }
  crown(&c, 128, 100, 104, 78, 24, 70, kOakLeaf, kSeed + 100);
  return c;
}

// Tiers of drooping boughs, narrow at the top, over a short bare trunk.
Canvas fir() {
  Canvas c = canvas_make(128, 256, 4, Rgba{kFirNeedle.r, kFirNeedle.g, kFirNeedle.b, 0});
  limb(&c, 64, 256, 64, 20, 6, 2, kBark, kSeed + 200);
  for (int tier = 0; tier < 9; tier++) {
    float top = 6 + tier * 24.0f, width = 10 + tier * 6.2f;
    for (int y = (int)top; y < std::min(246.0f, top + 40); y++)
      for (int x = 0; x < 128; x++) {
        float t = (y - top) / 40, dx = std::fabs(x + 0.5f - 64) / width;
        // Bough tips droop: the outline falls towards the tier's sides.
        float jag = 0.12f * fbm(x / 2.5f, y / 2.5f, 4096, 2, 0.5f, kSeed + tier);
        float inside = t - dx * dx * 0.55f + jag;
        if (inside <= 0 || dx > 1 + jag) continue;
        float shade = 0.55f + 0.5f * (1 - t) * (x < 64 ? 1.0f : 0.75f);
        Rgba col = scale(kFirNeedle, shade * (0.85f + 0.3f * hash01(x, y, kSeed + 300)));
        blend(&c, x, y, Rgba{col.r, col.g, col.b, 1}, std::min(1.0f, inside * 8) * std::min(1.0f, (1 + jag - dx) * 8));
      }
  }
  return c;
}

// A slim white trunk with dark marks under a light, open crown.
Canvas birch() {
  Canvas c = canvas_make(128, 256, 4, Rgba{kBirchLeaf.r, kBirchLeaf.g, kBirchLeaf.b, 0});
  limb(&c, 64, 256, 62, 60, 5, 3, kBirchBark, kSeed + 400);
  for (int i = 0; i < 14; i++) {
    float y = 250 - hash01(i, 0, kSeed + 401) * 180, x = 62 + (256 - y) * -0.01f;
    fill_rect(&c, x - 4, y, x + 2 + 3 * hash01(i, 1, kSeed + 401), y + 2, rgb(40, 36, 32, 0.9f));
  }
  for (int i = 0; i < 4; i++) {
    float side = i % 2 ? 1.0f : -1.0f, y = 150 - i * 22.0f;
    limb(&c, 63, y, 63 + side * 26, y - 40, 2.5f, 1, kBirchBark, kSeed + 410 + i);
  }
  crown(&c, 64, 96, 46, 80, 9, 130, kBirchLeaf, kSeed + 420);
  return c;
}

Canvas bush(Rgba leaf, bool flowers, uint32_t seed) {
  Canvas c = canvas_make(128, 64, 4, Rgba{leaf.r, leaf.g, leaf.b, 0});
  crown(&c, 64, 38, 50, 18, 15, 30, leaf, seed);
  if (flowers)
    for (int i = 0; i < 160; i++) {
      float x = 14 + hash01(i, 0, seed + 1) * 100, y = 16 + hash01(i, 1, seed + 1) * 42;
      if (c.at((int)x, (int)y).a < 0.9f) continue;
      fill_disc(&c, x, y, 1.1f, scale(kBroomFlower, 0.8f + 0.3f * hash01(i, 2, seed + 1)));
    }
  return c;
}

}  // namespace

bool dress_plants(const std::string& outdir) {
  std::string dir = std::string(kDressFolder) + "/";
  bool ok = art_write_png(outdir, dir + kPlants[0].file, oak());
  ok = art_write_png(outdir, dir + kPlants[1].file, fir()) && ok;
  ok = art_write_png(outdir, dir + kPlants[2].file, birch()) && ok;
  ok = art_write_png(outdir, dir + kPlants[3].file, bush(kBushLeaf, false, kSeed + 500)) && ok;
  return art_write_png(outdir, dir + kPlants[4].file, bush(kBroomLeaf, true, kSeed + 600)) && ok;
}
