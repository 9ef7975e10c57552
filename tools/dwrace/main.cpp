// dwrace --track NAME [--player SCRIPT] [--robots N] [--skill SKILL]
//        [--laps N] [--minutes M] [--seconds S] [--seed N] [--erode E] [--record FILE]
//        [--debug] [--hud-results]
// dwrace --play FILE [--seconds S] [--debug]
//
// A whole race without a window or sound, on the game's own race code:
// the reset lines the entrants up, race tics run until the race is over or
// S simulated seconds have passed, and the results file is written into
// the home folder as in the game. The local rider in slot 0 is driven by
// one of dwride's control scripts.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "bike/bike.h"
#include "core/launch.h"
#include "core/startup.h"
#include "files/files.h"
#include "files/settings.h"
#include "gfx/hud_local.h"
#include "race/race.h"
#include "replay/replay.h"
#include "ride.h"
#include "track/track.h"

// Holds the parsed command line. Fields not given keep these defaults, except seconds, whose 0
// parse_args replaces after parsing.
struct RaceArgs {
  const char* track = nullptr;
  int script = -1;        // dwride script of the player, -1 without one
  int robots = 0;
  int skill = 0;          // lines the robots ride: 0 novice, 1 amateur, 2 expert
  int laps = 2;
  double minutes = 0;     // time limit, 0 for none
  double seconds = 0;     // simulated time the run may take, 0 for the default
  long seed = 0;
  // Set by --erode as floor(E * 1024), so the default 1024 is E = 1 and --erode 0.3 gives
  // floor(307.2) = 307.
  int erode_scale = 1024;  // deformation strength x 1024
  bool debug = false;
  bool hud_results = false;  // print the HUD's results table at the end
  bool help = false;
  const char* record = nullptr;  // demo file the race is recorded to
  const char* play = nullptr;    // demo file played back instead of a race
};

// Prints the whole help; the script names come from ride_script_names().
static void usage(FILE* out) {
  std::fprintf(out,
               "usage: dwrace --track NAME [--player SCRIPT] [--robots N] [--skill SKILL] [--laps N] [--minutes M]\n"
               "              [--seconds S] [--seed N] [--erode E] [--record FILE] [--debug] [--hud-results]\n"
               "       dwrace --play FILE [--seconds S] [--debug]\n"
               "  Runs a race on tracks/NAME headless, on the game's race code.\n"
               "  --player SCRIPT  the local rider in slot 0, ridden by a dwride script (%s);\n"
               "                   it waits at the gate until the drop; lap rides whole laps\n"
               "  --robots N       robots in the next N slots (0..159), riding the track's racing lines;\n"
               "                   without a lines file they wait at the gate (the log says why)\n"
               "  --skill SKILL    the robots' lines: novice (default), amateur or expert\n"
               "  --laps N         lap count (default 2); with --minutes the laps after the time is up\n"
               "  --minutes M      time limit of the race (default none)\n"
               "  --seconds S      simulated seconds to run at most (default 1800; with --play, until the\n"
               "                   demo's race is over, at most a day)\n"
               "  --seed N         race clock the reset seeds the shared random generator with (default 0)\n"
               "  --erode E        rut strength, 0 (the ground never changes) to 100 (default 1)\n"
               "  --record FILE    record the race as a demo file\n"
               "  --play FILE      play a demo file back (its track, riders and laps) instead of a race\n"
               "  --debug          debug log lines\n"
               "  --hud-results    at the end, the HUD's results table as hud_text=...|x=|y=|size= lines\n"
               "  Prints the followed bike once per simulated second as key=value pairs (with lap=,\n"
               "  progress=, position=), then one line per rider of the final running order (with\n"
               "  lap_times=), then tics_per_second= with the ground at the end: height_digest= (RIPEMD-160\n"
               "  of the heights) and height_sum=, beside loaded_height_digest= and loaded_height_sum= of\n"
               "  the ground as loaded. The results file goes to the home folder (results.txt).\n"
               "  Exit status 0 when the race finished or the time ran out with finite numbers, 1 otherwise.\n",
               ride_script_names());
}

// Returns false so that parse_option can report and fail in one statement, as in return bad(...).
static bool bad(const char* name, const char* what, const char* value) {
  std::fprintf(stderr, "dwrace: %s takes %s, not '%s'\n", name, what, value);
  return false;
}

