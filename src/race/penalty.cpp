// What cutting the track costs: skipped gates are charged the time an
// average rider needs over the stretch, less what the cutter took.
#include "race/race_local.h"

enum { NOBODY_STRETCH_TICS = 60 * RACE_TICS_PER_SECOND, CUT_ALLOWANCE_TICS = RACE_TICS_PER_SECOND };

// A rider's tics from position a to b (a < 0 counts from the race clock's
// start), or -1 when a position between them has no time or time ran back.
static int64_t stretch_tics(int slot, int a, int b) {
  for (int k = a < 0 ? 0 : a; k <= b; k++)
    if (gate_time(slot, k) < 0) return -1;
  int64_t d = (int64_t)gate_time(slot, b) - (a < 0 ? 0 : gate_time(slot, a));
  return d >= 0 ? d : -1;
}

// A normal-lap stretch taken in every lap the rider has run past; the mean
// of the complete ones, or -1 with none.
static int64_t mapped_stretch(int slot, int a, int b) {
  int F = timing.first_count, L = timing.normal_count;
  if (L <= 0) return -1;
  int progress = race_record(slot)->progress, span = b - a;
  int64_t sum = 0, n = 0;
  for (int x = F + (a - F) % L; x + span < progress; x += L) {
    int64_t t = stretch_tics(slot, x, x + span);
    if (t < 0) continue;
    sum += t;
    n++;
  }
  return n > 0 ? sum / n : -1;
}

int32_t expected_stretch_time(int a, int b) {
  int64_t sum = 0, n = 0;
  for (int i = 0; i < race.order_count; i++) {
    int slot = race.order[i].slot;
    int64_t t = a < timing.first_count ? stretch_tics(slot, a, b) : mapped_stretch(slot, a, b);
    if (t < 0) continue;
    sum += t;
    n++;
  }
  return n > 0 ? (int32_t)(sum / n) : NOBODY_STRETCH_TICS;
}

// Penalty tics for every run of skipped positions that a passed gate ends.
static int64_t skipped_runs_penalty(int slot) {
  int progress = race_record(slot)->progress;
  int64_t penalty = 0, last = 0;
  int k = 0;
  while (k < progress) {
    if (gate_time(slot, k) >= 0) {
      last = gate_time(slot, k++);
      continue;
    }
    int start = k;
    while (k < progress && gate_time(slot, k) < 0) k++;
    if (k >= progress) break;
    int m = k - start;
    int64_t allowed = (int64_t)expected_stretch_time(k - m - 1, k) + CUT_ALLOWANCE_TICS;
    int64_t took = gate_time(slot, k) - last;
    if (took < allowed) penalty += allowed - took;
  }
  return penalty;
}

// A penalty longer than a whole lap costs that lap instead.
int32_t cut_penalty(int slot, int32_t* progress) {
  int64_t penalty = skipped_runs_penalty(slot);
  int32_t p = race_record(slot)->progress;
  int F = timing.first_count, L = timing.normal_count;
  if (index_to_lap(p) > 1) {
    int64_t last_lap = lap_tics(slot, -1);
    while (last_lap > 0 && penalty > last_lap && p - L >= F) {
      p -= L;
      penalty -= last_lap;
    }
  }
  if (progress) *progress = p;
  return (int32_t)(penalty > INT32_MAX ? INT32_MAX : penalty);
}
