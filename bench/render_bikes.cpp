// Frames per second of the bikes and riders at 1280 x 720 (llvmpipe on the
// test machine): 20 and 40 bikes on the start grid seen from behind, and
// spread out ahead of the followed bike from near to far, where the levels
// of detail should make the distant ones cheap.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "../tools/dwshot/shot.h"
#include "core/game.h"
#include "gfx/gfx.h"
#include "platform/platform.h"

namespace {

const int kWidth = 1280, kHeight = 720;

bool ready() {
  static GameWindow* window = [] {
    setenv("DW_HOME", DW_BINARY_DIR "/data", 0);
    return shot_window(kWidth, kHeight);
  }();
  return window != nullptr;
}

void frames(benchmark::State& state, bool spread) {
  if (!ready()) return state.SkipWithError("no GL window");
  int bikes = (int)state.range(0);
  if (!shot_race("rabbithill", bikes)) return state.SkipWithError("no race");
  if (spread) shot_spread();
  shot_tics(64);
  orbit_set(3.14159, 14);
  SceneCamera camera;
  if (!shot_camera(VIEW_CHASE, &camera)) return state.SkipWithError("no camera");
  model_stats = {};
  long frames = 0;
  for (auto _ : state) {
    bikes_only_frame(camera, kWidth, kHeight);
    glFinish();
    frames++;
  }
  state.counters["fps"] = benchmark::Counter((double)frames, benchmark::Counter::kIsRate);
  state.counters["triangles"] = frames ? (double)model_stats.polygons / frames : 0;
}

void BM_BikesOnGrid(benchmark::State& state) { frames(state, false); }
void BM_BikesSpreadOut(benchmark::State& state) { frames(state, true); }

BENCHMARK(BM_BikesOnGrid)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_BikesSpreadOut)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

}  // namespace
