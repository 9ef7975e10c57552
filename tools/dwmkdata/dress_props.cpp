// Rabbit Hill's statues: straw bales, tuff blocks (the long plastic blocks
// that mark the inside of a turn), the starter's tower, sponsor banners and
// the TV camera stands, each a model with its collision spheres and its
// painted texture.
//
// Models stand on their origin with y up; their length runs along x, so a
// statue's heading turns its length to (cos h, 0, -sin h). Sizes are in ft.
#include <algorithm>
#include <cmath>

#include "dress.h"
#include "mkdata.h"

const PropKind kProps[PROP_COUNT] = {
    {"hay-bale.qm", "hay-bale.png", "hay-bale.shp", 1.75},
    // Tuff blocks are not solid yet: the scripted and robot riders do not
    // steer round solid scenery, and one that rides into a block stays there.
    {"tuff-block.qm", "tuff-block-yellow.png", "null", 3.15},
    {"tuff-block.qm", "tuff-block-blue.png", "null", 3.15},
    {"start-tower.qm", "tower.png", "start-tower.shp", 7.2},
    {"banner.qm", "banner-dirtwave.png", "banner.shp", 5.5},
    {"banner.qm", "banner-rabbithill.png", "banner.shp", 5.5},
    {"banner.qm", "banner-roost.png", "banner.shp", 5.5},
    {"camera-stand.qm", "tower.png", "camera-stand.shp", 4.2},
};

