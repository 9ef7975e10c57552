// What the ruts cost per tic on the default track (rabbithill):
//  - BM_ErodeStepFullQueue: one erode step with the queue full (131072
//    points waiting, so the step applies its largest budget, 2180 points);
//    the queue is topped up outside the timed part.
//  - BM_Ruts40Bikes: 40 bikes leaving ruts, both wheels of each recorded
//    every tic as they circle the track at 40 ft/s with a sideways push,
//    plus that tic's erode step, once the queue has found its level.
//
// Counters: us_per_tic, tic_share (percent of the 7.8125 ms tic), queued
// (points waiting at the end).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "default_track.h"
#include "files/files.h"
#include "track/track.h"

namespace {

const double TIC_MS = 7.8125;
const int BIKES = 40;

bool load_default_track() { return bench_default_track("bench_erode_home"); }

// The thread's own processor time: the machine is shared.
double cpu_seconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

void report(benchmark::State& state, double seconds) {
  double ms = seconds * 1e3 / (double)state.iterations();
  state.counters["us_per_tic"] = ms * 1e3;
  state.counters["tic_share"] = 100 * ms / TIC_MS;
  state.counters["queued"] = erode_queue_count();
}

// Strokes of 64 points 1 ft apart in random places and directions.
void fill_queue(std::mt19937* rng) {
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  float world = terrain.world_size;
  while (erode_queue_count() < ERODE_QUEUE_SIZE) {
    ErodePoint points[STROKE_POINTS];
    float x = (0.2f + 0.6f * u(*rng)) * world, z = (0.2f + 0.6f * u(*rng)) * world;
    float heading = 6.2831853f * u(*rng);
    for (int i = 0; i < STROKE_POINTS; i++)
      points[i] = {x + i * std::cos(heading), z + i * std::sin(heading), 0.8f * std::sin(heading),
                   -0.8f * std::cos(heading), 1 + i % 16};
    uint8_t message[ERODE_MESSAGE_MAX];
    int length = erode_message_encode(points, STROKE_POINTS, message, nullptr);
    erode_queue_push_message(message, (size_t)length);
  }
}

void BM_ErodeStepFullQueue(benchmark::State& state) {
  if (!load_default_track()) return state.SkipWithError("no default track (build the data set)");
  erode_queue_reset();
  std::mt19937 rng(11);
  double busy = 0;
  int32_t clock = 0;
  for (auto _ : state) {
    fill_queue(&rng);
    double start = cpu_seconds();
    erode_step(1.0f, nullptr, clock++);
    busy += cpu_seconds() - start;
  }
  report(state, busy);
  erode_queue_reset();
}
BENCHMARK(BM_ErodeStepFullQueue)->Unit(benchmark::kMillisecond)->Iterations(200);

// A bike circling the middle of the map, its rear wheel pushed outwards
// and back as in a powered turn, its front wheel sideways.
struct Circler {
  float cx, cz, radius, angle, rate;  // ft, ft, ft, rad, rad/tic
  WheelRecorder wheels[2];
};

void circle_tic(Circler* b, int32_t clock) {
  b->angle += b->rate;
  float s = std::sin(b->angle), c = std::cos(b->angle);
  for (int w = 0; w < 2; w++) {
    float lag = w == 0 ? 0 : 4.5f / b->radius;  // the rear wheel 4.5 ft behind
    float x = b->cx + b->radius * std::cos(b->angle - lag), z = b->cz + b->radius * std::sin(b->angle - lag);
    WheelTouch t = {};
    t.point[0] = x;
    t.point[1] = terrain_height(x, z);
    t.point[2] = z;
    t.depth = 0.05f;
    float speed = b->rate * b->radius * 128;
    t.velocity[0] = -s * speed;
    t.velocity[2] = c * speed;
    t.force[1] = 250;
    t.force[0] = -c * 140 + (w == 1 ? -s * 90 : 0);
    t.force[2] = -s * 140 + (w == 1 ? c * 90 : 0);
    t.slip_velocity[0] = w == 1 ? 6 : 1;
    erode_record_wheel(&b->wheels[w], &t, w == 0, clock);
  }
}

void BM_Ruts40Bikes(benchmark::State& state) {
  if (!load_default_track()) return state.SkipWithError("no default track (build the data set)");
  erode_queue_reset();
  std::vector<Circler> bikes(BIKES);
  float world = terrain.world_size;
  for (int i = 0; i < BIKES; i++) {
    Circler& b = bikes[i];
    b.cx = world * (0.3f + 0.4f * (i % 8) / 7);
    b.cz = world * (0.3f + 0.4f * (i / 8) / 4);
    b.radius = 30 + i % 5 * 6;
    b.angle = 0.3f * i;
    b.rate = 40.0f / 128 / b.radius;  // 40 ft/s
    for (WheelRecorder& w : b.wheels) wheel_recorder_clear(&w);
  }
  int32_t clock = 0;
  auto tic = [&]() {
    for (Circler& b : bikes) circle_tic(&b, clock);
    erode_step(1.0f, nullptr, clock);
    clock++;
  };
  for (int i = 0; i < 128 * 60; i++) tic();  // a minute: the queue finds its level
  double start = cpu_seconds();
  for (auto _ : state) tic();
  report(state, cpu_seconds() - start);
  erode_queue_reset();
}
BENCHMARK(BM_Ruts40Bikes)->Unit(benchmark::kMillisecond)->Iterations(2560);

}  // namespace
