// Drawing the ground of Rabbit Hill at 1280 x 720 from four places on the
// track: frames per second and triangles drawn per frame. Run under Xvfb or
// SDL's offscreen driver; on llvmpipe it measures the processor's share.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/track/ground_view.h"
#include "core/launch.h"
#include "files/files.h"
#include "files/settings.h"
#include "gfx/gfx.h"
#include "platform/platform.h"
#include "track/terrain_draw_local.h"
#include "track/track.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;

// The window, the GL state and the track, made once for every benchmark.
bool setup() {
  static bool tried, ok;
  if (tried) return ok;
  tried = true;
  const char* dir = std::getenv("DW_DATA_DIR");
  std::string data = dir ? dir : std::string(DW_BINARY_DIR) + "/data";
  std::string home = std::string(DW_BINARY_DIR) + "/bench_render_home";
  setenv("DW_HOME", data.c_str(), 1);
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", std::getenv("DISPLAY") ? "x11,offscreen" : "offscreen", 1);
  vfs_shutdown();
  static GameWindow* window = window_create("Dirtwave render bench", kWidth, kHeight, 24, 0, 24, 0, 0);
  if (!window) {
    std::fprintf(stderr, "no GL window\n");
    return false;
  }
  int w, h;
  window_begin_frame(window, &w, &h);
  probe_gl();
  settings_defaults();
  render_params_derive();
  if (const char* detail = std::getenv("DW_TERRAIN_DETAIL")) render_params.terrain_detail = std::atof(detail);
  if (const char* mode = std::getenv("DW_RENDER_TEXTURE")) settings.render_texture.index = std::atoi(mode);
  derive_capabilities();
  std::fprintf(stderr, "GL_RENDERER: %s, terrain detail %g\n", gl_caps.renderer, render_params.terrain_detail);
  ok = track_select_and_load("tracks/rabbithill", false);
  if (!ok) std::fprintf(stderr, "tracks/rabbithill did not load from %s\n", data.c_str());
  return ok;
}

struct Place {
  const char* name;
  float x, z, heading;  // ft, radians from +x towards +z
};

// A rider's-eye height above the start, a straight, a turn and the far
// side of the lap (timing checkpoints of the track).
const Place kPlaces[] = {
    {"start", 200.0f, 750.0f, 0.0f},
    {"straight", 691.5f, 490.0f, 3.14159f},
    {"turn", 851.0f, 370.4f, -0.6f},
    {"far_side", 391.5f, 380.0f, 0.0f},
};

void BM_GroundFrame(benchmark::State& state) {
  if (!setup()) return state.SkipWithError("no window or no track");
  const Place& p = kPlaces[state.range(0)];
  state.SetLabel(p.name);
  SceneCamera camera = ground_camera(p.x, terrain_height(p.x, p.z) + 5.5, p.z, p.heading, -0.12);
  // Let the textures near the viewer bake before timing.
  for (int i = 0; i < 3; i++) {
    ground_frame(camera, kWidth, kHeight);
    terrain_frame(0);
  }
  glFinish();
  // DW_BENCH_PNG=folder keeps a picture of each place for a look.
  if (const char* folder = std::getenv("DW_BENCH_PNG")) {
    std::vector<uint8_t> rgb((size_t)kWidth * kHeight * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    write_png_rgb((std::string(folder) + "/ground_" + p.name + ".png").c_str(), rgb.data(), kWidth, kHeight);
  }
  for (auto _ : state) {
    ground_frame(camera, kWidth, kHeight);
    terrain_frame(255);
    glFinish();
  }
  state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
  state.counters["triangles"] = terrain_polygons(nullptr);
}
BENCHMARK(BM_GroundFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();


// The floor under every frame: clearing colour and depth at 1280 x 720.
void BM_ClearOnly(benchmark::State& state) {
  if (!setup()) return state.SkipWithError("no window or no track");
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
  }
  state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClearOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole error set of Rabbit Hill at once (what a load pays) and one
// frame's budgeted slice of a rebuild after the ground changed.
void BM_ErrorRebuildWhole(benchmark::State& state) {
  if (!setup()) return state.SkipWithError("no window or no track");
  for (auto _ : state) {
    terrain.change_count++;
    terrain_lod_update(LOD_UNLIMITED);
  }
}
BENCHMARK(BM_ErrorRebuildWhole)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ErrorRebuildFrameSlice(benchmark::State& state) {
  if (!setup()) return state.SkipWithError("no window or no track");
  for (auto _ : state) {
    if (!lod.rebuilding) terrain.change_count++;
    terrain_lod_update(LOD_BUDGET);
  }
}
BENCHMARK(BM_ErrorRebuildFrameSlice)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