namespace {

const uint32_t kSeed = 0x57A7u;

// Texture rectangles (image coordinates, v down).
const UvRect kBaleTop{0, 0, 1, 0.5}, kBaleSide{0, 0.5, 0.5, 1}, kBaleEnd{0.5, 0.5, 1, 1};
const UvRect kBlockSide{0, 0, 1, 0.5}, kBlockTop{0, 0.5, 1, 0.75}, kBlockEnd{0, 0.75, 0.25, 1};
const UvRect kSteel{0, 0, 0.125, 1}, kPlanks{0.125, 0, 0.5, 0.5}, kRoof{0.5, 0, 1, 0.25};
const UvRect kRail{0.5, 0.25, 1, 0.5}, kSign{0.125, 0.5, 1, 0.75}, kCamera{0.125, 0.75, 0.5, 1};
const UvRect kLens{0.5, 0.75, 0.625, 1};

// A quad from corner o along eu (the picture's right) and ev (its up); it
// faces eu x ev.
void quad(Mesh* m, V3 o, V3 eu, V3 ev, UvRect r) {
  V3 n = cross(eu, ev);
  int a = m->add_vertex(o, n, r.u0, r.v1), b = m->add_vertex(o + eu, n, r.u1, r.v1);
  int c = m->add_vertex(o + eu + ev, n, r.u1, r.v0), d = m->add_vertex(o + ev, n, r.u0, r.v0);
  m->add_quad(a, b, c, d);
}

// A box along the half-axis vectors X, Y, Z: the X faces take rect ends,
// the Y faces top, the Z faces sides; every face reads upright from outside.
void box(Mesh* m, V3 c, V3 X, V3 Y, V3 Z, UvRect ends, UvRect top, UvRect sides) {
  quad(m, c + X - Y + Z, -Z * 2, Y * 2, ends);
  quad(m, c - X - Y - Z, Z * 2, Y * 2, ends);
  quad(m, c - X - Y + Z, X * 2, Y * 2, sides);
  quad(m, c + X - Y - Z, -X * 2, Y * 2, sides);
  quad(m, c - X + Y + Z, X * 2, -Z * 2, top);
  quad(m, c - X - Y - Z, X * 2, Z * 2, top);
}
void box(Mesh* m, V3 c, V3 half, UvRect ends, UvRect top, UvRect sides) {
  box(m, c, v3(half.x, 0, 0), v3(0, half.y, 0), v3(0, 0, half.z), ends, top, sides);
}
void box(Mesh* m, V3 c, V3 half, UvRect all) { box(m, c, half, all, all, all); }

std::string qm(const Mesh& m) { return qm_text(m); }

// ---------------------------------------------------------------------------
// Models and shapes
// ---------------------------------------------------------------------------

std::string bale_model() {
  Mesh m;
  m.begin_part(4, 0.15, 0.15, 0.12);
  box(&m, v3(0, 0.6, 0), v3(1.5, 0.6, 0.75), kBaleEnd, kBaleTop, kBaleSide);
  return qm(m);
}

// Straw gives: soft and grippy.
std::string bale_shape() {
  std::vector<Sphere> s;
  for (double x : {-0.9, 0.0, 0.9}) s.push_back(Sphere{v3(x, 0.6, 0), 0.62, 0.9, 1500, 220});
  return shp_text(s);
}

// A long block with chamfered top edges, its end profile extruded along x.
std::string block_model() {
  const double hx = 3.0;
  const std::vector<std::pair<double, double>> profile = {{-0.8, 0}, {0.8, 0}, {0.8, 1.25}, {0.55, 1.6}, {-0.55, 1.6}, {-0.8, 1.25}};
  Mesh m;
  m.begin_part(16, 0.35, 0.35, 0.35);
  V3 centre = v3(0, 0.8, 0);
  for (size_t i = 0; i < profile.size(); i++) {
    auto p = profile[i], q = profile[(i + 1) % profile.size()];
    // Long faces read with the picture's up towards the higher corner.
    V3 lo = v3(-hx, p.second, p.first), hi = v3(-hx, q.second, q.first);
    if (hi.y < lo.y) std::swap(lo, hi);
    V3 eu = v3(2 * hx, 0, 0), ev = hi - lo;
    UvRect r = std::fabs(ev.y) > 0.5 ? kBlockSide : kBlockTop;
    V3 mid = lo + eu * 0.5 + ev * 0.5;
    if (dot(cross(eu, ev), mid - centre) < 0) lo = lo + eu, eu = -eu;
    quad(&m, lo, eu, ev, r);
  }
  for (double side : {-1.0, 1.0}) {
    int first = (int)m.part().vertices.size();
    for (auto p : profile)
      m.add_vertex(v3(side * hx, p.second, p.first), v3(side, 0, 0), kBlockEnd.u0 + (p.first + 0.8) / 1.6 * 0.25,
                   kBlockEnd.v1 - p.second / 1.6 * 0.25);
    for (int i = 1; i + 1 < (int)profile.size(); i++)
      side > 0 ? m.add_triangle(first, first + i + 1, first + i) : m.add_triangle(first, first + i, first + i + 1);
  }
  return qm(m);
}

// Hollow plastic filled with water: firm, slippery.
std::string block_shape() {
  std::vector<Sphere> s;
  for (double x : {-2.2, -1.1, 0.0, 1.1, 2.2}) s.push_back(Sphere{v3(x, 0.8, 0), 0.8, 0.5, 4000, 300});
  return shp_text(s);
}

// Four legs, cross bracing, a floor and a railing; with a roof (legs up
// to it) whose fascia carries the sign.
void tower(Mesh* m, double half, double floor, double roof) {
  double top = roof > 0 ? roof : floor + 2.0;
  for (double sx : {-1.0, 1.0})
    for (double sz : {-1.0, 1.0}) box(m, v3(sx * half, top / 2, sz * half), v3(0.18, top / 2, 0.18), kSteel);
  for (double sz : {-1.0, 1.0}) {  // bracing on two sides
    V3 a = v3(-half, 0.5, sz * half), b = v3(half, floor - 0.5, sz * half);
    V3 mid = (a + b) * 0.5, along = (b - a) * 0.5, up = normalise(cross(v3(0, 0, 1), along)) * 0.1;
    box(m, mid, along, up, v3(0, 0, 0.08), kSteel, kSteel, kSteel);
  }
  box(m, v3(0, floor, 0), v3(half + 0.4, 0.2, half + 0.4), kPlanks);
  for (double sz : {-1.0, 1.0})
    box(m, v3(0, floor + 1.5, sz * (half + 0.3)), v3(half + 0.3, 0.5, 0.05), kRail, kRail, kRail);
  if (roof <= 0) return;
  box(m, v3(0, roof, 0), v3(half + 0.9, 0.15, half + 0.9), kRoof);
  box(m, v3(0, roof - 0.8, 0), v3(half + 0.8, 0.65, half + 0.8), kSign, kRoof, kSign);
}

// The starter's tower: 8 ft square, floor at 10 ft, roof at 17 ft, a
// ladder on its back (-z) side.
std::string tower_model() {
  Mesh m;
  m.begin_part(12, 0.3, 0.3, 0.3);
  tower(&m, 4.0, 10.0, 17.0);
  for (double sx : {-0.9, 0.9}) box(&m, v3(sx, 5.0, -4.6), v3(0.08, 5.0, 0.08), kSteel);
  for (int i = 1; i < 10; i++) box(&m, v3(0, i * 1.0, -4.6), v3(0.9, 0.05, 0.05), kSteel);
  return qm(m);
}

// The TV camera stand: 5 ft square, floor at 8 ft, no roof to get into the
// picture, a camera on a tripod head looking along +x, where the railings
// leave the view open; the track camera's eye is above it at 12 ft.
std::string camera_stand_model() {
  Mesh m;
  m.begin_part(12, 0.3, 0.3, 0.3);
  tower(&m, 2.5, 8.0, 0);
  box(&m, v3(0, 8.9, 0), v3(0.12, 0.7, 0.12), kSteel);
  box(&m, v3(0, 10.0, 0), v3(0.9, 0.4, 0.45), kCamera);
  m.begin_part(60, 0.8, 0.8, 0.8);
  add_tube(&m, {v3(0.9, 10.05, 0), v3(1.6, 10.05, 0)}, {0.22, 0.26}, 10, kLens, true);
  return qm(m);
}

std::vector<Sphere> leg_spheres(double half, double top) {
  std::vector<Sphere> s;
  for (double sx : {-1.0, 1.0})
    for (double sz : {-1.0, 1.0})
      for (double y = 0.5; y < top; y += 1.0) s.push_back(Sphere{v3(sx * half, y, sz * half), 0.5, 0.4, 20000, 600});
  return s;
}

// Two posts and a double-sided mesh panel across them, facing +z and -z.
std::string banner_model() {
  Mesh m;
  m.begin_part(4, 0.1, 0.1, 0.1);
  add_plate(&m, {v3(-5, 1.2, 0), v3(5, 1.2, 0), v3(5, 3.7, 0), v3(-5, 3.7, 0)}, v3(0, 0, 1), 0.04, UvRect{0, 0, 1, 0.9},
            UvRect{0, 0.9, 1, 1});
  m.begin_part(24, 0.4, 0.4, 0.4);
  for (double x : {-5.15, 5.15}) add_tube(&m, {v3(x, 0, 0), v3(x, 4.0, 0)}, {0.1, 0.1}, 8, UvRect{0, 0.9, 1, 1}, true);
  return qm(m);
}

std::string banner_shape() {
  std::vector<Sphere> s;
  for (double x : {-5.15, 5.15})
    for (double y : {0.4, 1.4, 2.4, 3.4}) s.push_back(Sphere{v3(x, y, 0), 0.4, 0.4, 8000, 400});
  return shp_text(s);
}

// ---------------------------------------------------------------------------
// Textures
// ---------------------------------------------------------------------------

// Short straw strokes, mostly along the given angle.
void straw(Canvas* c, UvRect r, float angle, int count, uint32_t seed) {
  float x0 = (float)r.u0 * c->width, y0 = (float)r.v0 * c->height;
  float w = (float)(r.u1 - r.u0) * c->width, h = (float)(r.v1 - r.v0) * c->height;
  fill_rect(c, x0, y0, x0 + w, y0 + h, rgb(200, 172, 98));
  for (int i = 0; i < count; i++) {
    float x = x0 + hash01(i, 0, seed) * w, y = y0 + hash01(i, 1, seed) * h;
    float a = angle + (hash01(i, 2, seed) - 0.5f) * 0.9f, len = 3 + 7 * hash01(i, 3, seed);
    float x1 = std::clamp(x + std::cos(a) * len, x0, x0 + w - 1), y1 = std::clamp(y + std::sin(a) * len, y0, y0 + h - 1);
    Rgba col = mix(rgb(150, 120, 60), rgb(240, 214, 140), hash01(i, 4, seed));
    fill_capsule(c, x, y, x1, y1, 0.6f, col);
  }
}

Canvas bale_texture() {
  Canvas c = canvas_make(128, 128, 3, rgb(200, 172, 98));
  straw(&c, kBaleTop, 0, 900, kSeed);
  straw(&c, kBaleSide, (float)M_PI / 2, 500, kSeed + 1);
  straw(&c, kBaleEnd, 0.3f, 500, kSeed + 2);
  // Flakes: the bale's compressed slices show as darker seams on the side.
  for (int k = 1; k < 6; k++) fill_rect(&c, k * 64 / 6.0f, 64, k * 64 / 6.0f + 1, 128, rgb(90, 70, 30, 0.5f));
  // Two strings run along the top and round the ends.
  for (float v : {0.3f, 0.7f}) {
    fill_rect(&c, 0, v * 64 - 1, 128, v * 64 + 1, rgb(40, 90, 170));
    fill_rect(&c, 64 + v * 64 - 1, 64, 64 + v * 64 + 1, 128, rgb(40, 90, 170));
  }
  return c;
}

Canvas block_texture(Rgba body, Rgba ink) {
  Canvas c = canvas_make(256, 128, 3, body);
  for (int y = 0; y < 128; y++)
    for (int x = 0; x < 256; x++) c.at(x, y) = scale(body, 0.92f + 0.1f * hash01(x / 2, y / 2, kSeed + 5));
  draw_text_centred(&c, "DIRTWAVE", 128, 14, 4.4f, 1.8f, ink);
  // Scuffs and dirt along the foot of the long faces.
  for (int y = 44; y < 64; y++)
    for (int x = 0; x < 256; x++)
      c.at(x, y) = mix(c.at(x, y), rgb(110, 84, 58), smoothstep(44, 64, (float)y) * (0.4f + 0.5f * hash01(x / 3, y, kSeed + 6)));
  for (int i = 1; i < 8; i++) fill_rect(&c, i * 32.0f, 64, i * 32.0f + 2, 96, scale(body, 0.8f));  // moulded ribs
  fill_rect(&c, 8, 104, 56, 120, scale(body, 0.75f));                                              // the end's filler cap
  return c;
}

Canvas tower_texture() {
  Canvas c = canvas_make(256, 256, 3, rgb(128, 130, 134));
  for (int y = 0; y < 256; y++)
    for (int x = 0; x < 32; x++) c.at(x, y) = scale(rgb(150, 152, 156), 0.8f + 0.4f * std::sin(x / 32.0f * (float)M_PI));
  for (int y = 0; y < 128; y++)  // planks
    for (int x = 32; x < 128; x++) {
      float grain = fbm(x / 24.0f, y / 3.0f, 4096, 3, 0.5f, kSeed + 7);
      c.at(x, y) = scale(rgb(150, 112, 70), 0.85f + 0.2f * grain - (y % 16 == 0 ? 0.35f : 0));
    }
  for (int y = 0; y < 64; y++)  // corrugated roof
    for (int x = 128; x < 256; x++) c.at(x, y) = scale(rgb(170, 60, 50), 0.8f + 0.2f * std::sin(x * 0.8f));
  for (int y = 64; y < 128; y++)  // hazard-striped railing
    for (int x = 128; x < 256; x++) c.at(x, y) = ((x + y) / 12) % 2 ? rgb(30, 30, 30) : rgb(240, 196, 30);
  fill_rect(&c, 32, 128, 256, 192, rgb(196, 30, 36));
  draw_text_centred(&c, "START", 144, 140, 5.5f, 2.2f, rgb(250, 250, 250));
  fill_rect(&c, 32, 192, 128, 256, rgb(28, 28, 32));
  draw_text_centred(&c, "TV", 80, 212, 3.0f, 1.2f, rgb(200, 200, 200));
  fill_rect(&c, 128, 192, 160, 256, rgb(60, 70, 90));
  return c;
}

Canvas banner_texture(const char* big, const char* small, Rgba ground, Rgba ink) {
  Canvas c = canvas_make(256, 64, 3, ground);
  fill_rect(&c, 0, 0, 256, 3, scale(ground, 0.6f));
  fill_rect(&c, 0, 54, 256, 57.6f, scale(ground, 0.6f));
  draw_text_centred(&c, big, 128, 10, 4.0f, 1.9f, ink);
  draw_text_centred(&c, small, 128, 42, 1.3f, 0.6f, ink);
  fill_rect(&c, 0, 57.6f, 256, 64, rgb(90, 90, 94));  // the posts' steel
  return c;
}

}  // namespace

