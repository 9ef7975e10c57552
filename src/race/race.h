// Race: the track's timing gates and lap counting, race control from the
// reset to the results file, and the race tic that runs every subsystem's
// work in its fixed order.
//
// Two process-wide records: `timing` (the loaded track's gates, starting
// gate positions and lap sequence; replaced by every track load) and `race`
// (the race-wide values and the per-slot entrant and timing records; set by
// race_reset). Every race time is a count of tics of 1/128 s, counted by the
// race clock from the reset. Positions are in feet, y up.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/core.h"

struct Stream;

// ---------------------------------------------------------------------------
// Timing gates and lap counting
// ---------------------------------------------------------------------------

enum {
  TIMING_GATES_MAX = 256,    // timing gates a track may have
  START_GATES_MAX = 160,     // starting gate positions
  LAP_SEQUENCE_MAX = 256,    // first-lap plus normal-lap entries
  UNCOUNTED_GATE = 100000,   // entry = UNCOUNTED_GATE + g: gate g, timed but not line-recorded
  RACE_SLOTS = 160,
  RACE_SLOT_NONE = 160,
  NAME_CHARS = 1024,
};

struct TimingGate {
  float centre[3];     // ft; only x and z take part in the crossing test
  float direction[3];  // the side a rider leaves the gate by (x, z used)
  float radius;        // ft
};

// A place on the starting grid and the gate statue 3 ft in front of it.
struct StartGatePosition {
  float position[3];   // where the rider starts (ft)
  float heading;       // radians within [-pi, pi]; rows extend along (sin, cos)
  const char* model;   // pooled file names of the gate statue
  const char* texture;
  const char* shape;
};

struct Timing {
  TimingGate gates[TIMING_GATES_MAX];
  int gate_count;                       // 0 without valid timing
  StartGatePosition starts[START_GATES_MAX];
  int start_count;
  int32_t sequence[LAP_SEQUENCE_MAX];   // first-lap entries, then normal-lap entries
  int first_count, normal_count;        // F and L
  int first_counted, normal_counted;    // Fc and Lc: entries below UNCOUNTED_GATE
};

extern Timing timing;

// Parses a timing_gates text of size bytes (no terminator needed) into out.
// name is the file name messages give with their line ("%s:%d: ..."). A
// number that is not finite or out of range skips its starting gate line
// or makes the timing invalid; timing is valid (true) only with at least one
// gate and more than two entries and more than two counted entries in each
// lap list, otherwise the gate and lap counts are 0 and only the starting
// gate positions remain.
bool timing_gates_parse(const char* text, size_t size, const char* name, Timing* out);
// Reads a track's timing_gates file into `timing` (no file: no timing) and
// creates the starting gate statues. Called by the track load.
void timing_gates_read(const char* path);
// Writes `timing` in the file format; false when the file can't be written.
bool timing_gates_write(const char* path);
// Forgets the track's timing and gate statues (track unload).
void timing_free();
// First-lap and normal-lap entry counts and starting gate count (trackinfo).
void timing_counts(int* first_lap, int* normal_lap, int* starting_gates);
bool timing_valid();

// Lap arithmetic over the endless sequence (first lap once, then the
// normal lap forever). k is a sequence position (progress index).
int timing_entry(int k);               // index into timing.sequence
int timing_gate_of(int k);             // gate number of position k
int lap_to_index(int lap);             // position of the last gate of a lap; 0 for lap 0
int index_to_lap(int progress);        // laps completed with this progress
bool position_ends_lap(int k);

// A rider's race record: progress (the next position to pass), the time of
// every position passed (-1 where one was skipped) and the finished flag.
struct RaceRecord {
  int32_t progress;
  GrowArray times;     // int32_t race clock tics, index = sequence position
  bool finished;
};

// The race record of a slot (its gate-time list is created on first use).
RaceRecord* race_record(int slot);
// Time of position k, or -1 when it was skipped or not yet reached.
int32_t gate_time(int slot, int k);
// The crossing test for one rider whose front wheel is at (x, z).
void timing_check_at(int slot, float x, float z);
// The crossing test at the rider's front wheel (race tic).
void timing_check(int slot);
// A gate time from outside (server): extends the list with -1 up to k.
void timing_set_gate_time(int slot, int k, int32_t tic);
// Keeps the first n gate times; the finished flag goes when n < progress.
void timing_truncate(int slot, int n);
void race_record_clear(int slot);
// Frees every slot's gate-time list (shutdown).
void race_records_free();

int lap_of(int slot);                  // completed laps
int position_in_lap(int slot);         // gate number within the current lap
double lap_time(int slot, int lap);    // seconds; lap < 0: the last completed lap
// The best lap (2 up to the completed laps) and its time in seconds; lap 0
// and time 0 with fewer than two completed laps.
int best_lap(int slot, double* seconds);

struct OrderEntry {
  int32_t slot;
  int32_t progress;
  int32_t time;        // race clock at the last passed position, 0 with none
};
// Rebuilds race.order from the slots in the race (progress descending,
// then time, then slot).
void running_order_update();
// Tics an average rider needs from position a to position b.
int32_t expected_stretch_time(int a, int b);
// Time penalty for skipped positions (tics); *progress receives the
// progress that counts for the results after laps lost to the penalty.
int32_t cut_penalty(int slot, int32_t* progress);

