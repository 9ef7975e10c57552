// Ground queries on the default track: wheel and sphere contacts and
// heights per second, and how long loading the track takes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "default_track.h"
#include "files/files.h"
#include "track/track.h"

namespace {

bool load_default_track() { return bench_default_track("bench_terrain_home"); }

// Wheels a little into the ground at random places on the track surface
// (not grass), leaning and steering at random.
std::vector<Wheel> track_wheels(int count) {
  // The fixed seed gives every benchmark the same wheels at the same places.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  std::vector<Wheel> wheels;
  while ((int)wheels.size() < count) {
    float x = u(rng) * terrain.world_size, z = u(rng) * terrain.world_size;
    // A rejected place only draws new numbers, so the loop runs until count wheels have been kept.
    if (surface_at(x, z) == 3) continue;
    // Yaw covers a full turn, and lean is between -0.6 and 0.6 radians.
    float yaw = u(rng) * 6.2831853f, lean = (u(rng) - 0.5f) * 1.2f;
    Wheel w;
    w.rim_radius = 0.85f;
    w.tube_radius = 0.25f;
    // The axle is a unit vector: cos²(lean)(cos²(yaw) + sin²(yaw)) + sin²(lean) = 1.
    w.axle[0] = std::cos(yaw) * std::cos(lean);
    w.axle[1] = std::sin(lean);
    w.axle[2] = std::sin(yaw) * std::cos(lean);
    w.centre[0] = x;
    // The centre sits 0.85 + 0.25 - 0.05 = 1.05 above the ground, so an upright wheel's lowest
    // point is 0.05 below it.
    w.centre[1] = terrain_height(x, z) + w.rim_radius + w.tube_radius - 0.05f;
    w.centre[2] = z;
    wheels.push_back(w);
  }
  return wheels;
}

void BM_WheelContactDeepest(benchmark::State& state) {
  if (!load_default_track()) return state.SkipWithError("no default track");
  // The set holds 4096 wheels, a power of two, so i++ & 4095 cycles through them in order without
  // a bounds check.
  std::vector<Wheel> wheels = track_wheels(4096);
  size_t i = 0, hits = 0;
  GroundContact g;
  for (auto _ : state) {
    // Each contact that reports true adds one. hit_ratio is that total divided by the iterations.
    hits += terrain_wheel_contact_deepest(&wheels[i++ & 4095], &g);
    benchmark::DoNotOptimize(g);
  }
  // With one query per iteration, the library reports queries per second.
  state.SetItemsProcessed(state.iterations());
  state.counters["hit_ratio"] = (double)hits / (double)state.iterations();
}
BENCHMARK(BM_WheelContactDeepest);

void BM_WheelContactFirst(benchmark::State& state) {
  if (!load_default_track()) return state.SkipWithError("no default track");
  std::vector<Wheel> wheels = track_wheels(4096);
  size_t i = 0;
  GroundContact g;
  for (auto _ : state) {
    benchmark::DoNotOptimize(terrain_wheel_contact_first(&wheels[i++ & 4095], &g));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WheelContactFirst);

void BM_SphereContact(benchmark::State& state) {
  if (!load_default_track()) return state.SkipWithError("no default track");
  std::vector<Wheel> wheels = track_wheels(4096);
  size_t i = 0;
  GroundContact g;
  for (auto _ : state) {
    const Wheel& w = wheels[i++ & 4095];
    // The sphere has the wheel's whole radius of 1.1, centred where the wheel is.
    benchmark::DoNotOptimize(terrain_sphere_contact(w.centre, w.rim_radius + w.tube_radius, &g));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SphereContact);

void BM_Height(benchmark::State& state) {
  if (!load_default_track()) return state.SkipWithError("no default track");
  std::vector<Wheel> wheels = track_wheels(4096);
  size_t i = 0;
  for (auto _ : state) {
    const Wheel& w = wheels[i++ & 4095];
    // The height is read at the same places the contact benchmarks use.
    benchmark::DoNotOptimize(terrain_height(w.centre[0], w.centre[2]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Height);

// A full load of Rabbit Hill: hashing, heights from terrain.png, shading,
// shadows, surfaces and tile map.
void BM_LoadDefaultTrack(benchmark::State& state) {
  // The first load happens outside the loop. Each timed iteration forces a full reload, over a
  // fixed five iterations, and a failed load ends the run with an error.
  if (!load_default_track()) return state.SkipWithError("no default track");
  for (auto _ : state) {
    track_force_reload();
    if (!track_select_and_load("tracks/rabbithill", false)) return state.SkipWithError("load failed");
  }
}
BENCHMARK(BM_LoadDefaultTrack)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
