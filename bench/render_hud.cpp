// The HUD's cost per frame at 1280 x 720: a race of 40 bikes on the default
// track in the chase view with everything switched on (dashboard, pit board,
// lean ring, map, suspension graphs with full rings, frame rate, time,
// speed, render statistics, five console lines), and the track-camera view
// with its ticker, and the chase view with the default settings (dashboard,
// pit board, map, console lines). Each frame is cleared and finished with glFinish;
// BM_ClearOnly is the same frame without the HUD.
//
// The machine is shared, so wall time mostly measures waiting for a
// processor: the figures are the process's processor time (llvmpipe's
// rasteriser threads included). Counters: cpu_ms_per_frame, wall_ms_per_frame,
// share_of_60hz (the HUD's processor milliseconds, the clear-only frame
// taken off, over a 16.67 ms frame).
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "bike/bike.h"
#include "core/core.h"
#include "core/game.h"
#include "core/launch.h"
#include "core/startup.h"
#include "files/files.h"
#include "files/settings.h"
#include "gfx/gfx.h"
#include "platform/platform.h"
#include "race/race.h"
#include "ui/ui.h"

namespace {

const int kWidth = 1280, kHeight = 720, kRobots = 39;
double g_clear_ms;  // processor time of the clear-only frame, taken off the HUD frames

GameWindow* window_ready() {
  static GameWindow* window;
  static bool tried;
  if (tried) return window;
  tried = true;
  if (!std::getenv("DW_HOME")) setenv("DW_HOME", DW_BINARY_DIR "/data", 1);
  std::filesystem::path home = std::filesystem::path(DW_BINARY_DIR) / "bench_tmp" / "hud_home";
  std::filesystem::create_directories(home);
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", std::getenv("DISPLAY") ? "x11" : "offscreen", 1);
  settings_defaults();
  launch_defaults();
  window = window_create("Dirtwave HUD", kWidth, kHeight, 24, 8, 24, 0, 0);
  if (!window) return nullptr;
  probe_gl();
  vfs_find_game_data();
  vfs_build_file_index();
  startup_default_bike();
  static int32_t entrants[RACE_SLOTS];
  entrants[0] = ENTRANT_LOCAL;
  for (int i = 1; i <= kRobots; i++) entrants[i] = ENTRANT_ROBOT;
  race_select_track("tracks/rabbithill");
  if (!physics_world_create() || !race_reset(entrants, false, false, 0, 3, 0)) return window = nullptr;
  startup_fonts();
  return window;
}

// The race 10 s in, with everything the HUD can show at once (all) or with
// the default settings.
void hud_settings(int view, bool all) {
  settings.draw_fps = settings.draw_time = settings.draw_speed = all ? 1 : 0;
  render_stats.shown = false;
  if (all) render_stats_show();
  race.telemetry = all;
  game.view = view;
  game.watched_slot = 0;
  for (int i = 0; i < 10 * 128; i++) race_tic();
  for (int i = 0; i < 5; i++) console_printf("\033[32mMessage\033[0m number %d from the bench", i);
  game.game_clock = 0;
  console_fade(0);
}

double process_cpu_ms() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}

void frame(bool hud) {
  glViewport(0, 0, kWidth, kHeight);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (hud) hud_draw(kWidth, kHeight);
  glFinish();
}

void run(benchmark::State& state, bool hud, int view, bool all = true) {
  if (!window_ready()) {
    state.SkipWithError("no GL window or no data set (build the data set; run under xvfb-run)");
    return;
  }
  hud_settings(view, all);
  frame(hud);  // first use builds the driver's state, not timed
  long long quads = text_quads_drawn;
  double cpu = process_cpu_ms();
  auto wall = std::chrono::steady_clock::now();
  for (auto _ : state) frame(hud);
  double n = (double)state.iterations();
  double ms = (process_cpu_ms() - cpu) / n;
  if (!hud) g_clear_ms = ms;
  state.counters["cpu_ms_per_frame"] = ms;
  state.counters["wall_ms_per_frame"] =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count() / n;
  state.counters["glyphs_per_frame"] = (double)(text_quads_drawn - quads) / (double)state.iterations();
  if (hud) state.counters["share_of_60hz"] = (ms - g_clear_ms) / (1000.0 / 60.0);
}

void BM_ClearOnly(benchmark::State& state) { run(state, false, VIEW_CHASE); }
void BM_HudChaseView(benchmark::State& state) { run(state, true, VIEW_CHASE); }
void BM_HudTrackCamera(benchmark::State& state) { run(state, true, VIEW_TRACK_CAMERA); }
void BM_HudChaseDefaults(benchmark::State& state) { run(state, true, VIEW_CHASE, false); }

BENCHMARK(BM_ClearOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HudChaseView)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HudTrackCamera)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HudChaseDefaults)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