// ---------------------------------------------------------------------------
// Race control
// ---------------------------------------------------------------------------

enum EntrantCode {
  ENTRANT_DEMO = 0, ENTRANT_LOCAL = 1, ENTRANT_ROBOT = 2, ENTRANT_ROBOT_125 = 3, ENTRANT_ROBOT_250 = 4,
  ENTRANT_REMOTE = 5, ENTRANT_ROBOT_NUMBER = 1000,  // + race number
};
enum DriverType { DRIVER_LOCAL = 0, DRIVER_OUTSIDE = 1, DRIVER_ROBOT = 2, DRIVER_NONE = 3 };

constexpr double RACE_TIC_SECONDS = 1.0 / 128.0;
constexpr int RACE_TICS_PER_SECOND = 128;
constexpr int PRACTICE_START_TICS = 300 * 128;  // free practice starts with the gate long down
constexpr int OPEN_LAP_LIMIT = 1000000;
enum { TELEMETRY_RING = 1024 };
// The suspension graph's channels: positions 0 extended .. 1 compressed,
// speeds in ft/s, damping blends 0 (high-speed) .. 1 (low-speed).
enum TelemetryChannel {
  TM_FORK_POSITION, TM_FORK_SPEED, TM_FORK_BLEND, TM_SWINGARM_POSITION, TM_SHOCK_SPEED, TM_SHOCK_BLEND,
  TELEMETRY_CHANNELS
};

// A starting gate statue: the hinged gate in front of a grid place.
struct StartGate {
  float position[3];   // hinge on the ground (ft)
  float heading;       // radians, as its grid place
  float rotation[9];   // row-major, the base orientation turned by the lift
  float lift;          // 1 raised .. 0 down
  float lift_speed;    // 1/s, capped at 8
  int32_t hit_tic;     // race clock of the last bike contact, -1 for none
  const struct Shape* shape;  // collision spheres, null when the file is missing
};

struct RaceSlot {
  int32_t code;        // entrant code of the reset
  int32_t driver;      // DriverType
  bool entered;        // the slot has a bike in this race
  char number[8];      // race number shown on the plates and in the results
  int32_t model;       // catalogue index of the bike
  int32_t robot;       // robot identity (roster index), -1 for none
  RaceRecord record;
};

struct RaceState {
  int32_t clock;             // tics since the reset
  int32_t gate_drop_tic;
  int32_t view_delay;        // tics; spectators of a remote race see this late
  int32_t cycle_tics;        // the fixed 5 s animation cycle
  int32_t time_limit;        // tics, 0 for none
  int32_t laps;              // the lap-count argument of the reset (extra laps with a time limit)
  int32_t halfway_lap, lap_limit;
  bool results_written;
  bool practice;             // free practice (no entrant table)
  bool multiplayer;          // a server's race (not built: always false)
  int32_t erode_level;       // x 1024; ruts and erosion when above 0
  bool telemetry;            // store the followed bike's suspension
  int32_t followed_slot;
  RaceSlot slots[RACE_SLOTS];
  OrderEntry order[RACE_SLOTS];   // running order
  int order_count;
  OrderEntry results[RACE_SLOTS]; // results order, penalties applied
  int results_count;
  StartGate gates[START_GATES_MAX];
  int gate_count;
  const char* track_folder;  // the track the next reset is held on
  float telemetry_rings[TELEMETRY_CHANNELS][TELEMETRY_RING];  // TelemetryChannel units
  int32_t telemetry_at;      // next sample to write; TELEMETRY_RING while empty
  double max_loading_delay;  // s (race reset)
};

extern RaceState race;

// The track the next reset chooses (the menus' selection).
void race_select_track(const char* folder);
// Starts a new race. entrants: 160 entrant codes, null for free practice.
// time_limit_tics 0 for none. False when the track can't be loaded.
bool race_reset(const int32_t* entrants, bool play_demo, bool record_demo, int32_t time_limit_tics, int laps,
                int lines_choice);
// One simulation step of the whole race.
void race_tic();
// The finish logic; writes the results file once the race is over.
void race_results_check();
// Writes the results of the results order; false when it can't be opened.
bool results_write(const char* name);
// The lap limit rules of a time limit, at the current race clock.
void time_limit_rules();
// The grid place of a grid index: position (x, z) and heading; inside the
// map even without starting gates.
void start_place(int index, float* x, float* z, float* heading);
// Rotates the entrant codes one slot up (slot 0 takes slot 159's).
void entrant_codes_rotate(int32_t* codes);
// Poses every starting gate statue for its lift and runs the fall.
void starting_gates_tic();
void starting_gates_raise();
// Free practice: only the player, placed three gates before the end of the
// first lap (the reset, and an aborted time-trial attempt).
void practice_start();
// Completed laps of the leader of the running order.
int leader_laps();
// Robot identities: shuffled at every reset; the next one for an entrant
// code (2 any, 3 a 125, 4 a 250, 1000 + n by number). Identities run out
// after 80: then one is reused and gets a free number from 100 up.
void robot_identities_shuffle();
int robot_identity_take(int code, char number[8]);
// Stores one sample of the six suspension values (a tic while the graph is
// on); the first sample after the rings were emptied clears them.
void telemetry_record(const float values[TELEMETRY_CHANNELS]);
// Records the race into the active points-series event (none yet).
void series_record_race();
