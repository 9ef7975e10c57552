// Ground marks for Rabbit Hill's decals: a damp patch left by the water
// truck, black tyre streaks of practice starts on the concrete pad, and a
// scar of thrown dirt where riders roost out of a berm. Each fades out to a
// transparent rim, so it lies on the ground without a visible edge, and looks
// right at any angle it is laid.
#include <algorithm>
#include <cmath>

#include "dress.h"
#include "mkdata.h"

const char* const kMarkArt[3] = {"mark-wet.png", "mark-tyres.png", "mark-roost.png"};

namespace {

const uint32_t kSeed = 0x3A2Cu;
const int kSize = 128;

// Opacity falling to 0 at the rim of the ellipse that fills the picture,
// frayed by noise.
float rim(int x, int y, int w, int h, float fray, uint32_t seed) {
  float dx = (x + 0.5f) / w * 2 - 1, dy = (y + 0.5f) / h * 2 - 1;
  float d = std::sqrt(dx * dx + dy * dy) + fray * fbm(x / 16.0f, y / 16.0f, 4096, 3, 0.5f, seed);
  return 1 - smoothstep(0.55f, 0.95f, d);
}

Canvas wet() {
  Canvas c = canvas_make(kSize, kSize, 4, rgb(60, 44, 30, 0));
  for (int y = 0; y < kSize; y++)
    for (int x = 0; x < kSize; x++) {
      float a = rim(x, y, kSize, kSize, 0.35f, kSeed) * (0.55f + 0.1f * hash01(x, y, kSeed + 1));
      c.at(x, y) = Rgba{60 / 255.0f, 44 / 255.0f, 30 / 255.0f, a};
    }
  return c;
}

// Two dark streaks with a tread pattern, along the picture's height.
Canvas tyres() {
  Canvas c = canvas_make(32, kSize, 4, rgb(24, 22, 20, 0));
  for (int y = 0; y < kSize; y++)
    for (int x = 0; x < 32; x++) {
      float along = 1 - smoothstep(0.6f, 1.0f, std::fabs((y + 0.5f) / kSize * 2 - 1));
      float streak = 0;
      for (float cx : {9.0f, 23.0f}) streak = std::max(streak, 1 - smoothstep(2.5f, 4.5f, std::fabs(x + 0.5f - cx)));
      float tread = 0.75f + 0.25f * (((y / 3) + (x / 2)) % 2);
      c.at(x, y).a = streak * along * tread * (0.6f + 0.3f * hash01(x, y, kSeed + 2));
    }
  return c;
}

// Clods and a dark spray fanning out from one end.
Canvas roost_scar() {
  Canvas c = canvas_make(kSize, kSize, 4, rgb(80, 58, 38, 0));
  for (int y = 0; y < kSize; y++)
    for (int x = 0; x < kSize; x++) {
      float a = rim(x, y, kSize, kSize, 0.5f, kSeed + 3) * 0.45f * (1 - (float)y / kSize * 0.6f);
      c.at(x, y) = Rgba{80 / 255.0f, 58 / 255.0f, 38 / 255.0f, a};
    }
  for (int i = 0; i < 180; i++) {
    float t = hash01(i, 0, kSeed + 4), spread = (hash01(i, 1, kSeed + 4) - 0.5f) * (0.3f + t);
    float x = kSize / 2.0f + spread * kSize * 0.7f, y = 10 + t * (kSize - 24);
    fill_disc(&c, x, y, 1 + 2.5f * hash01(i, 2, kSeed + 4), rgb(70, 50, 32, 0.85f));
  }
  return c;
}

}  // namespace

bool dress_marks(const std::string& outdir) {
  std::string dir = std::string(kDressFolder) + "/";
  bool ok = art_write_png(outdir, dir + kMarkArt[0], wet());
  ok = art_write_png(outdir, dir + kMarkArt[1], tyres()) && ok;
  return art_write_png(outdir, dir + kMarkArt[2], roost_scar()) && ok;
}
