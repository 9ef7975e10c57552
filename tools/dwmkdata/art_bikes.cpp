// Textures of the bikes and riders, painted into the rectangles of
// bikes_atlas.h: every bike graphics prefix of the catalogue in its maker's
// colours (number-plate colours in the PNG's text), the robot riders'
// alternative schemes, the wheels, and the rider's gear and helmet.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "art.h"
#include "bike/bike.h"
#include "bikes_atlas.h"
#include "bikes_parts.h"
#include "mkdata.h"

namespace {

// Each canvas here is made kAtlas square, and paint and tube turn UV rectangles into pixels by
// multiplying by the canvas size. Wheels also use it as a pixel measure, e.g. 256 / 32 gives an
// 8-pixel knob pitch.
const int kAtlas = 256;  // texels a side of every bike, wheel and rider texture

// One colour set per bike texture; bike_texture never paints plate_bg or plate_fg, which reach the
// file only through plate_text.
struct Scheme {
  Rgba primary;      // plastics
  Rgba secondary;    // graphics over them
  Rgba accent;       // stripes, shock spring
  Rgba frame;        // frame paint
  Rgba fork;         // anodised outer fork tubes
  Rgba plate_bg;     // number plate background
  Rgba plate_fg;     // number plate digits
};

// By BikeMaker: HONDA, KAWASAKI, SUZUKI, YAMAHA, KTM, HUSQVARNA.
const Scheme kMakerSchemes[6] = {
    {rgb(206, 22, 34), rgb(250, 250, 250), rgb(20, 20, 24), rgb(196, 24, 30), rgb(210, 170, 60), rgb(255, 255, 255), rgb(0, 0, 0)},
    {rgb(112, 196, 40), rgb(20, 20, 24), rgb(250, 250, 250), rgb(40, 130, 40), rgb(40, 40, 44), rgb(255, 255, 255), rgb(0, 0, 0)},
    {rgb(246, 214, 18), rgb(30, 60, 160), rgb(20, 20, 24), rgb(170, 176, 184), rgb(210, 170, 60), rgb(255, 230, 20), rgb(0, 0, 0)},
    {rgb(24, 64, 178), rgb(250, 250, 250), rgb(20, 20, 24), rgb(40, 70, 170), rgb(210, 170, 60), rgb(30, 60, 170), rgb(255, 255, 255)},
    {rgb(246, 112, 8), rgb(20, 20, 24), rgb(250, 250, 250), rgb(240, 104, 10), rgb(240, 104, 10), rgb(255, 255, 255), rgb(0, 0, 0)},
    {rgb(246, 246, 246), rgb(20, 40, 120), rgb(250, 214, 20), rgb(20, 40, 120), rgb(210, 170, 60), rgb(255, 255, 255), rgb(20, 40, 120)},
};

// The robots' alternative schemes: "-alt1" a black factory look, "-alt2" a
// white one, each keeping the maker's colour as the accent.
Scheme alternative(const Scheme& s, int alt) {
  // Starts from a copy, so frame and fork stay the maker's. Example for the Kawasaki scheme with
  // alt 2: primary becomes white, secondary the maker's green and accent the maker's black
  // secondary. For any alt other than 1, the plate is white with black digits.
  Scheme a = s;
  if (alt == 1) a.primary = rgb(26, 26, 30), a.secondary = s.primary, a.accent = rgb(240, 240, 240);
  if (alt == 2) a.primary = rgb(244, 244, 244), a.secondary = s.primary, a.accent = s.secondary;
  a.plate_bg = alt == 1 ? rgb(20, 20, 24) : rgb(255, 255, 255);
  a.plate_fg = alt == 1 ? rgb(255, 255, 255) : rgb(0, 0, 0);
  return a;
}

// A flat colour with a little grain, so surfaces don't look plastic-wrapped.
void paint(Canvas* c, const UvRect& r, Rgba colour, float grain, uint32_t seed) {
  // UV bounds are truncated to pixels and used half-open. Each pixel is overwritten, not blended,
  // with the colour scaled by 1 + grain * (2h - 1), where h is the per-pixel hash; h = 0.25 with
  // grain 0.1 gives 0.95. at() indexes without checks, so the rectangle must lie within 0..1.
  int x0 = (int)(r.u0 * c->width), x1 = (int)(r.u1 * c->width), y0 = (int)(r.v0 * c->height), y1 = (int)(r.v1 * c->height);
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++) c->at(x, y) = scale(colour, 1 + grain * (hash01(x, y, seed) * 2 - 1));
}

