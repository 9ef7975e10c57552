// The watched bike's dashboard: tachometer with its needle, the gear over
// it, and the pit board in the opposite corner.
#include <GL/gl.h>

#include <cmath>

#include "bike/bike.h"
#include "gfx/gfx.h"
#include "gfx/hud_local.h"
#include "race/race.h"
#include "ui/ui.h"

// Sizes as fractions of the view's half-height.
static const float kDashUnit = 0.23340251f;   // tachometer radius
static const float kBoardUnit = 0.6227179f;   // pit board width
static const float kBoardLine = 0.0703125f;   // pit board text line (board units)
static const float kBoardTextX = 0.37109375f, kBoardTextY = 0.6796875f;

float tach_needle_degrees(float rpm) { return (rpm * 0.000046875f - 0.375f) * 360.0f; }

void gear_cell(int gear, int* column, int* row) {
  gear = gear < 0 ? 0 : gear;
  *column = gear % 3;
  *row = gear / 3 % 3;
}

// A HUD picture loaded at start-up, looked up once.
static unsigned hud_picture(const char* name, unsigned* cached, bool* tried) {
  if (!*tried) *cached = load_texture(name), *tried = true;
  return *cached;
}

static void tach_needle(float rpm) {
  glPushMatrix();
  glRotatef(-tach_needle_degrees(rpm), 0, 0, 1);
  glDisable(GL_TEXTURE_2D);
  glColor4f(0.75f, 0, 0, 1);
  glBegin(GL_TRIANGLES);
  glVertex2f(0, 0.75f);
  glVertex2f(-0.1f, 0.25f);
  glVertex2f(0.1f, 0.25f);
  glEnd();
  glPopMatrix();
}

void hud_dashboard(const HudView& v, int slot) {
  static unsigned tach, shifter;
  static bool tach_tried, shifter_tried;
  const Bike* bike = &bikes[slot];
  float u = kDashUnit * v.y;
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(v.x - u, -v.y + u, 0);
  glScalef(u, u, 1);
  overlay_picture(hud_picture("!@tach.png", &tach, &tach_tried), -1, -1, 1, 1, 0, 0, 1, 1);
  tach_needle(engine_rpm(bike));
  int column, row;
  gear_cell(bike_gear(bike), &column, &row);
  const float third = 1.0f / 3;
  overlay_picture(hud_picture("!@shifter.png", &shifter, &shifter_tried), -third, -third, third, third,
                  column * third, row * third, (column + 1) * third, (row + 1) * third);
  glLoadIdentity();
}

void hud_pitboard(const HudView& v, int slot) {
  static unsigned board;
  static bool tried;
  float u = kBoardUnit * v.y;
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(-v.x, -v.y, 0);
  glScalef(u, u, 1);
  overlay_picture(hud_picture("!@pitboard.png", &board, &tried), 0, 0.125f, 1, 0.8125f, 0, 0.1875f, 1, 0.875f);
  PitBoardText t;
  pitboard_text(slot, &t);
  // Board text: a projection whose lines are the board's, y down from the
  // first line's top.
  float lines = 2 * v.y / (kBoardLine * u);
  float left = (-v.x + kBoardTextX * u + v.x) / (kBoardLine * u);
  float top = (v.y - (-v.y + kBoardTextY * u)) / (kBoardLine * u);
  text_lines(lines);
  text_at(left, top);
  draw_text(0, 0, 0, 1, t.number);
  const float big = 1.25f;
  text_at(left, top + 2, big);
  draw_text(0, 0, 0, 1, t.place);
  text_at(left, top + 2 + big, big);
  draw_text(0, 0, 0, 1, t.gap);
  text_at(left - 2 * big, top + 2 + 2 * big, big);
  draw_text(0, 0, 0, 1, t.laps);
  overlay_begin(v);
}
