// Rabbit Hill's sky and light: a late-morning sky cube with soft cumulus,
// wooded hills on the horizon under a haze that the fog repeats, the sun
// where the ground's shading has it, an environment map, the lens-flare
// pictures and the lighting file that names them all.
//
// Face layout (as the default sky): side faces have up at the top of the
// picture and the next face clockwise seen from above on their right; the up
// face has north at the top and east on the right.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "dress.h"
#include "mkdata.h"

const char* const kDressFolder = "tracks/rabbithill";
const float kDressSun[3] = {0.57735027f, 0.57735027f, 0.57735027f};
const Rgba kDressHaze = rgb(204, 214, 222);

std::string dress_name(const std::string& file) { return std::string("@") + kDressFolder + "/" + file; }

namespace {

const int kFace = 512;                         // pixels a side of each face
const Rgba kZenith = rgb(62, 116, 196);        // straight up
const Rgba kFarRidge = rgb(146, 164, 168);     // the farthest hills, nearly haze
const Rgba kNearRidge = rgb(78, 104, 80);      // wooded hills nearer by
const Rgba kLand = rgb(118, 126, 96);          // hazy country below the horizon
const float kCloudCover = -0.04f;               // noise level above which there is cloud
const float kSunRadius = 0.9994f;              // cosine of the sun disc's radius (2 degrees)
const float kFogDensity = 0.0006f;             // half the light is lost over 1,150 ft
const float kNear = 0.5f, kFar = 3000.0f;      // ft, clip planes
const uint32_t kSeed = 0xD7E55u;

// Cloud density where the view ray meets a flat cloud layer; none near the
// sun so its disc stays bright for the lens flare.
float cloud_density(float x, float y, float z) {
  if (y < 0.015f) return 0;
  float u = x / y * 0.4f + 40, v = z / y * 0.4f + 40;
  float n = fbm(u, v, 4096, 6, 0.52f, kSeed);
  float puff = smoothstep(kCloudCover, kCloudCover + 0.3f, n);
  float sun = x * kDressSun[0] + y * kDressSun[1] + z * kDressSun[2];
  return puff * smoothstep(0.015f, 0.2f, y) * (1 - smoothstep(0.985f, 0.995f, sun));
}

// Lit from above and towards the sun, grey beneath where the cloud is thick.
Rgba cloud_over(Rgba sky, float x, float y, float z) {
  float d = cloud_density(x, y, z);
  if (d <= 0) return sky;
  // Density a little way towards the sun: more there means this side is in
  // the cloud's own shade.
  float ahead = cloud_density(x + kDressSun[0] * 0.03f, y + kDressSun[1] * 0.03f, z + kDressSun[2] * 0.03f);
  float shade = std::clamp(0.5f + (d - ahead) * 2.5f, 0.0f, 1.0f);
  Rgba body = mix(rgb(168, 174, 188), rgb(252, 252, 250), shade);
  // Far clouds sink into the haze.
  body = mix(body, kDressHaze, 1 - smoothstep(0.02f, 0.3f, y));
  return mix(sky, body, std::min(1.0f, d * 1.1f));
}

// Height of a ridge line (sine of elevation) around the horizon.
float ridge(float x, float z, float height, uint32_t seed) {
  float around = (std::atan2(z, x) / (2 * (float)M_PI) + 0.5f) * 48;
  return height * (0.3f + 0.7f * (0.5f + 0.5f * fbm(around, 0.5f, 48, 5, 0.5f, seed)));
}

Rgba sky_colour(float x, float y, float z) {
  float len = std::sqrt(x * x + y * y + z * z);
  x /= len, y /= len, z /= len;
  if (y < 0) return mix(mix(kDressHaze, kLand, smoothstep(0, 0.05f, -y)), scale(kLand, 0.8f), smoothstep(0.05f, 0.4f, -y));
  // Ridges: their feet sink into the ground haze, their crests stand out.
  float near_top = ridge(x, z, 0.06f, kSeed + 3), far_top = ridge(x, z, 0.1f, kSeed + 7);
  if (y < near_top) return mix(kNearRidge, kDressHaze, 1 - 0.75f * std::sqrt(y / near_top));
  if (y < far_top) return mix(kFarRidge, kDressHaze, 0.7f - 0.35f * y / far_top);
  // Blue overhead, paling through the haze to the horizon.
  Rgba c = mix(kDressHaze, kZenith, std::pow(std::min(1.0f, (y - far_top * 0.5f) * 1.2f), 0.5f));
  c = cloud_over(c, x, y, z);
  float sun = x * kDressSun[0] + y * kDressSun[1] + z * kDressSun[2];
  if (sun > 0) {
    float glow = std::pow(sun, 48.0f) * 0.45f + std::pow(sun, 600.0f) * 0.5f;
    c = mix(c, rgb(255, 248, 226), std::min(1.0f, glow));
    if (sun > kSunRadius) c = rgb(255, 255, 250);
  }
  return c;
}

// Each face: the direction through its middle, and the directions in which
// the picture's right and downward edges lie.
struct FaceAxes {
  const char* file;
  float forward[3], right[3], down[3];
};
const FaceAxes kFaces[5] = {
    {"sky-n.ppm", {0, 0, -1}, {1, 0, 0}, {0, -1, 0}},
    {"sky-e.ppm", {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {"sky-s.ppm", {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}},
    {"sky-w.ppm", {-1, 0, 0}, {0, 0, -1}, {0, -1, 0}},
    {"sky-u.ppm", {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
};

Canvas face(const FaceAxes& f) {
  Canvas c = canvas_make(kFace, kFace, 3, Rgba{0, 0, 0, 1});
  for (int j = 0; j < kFace; j++)
    for (int i = 0; i < kFace; i++) {
      float u = (i + 0.5f) / kFace * 2 - 1, v = (j + 0.5f) / kFace * 2 - 1;
      float d[3];
      for (int k = 0; k < 3; k++) d[k] = f.forward[k] + f.right[k] * u + f.down[k] * v;
      c.at(i, j) = sky_colour(d[0], d[1], d[2]);
    }
  return c;
}

// Angular map for reflections: the centre looks straight up, the rim down.
Canvas environment() {
  const int size = 256;
  Canvas c = canvas_make(size, size, 3, Rgba{0, 0, 0, 1});
  for (int j = 0; j < size; j++)
    for (int i = 0; i < size; i++) {
      float dx = (i + 0.5f) / size - 0.5f, dz = (j + 0.5f) / size - 0.5f;
      float r = std::sqrt(dx * dx + dz * dz), theta = std::min(r, 0.5f) * 2 * (float)M_PI;
      float s = r > 0 ? std::sin(theta) / r : 0;
      c.at(i, j) = sky_colour(dx * s, std::cos(theta), dz * s);
    }
  return c;
}

// Lens-flare pictures: white light whose strength is the alpha (the flare
// is added with source alpha).
Canvas flare(float (*strength)(float r, float angle)) {
  const int size = 128;
  Canvas c = canvas_make(size, size, 4, Rgba{1, 1, 1, 0});
  for (int j = 0; j < size; j++)
    for (int i = 0; i < size; i++) {
      float dx = (i + 0.5f) / size * 2 - 1, dy = (j + 0.5f) / size * 2 - 1;
      float a = std::clamp(strength(std::sqrt(dx * dx + dy * dy), std::atan2(dy, dx)), 0.0f, 1.0f);
      c.at(i, j) = Rgba{1, 1, 1, a};
    }
  return c;
}

float sun_glow(float r, float angle) {
  float rays = 0.5f + 0.5f * std::cos(angle * 12) * std::cos(angle * 5);
  return (std::exp(-r * r * 18) + 0.35f * std::exp(-r * 4) * rays) * (1 - smoothstep(0.8f, 1.0f, r));
}
float ring(float r, float) { return 0.7f * std::exp(-(r - 0.8f) * (r - 0.8f) * 300) + 0.08f * (1 - smoothstep(0.6f, 0.85f, r)); }
float hexagon(float r, float angle) {
  float edge = std::cos((float)M_PI / 6) / std::cos(std::fmod(std::fabs(angle), (float)M_PI / 3) - (float)M_PI / 6);
  return 0.55f * (1 - smoothstep(0.85f * edge, 0.95f * edge, r)) * (0.6f + 0.4f * r / edge);
}

struct FlareElement {
  float a, b;            // placement: a x (y, -x) + b x (x, y)
  float r, g, bl;        // colour
  float size;            // half-size at unit distance
  const char* texture;
};
const FlareElement kFlare[] = {
    {0, 1.0f, 1.0f, 0.95f, 0.85f, 0.22f, "flare-sun.png"},   {0, 0.55f, 0.45f, 0.6f, 1.0f, 0.035f, "flare-hex.png"},
    {0, 0.25f, 0.5f, 0.9f, 0.5f, 0.02f, "flare-hex.png"},    {0, -0.1f, 1.0f, 0.75f, 0.45f, 0.07f, "flare-ring.png"},
    {0, -0.4f, 0.45f, 0.55f, 1.0f, 0.045f, "flare-hex.png"}, {0, -0.7f, 0.9f, 0.55f, 0.35f, 0.11f, "flare-ring.png"},
    {0, -1.05f, 0.5f, 0.8f, 0.6f, 0.06f, "flare-hex.png"},
};

void line(std::string* out, const char* format, double a = 0, double b = 0, double c = 0, double d = 0) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b, c, d);
  *out += text;
}

}  // namespace

std::string dress_lighting_text() {
  std::string out;
  line(&out, "sun_vector [%f %f %f]\n", kDressSun[0], kDressSun[1], kDressSun[2]);
  // Sun and ambient are those the ground's shading was baked with, so ruts
  // re-shaded during a race match the ground around them.
  line(&out, "sun_color [%f %f %f]\n", 1.0, 1.0, 1.0);
  line(&out, "ambient [%f %f %f]\n", 0.5, 0.5, 0.5);
  line(&out, "global_ambient [%f %f %f]\n", 0.22, 0.23, 0.26);
  line(&out, "fog [%f %f %f] %f\n", kDressHaze.r, kDressHaze.g, kDressHaze.b, kFogDensity);
  line(&out, "near_plane %f\n", kNear);
  line(&out, "far_plane %f\n", kFar);
  // With shaders the ground is lit per pixel from the same sun.
  line(&out, "dynamic_lighting %.0f\n", 1);
  const char* keys[5] = {"sky_n", "sky_e", "sky_s", "sky_w", "sky_u"};
  for (int i = 0; i < 5; i++) out += std::string(keys[i]) + " " + dress_name(kFaces[i].file) + "\n";
  out += "sky_env " + dress_name("sky-env.ppm") + "\n";
  for (const FlareElement& e : kFlare) {
    line(&out, "flare_element [%f %f]", e.a, e.b);
    line(&out, " [%f %f %f]", e.r, e.g, e.bl);
    line(&out, " %f ", e.size);
    out += dress_name(e.texture) + "\n";
  }
  line(&out, "flare_vector [%f %f %f]\n", kDressSun[0], kDressSun[1], kDressSun[2]);
  return out;
}

bool dress_sky(const std::string& outdir) {
  std::string dir = std::string(kDressFolder) + "/";
  bool ok = true;
  for (const FaceAxes& f : kFaces) ok = art_write_ppm(outdir, dir + f.file, face(f)) && ok;
  ok = art_write_ppm(outdir, dir + "sky-env.ppm", environment()) && ok;
  ok = art_write_png(outdir, dir + "flare-sun.png", flare(sun_glow)) && ok;
  ok = art_write_png(outdir, dir + "flare-ring.png", flare(ring)) && ok;
  ok = art_write_png(outdir, dir + "flare-hex.png", flare(hexagon)) && ok;
  return mk_write_text(outdir, dir + "lighting", dress_lighting_text()) && ok;
}
