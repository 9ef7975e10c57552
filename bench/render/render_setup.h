// The rendering benchmark's set-up: one off-screen 1280 x 720 window, Rabbit
// Hill with a race of some robots, the four places the world is seen from,
// and per-frame figures (frames per second, processor time, triangles,
// billboards and texture binds per frame).
#pragma once

#include <benchmark/benchmark.h>

#include "gfx/gfx.h"

constexpr int BENCH_WIDTH = 1280, BENCH_HEIGHT = 720;

// The window and the GL state, made once; false with a message on failure.
bool bench_window();
// Rabbit Hill with `robots` robots on the grid (0: no bikes), made again only
// when the count changes; false with a message on failure.
bool bench_race(int robots);
// A rider's-eye camera at place k of four (start, straight, turn, far side).
SceneCamera bench_place(int k);
const char* bench_place_name(int k);

// Counting one timed loop: start it after the warm-up frames, count each
// frame, then set the counters (fps, cpu_ms: the whole process's processor
// time per frame, llvmpipe's threads included; model and ground triangles,
// billboards and binds per frame).
struct FrameMeter {
  bool ground;     // the frames draw the ground (its triangles are counted)
  double cpu_ms;   // process processor time at the start, ms
  long frames;     // frames drawn since the start
  long ground_tris, models, billboards, binds;  // sums over the frames
};
FrameMeter meter_start(bool ground);
// Adds one frame's counts (read after the frame is drawn).
void meter_frame(FrameMeter* m);
void meter_report(benchmark::State& state, const FrameMeter& m);
// DW_BENCH_PNG=folder keeps a picture of the last frame as folder/NAME.png.
void bench_keep_picture(const char* name);
