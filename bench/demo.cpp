// Demo size and playback speed on the default track (rabbithill).
//
// BM_DemoBytes/N: N robots recorded for 20 s of race (the recorder's own
// work each tic: a state every 4 tics, a chunk every 16); counter
// bytes_per_race_second is the demo's growth per second of race.
// BM_Playback40: race tics per second while 40 riders are replayed from a
// demo (posing from the history, reading ahead); counter tics_per_second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "bike/bike.h"
#include "core/launch.h"
#include "core/startup.h"
#include "files/files.h"
#include "files/settings.h"
#include "race/race.h"
#include "replay/replay.h"
#include "track/track.h"

namespace {

namespace fs = std::filesystem;

const int RECORD_SECONDS = 20;

fs::path home() { return fs::path(DW_BINARY_DIR) / "bench_tmp" / "demo_home"; }

bool race_with(int robots, bool play, const std::string& demo) {
  if (!std::getenv("DW_HOME")) setenv("DW_HOME", DW_BINARY_DIR "/data", 1);
  fs::create_directories(home());
  setenv("XDG_DATA_HOME", home().c_str(), 1);
  settings_defaults();
  startup_default_bike();
  launch_defaults();
  static bool listed = false;
  if (!listed) listed = (vfs_build_file_index(), track_list_scan());
  static int32_t entrants[RACE_SLOTS];
  for (int i = 0; i < RACE_SLOTS; i++) entrants[i] = i < robots && !play ? ENTRANT_ROBOT : ENTRANT_DEMO;
  race_select_track("tracks/rabbithill");
  race.clock = 0;
  if (!physics_world_create()) return false;
  if (play) {
    demo_playback_choose(demo.c_str());
    return race_reset(entrants, true, false, 0, 3, 0) && demo_playing();
  }
  demo_record_path(demo.c_str());
  return race_reset(entrants, false, true, 0, 3, 0);
}

// Records RECORD_SECONDS of the grid; returns the bytes after the header.
long long record(int robots, const std::string& path) {
  if (!race_with(robots, false, path)) return -1;
  long long header = (long long)fs::file_size(path);
  for (int t = 0; t < RECORD_SECONDS * RACE_TICS_PER_SECOND; t++) {
    race.clock++;
    demo_tic();
  }
  demo_record_stop();
  return (long long)fs::file_size(path) - header;
}

void BM_DemoBytes(benchmark::State& state) {
  int riders = (int)state.range(0);
  std::string path = (home() / ("bytes" + std::to_string(riders) + ".dwdemo")).string();
  long long bytes = 0;
  for (auto _ : state) bytes = record(riders, path);
  if (bytes < 0) {
    state.SkipWithError("rabbithill could not be loaded (build the data set)");
    return;
  }
  state.counters["bytes_per_race_second"] = (double)bytes / RECORD_SECONDS;
}
BENCHMARK(BM_DemoBytes)->Arg(1)->Arg(8)->Arg(40)->Iterations(1)->Unit(benchmark::kMillisecond);

double cpu_seconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

void BM_Playback40(benchmark::State& state) {
  std::string path = (home() / "play40.dwdemo").string();
  if (record(40, path) < 0 || !race_with(0, true, path)) {
    state.SkipWithError("rabbithill could not be loaded (build the data set)");
    return;
  }
  int32_t start = race.clock;
  double busy = 0;
  for (auto _ : state) {
    if (race.clock > start + (RECORD_SECONDS - 1) * RACE_TICS_PER_SECOND) {
      state.PauseTiming();
      demo_seek(-(double)(race.clock - start) / RACE_TICS_PER_SECOND);
      state.ResumeTiming();
    }
    double t0 = cpu_seconds();
    race_tic();
    busy += cpu_seconds() - t0;
  }
  state.counters["tics_per_second"] = busy > 0 ? (double)state.iterations() / busy : 0;
}
BENCHMARK(BM_Playback40)->Unit(benchmark::kMicrosecond);

}  // namespace