// Horizontal bands across a rectangle, from v fraction a to b.
void band(Canvas* c, const UvRect& r, float a, float b, Rgba colour) {
  // a and b are fractions of the rectangle's height, so band(kTank, 0.45, 0.6) covers the 15% of
  // the tank's rows starting 45% down.
  fill_uv(c, (float)r.u0, (float)(r.v0 + (r.v1 - r.v0) * a), (float)r.u1, (float)(r.v0 + (r.v1 - r.v0) * b), colour);
}

// Metal with a gradient across (a round tube seen from the side).
void tube(Canvas* c, const UvRect& r, Rgba colour, float shine) {
  int x0 = (int)(r.u0 * c->width), x1 = (int)(r.u1 * c->width), y0 = (int)(r.v0 * c->height), y1 = (int)(r.v1 * c->height);
  for (int y = y0; y < y1; y++) {
    // t is the row centre across 0..1, so brightness runs from about 0.6 at the top and bottom
    // edges to 0.6 + shine mid-way. With shine 0.5 the middle row is scaled by 1.1. A rectangle
    // with no rows skips the loop and the division.
    float t = (y - y0 + 0.5f) / (y1 - y0), k = 0.6f + shine * std::pow(std::sin(t * (float)M_PI), 3.0f);
    for (int x = x0; x < x1; x++) c->at(x, y) = scale(colour, k);
  }
}

// Big graphics on the shrouds: a sweeping stripe and the model's name.
void shroud(Canvas* c, const UvRect& r, const Scheme& s, const std::string& label, int style) {
  paint(c, r, s.primary, 0.03f, 3);
  float w = (float)(r.u1 - r.u0) * c->width, h = (float)(r.v1 - r.v0) * c->height;
  float x = (float)r.u0 * c->width, y = (float)r.v0 * c->height;
  for (int i = 0; i < 3; i++) {
    // Three capsules run from 4 pixels left of the shroud to 4 right, rising by 0.25 to 0.45 of
    // its height depending on style % 3. For style 0, the first one starts at 0.15 of the height
    // and ends at -0.10. The middle capsule is thicker (radius 7) and in the accent colour.
    float k = 0.15f + 0.14f * i + 0.03f * style;
    fill_capsule(c, x - 4, y + h * k, x + w + 4, y + h * (k - 0.25f - 0.1f * (style % 3)), 4 + 3 * (i == 1), i == 1 ? s.accent : s.secondary);
  }
  // The cell is chosen so the label spans at most the width less 12 pixels, capped at 3. Example:
  // a label 30 units wide on a 100-pixel shroud gives 88 / 30 ≈ 2.93.
  float cell = std::min(3.0f, (w - 12) / text_width(label, 1.0f));
  draw_text_centred(c, label, x + w * 0.5f, y + h * 0.72f, cell, cell * 0.42f, s.secondary);
}

// Later calls overwrite earlier ones wherever rectangles meet, and each part has its own grain
// seed so the grain patterns differ. Texels outside every rectangle stay black. An odd style gives
// a fender in the primary colour, an even one a white fender.
Canvas bike_texture(const Scheme& s, const std::string& label, int style) {
  using namespace bike_atlas;
  Canvas c = canvas_make(kAtlas, kAtlas, 3, rgb(0, 0, 0));
  shroud(&c, kShroudLeft, s, label, style);
  shroud(&c, kShroudRight, s, label, style);
  paint(&c, kTank, s.primary, 0.03f, 4);
  band(&c, kTank, 0.45f, 0.6f, s.secondary);
  paint(&c, kSeat, rgb(28, 28, 32), 0.12f, 5);
  for (int i = 0; i < 8; i++) band(&c, kSeat, i / 8.0f, i / 8.0f + 0.03f, rgb(50, 50, 56));
  band(&c, kSeat, 0.85f, 1.0f, s.primary);
  paint(&c, kSidePanel, s.primary, 0.03f, 6);
  band(&c, kSidePanel, 0.7f, 0.8f, s.accent);
  paint(&c, kFender, style % 2 ? s.primary : rgb(246, 246, 246), 0.03f, 7);
  paint(&c, kFrame, s.frame, 0.05f, 8);
  paint(&c, kEngine, rgb(78, 80, 84), 0.15f, 9);
  tube(&c, kExhaust, rgb(200, 196, 190), 0.5f);
  // Partly transparent bands (heat tint, shock coils, lens reflection) rely on fill_uv's treatment
  // of alpha, unlike paint, which replaces pixels.
  band(&c, kExhaust, 0.0f, 1.0f, rgb(90, 60, 140, 0.25f));  // heat tint
  tube(&c, kSilencer, rgb(190, 192, 196), 0.5f);
  band(&c, kSilencer, 0.35f, 0.65f, s.secondary);
  tube(&c, kForkTube, s.fork, 0.6f);
  tube(&c, kForkSlider, rgb(230, 232, 236), 0.5f);
  paint(&c, kBlack, rgb(22, 22, 24), 0.1f, 10);
  paint(&c, kAlloy, rgb(176, 178, 182), 0.08f, 11);
  paint(&c, kRadiator, rgb(60, 62, 66), 0.0f, 12);
  for (int i = 0; i < 16; i++) band(&c, kRadiator, i / 16.0f, i / 16.0f + 0.03f, rgb(130, 132, 136));
  paint(&c, kShock, s.accent, 0.05f, 13);
  for (int i = 0; i < 10; i++) band(&c, kShock, i / 10.0f, i / 10.0f + 0.04f, rgb(0, 0, 0, 0.5f));
  return c;
}