// Matches the option name, checks its value with ride_parse_number's inclusive range, and for
// whole numbers also compares the value to its floor. A repeated option overwrites the earlier
// one. An unknown name or bad value returns false, and parse_args stops there.
static bool parse_option(RaceArgs* a, const char* name, const char* value) {
  double v;
  if (!std::strcmp(name, "--track")) a->track = value;
  else if (!std::strcmp(name, "--player")) {
    a->script = ride_script_find(value);
    if (a->script < 0) return bad(name, "a script name", value);
  } else if (!std::strcmp(name, "--robots")) {
    // At most RACE_SLOTS - 1 robots; start_race also stops filling at RACE_SLOTS.
    if (!ride_parse_number(value, 0, RACE_SLOTS - 1, &v) || v != std::floor(v)) return bad(name, "a whole number 0..159", value);
    a->robots = (int)v;
  } else if (!std::strcmp(name, "--skill")) {
    static const char* const skills[] = {"novice", "amateur", "expert"};
    // Starts at -1 so a name matching none of the three stays negative and is reported; the index
    // found is the skill number.
    a->skill = -1;
    for (int i = 0; i < 3; i++)
      if (!std::strcmp(value, skills[i])) a->skill = i;
    if (a->skill < 0) return bad(name, "novice, amateur or expert", value);
  } else if (!std::strcmp(name, "--laps")) {
    if (!ride_parse_number(value, 0, 1000, &v) || v != std::floor(v)) return bad(name, "a whole number 0..1000", value);
    a->laps = (int)v;
  } else if (!std::strcmp(name, "--minutes")) {
    if (!ride_parse_number(value, 0, 1440, &v)) return bad(name, "minutes from 0 to 1440", value);
    a->minutes = v;
  } else if (!std::strcmp(name, "--seconds")) {
    // Zero is refused because 0 in RaceArgs means use the default; accepting it would quietly turn
    // into 1800 or 86400.
    if (!ride_parse_number(value, 0, 86400, &v) || v == 0) return bad(name, "a number above 0 and at most 86400", value);
    a->seconds = v;
  } else if (!std::strcmp(name, "--record")) {
    a->record = value;
  } else if (!std::strcmp(name, "--play")) {
    a->play = value;
  } else if (!std::strcmp(name, "--seed")) {
    // The top of the range is the largest int32_t, since start_race casts the seed into race.clock
    // as int32_t.
    if (!ride_parse_number(value, 0, 2147483647.0, &v) || v != std::floor(v)) return bad(name, "a whole number >= 0", value);
    a->seed = (long)v;
  } else if (!std::strcmp(name, "--erode")) {
    if (!ride_parse_number(value, 0, 100, &v)) return bad(name, "a number from 0 to 100", value);
    a->erode_scale = (int)std::floor(v * 1024);
  } else {
    std::fprintf(stderr, "dwrace: unknown option '%s'\n", name);
    return false;
  }
  return true;
}

// Walks argv in pairs: --debug and --hud-results stand alone, every other option takes the next
// argument. --help returns at once, so no check after the loop applies to it.
static bool parse_args(int argc, char** argv, RaceArgs* a) {
  for (int i = 1; i < argc; i++) {
    if (!std::strcmp(argv[i], "--help")) {
      a->help = true;
      return true;
    }
    if (!std::strcmp(argv[i], "--debug")) {
      a->debug = true;
      continue;
    }
    if (!std::strcmp(argv[i], "--hud-results")) {
      a->hud_results = true;
      continue;
    }
    // An option as the last argument has no value and fails here, before parse_option sees it.
    if (i + 1 >= argc) {
      std::fprintf(stderr, "dwrace: '%s' needs a value\n", argv[i]);
      return false;
    }
    if (!parse_option(a, argv[i], argv[i + 1])) return false;
    i++;
  }
  // Applied after the loop so that --seconds anywhere on the line wins; playback gets a day so a
  // long demo can run to its end.
  if (a->seconds == 0) a->seconds = a->play ? 86400 : 1800;
  // A played demo needs neither --track nor entrants on the command line.
  if (a->play) return true;  // the demo names its track and riders
  if (!a->track) {
    std::fprintf(stderr, "dwrace: --track is required\n");
    return false;
  }
  if (a->script < 0 && a->robots == 0) {
    std::fprintf(stderr, "dwrace: nobody to race: give --player or --robots\n");
    return false;
  }
  return true;
}

