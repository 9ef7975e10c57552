// Lap counting: the endless lap sequence, the riders' gate-time lists and
// the crossing test that credits a rider with the gates he passes.
#include "bike/bike.h"
#include "race/race_local.h"
#include "robot/robot.h"

int timing_entry(int k) {
  int F = timing.first_count, L = timing.normal_count;
  if (k < F || L <= 0) return k;
  return F + (k - F) % L;
}

int timing_gate_of(int k) { return timing.sequence[timing_entry(k)] % UNCOUNTED_GATE; }

int lap_to_index(int lap) {
  if (lap <= 0) return 0;
  return timing.first_count + timing.normal_count * (lap - 1) - 1;
}

int index_to_lap(int progress) {
  int F = timing.first_count, L = timing.normal_count;
  if (L <= 0 || progress < F) return 0;
  return 1 + (progress - F) / L;
}

// Position k is the last gate of a lap.
bool position_ends_lap(int k) {
  int F = timing.first_count, L = timing.normal_count;
  return L > 0 && k + 1 - F >= 0 && (k + 1 - F) % L == 0;
}

RaceRecord* race_record(int slot) {
  RaceRecord* r = &race.slots[slot].record;
  if (r->times.item_size == 0) array_init(&r->times, sizeof(int32_t));
  return r;
}

void race_records_free() {
  for (int s = 0; s < RACE_SLOTS; s++) {
    array_free(&race.slots[s].record.times);
    race.slots[s].record = RaceRecord{};
  }
}

void race_record_clear(int slot) {
  RaceRecord* r = race_record(slot);
  array_free(&r->times);
  array_init(&r->times, sizeof(int32_t));
  r->progress = 0;
  r->finished = false;
}

int32_t gate_time(int slot, int k) {
  RaceRecord* r = race_record(slot);
  if (k < 0 || k >= r->times.count) return -1;
  return ((int32_t*)r->times.items)[k];
}

static void extend_times(RaceRecord* r, int k) {
  const int32_t missing = -1;
  while (r->times.count <= k)
    if (!array_append(&r->times, &missing)) fatal_out_of_memory();
}

void timing_set_gate_time(int slot, int k, int32_t tic) {
  if (slot < 0 || slot >= RACE_SLOTS || k < 0 || k >= (1 << 24)) return;  // bounded: it comes from outside
  RaceRecord* r = race_record(slot);
  extend_times(r, k);
  ((int32_t*)r->times.items)[k] = tic;
}

void timing_truncate(int slot, int n) {
  RaceRecord* r = race_record(slot);
  if (n < 0) n = 0;
  if (n < r->times.count) r->times.count = n;
  if (n < r->progress) {
    r->progress = n;
    r->finished = false;
  }
}

void timing_accept(int slot, int k) {
  RaceRecord* r = race_record(slot);
  timing_set_gate_time(slot, k, race.clock);
  r->progress = k + 1;
  if (timing.sequence[timing_entry(k)] < UNCOUNTED_GATE) line_gate_passed(slot, k);
  if (position_ends_lap(k)) {
    bool leader_done = race.order_count > 0 && race.order[0].progress > lap_to_index(race.lap_limit);
    if (leader_done || index_to_lap(k + 1) >= race.lap_limit) r->finished = true;
  }
  race_results_check();
}

static bool gate_hit(int k, float x, float z) {
  const TimingGate& g = timing.gates[timing_gate_of(k)];
  float dx = x - g.centre[0], dz = z - g.centre[2];
  return dx * dx + dz * dz <= g.radius * g.radius && dx * g.direction[0] + dz * g.direction[2] >= 0;
}

// Tries the positions around the next one: the next three ahead (a rider
// may miss a gate), and the three before the last one passed, which count
// only to pick up a position that was skipped. The last passed gate itself
// is never tried, so lingering in it does nothing.
void timing_check_at(int slot, float x, float z) {
  RaceRecord* r = race_record(slot);
  if (r->finished || !timing_valid()) return;
  static const int offsets[] = {-3, -2, 0, 1, 2};
  bool gap = false;
  for (int i : offsets) {
    int k = r->progress + i;
    if (k < 0) continue;
    if (gate_time(slot, k) < 0) gap = true;
    if (gate_hit(k, x, z)) {
      if (gap || i >= 0) {
        timing_accept(slot, k);
        return;
      }
      continue;
    }
    if (position_ends_lap(k) && gate_time(slot, k) < 0) return;
  }
}

void timing_check(int slot) {
  const Bike* bike = &bikes[slot];
  if (!bike->in_use) return;
  float p[3];
  bike_body_position(bike, BODY_FRONT_WHEEL, p);
  timing_check_at(slot, p[0], p[2]);
}