bool dress_props(const std::string& outdir) {
  std::string dir = std::string(kDressFolder) + "/";
  bool ok = mk_write_text(outdir, dir + "hay-bale.qm", bale_model());
  ok = mk_write_text(outdir, dir + "hay-bale.shp", bale_shape()) && ok;
  ok = mk_write_text(outdir, dir + "tuff-block.qm", block_model()) && ok;
  ok = mk_write_text(outdir, dir + "tuff-block.shp", block_shape()) && ok;
  ok = mk_write_text(outdir, dir + "start-tower.qm", tower_model()) && ok;
  ok = mk_write_text(outdir, dir + "start-tower.shp", shp_text(leg_spheres(4.0, 4.0))) && ok;
  ok = mk_write_text(outdir, dir + "camera-stand.qm", camera_stand_model()) && ok;
  ok = mk_write_text(outdir, dir + "camera-stand.shp", shp_text(leg_spheres(2.5, 4.0))) && ok;
  ok = mk_write_text(outdir, dir + "banner.qm", banner_model()) && ok;
  ok = mk_write_text(outdir, dir + "banner.shp", banner_shape()) && ok;
  ok = art_write_png(outdir, dir + "hay-bale.png", bale_texture()) && ok;
  ok = art_write_png(outdir, dir + "tuff-block-yellow.png", block_texture(rgb(244, 200, 24), rgb(20, 20, 24))) && ok;
  ok = art_write_png(outdir, dir + "tuff-block-blue.png", block_texture(rgb(28, 84, 196), rgb(250, 250, 250))) && ok;
  ok = art_write_png(outdir, dir + "tower.png", tower_texture()) && ok;
  ok = art_write_png(outdir, dir + "banner-dirtwave.png",
                     banner_texture("DIRTWAVE", "DIRT BIKE RACING", rgb(24, 24, 28), rgb(250, 170, 40))) && ok;
  ok = art_write_png(outdir, dir + "banner-rabbithill.png",
                     banner_texture("RABBIT HILL", "MOTOCROSS PARK", rgb(236, 236, 230), rgb(30, 110, 50))) && ok;
  return art_write_png(outdir, dir + "banner-roost.png",
                       banner_texture("ROOST", "ENERGY DRINK", rgb(200, 24, 30), rgb(255, 255, 255))) && ok;
}
