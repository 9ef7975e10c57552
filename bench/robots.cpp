// Race tics per second on the default track (rabbithill) with 20 and with 40
// robots racing on the data set's expert lines, auto pilot and line
// bookkeeping included. Timing starts 10 s after the gate drop, when the
// field is under way; a race that ends or runs long is set up again
// outside the timing.
//
// Counters: tics_per_second, us_per_tic, and budget_share: the share of one
// processor the game needs for these tics in real time (128 tics a second).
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
#include "robot/robot.h"

namespace {

bool race_ready(int robots) {
  if (!std::getenv("DW_HOME")) setenv("DW_HOME", DW_BINARY_DIR "/data", 1);
  std::filesystem::path home = std::filesystem::path(DW_BINARY_DIR) / "bench_tmp" / "robots_home";
  std::filesystem::create_directories(home);
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  settings_defaults();
  startup_default_bike();
  launch_defaults();
  static int32_t entrants[RACE_SLOTS];
  for (int i = 0; i < RACE_SLOTS; i++) entrants[i] = i < robots ? ENTRANT_ROBOT : ENTRANT_DEMO;
  race_select_track("tracks/rabbithill");
  race.clock = 0;
  if (!physics_world_create() || !race_reset(entrants, false, false, 0, 3, 2)) return false;
  while (race.clock < race.gate_drop_tic + 10 * RACE_TICS_PER_SECOND) race_tic();
  return lines_stored() > 0;
}

double cpu_seconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

void BM_RobotsRacing(benchmark::State& state) {
  int robots = (int)state.range(0);
  if (!race_ready(robots)) {
    state.SkipWithError("rabbithill or its expert lines could not be loaded (build the data set)");
    return;
  }
  double seconds = 0;
  for (auto _ : state) {
    if (race.results_written || race.clock > race.gate_drop_tic + 200 * RACE_TICS_PER_SECOND) race_ready(robots);
    double start = cpu_seconds();
    race_tic();
    seconds += cpu_seconds() - start;
  }
  double per_tic = seconds / (double)state.iterations();
  state.counters["tics_per_second"] = 1 / per_tic;
  state.counters["us_per_tic"] = per_tic * 1e6;
  state.counters["budget_share"] = per_tic * RACE_TICS_PER_SECOND;
}
BENCHMARK(BM_RobotsRacing)->Arg(20)->Arg(40)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
