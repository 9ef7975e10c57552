// Dashboard and title pictures: the tachometer dial ("@tach.png"), the gear
// sheet ("@shifter.png"), the pit board ("@pitboard.png") and the title
// ("@title.png").
#include <algorithm>
#include <cmath>
#include <string>

#include "art.h"
#include "mkdata.h"

namespace {

const int kDial = 256;                  // tachometer picture size
const float kRedline = 13000;           // rpm where the scale turns red
const Rgba kFace = rgb(22, 24, 28), kBezel = rgb(120, 124, 130), kScale = rgb(236, 236, 228);
const Rgba kRed = rgb(220, 40, 30);
const Rgba kBoard = rgb(245, 243, 235), kBoardRim = rgb(30, 30, 34), kBoardPanel = rgb(250, 200, 30);
const Rgba kTitleTop = rgb(255, 190, 70), kTitleBottom = rgb(170, 80, 20);

// The needle turns clockwise from 135 degrees left of up (0 rpm) to 135
// degrees right of it (16,000 rpm); angle in radians from straight up.
float rpm_angle(float rpm) { return (rpm * 0.000046875f - 0.375f) * 2 * (float)M_PI; }

void polar(float angle, float r, float* x, float* y) {
  *x = kDial / 2.0f + std::sin(angle) * r;
  *y = kDial / 2.0f - std::cos(angle) * r;
}

Canvas tach() {
  Canvas c = canvas_make(kDial, kDial, 4, Rgba{0, 0, 0, 0});
  float mid = kDial / 2.0f;
  fill_disc(&c, mid, mid, 126, kBezel);
  fill_disc(&c, mid, mid, 118, kFace);
  for (float rpm = kRedline; rpm < 16000; rpm += 50) {  // red arc
    float x0, y0, x1, y1;
    polar(rpm_angle(rpm), 108, &x0, &y0);
    polar(rpm_angle(rpm + 60), 108, &x1, &y1);
    fill_capsule(&c, x0, y0, x1, y1, 4, kRed);
  }
  for (int rpm = 0; rpm <= 16000; rpm += 500) {
    bool major = rpm % 1000 == 0;
    Rgba colour = rpm >= kRedline ? kRed : kScale;
    float x0, y0, x1, y1;
    polar(rpm_angle((float)rpm), 112, &x0, &y0);
    polar(rpm_angle((float)rpm), major ? 94 : 102, &x1, &y1);
    fill_capsule(&c, x0, y0, x1, y1, major ? 2.0f : 1.1f, colour);
    if (major && rpm % 2000 == 0) {
      float tx, ty;
      polar(rpm_angle((float)rpm), 76, &tx, &ty);
      draw_text_centred(&c, std::to_string(rpm / 1000), tx, ty - 9, 2.6f, 1.1f, colour);
    }
  }
  draw_text_centred(&c, "RPM", mid, mid + 62, 2.2f, 0.9f, kScale);
  draw_text_centred(&c, "x1000", mid, mid + 82, 1.8f, 0.8f, scale(kScale, 0.7f));
  return c;
}

// 3 x 3 cells; cell g (column g mod 3, row g div 3) shows gear g + 1.
Canvas shifter() {
  Canvas c = canvas_make(256, 256, 4, Rgba{1, 1, 1, 0});
  float cell = 256 / 3.0f;
  for (int g = 0; g < 9; g++) {
    float cx = (g % 3 + 0.5f) * cell, cy = (g / 3 + 0.5f) * cell;
    fill_disc(&c, cx, cy, cell * 0.36f, rgb(0, 0, 0, 0.55f));
    std::string digit = std::to_string(g + 1);
    draw_text_centred(&c, digit, cx + 1.5f, cy - 25 + 1.5f, 7.0f, 3.2f, rgb(0, 0, 0, 0.8f));
    draw_text_centred(&c, digit, cx, cy - 25, 7.0f, 3.0f, rgb(255, 214, 60));
  }
  return c;
}

// The board fills rows 0.1875 to 0.875 of the picture; the HUD writes the
// position, gaps and laps from 0.37 across.
Canvas pitboard() {
  Canvas c = canvas_make(256, 256, 4, Rgba{0, 0, 0, 0});
  float top = 0.1875f * 256, bottom = 0.875f * 256;
  fill_rect(&c, 0, top, 256, bottom, kBoardRim);
  fill_rect(&c, 5, top + 5, 251, bottom - 5, kBoard);
  fill_rect(&c, 5, top + 5, 86, bottom - 5, kBoardPanel);
  draw_text_centred(&c, "DW", 46, (top + bottom) / 2 - 18, 6.0f, 2.6f, kBoardRim);
  for (int i = 1; i < 5; i++) {
    float y = top + 5 + i * (bottom - top - 10) / 5;
    fill_rect(&c, 92, y, 245, y + 1, rgb(0, 0, 0, 0.15f));
  }
  return c;
}

Canvas title() {
  Canvas c = canvas_make(512, 256, 4, Rgba{0, 0, 0, 0});
  // A wave of thrown dirt under the name.
  for (int i = 0; i < 400; i++) {
    float t = i / 400.0f, x = 30 + t * 452;
    float y = 170 - 40 * std::sin(t * 2 * (float)M_PI) * (0.4f + t * 0.6f);
    fill_disc(&c, x, y, 5 + 8 * t * (1 - t), rgb(150, 105, 60, 0.85f));
  }
  Canvas letters = canvas_make(512, 256, 4, Rgba{0, 0, 0, 0});
  draw_text_centred(&letters, "DIRTWAVE", 256 + 4, 66 + 4, 10.5f, 5.4f, rgb(20, 12, 6, 0.9f));
  draw_text_centred(&letters, "DIRTWAVE", 256, 66, 10.5f, 5.0f, Rgba{1, 1, 1, 1});
  for (int y = 0; y < 256; y++)
    for (int x = 0; x < 512; x++) {
      Rgba l = letters.at(x, y);
      if (l.a <= 0) continue;
      Rgba shade = l.r > 0.5f ? mix(kTitleTop, kTitleBottom, std::clamp((y - 50) / 100.0f, 0.0f, 1.0f)) : l;
      blend(&c, x, y, Rgba{shade.r, shade.g, shade.b, 1}, l.a);
    }
  draw_text_centred(&c, "DIRT BIKE RACING", 256, 205, 3.2f, 1.3f, rgb(240, 236, 220));
  return c;
}

}  // namespace

bool mk_art_hud(const std::string& outdir) {
  bool ok = art_write_png(outdir, "tach.png", tach());
  ok = art_write_png(outdir, "shifter.png", shifter()) && ok;
  ok = art_write_png(outdir, "pitboard.png", pitboard()) && ok;
  ok = art_write_png(outdir, "title.png", title()) && ok;
  return ok;
}
