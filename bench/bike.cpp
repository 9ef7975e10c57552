// World tics per second for 1, 10, 40 and 160 bikes resting and rolling on
// the default track (rabbithill, from the build's data set), the cost per
// bike per tic, and the share of the real-time budget of one tic (1/128 s)
// that the world takes.
//
// Counters: tics_per_second, us_per_bike_tic, budget_percent (100 = all of
// 7.8125 ms).
// Bikes stand in rows on the starting gates, as a race starts; rolling bikes
// are pushed off at 30 ft/s. Each iteration places the bikes afresh, lets
// them settle for half a second (not timed) and times one simulated second.
//
// BM_Pack: 1, 40 and 160 bikes on the lap script from the starting gates
// through the first turn; BM_Heap: 40 bikes dropped in a heap. Both report
// largest_island, the most bodies the solver had to treat as one system
// (a lone bike is 7).
//
// BM_Ridden: 1, 10 and 40 bikes with the menus' default setup and aids
// ridden off the start (throttle to about 40 ft/s, weaving in step), timed
// over seconds 2 to 4 of the ride: engine, steering aids and riders
// included. riders_down counts riders on the ground at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <algorithm>
#include <random>

#include "bike/bike.h"
#include "files/files.h"
#include "files/settings.h"
#include "ride.h"
#include "track/track.h"

namespace {

const char* const TRACK = "tracks/rabbithill";

bool track_ready() {
  static int state = 0;  // 0 not tried, 1 loaded, -1 failed
  if (state) return state > 0;
  if (!std::getenv("DW_HOME")) setenv("DW_HOME", DW_BINARY_DIR "/data", 1);
  std::filesystem::path home = std::filesystem::path(DW_BINARY_DIR) / "bench_tmp" / "home";
  std::filesystem::create_directories(home);
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  state = track_select_and_load(TRACK, false) && physics_world_create() ? 1 : -1;
  return state > 0;
}

// The line-up of a race: rows of bikes behind the starting gates.
void place_bikes(int count, bool rolling) {
  bike_destroy_all();
  for (int i = 0; i < count; i++) {
    Bike* b = bike_create("yz250f(2017)", i, true, i + 1, nullptr, nullptr, nullptr, nullptr);
    StartSpot spot = ride_start_spot(i);
    bike_rotate(b, 0, 1, 0, spot.heading);
    bike_translate(b, spot.x, terrain_height(spot.x, spot.z), spot.z);
    bike_raise_until_clear(b);
    if (rolling) bike_set_speed(b, 30);
  }
}

// Tics per second, cost per bike per tic and the share of the real-time
// budget (one tic of 1/128 s) from timed seconds over tics.
static void report_tic_cost(benchmark::State& state, double seconds, double tics, int count) {
  double per_tic = seconds / tics;
  state.counters["tics_per_second"] = 1 / per_tic;
  state.counters["us_per_bike_tic"] = per_tic * 1e6 / count;
  state.counters["budget_percent"] = 100 * per_tic / (1.0 / 128);
}

void BM_World(benchmark::State& state) {
  int count = (int)state.range(0);
  bool rolling = state.range(1) != 0;
  if (!track_ready()) {
    state.SkipWithError("can't load tracks/rabbithill: build the game_data target first");
    return;
  }
  const int timed = 128;
  double tics = 0, seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    place_bikes(count, rolling);
    for (int t = 0; t < 64; t++) bikes_world_tic(count);
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    for (int t = 0; t < timed; t++) bikes_world_tic(count);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    tics += timed;
  }
  report_tic_cost(state, seconds, tics, count);
  state.SetLabel(rolling ? "rolling" : "resting");
}

// Weaving gently at about 40 ft/s, the whole field in step as riders in a
// pack do (side by side on a 3.25 ft grid, out-of-step weaving would be a
// pile-up, which is a different benchmark).
void ride_controls(int count, int tic) {
  for (int i = 0; i < count; i++) {
    Bike* b = &bikes[i];
    float speed = bike_speed(b);
    set_clutch(b, 1);
    set_throttle(b, speed < 40 ? 1.0f : 0.2f);
    set_steering(b, 0.1f * (float)std::sin(tic * 2 * M_PI / 512));
    set_front_brake(b, 0);
    set_rear_brake(b, 0);
  }
}