// Position in race.order counted from 1; 0 when the slot is not listed.
static int position_of(int slot) {
  for (int i = 0; i < race.order_count; i++)
    if (race.order[i].slot == slot) return i + 1;
  return 0;
}

// One report line per call; the script's own fields are appended only when a script rides and the
// slot is 0.
static void report(int slot, int script) {
  const Bike* b = &bikes[slot];
  const RaceRecord& r = race.slots[slot].record;
  std::printf("%s lap=%d progress=%d position=%d%s\n", ride_report_fields(b, race.clock * RACE_TIC_SECONDS).c_str(),
              lap_of(slot), r.progress, position_of(slot),
              script >= 0 && slot == 0 ? ride_script_report(script, b).c_str() : "");
  // Flushed so each line appears at once even when stdout is a pipe.
  std::fflush(stdout);
}

// Refreshes the running order, then prints each entry. Time counts from the gate drop and is 0 for
// a rider with no progress; lap times are joined by commas, or "-" when no lap is done.
static void final_order() {
  running_order_update();
  for (int i = 0; i < race.order_count; i++) {
    const OrderEntry& e = race.order[i];
    double best = 0;
    best_lap(e.slot, &best);
    double time = e.progress > 0 ? (e.time - race.gate_drop_tic) * RACE_TIC_SECONDS : 0;
    std::string laps;
    for (int lap = 1; lap <= lap_of(e.slot); lap++) {
      char t[32];
      std::snprintf(t, sizeof t, "%s%.3f", lap > 1 ? "," : "", lap_time(e.slot, lap));
      laps += t;
    }
    std::printf("slot=%d number=%s laps=%d progress=%d time=%.3f best_lap=%.3f finished=%d lap_times=%s\n", e.slot,
                race.slots[e.slot].number, lap_of(e.slot), e.progress, time, best,
                race.slots[e.slot].record.finished ? 1 : 0, laps.empty() ? "-" : laps.c_str());
  }
}

// The results table as the HUD lays it out for the watched slot 0.
static void hud_results_print() {
  // Static, so the layout is not kept in the stack frame.
  static HudLayout layout;
  results_table_build(0, &layout);
  for (int i = 0; i < layout.count; i++) {
    const HudItem& it = layout.items[i];
    // Box items are skipped; only text items are printed.
    if (!it.box) std::printf("hud_text=%s|x=%.2f|y=%.2f|size=%.2f\n", it.text, it.x, it.y, it.size);
  }
}

// Checks every bike slot in use; a single non-finite body value makes run stop.
static bool all_finite() {
  for (int s = 0; s < BIKE_SLOTS; s++)
    if (bikes[s].in_use && !ride_bike_finite(&bikes[s])) return false;
  return true;
}

// Turns the 20-byte digest into 40 hex digits. Each snprintf writes two digits plus a terminator,
// so the 41st byte holds the last one.
static std::string digest_hex(const float* heights) {
  uint8_t digest[20];
  terrain_heights_digest(heights, digest);
  char hex[41];
  for (int i = 0; i < 20; i++) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
  return hex;
}

// The ground now and as loaded: equal digests mean no height changed.
static std::string ground_fields() {
  // One buffer serves both sum fields, each formatted just before it is appended.
  char sums[160];
  std::snprintf(sums, sizeof sums, " height_sum=%.6f", terrain_heights_sum(terrain.heights));
  std::string out = "height_digest=" + digest_hex(terrain.heights) + sums;
  std::snprintf(sums, sizeof sums, " loaded_height_sum=%.6f", terrain_heights_sum(terrain.loaded_heights));
  return out + " loaded_height_digest=" + digest_hex(terrain.loaded_heights) + sums;
}

// The player holds the brakes until the gate drops, then rides its script.
static void player_tic(const RaceArgs& a, std::mt19937* random) {
  // Does nothing without a script, during playback, or when slot 0 is not in use.
  if (a.script < 0 || a.play || !bikes[0].in_use) return;
  if (race.clock < race.gate_drop_tic) {
    set_front_brake(&bikes[0], 1);
    set_rear_brake(&bikes[0], 1);
    set_throttle(&bikes[0], 0);
    return;
  }
  ride_script_tic(a.script, &bikes[0], race.clock, random);
}

