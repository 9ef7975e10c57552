// Race tics per second on the default track (rabbithill) with one scripted
// rider and 39 robots standing on the grid before the gate drop, and the
// bikes' own world work (contacts, pre-steps, world step, bike tics) for the
// same 40 bikes, so the difference is what the race tic itself costs:
// starting gates, timing checks, per-slot dispatch and the clock.
//
// Counters: tics_per_second, us_per_tic.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "bike/bike.h"
#include "core/launch.h"
#include "core/startup.h"
#include "files/files.h"
#include "files/settings.h"
#include "race/race.h"

namespace {

const int ROBOTS = 39;

bool race_ready() {
  if (!std::getenv("DW_HOME")) setenv("DW_HOME", DW_BINARY_DIR "/data", 1);
  std::filesystem::path home = std::filesystem::path(DW_BINARY_DIR) / "bench_tmp" / "race_home";
  std::filesystem::create_directories(home);
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  settings_defaults();
  startup_default_bike();  // the catalogue's bikes, the default one chosen
  launch_defaults();
  static int32_t entrants[RACE_SLOTS];
  entrants[0] = ENTRANT_LOCAL;
  for (int i = 1; i <= ROBOTS; i++) entrants[i] = ENTRANT_ROBOT;
  race_select_track("tracks/rabbithill");
  race.clock = 0;
  return physics_world_create() && race_reset(entrants, false, false, 0, 3, 0);
}

// The scripted rider waits at the gate on the brakes.
void rider_script() {
  set_throttle(&bikes[0], 0);
  set_front_brake(&bikes[0], 1);
  set_rear_brake(&bikes[0], 1);
}

// The thread's own processor time: the machine is shared, so wall time
// would count other work too.
double cpu_seconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

void report(benchmark::State& state, double seconds) {
  double per_tic = seconds / (double)state.iterations();
  state.counters["tics_per_second"] = 1 / per_tic;
  state.counters["us_per_tic"] = per_tic * 1e6;
}

void BM_RaceTic(benchmark::State& state) {
  if (!race_ready()) {
    state.SkipWithError("rabbithill could not be loaded (build the data set)");
    return;
  }
  for (int i = 0; i < 64; i++) race_tic();  // settle onto the ground, not timed
  double start = cpu_seconds();
  for (auto _ : state) {
    // Stay before the drop: the grid as it stands, every tic alike.
    if (race.clock >= race.gate_drop_tic - 1) race.clock = 64;
    rider_script();
    race_tic();
  }
  report(state, cpu_seconds() - start);
}
BENCHMARK(BM_RaceTic)->Unit(benchmark::kMicrosecond);

void BM_WorldOnly(benchmark::State& state) {
  if (!race_ready()) {
    state.SkipWithError("rabbithill could not be loaded (build the data set)");
    return;
  }
  for (int i = 0; i < 64; i++) race_tic();
  double start = cpu_seconds();
  for (auto _ : state) {
    rider_script();
    bikes_world_tic(ROBOTS + 1);
  }
  report(state, cpu_seconds() - start);
}
BENCHMARK(BM_WorldOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
