// Overlays over the whole view: the race intro, the blue bar warning of
// riders about to lap the watched one, and the suspension graphs.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "gfx/hud_local.h"
#include "race/race.h"
#include "track/track.h"
#include "ui/ui.h"

static const float kIntroUnit = 0.1f;          // intro text line, fraction of the half-height
static const float kGraphUnit = 0.23340251f;   // graph box half-size, fraction of the half-height

void hud_intro(const HudView& v) {
  double t = race.clock * RACE_TIC_SECONDS;
  if (t >= 3 || !track.long_name) return;
  float alpha = (float)std::clamp(3 - t, 0.0, 1.0);
  float lines = 2 * v.y / kIntroUnit, centre_x = lines * v.x / v.y / 2, centre_y = lines / 2;
  char length[64];
  race_length_text(length, sizeof length);
  text_lines(lines);
  text_at(0, centre_y);
  draw_centred(1, 1, 1, alpha, centre_x - 10, centre_x + 10, track.long_name, true);
  text_at(0, centre_y + 1);
  draw_centred(1, 1, 1, alpha, centre_x - 10, centre_x + 10, length, true);
}

void hud_lapping_bar(const HudView& v, int slot) {
  char text[1024];
  lapping_text(slot, text, sizeof text);
  if (!text[0]) return;
  const float lines = 30;
  float width = lines * v.x / v.y;
  text_lines(lines);
  overlay_box(0, lines - 1, width, lines, 0, 0.5f, 1, 0.5f);
  text_at(0, lines - 1);
  draw_centred(1, 1, 1, 1, 0, width, text, false);
}

// One channel of the rings as a line strip, oldest sample first; speeds
// are coloured by their damping blend.
static void graph_strip(int channel, float scale, int blend_channel) {
  glBegin(GL_LINE_STRIP);
  for (int i = 0; i < TELEMETRY_RING; i++) {
    int at = (race.telemetry_at + i) % TELEMETRY_RING;
    float y = std::clamp(race.telemetry_rings[channel][at] * scale, -1.0f, 1.0f);
    if (blend_channel < 0) {
      glColor4f(1, 1, 1, 1);
    } else {
      float b = std::clamp(race.telemetry_rings[blend_channel][at], 0.0f, 1.0f);
      glColor4f(b, 1 - b, 0, 1);
    }
    glVertex2f(2.0f * (float)i / (float)TELEMETRY_RING - 1, y);
  }
  glEnd();
}

static void graph_box(float cx, int position, int speed, int blend, float speed_scale) {
  glPushMatrix();
  glTranslatef(cx, 1, 0);
  glColor4f(1, 1, 1, 1);
  glBegin(GL_LINE_LOOP);
  glVertex2f(-1, -1), glVertex2f(1, -1), glVertex2f(1, 1), glVertex2f(-1, 1);
  glEnd();
  glBegin(GL_LINES);
  glVertex2f(-1, 0), glVertex2f(1, 0);
  glEnd();
  if (race.telemetry_at < TELEMETRY_RING) {
    graph_strip(position, 1, -1);
    graph_strip(speed, speed_scale, blend);
  }
  glPopMatrix();
}

// Legends beside a box's top edge, in lines of 1/12 unit.
static void graph_legend(const HudView& v, float u, float box_right, const char* const names[3]) {
  const float colours[3][3] = {{1, 1, 1}, {0, 1, 0}, {1, 0, 0}};
  float line = u / 12, lines = 2 * v.y / line;
  float x = (v.x + (v.x + box_right * u)) / line, y = (v.y - (-v.y + 2 * u)) / line;
  text_lines(lines);
  for (int i = 0; i < 3; i++) {
    text_at(x, y + 2 * i);
    draw_text_shadowed(colours[i][0], colours[i][1], colours[i][2], 1, names[i]);
  }
}

void hud_suspension_graph(const HudView& v) {
  static const char* const kFork[3] = {" Fork Position", " Fork Speed (High)", " Fork Speed (Low)"};
  static const char* const kShock[3] = {" Swingarm Position", " Shock Speed (High)", " Shock Speed (Low)"};
  float u = kGraphUnit * v.y;
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(v.x, -v.y, 0);
  glScalef(u, u, 1);
  glDisable(GL_TEXTURE_2D);
  graph_box(-4, TM_SWINGARM_POSITION, TM_SHOCK_SPEED, TM_SHOCK_BLEND, -1);
  graph_box(-7, TM_FORK_POSITION, TM_FORK_SPEED, TM_FORK_BLEND, -0.25f);
  glLoadIdentity();
  graph_legend(v, u, -3, kShock);
  graph_legend(v, u, -6, kFork);
  overlay_begin(v);
}
