// The rendering benchmark's window, race, places and figures (render_setup.h).
#include "render_setup.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "../tools/dwshot/shot.h"
#include "files/files.h"
#include "files/settings.h"
#include "race/race.h"
#include "track/track.h"

// The result is kept in two statics, so only the first call sets the environment and opens the
// window, and a failed attempt is not retried. DW_HOME is set only when unset, while XDG_DATA_HOME
// always points at a folder under the build directory that is created first.
bool bench_window() {
  static bool tried, ok;
  if (tried) return ok;
  tried = true;
  if (!std::getenv("DW_HOME")) setenv("DW_HOME", DW_BINARY_DIR "/data", 1);
  std::filesystem::path home = std::filesystem::path(DW_BINARY_DIR) / "bench_tmp" / "render_home";
  std::filesystem::create_directories(home);
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  ok = shot_window(BENCH_WIDTH, BENCH_HEIGHT) != nullptr;
  if (!ok) std::fprintf(stderr, "no GL window (run under xvfb-run or SDL_VIDEODRIVER=offscreen)\n");
  else std::fprintf(stderr, "GL_RENDERER: %s\n", gl_caps.renderer);
  return ok;
}

bool bench_race(int robots) {
  // Holds the robot count of the race last built, or -1 when none is known.
  static int made = -1;
  if (!bench_window()) return false;
  if (made == robots) return true;
  // Cleared before building, so a failed shot_race leaves no count and the next call tries again
  // instead of returning true.
  made = -1;
  if (!shot_race("rabbithill", robots)) return false;
  made = robots;
  return true;
}

namespace {

struct Place {
  const char* name;
  float x, z, heading;  // ft, radians from +x towards +z
};

// The start, a straight, a turn and the far side of the lap.
const Place kPlaces[] = {
    {"start", 200.0f, 750.0f, 0.0f},
    {"straight", 691.5f, 490.0f, 3.14159f},
    {"turn", 851.0f, 370.4f, -0.6f},
    {"far_side", 391.5f, 380.0f, 0.0f},
};

// CLOCK_PROCESS_CPUTIME_ID counts the processor time of every thread in the process, returned here
// in milliseconds.
double process_cpu_ms() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}

}  // namespace

// k must be 0 to 3; the table index is not checked.
const char* bench_place_name(int k) { return kPlaces[k].name; }

SceneCamera bench_place(int k) {
  const Place& p = kPlaces[k];
  // 5.5 ft above the ground, looking along the heading and a little down.
  double pitch = -0.12, eye_y = terrain_height(p.x, p.z) + 5.5;
  // f is the unit forward vector. At heading 0 and pitch -0.12 it is about (0.993, -0.120, 0).
  double f[3] = {std::cos(p.heading) * std::cos(pitch), std::sin(pitch), std::sin(p.heading) * std::cos(pitch)};
  // The horizontal part of f has length cos(pitch), so dividing by it makes r unit length. At
  // heading 0 this gives r = (0, 0, 1).
  double r[3] = {-f[2] / std::cos(pitch), 0, f[0] / std::cos(pitch)};  // forward x up, unit length
  // u is r crossed with f. At heading 0 it is about (0.120, 0.993, 0), which is up, tilted forward
  // with the pitch.
  double u[3] = {r[1] * f[2] - r[2] * f[1], r[2] * f[0] - r[0] * f[2], r[0] * f[1] - r[1] * f[0]};
  SceneCamera c = {};
  c.eye[0] = p.x, c.eye[1] = eye_y, c.eye[2] = p.z;
  // axes holds three rows: right, up, then back (forward negated).
  for (int i = 0; i < 3; i++) c.axes[i] = r[i], c.axes[3 + i] = u[i], c.axes[6 + i] = -f[i];
  c.fov = (float)settings.fov.value;
  c.first_person_slot = -1;
  return c;
}

FrameMeter meter_start(bool ground) {
  FrameMeter m = {};
  m.ground = ground;
  m.cpu_ms = process_cpu_ms();
  return m;
}

// Call once per drawn frame. Ground triangles are added only when the meter was started with
// ground true.
void meter_frame(FrameMeter* m) {
  m->frames++;
  if (m->ground) m->ground_tris += terrain_polygons(nullptr);
  m->models += model_stats.polygons;
  m->billboards += render_stats.counts[RS_BILLBOARDS];
  m->binds += render_stats.counts[RS_TEXTURE_CHANGES];
  // The HUD starts the counts again each frame; without it the bench does.
  render_stats_frame_end();
  // Reset after reading, so the next frame's polygon count holds only that frame's models.
  model_stats = ModelStats{};
}

void meter_report(benchmark::State& state, const FrameMeter& m) {
  // With no frames the function returns without setting counters, which avoids dividing by zero.
  if (m.frames == 0) return;
  double n = (double)m.frames;
  state.counters["fps"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
  // Processor time per frame. For example, 2400 ms used over 120 frames reports 20 ms.
  state.counters["cpu_ms"] = (process_cpu_ms() - m.cpu_ms) / n;
  state.counters["ground_tris"] = (double)m.ground_tris / n;
  state.counters["model_tris"] = (double)m.models / n;
  state.counters["billboards"] = (double)m.billboards / n;
  state.counters["binds"] = (double)m.binds / n;
}

// Does nothing unless DW_BENCH_PNG is set. With folder /tmp/p and name start it writes
// /tmp/p/start.png. A failed write is only reported on stderr.
void bench_keep_picture(const char* name) {
  const char* folder = std::getenv("DW_BENCH_PNG");
  if (!folder) return;
  std::string path = std::string(folder) + "/" + name + ".png";
  if (!shot_write_png(path.c_str(), BENCH_WIDTH, BENCH_HEIGHT)) std::fprintf(stderr, "can't write %s\n", path.c_str());
}
