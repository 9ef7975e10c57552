// Drawing Rabbit Hill at 1280 x 720 (llvmpipe on the test machine): the
// ground and sky, then the whole world (statues, billboards, flares added)
// from four places on the lap, and with the air full of roost; 20 and 40
// bikes on the start grid and spread out ahead of the followed bike, with
// the world around them; and the HUD over a race of 40. Every figure is per frame: fps (wall clock),
// cpu_ms (the process's processor time, llvmpipe's rasteriser threads
// included: on a busy machine the steadier figure), triangles of the ground
// and of the models, billboards and texture binds. Run under Xvfb or with
// SDL_VIDEODRIVER=offscreen; DW_BENCH_PNG=folder keeps a picture of each.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "../tools/dwshot/shot.h"
#include "core/core.h"
#include "core/game.h"
#include "core/startup.h"
#include "files/settings.h"
#include "gfx/gfx.h"
#include "race/race.h"
#include "render/render_setup.h"
#include "track/terrain_draw_local.h"
#include "track/track.h"
#include "ui/ui.h"

namespace {

// Frames before the timing: the ground textures near the viewer bake and
// the display lists are built.
constexpr int WARM_UP = 3;

template <typename Draw>
void time_frames(benchmark::State& state, const std::string& picture, bool ground, Draw draw) {
  for (int i = 0; i < WARM_UP; i++) draw();
  glFinish();
  bench_keep_picture(picture.c_str());
  render_stats_frame_end();
  model_stats = ModelStats{};
  FrameMeter m = meter_start(ground);
  for (auto _ : state) {
    draw();
    glFinish();
    meter_frame(&m);
  }
  meter_report(state, m);
}

// The ground and the sky alone, and the whole world, without bikes.
void places(benchmark::State& state, bool world) {
  if (!bench_race(0)) return state.SkipWithError("no window or no track");
  int k = (int)state.range(0);
  state.SetLabel(bench_place_name(k));
  SceneCamera camera = bench_place(k);
  std::string name = std::string(world ? "world_" : "ground_") + bench_place_name(k);
  time_frames(state, name, true, [&] {
    if (world) scene_draw(camera, BENCH_WIDTH, BENCH_HEIGHT);
    else scene_draw_ground(camera, BENCH_WIDTH, BENCH_HEIGHT);
    terrain_frame(255);
  });
}

void BM_GroundAndSky(benchmark::State& state) { places(state, false); }
void BM_World(benchmark::State& state) { places(state, true); }
BENCHMARK(BM_GroundAndSky)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_World)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The world with every roost particle in the air at once, in front of the
// camera from 5 to 80 ft and up to 6 ft above the ground: the most roost a
// frame can hold.
void BM_WorldFullOfRoost(benchmark::State& state) {
  if (!bench_race(0)) return state.SkipWithError("no window or no track");
  SceneCamera camera = bench_place((int)state.range(0));
  state.SetLabel(bench_place_name((int)state.range(0)));
  RoostType r = surface_get(0)->roost[0];
  r.type = ROOST_ROOST;
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(0, 1);
  const double* right = camera.axes;
  const double* back = camera.axes + 6;
  for (int i = 0; i < ROOST_PARTICLES; i++) {
    double ahead = 5 + 75 * u(rng), across = (u(rng) - 0.5) * ahead;
    float p[3] = {(float)(camera.eye[0] - back[0] * ahead + right[0] * across), 0,
                  (float)(camera.eye[2] - back[2] * ahead + right[2] * across)};
    p[1] = terrain_height(p[0], p[2]) + (float)(6 * u(rng));
    const float still[3] = {0, 0, 0};
    roost_spawn(p, still, &r);
  }
  time_frames(state, std::string("roost_") + bench_place_name((int)state.range(0)), true, [&] {
    scene_draw(camera, BENCH_WIDTH, BENCH_HEIGHT);
    terrain_frame(255);
  });
  roost_particles_reset();
}
BENCHMARK(BM_WorldFullOfRoost)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Bikes in the world from the chase camera behind the followed bike: the
// start grid, or every other bike moved out ahead from near to far.
void bikes(benchmark::State& state, bool spread) {
  int count = (int)state.range(0);
  if (!bench_race(count)) return state.SkipWithError("no window or no race");
  if (spread) shot_spread();
  shot_tics(64);
  orbit_set(3.14159, 14);
  SceneCamera camera;
  if (!shot_camera(VIEW_CHASE, &camera)) return state.SkipWithError("no camera");
  std::string name = std::string(spread ? "spread_" : "grid_") + std::to_string(count);
  time_frames(state, name, true, [&] {
    scene_draw(camera, BENCH_WIDTH, BENCH_HEIGHT);
    terrain_frame(255);
  });
  bench_race(-1);  // the next run starts from a fresh grid
}

