// dwlines --track NAME [--skill novice|amateur|expert|all] [--riders N]
//         [--robots N] [--robot-laps N] [--out FOLDER] [--debug]
//
// Makes the racing-line files of a track folder that has none, on the
// game's own race code: for each skill, scripted riders (dwride's lap
// script, at the skill's pace) ride the gate sequence from several grid
// places through the first lap and a normal lap while the line recorder
// learns their lines; then robots in "tester" mode ride those lines for a
// few laps and test them. The lines files go into FOLDER (by default the
// track's folder in $DW_HOME, the data set beside the build when unset);
// lines already there are not read.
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
#include "race/race.h"
#include "ride.h"
#include "robot/robot.h"
#include "track/track.h"

// The skill levels differ in the pace of the riders who make their lines.
static const float kPace[3] = {0.7f, 0.85f, 1.0f};
static const char* const kSkills[3] = {"novice", "amateur", "expert"};
static const int MAX_RIDERS = 8;           // --riders at most
static const int GRID_SPACING = 3;          // grid places between two riders (no touching at the start)
static const int RIDER_GATE_DROP = 128;     // tics: the riders go at once
static const int ROBOT_GATE_DROP = 6 * 128; // after the robots' revving on the line
static const int RIDE_LIMIT = 300 * 128;    // tics the riders may take at most
static const int ROBOT_LAP_LIMIT = 120 * 128;  // tics per lap the robots may take at most
static const int STALL_TICS = 60 * 128;     // nobody passed a gate for this long: the ride ends
static const int RIDE_ATTEMPTS = 4;         // rides from other grid places while a segment has no line

struct LinesArgs {
  const char* track = nullptr;
  int skill = -1;       // -1: all three
  int riders = 2;
  int robots = 3;
  int robot_laps = 2;
  bool debug = false;
  std::string out;      // folder the files go to
};

static void usage(FILE* out) {
  std::fprintf(out,
               "usage: dwlines --track NAME [--skill novice|amateur|expert|all] [--riders N] [--robots N]\n"
               "               [--robot-laps N] [--out FOLDER] [--debug]\n"
               "  Makes tracks/NAME/lines_novice, lines_amateur and lines_expert from nothing: N scripted\n"
               "  riders (default 2, 1..8) ride the first lap and a normal lap at the skill's pace while\n"
               "  their lines are learnt, then robots (default 3, 0..20) in \"tester\" mode test the\n"
               "  lines for --robot-laps laps (default 2, 0..20). The files go to FOLDER (default:\n"
               "  $DW_HOME/tracks/NAME). Prints one line per skill; exit status 1 when no line was learnt.\n");
}

static bool whole(const char* text, int lo, int hi, int* out) {
  double v;
  if (!ride_parse_number(text, lo, hi, &v) || v != std::floor(v)) return false;
  *out = (int)v;
  return true;
}

static bool parse_option(LinesArgs* a, const char* name, const char* value) {
  if (!std::strcmp(name, "--track")) a->track = value;
  else if (!std::strcmp(name, "--out")) a->out = value;
  else if (!std::strcmp(name, "--skill")) {
    a->skill = -2;
    for (int i = 0; i < 3; i++)
      if (!std::strcmp(value, kSkills[i])) a->skill = i;
    if (!std::strcmp(value, "all")) a->skill = -1;
    if (a->skill == -2) return std::fprintf(stderr, "dwlines: --skill takes novice, amateur, expert or all\n"), false;
  } else if (!std::strcmp(name, "--riders")) {
    if (!whole(value, 1, MAX_RIDERS, &a->riders)) return std::fprintf(stderr, "dwlines: --riders takes 1..8\n"), false;
  } else if (!std::strcmp(name, "--robots")) {
    if (!whole(value, 0, 20, &a->robots)) return std::fprintf(stderr, "dwlines: --robots takes 0..20\n"), false;
  } else if (!std::strcmp(name, "--robot-laps")) {
    if (!whole(value, 0, 20, &a->robot_laps)) return std::fprintf(stderr, "dwlines: --robot-laps takes 0..20\n"), false;
  } else {
    std::fprintf(stderr, "dwlines: unknown option '%s'\n", name);
    return false;
  }
  return true;
}

static int parse_args(int argc, char** argv, LinesArgs* a) {
  for (int i = 1; i < argc; i++) {
    if (!std::strcmp(argv[i], "--help")) return 0;
    if (!std::strcmp(argv[i], "--debug")) {
      a->debug = true;
      continue;
    }
    if (i + 1 >= argc) return std::fprintf(stderr, "dwlines: '%s' needs a value\n", argv[i]), 1;
    if (!parse_option(a, argv[i], argv[i + 1])) return 1;
    i++;
  }
  if (!a->track) return std::fprintf(stderr, "dwlines: --track is required\n"), 1;
  return -1;
}

static bool reset(const int32_t* entrants, int laps, int skill) {
  race.clock = 0;  // the reset seeds the shared generator from the clock: same run, same lines
  return race_reset(entrants, false, false, 0, laps, skill);
}

// The last time anybody in the race passed a gate (the gate drop before).
static int32_t last_gate_time() {
  int32_t last = race.gate_drop_tic;
  for (int s = 0; s < RACE_SLOTS; s++) {
    const RaceRecord& r = race.slots[s].record;
    if (race.slots[s].entered && r.progress > 0 && gate_time(s, r.progress - 1) > last) last = gate_time(s, r.progress - 1);
  }
  return last;
}

static bool stalled() { return race.clock - last_gate_time() > STALL_TICS; }

