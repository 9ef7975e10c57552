// What the headless riding tools share: finding the data set, the report
// line of a bike, the finiteness check and the load's messages.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "bike/bike.h"
#include "core/core.h"
#include "files/files.h"
#include "ride.h"

// Without DW_HOME the data set the build wrote beside the tools is used.
static void find_data_folder(const char* argv0) {
  if (std::getenv("DW_HOME")) return;
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::absolute(argv0, ec);
  for (std::filesystem::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
    if (std::filesystem::exists(dir / "data" / "tracks", ec)) {
      setenv("DW_HOME", (dir / "data").c_str(), 1);
      return;
    }
  }
}

void ride_find_data(const char* argv0) {
  find_data_folder(argv0);
  // Tracks may live inside the data set's archives: index them first.
  vfs_build_file_index();
}

std::string ride_report_fields(const Bike* b, double t) {
  float p[3];
  bike_frame_position(b, p);
  char text[512];
  std::snprintf(text, sizeof text,
                "t=%.0f x=%.3f y=%.3f z=%.3f speed=%.3f heading=%.4f gear=%d rpm=%.0f fork=%.4f shock=%.4f "
                "front_depth=%.4f rear_depth=%.4f crashed=%d",
                t, p[0], p[1], p[2], bike_speed(b), bike_heading(b), bike_gear(b) + 1, engine_rpm(b),
                bike_fork_position(b), bike_swingarm_position(b), b->contacts[WHEEL_FRONT].depth,
                b->contacts[WHEEL_REAR].depth, rider_down(b) ? 1 : 0);
  return text;
}

bool ride_bike_finite(const Bike* bike) {
  for (int i = 0; i < BIKE_BODIES; i++) {
    const dReal* p = dBodyGetPosition(bike->bodies[i]);
    const dReal* v = dBodyGetLinearVel(bike->bodies[i]);
    const dReal* w = dBodyGetAngularVel(bike->bodies[i]);
    for (int k = 0; k < 3; k++)
      if (!std::isfinite(p[k]) || !std::isfinite(v[k]) || !std::isfinite(w[k])) return false;
  }
  return true;
}

bool ride_parse_number(const char* text, double lo, double hi, double* out) {
  char* end;
  double v = std::strtod(text, &end);
  if (end == text || *end || !(v >= lo && v <= hi)) return false;
  *out = v;
  return true;
}

void ride_print_console(const char* tool) {
  for (int age = CONSOLE_LINES - 1; age >= 0; age--) {
    const char* line = console_line(age);
    if (line[0]) std::fprintf(stderr, "%s: %s%s", tool, line, line[std::strlen(line) - 1] == '\n' ? "" : "\n");
  }
}
