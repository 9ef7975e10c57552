// The per-slot ring of state records and the record a slot is shown with at
// a display tic.
#include <cstring>

#include "core/core.h"
#include "replay/replay_local.h"

SlotHistory histories[REPLAY_SLOTS];

// Beyond the newest state a rider is carried on for at most half a second.
static const int32_t EXTRAPOLATE_TICS = 64;

static int back(int i) { return (i + HISTORY_ENTRIES - 1) % HISTORY_ENTRIES; }
static int ahead(int i) { return (i + 1) % HISTORY_ENTRIES; }

static void slot_clear(SlotHistory* h) {
  for (int32_t& t : h->tics) t = -1;
  std::memset(h->states, 0, sizeof h->states);
  h->newest = 0;
  h->pending = 0;
  h->last_network_tic = -1;
  h->blend = 0;
}

void history_reset() {
  for (SlotHistory& h : histories) slot_clear(&h);
}

void history_slot_clear(int slot) {
  if (slot >= 0 && slot < REPLAY_SLOTS) slot_clear(&histories[slot]);
}

static bool valid_slot(int slot) { return slot >= 0 && slot < REPLAY_SLOTS; }

// A state older than the newest is put in its place in tic order: the newer
// entries move one place toward newest and the oldest entry makes room, so
// the ring stays sorted and newest stays the latest tic.
static void insert_in_order(SlotHistory* h, int at, const uint8_t* record, int32_t tic) {
  int i = ahead(h->newest);
  while (i != ahead(at)) {
    int from = back(i);
    h->tics[i] = h->tics[from];
    std::memcpy(h->states[i], h->states[from], STATE_RECORD_BYTES);
    i = from;
  }
  h->tics[ahead(at)] = tic;
  std::memcpy(h->states[ahead(at)], record, STATE_RECORD_BYTES);
  h->newest = ahead(h->newest);
}

void history_add(int slot, const uint8_t record[STATE_RECORD_BYTES], int32_t tic) {
  if (!valid_slot(slot)) {
    console_printf("add_state_to_history: slot out of range");
    return;
  }
  SlotHistory* h = &histories[slot];
  int i = h->newest, steps = 0;
  while (steps < HISTORY_ENTRIES && h->tics[i] > tic) {
    i = back(i);
    steps++;
  }
  if (h->tics[i] == tic) return;  // the first state stored for a tic wins
  if (tic < 0) return;            // -1 marks an empty entry
  if (steps == 0) {
    h->newest = ahead(h->newest);
    h->tics[h->newest] = tic;
    std::memcpy(h->states[h->newest], record, STATE_RECORD_BYTES);
  } else if (steps < HISTORY_ENTRIES) {
    insert_in_order(h, i, record, tic);
  } else {
    return;  // older than everything kept
  }
  if (h->pending < HISTORY_ENTRIES) h->pending++;
}

int32_t history_newest_tic(int slot) { return valid_slot(slot) ? histories[slot].tics[histories[slot].newest] : -1; }

int history_pending(int slot) { return valid_slot(slot) ? histories[slot].pending : 0; }
void history_pending_clear(int slot) {
  if (valid_slot(slot)) histories[slot].pending = 0;
}

bool history_entry(int slot, int age, uint8_t out[STATE_RECORD_BYTES], int32_t* tic) {
  if (!valid_slot(slot) || age < 0 || age >= HISTORY_ENTRIES) return false;
  const SlotHistory& h = histories[slot];
  int i = (h.newest - age % HISTORY_ENTRIES + HISTORY_ENTRIES) % HISTORY_ENTRIES;
  if (h.tics[i] < 0) return false;
  std::memcpy(out, h.states[i], STATE_RECORD_BYTES);
  *tic = h.tics[i];
  return true;
}

// The entries around display tic g: walking back from newest, older is the
// first entry below g and newer the one after it. Past the newest entry the
// last two are used; when every entry lies at or past g, the oldest alone.
static bool bracket(const SlotHistory& h, int32_t g, int* older, int* newer) {
  int i = h.newest;
  if (h.tics[i] < 0) return false;
  if (h.tics[i] < g) {
    int b = back(i);
    *older = h.tics[b] >= 0 ? b : i;
    *newer = i;
    return true;
  }
  for (int steps = 0; steps < HISTORY_ENTRIES - 1; steps++) {
    int j = back(i);
    if (h.tics[j] < 0) break;
    i = j;
    if (h.tics[i] < g) {
      *older = i;
      *newer = ahead(i);
      return true;
    }
  }
  *older = *newer = i;
  return true;
}

bool history_pose_at(int slot, int32_t g, uint8_t pose[STATE_RECORD_BYTES], uint8_t older[STATE_RECORD_BYTES],
                     uint8_t newer[STATE_RECORD_BYTES], int32_t* n) {
  if (!valid_slot(slot)) return false;
  const SlotHistory& h = histories[slot];
  int o, w;
  if (!bracket(h, g, &o, &w)) return false;
  std::memcpy(older, h.states[o], STATE_RECORD_BYTES);
  std::memcpy(newer, h.states[w], STATE_RECORD_BYTES);
  int32_t J = h.tics[o], L = h.tics[w];
  *n = L - J;
  if (J >= g || L == J || demo_playing_v4()) {
    std::memcpy(pose, older, STATE_RECORD_BYTES);
    std::memcpy(newer, older, STATE_RECORD_BYTES);
    *n = 0;
  } else if (L == g) {
    std::memcpy(pose, newer, STATE_RECORD_BYTES);
  } else {
    int32_t to = g < L + EXTRAPOLATE_TICS ? g : L + EXTRAPOLATE_TICS;
    state_records_interpolate(older, newer, (double)(to - J) / (double)(L - J), pose);
  }
  return true;
}
