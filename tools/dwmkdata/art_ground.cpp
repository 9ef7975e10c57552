// Ground textures of the surface table ("@ground/<name>.png") and the roost
// clod ("@roost.png"). Every ground picture tiles: all noise repeats with
// the picture and strokes wrap around its edges.
#include <cmath>

#include "art.h"
#include "mkdata.h"
#include "track_gen.h"

namespace {

const int kSize = 256;            // texels a side of a ground texture
const uint32_t kSeed = 0x6D1B7u;  // changes every pattern at once
// Base colours: sun-baked hard-pack, dark moist loam, pale sand, turf, pad.
const Rgba kHardpack = rgb(150, 118, 84), kLoam = rgb(92, 68, 46), kSand = rgb(206, 184, 140);
const Rgba kGrassDark = rgb(54, 86, 34), kGrassLight = rgb(112, 150, 62), kConcrete = rgb(158, 156, 150);
const float kPebbleDensity = 0.004f;  // pebbles per texel on dirt

// Colour with noise-driven brightness: large blotches plus fine grain.
Canvas mottled(Rgba base, float blotch, float grain, uint32_t seed) {
  Canvas c = canvas_make(kSize, kSize, 3, base);
  for (int y = 0; y < kSize; y++)
    for (int x = 0; x < kSize; x++) {
      float big = fbm(x / 32.0f, y / 32.0f, kSize / 32, 4, 0.5f, seed);
      float fine = hash01(x, y, seed + 7) * 2 - 1;
      c.at(x, y) = scale(base, 1 + blotch * big + grain * fine);
    }
  return c;
}

void pebbles(Canvas* c, float density, Rgba tint, uint32_t seed) {
  int count = (int)(density * kSize * kSize);
  for (int i = 0; i < count; i++) {
    float x = hash01(i, 1, seed) * kSize, y = hash01(i, 2, seed) * kSize;
    float r = 0.8f + 1.8f * hash01(i, 3, seed) * hash01(i, 4, seed);
    Rgba stone = scale(tint, 0.75f + 0.5f * hash01(i, 5, seed));
    fill_disc(c, x + 0.6f, y + 0.8f, r, rgb(0, 0, 0, 0.35f), true);  // shadow
    fill_disc(c, x, y, r, stone, true);
    fill_disc(c, x - r * 0.3f, y - r * 0.3f, r * 0.4f, scale(stone, 1.25f), true);
  }
}

Canvas hardpack() {
  Canvas c = mottled(kHardpack, 0.12f, 0.06f, kSeed);
  // Fine cracks where the crust dried: thin dark lines along noise ridges.
  for (int y = 0; y < kSize; y++)
    for (int x = 0; x < kSize; x++) {
      float n = fbm(x / 16.0f, y / 16.0f, kSize / 16, 3, 0.5f, kSeed + 40);
      float ridge = 1 - std::fabs(n) * 18;
      if (ridge > 0) c.at(x, y) = mix(c.at(x, y), scale(kHardpack, 0.6f), ridge * 0.5f);
    }
  pebbles(&c, kPebbleDensity, rgb(170, 160, 140), kSeed + 1);
  return c;
}

Canvas loam() {
  Canvas c = mottled(kLoam, 0.22f, 0.08f, kSeed + 10);
  // Clods: lighter crumbs with a dark side.
  for (int i = 0; i < 900; i++) {
    float x = hash01(i, 1, kSeed + 11) * kSize, y = hash01(i, 2, kSeed + 11) * kSize;
    float r = 1 + 2.2f * hash01(i, 3, kSeed + 11);
    fill_disc(&c, x + 0.8f, y + 0.8f, r, rgb(30, 20, 12, 0.5f), true);
    fill_disc(&c, x, y, r, scale(kLoam, 1.15f + 0.2f * hash01(i, 4, kSeed + 11)), true);
  }
  pebbles(&c, kPebbleDensity * 0.3f, rgb(140, 130, 115), kSeed + 12);
  return c;
}

Canvas sand() {
  Canvas c = mottled(kSand, 0.06f, 0.1f, kSeed + 20);
  // Wind ripples: a whole number of waves across the tile, bent by noise.
  for (int y = 0; y < kSize; y++)
    for (int x = 0; x < kSize; x++) {
      float bend = fbm(x / 64.0f, y / 64.0f, kSize / 64, 3, 0.5f, kSeed + 21) * 2.5f;
      float wave = std::sin(2 * (float)M_PI * (12.0f * (x + 0.25f * y) / kSize) + bend);
      c.at(x, y) = scale(c.at(x, y), 1 + 0.05f * wave);
    }
  return c;
}

// Broad patches of tint over the tile, where smooth noise rises from lo to
// hi, covering at most `amount` of the colour beneath.
void patches(Canvas* c, Rgba tint, float lo, float hi, float amount, uint32_t seed) {
  for (int y = 0; y < kSize; y++)
    for (int x = 0; x < kSize; x++) {
      float m = smoothstep(lo, hi, fbm(x / 64.0f, y / 64.0f, kSize / 64, 3, 0.5f, seed));
      c->at(x, y) = mix(c->at(x, y), tint, m * amount);
    }
}

Canvas grass() {
  Canvas c = mottled(kGrassDark, 0.2f, 0.05f, kSeed + 30);
  // Bare patches show the soil through.
  patches(&c, scale(kLoam, 1.1f), 0.35f, 0.6f, 0.7f, kSeed + 31);
  // Blades: short strokes leaning mostly one way.
  for (int i = 0; i < 5000; i++) {
    float x = hash01(i, 1, kSeed + 32) * kSize, y = hash01(i, 2, kSeed + 32) * kSize;
    float angle = -1.2f + 0.9f * (hash01(i, 3, kSeed + 32) - 0.5f), len = 3 + 4 * hash01(i, 4, kSeed + 32);
    Rgba blade = mix(kGrassDark, kGrassLight, hash01(i, 5, kSeed + 32));
    fill_capsule(&c, x, y, x + std::cos(angle) * len, y + std::sin(angle) * len, 0.55f, blade, true);
  }
  return c;
}

Canvas concrete() {
  Canvas c = mottled(kConcrete, 0.07f, 0.1f, kSeed + 40);
  // Oil stains and tyre marks from the pits.
  patches(&c, scale(kConcrete, 0.7f), 0.3f, 0.7f, 0.5f, kSeed + 41);
  // A saw-cut joint along two edges makes a slab of each tile.
  for (int i = 0; i < kSize; i++) {
    c.at(i, 0) = c.at(0, i) = scale(kConcrete, 0.55f);
    c.at(i, 1) = mix(c.at(i, 1), scale(kConcrete, 1.15f), 0.5f);
    c.at(1, i) = mix(c.at(1, i), scale(kConcrete, 1.15f), 0.5f);
  }
  pebbles(&c, kPebbleDensity * 0.5f, rgb(120, 118, 112), kSeed + 42);
  return c;
}

// A clump of clods thrown up by a spinning wheel. Nearly white so the
// surface's roost colour tints it.
Canvas roost() {
  Canvas c = canvas_make(64, 64, 4, Rgba{1, 1, 1, 0});
  for (int i = 0; i < 40; i++) {
    float a = hash01(i, 1, kSeed + 50) * 2 * (float)M_PI, d = 20 * std::sqrt(hash01(i, 2, kSeed + 50));
    float r = 2 + 5 * hash01(i, 3, kSeed + 50) * (1 - d / 26);
    float shade = 0.7f + 0.3f * hash01(i, 4, kSeed + 50);
    fill_disc(&c, 32 + std::cos(a) * d, 32 + std::sin(a) * d, r, Rgba{shade, shade, shade, 0.9f});
  }
  return c;
}

Canvas surface_picture(int surface) {
  switch (surface) {
    case SURF_HARDPACK: return hardpack();
    case SURF_LOAM: return loam();
    case SURF_SAND: return sand();
    case SURF_GRASS: return grass();
    default: return concrete();
  }
}

// A transition tile's texture: the surface laid over the base at half size.
// The bake weighs it by the tile's corner layout, so one picture serves
// every layout. With tufts its alpha is ragged (mostly opaque, with holes
// where the base shows through), so turf thins out into the dirt instead
// of fading; dirt into dirt simply fades.
Canvas transition_picture(const Canvas& over, bool tufts, uint32_t seed) {
  int half = kSize / 2;
  Canvas c = canvas_make(half, half, 4, Rgba{0, 0, 0, 0});
  for (int y = 0; y < half; y++)
    for (int x = 0; x < half; x++) {
      Rgba sum = {0, 0, 0, 0};
      for (int k = 0; k < 4; k++) {
        const Rgba& p = over.at(2 * x + (k & 1), 2 * y + (k >> 1));
        sum = {sum.r + p.r / 4, sum.g + p.g / 4, sum.b + p.b / 4, 0};
      }
      float n = fbm(x / 16.0f, y / 16.0f, half / 16, 4, 0.55f, seed);
      sum.a = tufts ? smoothstep(-0.5f, -0.1f, n) : 1.0f;
      c.at(x, y) = sum;
    }
  return c;
}

bool write_transitions(const std::string& outdir) {
  bool ok = true;
  for (int p = 0; p < kGenTransitionPairCount; p++) {
    const GenTransitionPair& pair = kGenTransitionPairs[p];
    bool tufts = pair.second == SURF_GRASS;
    Canvas picture = transition_picture(surface_picture(pair.second), tufts, kSeed + 60 + (uint32_t)p);
    for (int bits = 1; bits <= 14; bits++) {
      int surface = gen_transition_surface(pair.first, pair.second, bits);
      ok = art_write_png(outdir, "ground/" + gen_transition_stem(surface) + ".png", picture) && ok;
    }
  }
  return ok;
}

}  // namespace

bool mk_art_ground(const std::string& outdir) {
  bool ok = art_write_png(outdir, "ground/hardpack.png", hardpack());
  ok = art_write_png(outdir, "ground/loam.png", loam()) && ok;
  ok = art_write_png(outdir, "ground/sand.png", sand()) && ok;
  ok = art_write_png(outdir, "ground/grass.png", grass()) && ok;
  ok = art_write_png(outdir, "ground/concrete.png", concrete()) && ok;
  ok = write_transitions(outdir) && ok;
  ok = art_write_png(outdir, "roost.png", roost()) && ok;
  Canvas white = canvas_make(4, 4, 3, Rgba{1, 1, 1, 1});
  ok = art_write_png(outdir, "colors/white.png", white) && ok;
  return ok;
}
