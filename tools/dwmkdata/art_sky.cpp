// The default sky: five faces of a cube around the camera ("@sky-n.ppm",
// "-e", "-s", "-w", "-u") and the environment map ("@sky-env.ppm", an
// angular map: its centre looks straight up, its rim straight down). Every
// pixel is coloured from its view direction, so the faces meet without
// seams and the reflections match the sky.
//
// Face layout, seen from inside the cube: the side faces have up at the top
// of the picture, and their right edge is the next face clockwise seen from
// above (north z = -1 has east x = +1 on its right); the up face has north
// at the top of the picture and east on the right.
#include <algorithm>
#include <cmath>

#include "art.h"
#include "mkdata.h"

namespace {

const int kFace = 256;                       // pixels a side of each face
const Rgba kZenith = rgb(58, 108, 186);      // straight up
const Rgba kHorizon = rgb(196, 208, 214);    // haze at eye level, the ground's fog
const Rgba kFarGround = rgb(150, 146, 126);  // hazy land just below the horizon
const Rgba kNearGround = rgb(104, 96, 74);   // looking down
const Rgba kHills = rgb(112, 128, 108);     // distant tree-covered hills, hazed
const float kHillHeight = 0.12f;             // tallest hill, as the sine of its elevation
const float kCloudCover = 0.1f;              // noise level above which there is cloud
const float kSun[3] = {0.57735f, 0.57735f, 0.57735f};  // the default light comes from (1, 1, 1)
const uint32_t kSeed = 0x51C7u;

float clouds(float x, float y, float z) {
  if (y < 0.02f) return 0;
  // Clouds on a flat layer: where the view ray meets it.
  float u = x / y * 0.9f, v = z / y * 0.9f;
  float n = fbm(u + 50, v + 50, 4096, 5, 0.55f, kSeed);
  float cover = smoothstep(kCloudCover, kCloudCover + 0.25f, n);
  return cover * smoothstep(0.02f, 0.25f, y);  // thin out towards the horizon
}

Rgba sky_colour(float x, float y, float z) {
  float len = std::sqrt(x * x + y * y + z * z);
  x /= len, y /= len, z /= len;
  // Hills along the horizon; their outline repeats once around.
  float around = (std::atan2(z, x) / (2 * (float)M_PI) + 0.5f) * 32;
  float hill = kHillHeight * (0.35f + 0.65f * (0.5f + 0.5f * fbm(around, 0.5f, 32, 4, 0.5f, kSeed + 9)));
  if (y >= 0 && y < hill) return mix(kHills, kHorizon, 0.15f + 0.45f * (y / hill));
  if (y < 0) {
    float t = smoothstep(0, 0.35f, -y);
    return mix(mix(kHorizon, kFarGround, smoothstep(0, 0.04f, -y)), kNearGround, t);
  }
  Rgba c = mix(kHorizon, kZenith, std::pow(y, 0.55f));
  float sun = std::max(0.0f, x * kSun[0] + y * kSun[1] + z * kSun[2]);
  c = mix(c, rgb(255, 250, 235), std::pow(sun, 64.0f) * 0.8f + std::pow(sun, 2000.0f));
  float cloud = clouds(x, y, z);
  if (cloud > 0) {
    // Lit tops, grey undersides where the cloud is thick.
    float thick = smoothstep(0.3f, 1.0f, cloud);
    Rgba body = mix(rgb(250, 250, 250), rgb(170, 176, 186), thick * 0.6f);
    c = mix(c, body, cloud * 0.9f);
  }
  return c;
}

using Direction = void (*)(float u, float v, float* x, float* y, float* z);

Canvas face(Direction dir) {
  Canvas c = canvas_make(kFace, kFace, 3, Rgba{0, 0, 0, 1});
  for (int j = 0; j < kFace; j++)
    for (int i = 0; i < kFace; i++) {
      float x, y, z;
      dir((i + 0.5f) / kFace * 2 - 1, (j + 0.5f) / kFace * 2 - 1, &x, &y, &z);
      c.at(i, j) = sky_colour(x, y, z);
    }
  return c;
}

Canvas environment() {
  Canvas c = canvas_make(kFace, kFace, 3, Rgba{0, 0, 0, 1});
  for (int j = 0; j < kFace; j++)
    for (int i = 0; i < kFace; i++) {
      float dx = (i + 0.5f) / kFace - 0.5f, dz = (j + 0.5f) / kFace - 0.5f;
      float r = std::sqrt(dx * dx + dz * dz), theta = std::min(r, 0.5f) * 2 * (float)M_PI;
      float s = r > 0 ? std::sin(theta) / r : 0;
      c.at(i, j) = sky_colour(dx * s, std::cos(theta), dz * s);
    }
  return c;
}

}  // namespace

bool mk_art_sky(const std::string& outdir) {
  // u runs left to right, v top to bottom, both -1..1.
  bool ok = art_write_ppm(outdir, "sky-n.ppm", face([](float u, float v, float* x, float* y, float* z) {
    *x = u, *y = -v, *z = -1;
  }));
  ok = art_write_ppm(outdir, "sky-e.ppm", face([](float u, float v, float* x, float* y, float* z) {
         *x = 1, *y = -v, *z = u;
       })) && ok;
  ok = art_write_ppm(outdir, "sky-s.ppm", face([](float u, float v, float* x, float* y, float* z) {
         *x = -u, *y = -v, *z = 1;
       })) && ok;
  ok = art_write_ppm(outdir, "sky-w.ppm", face([](float u, float v, float* x, float* y, float* z) {
         *x = -1, *y = -v, *z = -u;
       })) && ok;
  ok = art_write_ppm(outdir, "sky-u.ppm", face([](float u, float v, float* x, float* y, float* z) {
         *x = u, *y = 1, *z = v;
       })) && ok;
  ok = art_write_ppm(outdir, "sky-env.ppm", environment()) && ok;
  return ok;
}
