// Laps and lap times from the gate times, and the running order.
#include "race/race_local.h"

int lap_of(int slot) { return index_to_lap(race_record(slot)->progress); }

int position_in_lap(int slot) {
  int p = race_record(slot)->progress, F = timing.first_count, L = timing.normal_count;
  if (p < F || L <= 0) return p;
  return (p - F) % L + 1;
}

// Tics of lap n, 0 when it is not complete or a time is missing.
int32_t lap_tics(int slot, int lap) {
  int laps = lap_of(slot);
  if (lap < 0) lap = laps;
  if (lap <= 0 || lap > laps) return 0;
  int32_t from = lap == 1 ? race.gate_drop_tic : gate_time(slot, lap_to_index(lap - 1));
  int32_t to = gate_time(slot, lap_to_index(lap));
  if (from < 0 || to < 0) return 0;
  return to - from;
}

double lap_time(int slot, int lap) { return lap_tics(slot, lap) * RACE_TIC_SECONDS; }

int best_lap(int slot, double* seconds) {
  int best = 0;
  int32_t best_tics = 0;
  for (int lap = 2; lap <= lap_of(slot); lap++) {
    int32_t t = lap_tics(slot, lap);
    if (t != 0 && (best == 0 || t < best_tics)) {
      best = lap;
      best_tics = t;
    }
  }
  if (seconds) *seconds = best_tics * RACE_TIC_SECONDS;
  return best;
}

// More progress first; on equal progress the earlier time, then the lower
// slot.
static int order_compare(const void* a, const void* b) {
  const OrderEntry* x = (const OrderEntry*)a;
  const OrderEntry* y = (const OrderEntry*)b;
  if (x->progress != y->progress) return x->progress < y->progress ? 1 : -1;
  if (x->time != y->time) return x->time > y->time ? 1 : -1;
  return x->slot > y->slot ? 1 : (x->slot < y->slot ? -1 : 0);
}

void running_order_update() {
  race.order_count = 0;
  for (int s = 0; s < RACE_SLOTS; s++) {
    if (!race.slots[s].entered) continue;
    int32_t p = race_record(s)->progress;
    int32_t t = p > 0 ? gate_time(s, p - 1) : 0;
    race.order[race.order_count++] = {s, p, t < 0 ? 0 : t};
  }
  heap_sort(race.order, (size_t)race.order_count, sizeof(OrderEntry), order_compare);
}

void results_order_sort() {
  heap_sort(race.results, (size_t)race.results_count, sizeof(OrderEntry), order_compare);
}

int leader_laps() { return race.order_count > 0 ? index_to_lap(race.order[0].progress) : 0; }
