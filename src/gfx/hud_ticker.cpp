// The broadcast overlay of the track-camera view: a ticker of the running
// order scrolling along the top, and the lap box at its right end.
#include <GL/gl.h>

#include <cmath>
#include <cstdio>

#include "bike/bike.h"
#include "core/game.h"
#include "gfx/hud_local.h"
#include "race/race.h"
#include "ui/ui.h"

static const float kLines = 40;     // the overlay's text layout
static const float kCell = 21.5f;   // text units per ticker cell
static const float kDown = 0.25f;   // the strip's distance below the top

// A filled box in the text layout's units, whatever the pen did before.
static void cell_box(float x0, float y0, float x1, float y1, float r, float g, float b) {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  overlay_box(x0, y0, x1, y1, r, g, b, 1);
}

const char* rider_label(int slot) {
  return slot >= 0 && slot < BIKE_SLOTS && bikes[slot].in_use ? bike_model_name(&bikes[slot]) : "";
}

static void ticker_cell(const OrderEntry* entries, int count, int index, float x) {
  const float line = kDown + 1;  // the entry's line; the box covers one line above and one below
  cell_box(x, line - 1, x + kCell, line + 2, 0, 0, 0);
  if (index >= count) return;
  const OrderEntry& e = entries[index];
  char text[32];
  std::snprintf(text, sizeof text, "%d", index + 1);
  text_at(0, line);
  draw_centred(1, 1, 1, 1, x, x + 3, text, false);
  cell_box(x + 3, line, x + 6, line + 1, 1, 1, 1);
  std::snprintf(text, sizeof text, "%3s", race.slots[e.slot].number);
  text_at(0, line);
  draw_centred(0, 0, 0, 1, x + 3, x + 6, text, false);
  cell_box(x + 6.5f, line, x + kCell, line + 1, 1, 1, 1);
  text_at(x + 6.75f, line);
  draw_text(0, 0, 0, 1, rider_label(e.slot));
  double behind = index > 0 ? -entry_gap(e, entries[0]) : 0;
  if (behind > 0) {
    std::snprintf(text, sizeof text, "%7.3f", behind);
    text_at(x + 6.75f, line + 1);
    draw_text(1, 1, 1, 1, text);
  }
}

// Lap box: green before the last lap, white on it, checkered once the
// leader has done the laps.
static void lap_box(const OrderEntry* entries, int count, float w) {
  if (count == 0) return;
  int a = index_to_lap(entries[0].progress);
  float top = kDown + 2, x0 = w - 5;
  if (a >= race.lap_limit) {
    cell_box(x0, top, w, top + 1, 1, 1, 1);
    for (int i = 0; i < 4; i++) {
      float y = i % 2 == 0 ? top : top + 0.5f;
      cell_box(x0 + i * 1.25f, y, x0 + (i + 1) * 1.25f, y + 0.5f, 0, 0, 0);
    }
    return;
  }
  bool last = a + 1 == race.lap_limit;
  cell_box(x0, top, w, top + 1, last ? 1.0f : 0.0f, 1, last ? 1.0f : 0.0f);
  char text[32];
  std::snprintf(text, sizeof text, "Lap %d", a + 1);
  text_at(0, top);
  draw_centred(0, 0, 0, 1, x0, w, text, false);
}

void hud_broadcast(const HudView& v) {
  bool final_results = race.results_written && race.results_count > 0;
  const OrderEntry* entries = final_results ? race.results : race.order;
  int count = final_results ? race.results_count : race.order_count;
  float w = kLines * v.x / v.y;
  double p = game.game_clock * 0.5;
  float x = (float)(std::floor(p) - p) * kCell;
  int index = (int)std::fmod(std::floor(p), count + 1.0);
  text_lines(kLines);
  for (;;) {
    ticker_cell(entries, count, index, x);
    if (x + kCell > w) break;
    x += kCell;
    index = (index + 1) % (count + 1);
  }
  lap_box(entries, count, w);
}
