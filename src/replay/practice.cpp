// The time trial: every lap is recorded to the track's "lastlap.dwdemo";
// the fastest becomes "fastlap.dwdemo", which rides along as a ghost on the
// next lap.
#include <string>

#include "files/files.h"
#include "race/race.h"
#include "replay/replay_local.h"
#include "track/track.h"

struct Practice {
  int player_laps;     // completed laps of slot 0 before this tic
  double best_lap;     // s, 0 while none
};
static Practice practice;

static std::string lap_file(const char* name) { return std::string("@") + (track.folder ? track.folder : "") + "/" + name; }

void practice_laps_remember() { practice.player_laps = bikes[0].in_use ? lap_of(0) : 0; }

static void ghosts_remove() {
  for (int s = 1; s < RACE_SLOTS; s++) {
    if (race.slots[s].driver != DRIVER_OUTSIDE) continue;
    if (bikes[s].in_use) bike_destroy(&bikes[s]);
    race.slots[s].driver = DRIVER_NONE;
    race.slots[s].entered = false;
    race_record_clear(s);
    history_slot_clear(s);
  }
}

// The most gates any ghost rider passed on this lap.
static int ghost_progress() {
  int most = 0;
  for (int s = 1; s < RACE_SLOTS; s++)
    if (race.slots[s].driver == DRIVER_OUTSIDE && race_record(s)->progress > most) most = race_record(s)->progress;
  return most;
}

static bool file_exists(const std::string& name) {
  Stream* s = stream_open(name.c_str(), "rb");
  if (s) stream_close(s);
  return s != nullptr;
}

// Every lap is timed like the passage from the first lap to the second:
// the gate times go back to those of the first lap, ending with the lap
// line just crossed.
static void times_to_first_lap(int slot, int32_t crossed) {
  int end = lap_to_index(1);
  timing_truncate(slot, end);
  timing_set_gate_time(slot, end, crossed);
  race_record(slot)->progress = end + 1;
}

static void ghost_open(int32_t crossed) {
  demo_playback_choose("");
  if (!demo_playback_open()) return;
  int placed = demo_entrants_assign(1);
  for (int s = 1; s < RACE_SLOTS && placed > 0; s++) {
    if (demo_entrant_of_slot(s) < 0) continue;
    placed--;
    if (demo_bike_create(s)) {
      race.slots[s].entered = true;
      race.slots[s].model = bikes[s].model;
      times_to_first_lap(s, crossed);
    }
  }
  demo_read_to_tic();
}

static void lap_end() {
  bool lap_recorded = demo_recording();
  int ghost = ghost_progress();
  demo_playback_close();
  demo_record_stop();
  ghosts_remove();
  double lap = 0;
  if (timing_valid()) {
    lap = lap_time(0, -1);
    if (lap > 0 && (practice.best_lap <= 0 || lap < practice.best_lap)) practice.best_lap = lap;
  }
  std::string fast = lap_file("fastlap.dwdemo");
  bool first_lap_for_ghost = !file_exists(fast);
  bool beat_ghost = race_record(0)->progress > ghost && lap > 0;
  if (lap_recorded && (first_lap_for_ghost || beat_ghost)) demo_copy_file(lap_file("lastlap.dwdemo").c_str(), fast.c_str());
  int32_t crossed = gate_time(0, race_record(0)->progress - 1);
  if (crossed < 0) crossed = race.clock;
  if (timing_valid()) times_to_first_lap(0, crossed);
  ghost_open(crossed);
  demo_record_start();
  demo_record_tic(true);
}

void practice_tic() {
  if (!race.practice || !bikes[0].in_use) return;
  if (lap_of(0) != practice.player_laps) lap_end();
}

// An aborted attempt keeps nothing of the lap: the ghost goes, the lap
// file is closed without becoming the fastest.
void practice_abort() {
  demo_playback_close();
  demo_record_stop();
  ghosts_remove();
}