void BM_BikesOnGrid(benchmark::State& state) { bikes(state, false); }
void BM_BikesSpreadOut(benchmark::State& state) { bikes(state, true); }
BENCHMARK(BM_BikesOnGrid)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BikesSpreadOut)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor under every frame: clearing colour and depth.
void BM_ClearOnly(benchmark::State& state) {
  if (!bench_window()) return state.SkipWithError("no window");
  time_frames(state, "clear", false, [] { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); });
}
BENCHMARK(BM_ClearOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The HUD over a cleared frame, 10 s into a race of 40: in the chase view
// with everything on (dashboard, pit board, lean ring, map, suspension
// graphs, frame rate, time, speed, render statistics, five console lines),
// in the track-camera view with its ticker, and the chase view with the
// default settings.
enum HudCase { HUD_ALL, HUD_TRACK_CAMERA, HUD_DEFAULTS };

void hud_settings(HudCase which) {
  bool all = which != HUD_DEFAULTS;
  settings.draw_fps = settings.draw_time = settings.draw_speed = all ? 1 : 0;
  render_stats.shown = false;
  if (all) render_stats_show();
  race.telemetry = all;
  game.view = which == HUD_TRACK_CAMERA ? VIEW_TRACK_CAMERA : VIEW_CHASE;
  game.watched_slot = race.followed_slot;
  static bool fonts;
  if (!fonts) startup_fonts(), fonts = true;
  if (race.clock < 10 * 128) shot_tics(10 * 128 - (int)race.clock);
  for (int i = 0; i < 5; i++) console_printf("\033[32mMessage\033[0m number %d from the bench", i);
  game.game_clock = 0;
  console_fade(0);
}

void BM_Hud(benchmark::State& state) {
  if (!bench_race(40)) return state.SkipWithError("no window or no race");
  HudCase which = (HudCase)state.range(0);
  static const char* const kNames[] = {"chase_all", "track_camera", "chase_defaults"};
  state.SetLabel(kNames[which]);
  hud_settings(which);
  long long glyphs = text_quads_drawn;
  time_frames(state, std::string("hud_") + kNames[which], false, [] {
    glViewport(0, 0, BENCH_WIDTH, BENCH_HEIGHT);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    hud_draw(BENCH_WIDTH, BENCH_HEIGHT);
  });
  if (state.iterations() > 0) state.counters["glyphs"] = (double)(text_quads_drawn - glyphs) / (double)(state.iterations() + WARM_UP);
}
BENCHMARK(BM_Hud)->DenseRange(HUD_ALL, HUD_DEFAULTS)->Unit(benchmark::kMillisecond)->UseRealTime();

// The ground's whole error set at once (what a load pays) and one frame's
// budgeted slice of a rebuild after the ground changed.
void BM_ErrorRebuildWhole(benchmark::State& state) {
  if (!bench_race(0)) return state.SkipWithError("no window or no track");
  for (auto _ : state) {
    terrain.change_count++;
    terrain_lod_update(LOD_UNLIMITED);
  }
}
BENCHMARK(BM_ErrorRebuildWhole)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ErrorRebuildFrameSlice(benchmark::State& state) {
  if (!bench_race(0)) return state.SkipWithError("no window or no track");
  for (auto _ : state) {
    if (!lod.rebuilding) terrain.change_count++;
    terrain_lod_update(LOD_BUDGET);
  }
}
BENCHMARK(BM_ErrorRebuildFrameSlice)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