// Counted gates a rider has passed.
static int counted_passed(int slot) {
  int n = 0, progress = race.slots[slot].record.progress;
  for (int k = 0; k < progress; k++) n += timing.sequence[timing_entry(k)] < UNCOUNTED_GATE;
  return n;
}

// The scripted riders until each has closed the last segment of a normal
// lap (the gate after the lap line), so every segment has its lines.
// Attempt k starts them k grid places further back; the lines already
// learnt (in file) are kept.
static bool ride_riders(const LinesArgs& a, int skill, int attempt, const std::string& file) {
  static int32_t entrants[RACE_SLOTS];
  int slot[MAX_RIDERS];
  for (int32_t& e : entrants) e = ENTRANT_DEMO;
  for (int i = 0; i < a.riders; i++) slot[i] = i * GRID_SPACING + attempt, entrants[slot[i]] = ENTRANT_LOCAL;
  if (!reset(entrants, 3, skill)) return false;
  lines_empty();
  if (attempt > 0) lines_load(file.c_str());
  race.gate_drop_tic = RIDER_GATE_DROP;
  static RideCourse course;
  course = ride_course_from_timing(3);
  ride_script_set_pace(kPace[skill]);
  for (int i = 0; i < a.riders; i++) ride_script_start(SCRIPT_LAP, &bikes[slot[i]], &course);
  int want = timing.first_counted + timing.normal_counted + 1;
  std::mt19937 random(1 + attempt);
  for (int t = 0; t < RIDE_LIMIT; t++) {
    bool done = true;
    for (int i = 0; i < a.riders; i++) {
      Bike* bike = &bikes[slot[i]];
      done = done && counted_passed(bike->slot) >= want;
      if (race.clock >= race.gate_drop_tic) ride_script_tic(SCRIPT_LAP, bike, race.clock, &random);
    }
    if (done || stalled()) break;
    race_tic();
  }
  return true;
}

// The first segment without a line, -1 when every one has some. A robot
// that reaches such a segment has nothing to ride and stops there.
static int segment_without_lines() {
  for (int g = 0; g < lines_segment_count(); g++)
    if (lines_in_segment(g) == 0) return g;
  return -1;
}

// Robots in "tester" mode ride the lines the riders left and test them.
static bool ride_robots(const LinesArgs& a, int skill, const std::string& file) {
  if (a.robots <= 0 || a.robot_laps <= 0) return true;
  static int32_t entrants[RACE_SLOTS];
  for (int32_t& e : entrants) e = ENTRANT_DEMO;
  for (int i = 0; i < a.robots; i++) entrants[i] = ENTRANT_ROBOT;
  launch.practice = true;
  bool ok = reset(entrants, a.robot_laps, skill);
  launch.practice = false;
  if (!ok) return false;
  // The riders' lines, whatever lines file the reset found.
  lines_empty();
  lines_load(file.c_str());
  race.gate_drop_tic = ROBOT_GATE_DROP;
  int limit = race.gate_drop_tic + ROBOT_LAP_LIMIT * a.robot_laps;
  while (race.clock < limit && !race.results_written && !stalled()) race_tic();
  return true;
}

static std::string out_file(const LinesArgs& a, int skill) { return a.out + "/" + lines_file_name(skill); }

static bool make_lines(const LinesArgs& a, int skill) {
  settings_defaults();
  startup_default_bike();
  std::string file = out_file(a, skill);
  for (int attempt = 0; attempt < RIDE_ATTEMPTS; attempt++) {
    if (attempt > 0 && segment_without_lines() < 0) break;
    if (!ride_riders(a, skill, attempt, file)) return false;
    if (!lines_write(file.c_str())) return std::fprintf(stderr, "dwlines: can't write '%s'\n", file.c_str()), false;
  }
  if (int g = segment_without_lines(); g >= 0)
    return std::fprintf(stderr, "dwlines: no rider finished segment %d of '%s'\n", g, a.track), false;
  if (!ride_robots(a, skill, file)) return false;
  if (!lines_write(file.c_str())) return std::fprintf(stderr, "dwlines: can't write '%s'\n", file.c_str()), false;
  int robots_done = 0;
  for (int s = 0; s < RACE_SLOTS; s++) robots_done += race.slots[s].driver == DRIVER_ROBOT && race.slots[s].record.finished;
  std::printf("skill=%s lines=%d segments=%d robots_finished=%d/%d\n", kSkills[skill], lines_stored(),
              lines_segment_count(), robots_done, a.robot_laps > 0 ? a.robots : 0);
  std::fflush(stdout);
  return lines_stored() > 0;
}

int main(int argc, char** argv) {
  LinesArgs args;
  int status = parse_args(argc, argv, &args);
  if (status >= 0) {
    usage(status ? stderr : stdout);
    return status;
  }
  ride_find_data(argv[0]);
  launch_defaults();
  launch.debug = args.debug ? 1 : 0;
  launch.erode_scale = 0;  // lines are ridden on the ground as loaded, whatever skill went before
  std::string folder = std::string("tracks/") + args.track;
  const char* home = std::getenv("DW_HOME");
  if (args.out.empty()) args.out = std::string(home ? home : ".") + "/" + folder;
  race_select_track(folder.c_str());
  console_clear();
  bool ok = physics_world_create();
  for (int skill = 0; skill < 3 && ok; skill++)
    if (args.skill < 0 || args.skill == skill) ok = make_lines(args, skill);
  if (!ok) {
    std::fprintf(stderr, "dwlines: no lines made on '%s'\n", args.track);
    ride_print_console("dwlines");
  }
  shutdown_race();
  vfs_shutdown();
  return ok ? 0 : 1;
}