// The plate colours are written as 0..1 components with three decimals. The longest result is far
// below 160 characters.
std::string plate_text(const Scheme& s) {
  char text[160];
  std::snprintf(text, sizeof text, "[numberbackground:%.3f,%.3f,%.3f][numberforeground:%.3f,%.3f,%.3f]",
                s.plate_bg.r, s.plate_bg.g, s.plate_bg.b, s.plate_fg.r, s.plate_fg.g, s.plate_fg.b);
  return text;
}

Canvas wheels(Rgba rim, Rgba hub) {
  using namespace wheel_atlas;
  Canvas c = canvas_make(kAtlas, kAtlas, 3, rgb(0, 0, 0));
  paint(&c, kTread, rgb(26, 26, 28), 0.15f, 20);
  // Knobs: staggered blocks around the tyre.
  for (int i = 0; i < 32; i++)
    for (int row = 0; row < 3; row++) {
      // 32 knob columns 8 pixels apart, in three rows 18 pixels apart starting 10 pixels into the
      // tread. Odd rows are shifted half a column so the blocks stagger. Each block is 5 x 9
      // pixels.
      float x = (i + (row % 2) * 0.5f) * kAtlas / 32.0f, y = (float)kTread.v0 * kAtlas + 10 + row * 18;
      fill_rect(&c, x + 1, y, x + 6, y + 9, rgb(44, 44, 46));
    }
  paint(&c, kSidewall, rgb(30, 30, 32), 0.08f, 21);
  draw_text_centred(&c, "DIRTWAVE MX", kAtlas * 0.5f, (float)kSidewall.v0 * kAtlas + 22, 2.6f, 1.0f, rgb(110, 110, 112));
  tube(&c, kRim, rim, 0.5f);
  paint(&c, kHub, hub, 0.08f, 22);
  tube(&c, kSpoke, rgb(200, 202, 206), 0.4f);
  paint(&c, kDisc, rgb(170, 172, 176), 0.05f, 23);
  // Ten holes 12 pixels apart, from x = 8, on a row 32 pixels below the disc rectangle's top.
  for (int i = 0; i < 10; i++) fill_disc(&c, 8 + i * 12.0f, (float)kDisc.v0 * kAtlas + 32, 3, rgb(40, 40, 44));
  paint(&c, kSprocket, hub, 0.08f, 24);
  return c;
}

struct Gear {
  Rgba main;     // jersey and pants
  Rgba second;   // panels and stripes
  Rgba boots;
  Rgba helmet;   // helmet shell
};

Canvas rider_body(const Gear& g) {
  using namespace body_atlas;
  Canvas c = canvas_make(kAtlas, kAtlas, 3, rgb(0, 0, 0));
  paint(&c, kJersey, g.main, 0.05f, 30);
  band(&c, kJersey, 0.55f, 0.7f, g.second);
  band(&c, kJersey, 0.0f, 0.08f, g.second);
  // The y of 20 is an absolute pixel row; only x follows the jersey rectangle's centre.
  draw_text_centred(&c, "DW", (float)(kJersey.u0 + kJersey.u1) * kAtlas / 2, 20, 5.0f, 2.2f, g.second);
  paint(&c, kSleeve, g.main, 0.05f, 31);
  band(&c, kSleeve, 0.4f, 0.6f, g.second);
  paint(&c, kGlove, g.second, 0.1f, 32);
  paint(&c, kPants, g.main, 0.06f, 33);
  band(&c, kPants, 0.2f, 0.35f, g.second);
  paint(&c, kKnee, rgb(40, 40, 44), 0.08f, 34);
  paint(&c, kBoot, g.boots, 0.05f, 35);
  band(&c, kBoot, 0.6f, 0.75f, rgb(90, 90, 96));
  paint(&c, kNeck, rgb(24, 24, 26), 0.08f, 36);
  return c;
}

