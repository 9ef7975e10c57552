// The whole world frame (sky, light, ground, statues, billboards, roost,
// flares) of Rabbit Hill at 1280 x 720 on an offscreen GL context, from
// four places along the lap: frames per second, triangles and billboards
// drawn. The "dressed" runs add 400 tree billboards, 60 statues and 2000
// flying roost particles to whatever the track brings, so the cost of the
// objects shows before the track's own dressing does.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "core/core.h"
#include "files/files.h"
#include "files/settings.h"
#include "gfx/gfx.h"
#include "platform/platform.h"
#include "race/race.h"
#include "track/track.h"

namespace {

constexpr int WIDTH = 1280, HEIGHT = 720;

bool ready() {
  static bool tried, ok;
  if (tried) return ok;
  tried = true;
  const char* dir = std::getenv("DW_DATA_DIR");
  std::string data = dir ? dir : std::string(DW_BINARY_DIR) + "/data";
  setenv("DW_HOME", data.c_str(), 1);
  setenv("XDG_DATA_HOME", (std::string(DW_BINARY_DIR) + "/bench_render_scene_home").c_str(), 1);
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  vfs_shutdown();
  settings_defaults();
  if (!window_create("Dirtwave bench", WIDTH, HEIGHT, 24, 8, 24, 0, 0)) {
    std::fprintf(stderr, "no GL window\n");
    return false;
  }
  probe_gl();
  derive_capabilities();
  ok = track_select_and_load("tracks/rabbithill", false);
  if (!ok) std::fprintf(stderr, "tracks/rabbithill did not load from %s\n", data.c_str());
  return ok;
}

// Place k of four: the first grid place looking up the track, then three
// timing gates spread over the lap, 5 ft above the ground looking the way
// riders leave them.
SceneCamera place(int k) {
  SceneCamera c = {};
  c.fov = (float)settings.fov.value;
  c.first_person_slot = -1;
  float x = terrain.world_size / 2, z = terrain.world_size / 2, dx = 0, dz = -1;
  if (k == 0 && timing.start_count > 0) {
    x = timing.starts[0].position[0], z = timing.starts[0].position[2];
    dx = -std::sin(timing.starts[0].heading), dz = -std::cos(timing.starts[0].heading);
  } else if (timing.gate_count > 0) {
    const TimingGate& g = timing.gates[(k * timing.gate_count) / 4];
    x = g.centre[0], z = g.centre[2];
    float len = std::hypot(g.direction[0], g.direction[2]);
    if (len > 0) dx = g.direction[0] / len, dz = g.direction[2] / len;
  }
  c.eye[0] = x, c.eye[1] = terrain_height(x, z) + 5, c.eye[2] = z;
  // Looking along (dx, 0, dz): back axis the opposite, right axis across.
  double axes[9] = {-dz, 0, dx, 0, 1, 0, -dx, 0, -dz};
  for (int i = 0; i < 9; i++) c.axes[i] = axes[i];
  return c;
}

void dress() {
  static bool dressed;
  if (dressed) return;
  dressed = true;
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(0.05f, 0.95f);
  float w = terrain.world_size;
  for (int i = 0; i < 400; i++) billboard_create(u(rng) * w, 0, u(rng) * w, 12, 0.8f, "@roost.png");
  for (int i = 0; i < 60; i++)
    statue_create(u(rng) * w, 0, u(rng) * w, u(rng) * 6, "@startgate.qm", "@startgate.ppm", nullptr);
  statue_grid_fill();
  const SurfaceTile* s = surface_get(0);
  RoostType r = s->roost[0];
  r.type = ROOST_ROOST;
  r.fade[3] = 0;
  for (int i = 0; i < ROOST_PARTICLES; i++) {
    float p[3] = {u(rng) * w, 0, u(rng) * w}, v[3] = {0, 1000, 0};
    p[1] = terrain_height(p[0], p[2]) + 2;
    roost_spawn(p, v, &r);
  }
}

void frames(benchmark::State& state, bool dressed) {
  if (!ready()) return state.SkipWithError("no window or no track");
  if (dressed) dress();
  SceneCamera c = place((int)state.range(0));
  for (auto _ : state) {
    scene_draw(c, WIDTH, HEIGHT);
    glFinish();
  }
  state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
  state.counters["triangles"] = (double)model_stats.polygons;
  state.counters["billboards"] = render_stats.counts[RS_BILLBOARDS];
  state.counters["binds"] = render_stats.counts[RS_TEXTURE_CHANGES];
}

void BM_WorldFrame(benchmark::State& state) { frames(state, false); }
void BM_WorldFrameDressed(benchmark::State& state) { frames(state, true); }

BENCHMARK(BM_WorldFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WorldFrameDressed)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