// Steps race tics until the tic limit, written results, a non-finite number or the demo's end.
// busy times only player_tic and race_tic, so tics_per_second leaves out the reporting; the
// default 1800 s runs at most 1800 * RACE_TICS_PER_SECOND tics.
static bool run(const RaceArgs& a) {
  std::mt19937 random(12345);
  long long limit = (long long)std::llround(a.seconds * RACE_TICS_PER_SECOND), tics = 0;
  double busy = 0;
  bool finite = true;
  while (tics < limit && !race.results_written && finite && !demo_finished()) {
    auto start = std::chrono::steady_clock::now();
    player_tic(a, &random);
    race_tic();
    busy += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    tics++;
    // Checks and reports only on every RACE_TICS_PER_SECOND-th tic, once per simulated second.
    if (tics % RACE_TICS_PER_SECOND != 0) continue;
    finite = all_finite();
    if (bikes[race.followed_slot].in_use) report(race.followed_slot, a.script);
  }
  // Called after the loop, so recording ends whatever stopped it.
  demo_record_stop();
  final_order();
  // Prints 0 instead of dividing when no time was measured.
  std::printf("tics_per_second=%.1f %s\n", busy > 0 ? tics / busy : 0.0, ground_fields().c_str());
  return finite;
}

// Builds the entrant list: the local rider first when a script rides outside playback, then the
// robots, never more than RACE_SLOTS.
static bool start_race(const RaceArgs& a) {
  settings_defaults();
  startup_default_bike();  // the catalogue's bikes, the default one chosen
  static int32_t entrants[RACE_SLOTS];
  int next = 0;
  if (a.script >= 0 && !a.play) entrants[next++] = ENTRANT_LOCAL;
  for (int i = 0; i < a.robots && next < RACE_SLOTS; i++) entrants[next++] = ENTRANT_ROBOT;
  // The seed goes into race.clock before the reset, which per the help seeds the shared random
  // generator from it.
  race.clock = (int32_t)a.seed;
  // Time limit in tics, truncated; --minutes 0 gives 0, no limit.
  int32_t limit = (int32_t)std::trunc(a.minutes * 60 / RACE_TIC_SECONDS);
  if (a.play) {
    demo_playback_choose(a.play);
    // Playback passes only the lap count, no limit or skill, and succeeds only if the demo is then
    // playing.
    return race_reset(entrants, true, false, 0, a.laps, 0) && demo_playing();
  }
  if (a.record) demo_record_path(a.record);
  return race_reset(entrants, false, a.record != nullptr, limit, a.laps, a.skill);
}

// Parses, finds the data, selects the track, creates the world, starts the race, runs it, then
// tears everything down.
int main(int argc, char** argv) {
  RaceArgs args;
  if (!parse_args(argc, argv, &args)) {
    usage(stderr);
    return 1;
  }
  if (args.help) {
    usage(stdout);
    return 0;
  }
  // The data set is found and indexed before a track is selected, since tracks may sit inside its
  // archives.
  ride_find_data(argv[0]);
  launch_defaults();
  launch.debug = args.debug ? 1 : 0;
  launch.erode_scale = args.erode_scale;
  // Built even without a track, but selected only when --track was given.
  std::string folder = std::string("tracks/") + (args.track ? args.track : "");
  if (args.track) race_select_track(folder.c_str());
  console_clear();
  if (args.play) track_list_scan();  // a demo's track must be an installed one
  // start_race runs only if the physics world was created; either failure prints the console's
  // lines.
  if (!physics_world_create() || !start_race(args)) {
    if (args.play) std::fprintf(stderr, "dwrace: can't play the demo '%s'\n", args.play);
    else std::fprintf(stderr, "dwrace: can't start a race on '%s'\n", args.track);
    ride_print_console("dwrace");
    return 1;
  }
  // One lap more than the race, or 2 when --laps is 0; static so the course outlives this
  // statement for the script.
  static RideCourse course = ride_course_from_timing(args.laps > 0 ? args.laps + 1 : 2);
  if (args.script >= 0 && !args.play) ride_script_start(args.script, &bikes[0], &course);
  bool ok = run(args);
  // Printed after run but before the world and track are torn down, while the race state is still
  // there.
  if (args.hud_results) hud_results_print();
  physics_world_destroy();
  track_unload();
  vfs_shutdown();
  // A non-finite number is the only reason run reports failure, and it gives exit status 1.
  if (!ok) std::fprintf(stderr, "dwrace: the simulation produced a number that is not finite\n");
  return ok ? 0 : 1;
}
