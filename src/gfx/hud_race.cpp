// The race figures the HUD shows: the race length, gaps between riders at
// their last common gate, the pit board's texts and the riders about to
// lap the watched one.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "gfx/hud_local.h"
#include "race/race.h"

// The bar lists riders at most this far behind at the gate (seconds), whose
// passage of it is recent.
static const double kLappingGap = 3.0, kLappingRecent = 15.0;

void race_length_text(char* out, size_t size) {
  if (race.time_limit <= 0) {
    std::snprintf(out, size, "%d laps", race.laps);
    return;
  }
  int minutes = (int)std::lround(race.time_limit * RACE_TIC_SECONDS / 60.0);
  if (race.laps > 0) std::snprintf(out, size, "%d minutes + %d laps", minutes, race.laps);
  else std::snprintf(out, size, "%d minutes", minutes);
}

int order_index(int slot) {
  for (int i = 0; i < race.order_count; i++)
    if (race.order[i].slot == slot) return i;
  return -1;
}

static const OrderEntry* order_entry(int slot) {
  int i = order_index(slot);
  return i < 0 ? nullptr : &race.order[i];
}

double entry_gap(const OrderEntry& own, const OrderEntry& other) {
  int32_t a, b;
  if (own.progress == other.progress) {
    a = own.time, b = other.time;
  } else {
    int k = std::min(own.progress, other.progress) - 1;
    a = gate_time(own.slot, k), b = gate_time(other.slot, k);
  }
  if (a < 1 || b < 1) return 0;
  return (b - a) * RACE_TIC_SECONDS;
}

double gap_seconds(int own_slot, int other_slot) {
  const OrderEntry* own = order_entry(own_slot);
  const OrderEntry* other = order_entry(other_slot);
  return own && other ? entry_gap(*own, *other) : 0;
}

// "%d:%02d.%d" of a time in seconds (tenths truncated).
static void minutes_text(char* out, size_t size, const char* label, double seconds) {
  int tenths = (int)(seconds * 10);
  std::snprintf(out, size, "%s - %d:%02d.%d ", label, tenths / 600, tenths / 10 % 60, tenths % 10);
}

void pitboard_text(int slot, PitBoardText* out) {
  *out = PitBoardText{};
  std::snprintf(out->number, sizeof out->number, "%s", race.slots[slot].number);
  int at = order_index(slot);
  std::snprintf(out->place, sizeof out->place, "L%d P%d", lap_of(slot) + 1, at + 1);
  int other = at == 0 ? 1 : at - 1;
  double gap = at >= 0 && other < race.order_count ? gap_seconds(slot, race.order[other].slot) : 0;
  std::snprintf(out->gap, sizeof out->gap, "%+.1f ", gap);
  double last = lap_time(slot, -1), best = 0;
  best_lap(slot, &best);
  char a[32] = "", b[32] = "";
  if (last > 0) minutes_text(a, sizeof a, "Last", last);
  if (best > 0) {
    minutes_text(b, sizeof b, "Best", best);
    b[std::strlen(b) - 1] = 0;  // the best time ends the line
  }
  std::snprintf(out->laps, sizeof out->laps, "%s%s", a, b);
}

// The watched rider's most recent passage of the gate the other rider
// passed last (sequence position), or -1 when the track has no normal lap.
static int last_common_passage(int own_progress, int other_progress) {
  int lap = timing.normal_count;
  if (lap <= 0) return -1;
  return other_progress - 1 - lap * ((other_progress - own_progress - 1) / lap + 1);
}

void lapping_text(int watched_slot, char* out, size_t size) {
  out[0] = 0;
  int me = order_index(watched_slot);
  if (me < 0 || race.order_count < 2) return;
  int l = race.order[me].progress;
  int32_t own_last = race.order[me].time;
  size_t used = 0;
  for (int i = 0; i < me; i++) {
    const OrderEntry& e = race.order[i];
    if (l < timing.first_count || e.progress <= l) continue;
    int k = last_common_passage(l, e.progress);
    int32_t tk = k < 0 ? -1 : gate_time(watched_slot, k);
    if (tk < 0 || e.time < tk || (own_last - tk) * RACE_TIC_SECONDS > kLappingRecent) continue;
    double gap = (e.time - tk) * RACE_TIC_SECONDS;
    if (gap > kLappingGap) continue;
    char entry[64];
    int n = std::snprintf(entry, sizeof entry, " %.5s (%.1f) ", race.slots[e.slot].number, gap);
    if (n < 0 || used + (size_t)n >= size) break;
    std::memcpy(out + used, entry, (size_t)n + 1);
    used += (size_t)n;
  }
}