Canvas rider_head(const Gear& g) {
  using namespace head_atlas;
  Canvas c = canvas_make(kAtlas, kAtlas, 3, rgb(0, 0, 0));
  paint(&c, kShell, g.helmet, 0.03f, 40);
  band(&c, kShell, 0.42f, 0.58f, g.second);
  band(&c, kShell, 0.2f, 0.26f, g.main);
  paint(&c, kPeak, g.second, 0.03f, 41);
  paint(&c, kLens, rgb(60, 66, 80), 0.0f, 42);
  band(&c, kLens, 0.1f, 0.3f, rgb(200, 210, 230, 0.5f));  // reflection
  paint(&c, kStrap, g.main, 0.1f, 43);
  paint(&c, kChin, g.helmet, 0.04f, 44);
  return c;
}

// Index 0 is written as the plain rider files, and 1 to 3 as the matching -altN files.
const Gear kGear[4] = {
    {rgb(30, 60, 150), rgb(250, 250, 250), rgb(240, 240, 240), rgb(250, 250, 250)},  // default
    {rgb(200, 30, 30), rgb(20, 20, 24), rgb(24, 24, 28), rgb(200, 30, 30)},          // alt1
    {rgb(30, 140, 60), rgb(250, 220, 30), rgb(240, 240, 240), rgb(30, 30, 34)},       // alt2
    {rgb(240, 110, 10), rgb(30, 30, 34), rgb(30, 30, 34), rgb(240, 240, 240)},        // alt3
};

std::string upper(std::string s) {
  // toupper needs a value representable as unsigned char, hence the cast.
  for (char& ch : s) ch = (char)std::toupper((unsigned char)ch);
  return s;
}

}  // namespace

bool mk_art_bikes(const std::string& outdir) {
  bool ok = true;
  std::set<std::string> done;
  for (int i = 0; i < BIKE_MODEL_COUNT; i++) {
    const BikeModel& b = *bike_model(i);
    // Removing the leading '@' and the trailing ".png" gives the prefix; "@abc.png" gives "abc".
    std::string file = b.files[BIKE_FILE_BIKE_TEXTURE];  // "@<prefix>.png"
    std::string prefix = file.substr(1, file.size() - 5);
    // Models that share a prefix share one texture, so the set makes sure each prefix is written
    // once.
    if (!done.insert(prefix).second) continue;
    BikeStyle style = bike_style(b, prefix);
    Scheme s = kMakerSchemes[style.maker];
    // The label is the prefix up to its first 'v', uppercased: "abcv2" gives "ABC". Without a 'v',
    // find returns npos and the whole prefix is used.
    std::string label = upper(prefix.substr(0, prefix.find('v')));
    // The write comes before "&& ok", so every texture is attempted even after a failure, and any
    // failure is kept in ok.
    ok = art_write_png(outdir, prefix + ".png", bike_texture(s, label, style.generation % 5), plate_text(s)) && ok;
  }
  // The robot roster's alternatives, by legacy model name and maker.
  struct Alt {
    const char* name;
    int maker, count;
  } alts[] = {{"cr125", MAKER_HONDA, 1},     {"crf250", MAKER_HONDA, 2}, {"kx125", MAKER_KAWASAKI, 1},
              {"kx250f", MAKER_KAWASAKI, 2}, {"rm125", MAKER_SUZUKI, 1}, {"rmz250", MAKER_SUZUKI, 2},
              {"yz125", MAKER_YAMAHA, 1},    {"yz250f", MAKER_YAMAHA, 2}};
  // count is 1 or 2, so each model gets -alt1 and, for a count of 2, also -alt2. The alt number
  // doubles as the style, so -alt1 has an odd style and a fender in its black primary.
  for (const Alt& a : alts)
    for (int n = 1; n <= a.count; n++) {
      Scheme s = alternative(kMakerSchemes[a.maker], n);
      std::string name = std::string(a.name) + "-alt" + std::to_string(n) + ".png";
      ok = art_write_png(outdir, name, bike_texture(s, upper(a.name), n), plate_text(s)) && ok;
    }
  // Three wheel sets differ only in rim and hub colours.
  ok = art_write_png(outdir, "wheels.png", wheels(rgb(20, 20, 22), rgb(176, 178, 182))) && ok;
  ok = art_write_png(outdir, "wheels-alt1.png", wheels(rgb(210, 170, 60), rgb(40, 40, 44))) && ok;
  ok = art_write_png(outdir, "wheels-alt2.png", wheels(rgb(30, 70, 180), rgb(200, 200, 204))) && ok;
  ok = art_write_png(outdir, "rider_body.png", rider_body(kGear[0])) && ok;
  ok = art_write_png(outdir, "rider_head.png", rider_head(kGear[0])) && ok;
  for (int n = 1; n <= 3; n++) {
    ok = art_write_png(outdir, "rider_body-alt" + std::to_string(n) + ".png", rider_body(kGear[n])) && ok;
    ok = art_write_png(outdir, "rider_head-alt" + std::to_string(n) + ".png", rider_head(kGear[n])) && ok;
  }
  return ok;
}
