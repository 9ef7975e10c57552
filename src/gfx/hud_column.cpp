// The HUD's text column: frame rate, race time, ping, speed, the render
// statistics, the sticky dab, and the newest console messages with the
// oldest fading out before it goes.
#include <algorithm>

#include "bike/bike.h"
#include "core/core.h"
#include "core/game.h"
#include "core/launch.h"
#include "files/settings.h"
#include "gfx/gfx.h"
#include "gfx/hud_local.h"
#include "race/race.h"

static const float kGrey[4] = {0.75f, 0.75f, 0.75f, 1};
static const double kMilesPerHourPerFootPerSecond = 0.6818182;
static const double kFadeSeconds = 0.5;  // the oldest line fades over its last half second

// Counters for the current frame and their highest values since render_stats_show; shown keeps the
// statistics lines on.
RenderStats render_stats;

void render_stats_show() {
  render_stats.shown = true;
  // Restarting the maxima makes each max figure cover only the time since the statistics were
  // shown.
  for (int& m : render_stats.maxima) m = 0;
}

// Called at the end of every hud_draw, including when the HUD is hidden, so each count covers one
// frame while the maxima carry over.
void render_stats_frame_end() {
  for (int& c : render_stats.counts) c = 0;
  gl_caps.program_changes = 0;
}

static void stats_lines(HudLayout* l, float x, float* y) {
  static const char* const kNames[RENDER_COUNTERS] = {"Ground polygons", "Model polygons", "Billboards",
                                                      "Decals",          "Texture Changes", "Shader Changes"};
  // Shader changes are counted in gl_caps rather than counts, so they are copied in before display
  // and before render_stats_frame_end zeroes them.
  render_stats.counts[RS_SHADER_CHANGES] = gl_caps.program_changes;
  for (int i = 0; i < RENDER_COUNTERS; i++) {
    int now = render_stats.counts[i];
    render_stats.maxima[i] = std::max(render_stats.maxima[i], now);
    layout_text(l, x, (*y)++, 1, ALIGN_LEFT, kGrey, true, "%s - %d max=%d", kNames[i], now, render_stats.maxima[i]);
  }
  layout_text(l, x, (*y)++, 1, ALIGN_LEFT, kGrey, true, "Terrain texture age - %d", render_stats.terrain_texture_age);
  layout_text(l, x, (*y)++, 1, ALIGN_LEFT, kGrey, true, "Reshades pending - %d", render_stats.reshades_pending);
}

static void console_lines(HudLayout* l, float x, float* y) {
  // Oldest line (age visible - 1) at the top, newest at the bottom.
  for (int age = console.visible - 1; age >= 0; age--) {
    float rgba[4] = {kGrey[0], kGrey[1], kGrey[2], 1};
    if (age == console.visible - 1) {
      double left = console.fade_deadline - game.game_clock;
      // Only the oldest line fades: with 0.25 s left its alpha is 0.5, at or past the deadline 0,
      // and with more than half a second left 1.
      rgba[3] = (float)std::clamp(left / kFadeSeconds, 0.0, 1.0);
    }
    layout_text(l, x, (*y)++, 1, ALIGN_LEFT, rgba, true, "%s", console_line(age));
  }
}

static bool watched_bike(int slot) { return slot >= 0 && slot < BIKE_SLOTS && bikes[slot].in_use; }

void text_column_build(int watched_slot, float x, float y, HudLayout* out) {
  if (settings.draw_fps) layout_text(out, x, y++, 1, ALIGN_LEFT, kGrey, true, "FPS - %d", loop_read_fps());
  if (settings.draw_time) {
    // Tenths since the gate drop, held at 0 before it; 754 tenths shows as 1:15.4.
    int tenths = std::max(race.clock - race.gate_drop_tic, 0) * 10 / RACE_TICS_PER_SECOND;
    layout_text(out, x, y++, 1, ALIGN_LEFT, kGrey, true, "Time - %d:%02d.%d ", tenths / 600, tenths / 10 % 60,
                tenths % 10);
  }
  // Ping needs a server connection, which this build does not make.
  if (settings.draw_speed && watched_bike(watched_slot))
    layout_text(out, x, y++, 1, ALIGN_LEFT, kGrey, true, "Speed - %.2f",
                bike_speed(&bikes[watched_slot]) * kMilesPerHourPerFootPerSecond);
  if (render_stats.shown || launch.draw_render_stats) stats_lines(out, x, &y);
  if (settings.sticky_dab.index == 1 && game.dab_latch > 0)
    layout_text(out, x, y++, 1, ALIGN_LEFT, kGrey, true, "Dabbing!");
  console_lines(out, x, &y);
}