void BM_Ridden(benchmark::State& state) {
  int count = (int)state.range(0);
  if (!track_ready()) {
    state.SkipWithError("can't load tracks/rabbithill: build the game_data target first");
    return;
  }
  settings_defaults();
  const int timed = 256;
  double tics = 0, seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    place_bikes(count, false);
    for (int i = 0; i < count; i++) apply_bike_setup(&bikes[i]);
    int t = 0;
    for (; t < 256; t++) {
      ride_controls(count, t);
      bikes_world_tic(count);
    }
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    for (; t < 256 + timed; t++) {
      ride_controls(count, t);
      bikes_world_tic(count);
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    tics += timed;
  }
  report_tic_cost(state, seconds, tics, count);
  int down = 0;
  for (int i = 0; i < count; i++) down += rider_down(&bikes[i]) ? 1 : 0;
  state.counters["riders_down"] = down;
}

// Times `timed` tics after `untimed` ones of the lap script for every bike,
// counting the largest solver island seen.
static void ride_lap_script(benchmark::State& state, int count, int untimed, int timed, double* seconds,
                            double* tics, int* island) {
  static const RideCourse course = ride_course_from_timing(1);
  std::mt19937 random(1);
  for (int i = 0; i < count; i++) {
    apply_bike_setup(&bikes[i]);
    ride_script_start(SCRIPT_LAP, &bikes[i], &course);
  }
  physics.island_census = true;
  for (int t = 0; t < untimed + timed; t++) {
    if (t == untimed) state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; i++) ride_script_tic(SCRIPT_LAP, &bikes[i], t, &random);
    bikes_world_tic(count);
    if (t >= untimed) *seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    *island = std::max(*island, (int)physics.largest_island);
  }
  physics.island_census = false;
  *tics += timed;
}

// 40 bikes dropped in a heap on the gate pad, one above the other at
// different headings: the worst pile-up.
void place_heap(int count) {
  bike_destroy_all();
  StartSpot spot = ride_start_spot(0);
  for (int i = 0; i < count; i++) {
    Bike* b = bike_create("yz250f(2017)", i, true, i + 1, nullptr, nullptr, nullptr, nullptr);
    bike_rotate(b, 0, 1, 0, spot.heading + 0.7f * (float)i);
    bike_rotate(b, 0, 0, 1, 0.3f * (float)std::sin(i));
    bike_translate(b, spot.x + (float)(i % 3), terrain_height(spot.x, spot.z) + 2.0f + 2.5f * (float)i, spot.z);
  }
}

// Every bike on the lap script. In line-up: the field off the start gate
// and through the first turn (12 s), the start of every race; one bike
// alone is the cost of riding apart. In a heap: the two seconds the heap
// takes to fall and settle.
void BM_Pack(benchmark::State& state) {
  int count = (int)state.range(0);
  bool heap = state.range(1) != 0;
  if (!track_ready()) {
    state.SkipWithError("can't load tracks/rabbithill: build the game_data target first");
    return;
  }
  settings_defaults();
  double tics = 0, seconds = 0;
  int island = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (heap)
      place_heap(count);
    else
      place_bikes(count, false);
    ride_lap_script(state, count, 0, (heap ? 2 : 12) * 128, &seconds, &tics, &island);
  }
  report_tic_cost(state, seconds, tics, count);
  state.counters["largest_island"] = island;
  state.SetLabel(heap ? "heap" : "line-up");
}

BENCHMARK(BM_Pack)
    ->ArgNames({"bikes", "heap"})
    ->Args({1, 0})
    ->Args({40, 0})
    ->Args({160, 0})
    ->Args({40, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_Ridden)->ArgNames({"bikes"})->Arg(1)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_World)
    ->ArgNames({"bikes", "rolling"})
    ->ArgsProduct({{1, 10, 40, 160}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
