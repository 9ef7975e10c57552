// dwride --track NAME --bikes N --seconds S --script NAME [--model NAME]
//        [--arcade yes|no]
//
// Loads a track from the game data (DW_HOME, else the data folder beside
// the build's tools), puts N bikes side by side on its start with the menus'
// default setup (arcade physics unless --arcade no), rides them with a
// built-in control script for S simulated seconds and prints bike 0 once
// per simulated second, then the simulation speed. Exit status 0 when every
// number stayed finite, 1 otherwise.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "bike/bike.h"
#include "core/core.h"
#include "files/files.h"
#include "files/settings.h"
#include "ride.h"
#include "track/track.h"

struct RideArgs {
  const char* track = nullptr;
  int bikes = 1;
  double seconds = 0;
  int script = -1;
  const char* model = "yz250f(2017)";
  bool arcade = true;
  bool help = false;
};

static void usage(FILE* out) {
  std::fprintf(out,
               "usage: dwride --track NAME --bikes N --seconds S --script NAME [--model NAME] [--arcade yes|no]\n"
               "  Rides N bikes (1..160) on the grid of tracks/NAME for S simulated seconds (0..86400]\n"
               "  with a control script (%s),\n"
               "  and prints bike 0 once per simulated second as key=value pairs, then tics_per_second.\n"
               "  Exit status 0 when every number stayed finite, 1 otherwise or on bad arguments.\n",
               ride_script_names());
}

// One option and its value; false (with a message) when either is wrong.
static bool parse_option(RideArgs* a, const char* name, const char* value) {
  double v;
  if (!std::strcmp(name, "--track")) {
    a->track = value;
  } else if (!std::strcmp(name, "--model")) {
    a->model = value;
  } else if (!std::strcmp(name, "--arcade")) {
    if (std::strcmp(value, "yes") && std::strcmp(value, "no")) {
      std::fprintf(stderr, "dwride: --arcade takes yes or no, not '%s'\n", value);
      return false;
    }
    a->arcade = !std::strcmp(value, "yes");
  } else if (!std::strcmp(name, "--bikes")) {
    if (!ride_parse_number(value, 1, BIKE_SLOTS, &v) || v != std::floor(v)) {
      std::fprintf(stderr, "dwride: --bikes takes a whole number from 1 to %d, not '%s'\n", BIKE_SLOTS, value);
      return false;
    }
    a->bikes = (int)v;
  } else if (!std::strcmp(name, "--seconds")) {
    if (!ride_parse_number(value, 0, 86400, &v) || v == 0) {
      std::fprintf(stderr, "dwride: --seconds takes a number above 0 and at most 86400, not '%s'\n", value);
      return false;
    }
    a->seconds = v;
  } else if (!std::strcmp(name, "--script")) {
    a->script = ride_script_find(value);
    if (a->script < 0) {
      std::fprintf(stderr, "dwride: unknown script '%s' (scripts: %s)\n", value, ride_script_names());
      return false;
    }
  } else {
    std::fprintf(stderr, "dwride: unknown option '%s'\n", name);
    return false;
  }
  return true;
}

static bool parse_args(int argc, char** argv, RideArgs* a) {
  for (int i = 1; i < argc; i += 2) {
    if (!std::strcmp(argv[i], "--help")) {
      a->help = true;
      return true;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "dwride: '%s' needs a value\n", argv[i]);
      return false;
    }
    if (!parse_option(a, argv[i], argv[i + 1])) return false;
  }
  if (!a->track || a->seconds <= 0 || a->script < 0) {
    std::fprintf(stderr, "dwride: --track, --seconds and --script are required\n");
    return false;
  }
  return true;
}

static RideCourse g_course;

static bool place_bikes(const RideArgs& a) {
  settings_defaults();
  choice_set_by_name(&settings.setup.arcade, a.arcade ? "Yes" : "No");
  g_course = ride_course_from_timing(1);
  for (int i = 0; i < a.bikes; i++) {
    Bike* bike = bike_create(a.model, i, true, i + 1, nullptr, nullptr, nullptr, nullptr);
    if (!bike) return false;
    StartSpot s = ride_start_spot(i);
    bike_rotate(bike, 0, 1, 0, s.heading);
    bike_translate(bike, s.x, terrain_height(s.x, s.z), s.z);
    bike_raise_until_clear(bike);
    apply_bike_setup(bike);
    ride_script_start(a.script, bike, &g_course);
  }
  return true;
}

static void report(const Bike* b, double t, int script) {
  std::printf("%s%s\n", ride_report_fields(b, t).c_str(), ride_script_report(script, b).c_str());
  std::fflush(stdout);
}

// The start of the last line, on the whole field at the end: how many bikes passed the first gate (lap
// script), riders down, and the deepest overlap between any two bikes'
// shapes (ft): bikes in a pack lean on each other but never sink into one
// another.
static void report_pack(const RideArgs& a) {
  int past_first = 0, down = 0;
  double deepest = 0;
  for (int i = 0; i < a.bikes; i++) {
    past_first += ride_script_gates_passed(a.script, &bikes[i]) > 0;
    down += rider_down(&bikes[i]);
    for (int j = i + 1; j < a.bikes; j++) deepest = std::fmax(deepest, bike_bike_overlap(&bikes[i], &bikes[j]));
  }
  if (a.script == SCRIPT_LAP) std::printf("past_first_gate=%d ", past_first);
  std::printf("riders_down=%d deepest_overlap=%.3f ", down, deepest);
}

static bool ride(const RideArgs& a) {
  std::mt19937 random(12345);
  long long tics = (long long)std::llround(a.seconds * 128);
  bool finite = true;
  double busy = 0;
  for (long long t = 0; t < tics; t++) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < a.bikes; i++) ride_script_tic(a.script, &bikes[i], (int)t, &random);
    bikes_world_tic(a.bikes);
    busy += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if ((t + 1) % 128 != 0 && t + 1 != tics) continue;
    for (int i = 0; i < a.bikes; i++) finite = finite && ride_bike_finite(&bikes[i]);
    report(&bikes[0], (double)(t + 1) / 128, a.script);
  }
  report_pack(a);
  std::printf("tics_per_second=%.1f bikes=%d\n", busy > 0 ? (double)tics / busy : 0.0, a.bikes);
  return finite;
}

int main(int argc, char** argv) {
  RideArgs args;
  if (!parse_args(argc, argv, &args)) {
    usage(stderr);
    return 1;
  }
  if (args.help) {
    usage(stdout);
    return 0;
  }
  ride_find_data(argv[0]);
  std::string folder = std::string("tracks/") + args.track;
  console_clear();
  if (!track_select_and_load(folder.c_str(), false)) {
    std::fprintf(stderr, "dwride: can't load the track '%s'\n", args.track);
    ride_print_console("dwride");
    return 1;
  }
  if (!physics_world_create() || !place_bikes(args)) {
    std::fprintf(stderr, "dwride: can't make the bikes\n");
    return 1;
  }
  bool ok = ride(args);
  physics_world_destroy();
  track_unload();
  vfs_shutdown();
  if (!ok) std::fprintf(stderr, "dwride: the simulation produced a number that is not finite\n");
  return ok ? 0 : 1;
}
