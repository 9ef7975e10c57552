// The HUD over the finished scene: the watched bike's dashboard in the
// riding views, the broadcast overlay in the track-camera view, and in
// every view the results table and the text column.
#include <GL/gl.h>

#include "bike/bike.h"
#include "core/game.h"
#include "core/launch.h"
#include "gfx/gfx.h"
#include "gfx/hud_local.h"
#include "race/race.h"
#include "track/track.h"
#include "ui/ui.h"

static const float kTextLines = 50;      // the results table and text column
static const float kCaptionLines = 30;
static const float kColumnBesideTable = 19.5f;
static const float kMargin = 0.25f;  // keeps the column off the window edge

static bool riding_view() { return game.view == VIEW_FIRST_PERSON || game.view == VIEW_CHASE; }

static void dashboard(const HudView& v, int slot) {
  if (race.telemetry) hud_suspension_graph(v);
  hud_dashboard(v, slot);
  hud_pitboard(v, slot);
  hud_lean(v, slot);
  hud_map(v, slot);
  hud_intro(v);
  hud_lapping_bar(v, slot);
}

static void hud_text(int slot) {
  static HudLayout layout;  // large: kept out of the stack
  results_table_build(slot, &layout);
  float x = layout.count > 0 ? kColumnBesideTable : 0;
  text_column_build(slot, x, 0, &layout);
  layout_draw(layout, kTextLines, kMargin, kMargin / 2);
}

// GL state the scene may have left: the HUD draws with the fixed pipeline
// into the whole window and leaves everything as it found it.
static void hud_state_push(int width, int height) {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  if (gl_caps.program != PROGRAM_FIXED) use_program(PROGRAM_FIXED);
  glViewport(0, 0, width, height);
}

static void hud_state_pop() {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
}

void hud_draw(int width, int height) {
  if (launch.hidden_hud || width <= 0 || height <= 0) {
    render_stats_frame_end();
    return;
  }
  HudView v = {(float)width / (float)height, 1, width, height};
  hud_state_push(width, height);
  overlay_begin(v);
  if (track.loaded) {
    running_order_update();
    int slot = game.watched_slot;
    bool bike = slot >= 0 && slot < BIKE_SLOTS && bikes[slot].in_use;
    if (bike && riding_view()) dashboard(v, slot);
    if (game.view == VIEW_TRACK_CAMERA) hud_broadcast(v);
  }
  hud_text(game.watched_slot);
  hud_state_pop();
  render_stats_frame_end();
}

void hud_captions_draw(int width, int height) {
  if (!game.paused || launch.hidden_pause || width <= 0 || height <= 0) return;
  hud_state_push(width, height);
  overlay_begin(HudView{(float)width / (float)height, 1, width, height});
  text_lines(kCaptionLines);
  text_at(0, 2);
  draw_centred(1, 1, 1, 1, 0, kCaptionLines * width / height, "Paused", true);
  hud_state_pop();
}
