// Race-wide values and the finish: the lap limit of a timed race, who is
// finished, and when the results become final.
#include "race/race_local.h"
#include "replay/replay.h"

RaceState race;

void race_select_track(const char* folder) { race.track_folder = folder ? pool_string(folder) : nullptr; }

// The earliest time any rider of the running order completed lap o, or -1.
static int32_t first_to_complete(int lap) {
  int32_t best = -1;
  for (int i = 0; i < race.order_count; i++) {
    int32_t t = gate_time(race.order[i].slot, lap_to_index(lap));
    if (t >= 0 && (best < 0 || t < best)) best = t;
  }
  return best;
}

// The race ends `laps` laps after the first lap the leader completes once
// the time is up.
void time_limit_rules() {
  if (race.time_limit <= 0) return;
  int64_t drop = race.gate_drop_tic, clock = race.clock;
  if (race.halfway_lap == OPEN_LAP_LIMIT && clock >= drop + race.time_limit / 2) race.halfway_lap = leader_laps() + 1;
  if (clock < drop + race.time_limit) return;
  int lead = leader_laps() - 1;
  int o = lead < race.lap_limit ? lead : race.lap_limit;
  if (o < 1) o = 1;
  for (;; o++) {
    int32_t t = first_to_complete(o);
    if (t < 0) return;
    if (t >= drop + race.time_limit) {
      if (o + race.laps < race.lap_limit) race.lap_limit = o + race.laps;
      return;
    }
    if (o + race.laps + 1 > race.lap_limit) race.lap_limit = o + race.laps + 1;
  }
}

// Finished once the leader has finished and this rider has since ended a
// lap. The flag stays until a reset or a truncation.
bool race_finished_rule(int slot) {
  RaceRecord* r = race_record(slot);
  if (r->finished) return true;
  if (race.order_count == 0) return false;
  int leader = race.order[0].slot, end = lap_to_index(race.lap_limit);
  int32_t leader_time = gate_time(leader, end);
  int laps = lap_of(slot);
  if (race.order[0].progress <= end || leader_time < 0 || laps < 1) return false;
  if (gate_time(slot, lap_to_index(laps)) < leader_time) return false;
  r->finished = true;
  return true;
}

// A demo rider whose last replayed state is more than 10 s old has left
// the race (the demo ended).
static bool out_of_race(int slot) {
  if (race.multiplayer || race.slots[slot].driver != DRIVER_OUTSIDE) return false;
  return history_newest_tic(slot) < race.clock - 10 * RACE_TICS_PER_SECOND;
}

// Over when everybody is finished or out; nobody in the race keeps it open.
static bool race_over() {
  if (!timing_valid() || race.order_count == 0) return false;
  bool over = true;
  for (int i = 0; i < race.order_count; i++) {
    int slot = race.order[i].slot;
    over = (race_finished_rule(slot) || out_of_race(slot)) && over;
  }
  return over;
}

static void results_order_build() {
  race.results_count = race.order_count;
  for (int i = 0; i < race.order_count; i++) {
    int slot = race.order[i].slot;
    int32_t progress;
    int32_t penalty = cut_penalty(slot, &progress);
    race.results[i] = {slot, progress, race.order[i].time + penalty};
  }
  results_order_sort();
}

void race_results_check() {
  if (race.results_written) return;
  running_order_update();
  time_limit_rules();
  if (!race_over()) return;
  results_order_build();
  if (race.results_count > 0 && race_record(race.results[0].slot)->finished) results_write("@results.txt");
  race.results_written = true;
  series_record_race();
}

// Points series are not built yet: no event to record into.
void series_record_race() {}

void entrant_codes_rotate(int32_t* codes) {
  int32_t last = codes[RACE_SLOTS - 1];
  for (int i = RACE_SLOTS - 1; i > 0; i--) codes[i] = codes[i - 1];
  codes[0] = last;
}
