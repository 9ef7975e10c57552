// The erode queue: a ring of the points every rider's ruts are made of, in
// the order they arrived, and the erode step that applies a few of them
// each tic. The step takes more per tic as the backlog grows, and lets
// points near the local rider wait (at most 2 s), so the ground does not
// change under his wheels.
#include <climits>
#include <cstdint>

#include "core/core.h"
#include "track/deform_local.h"
#include "track/track.h"

namespace {

const float HOLD_RADIUS_SQUARED = 100.0f;  // ft^2: points within 10 ft of the rider wait

ErodePoint ring[ERODE_QUEUE_SIZE];
int32_t read_index;  // oldest entry
int32_t queued;      // entries in the ring
int32_t hold = INT32_MAX;  // race clock until which points near the rider may wait
bool full_reported;  // "Erode queue full!" is shown once per run

bool near_rider(const ErodePoint& p, const float* reference) {
  float dx = p.x - reference[0], dz = p.z - reference[2];
  return dx * dx + dz * dz < HOLD_RADIUS_SQUARED;
}

}  // namespace

bool erode_queue_append(const ErodePoint& p) {
  if (queued >= ERODE_QUEUE_SIZE) {
    if (!full_reported) console_message("Erode queue full!");
    full_reported = true;
    return false;
  }
  ring[(read_index + queued) & (ERODE_QUEUE_SIZE - 1)] = p;
  queued++;
  return true;
}

void erode_queue_reset() {
  read_index = 0;
  queued = 0;
  hold = INT32_MAX;
}

int erode_queue_count() { return queued; }

int erode_step_budget(int q) { return q / 512 + (q > 8192 ? q - 8192 : 0) / 64 + 4; }

void erode_step(float rate, const float* reference, int32_t clock) {
  if (!terrain.heights) return;
  if (hold < clock) {
    hold = INT32_MAX;
    reference = nullptr;
  }
  bool locked = terrain.edit_lock;
  terrain.edit_lock = false;  // the lock keeps out every other writer only
  int budget = erode_step_budget(queued);
  for (int done = 0; done < budget && queued > 0; done++) {
    ErodePoint p = ring[read_index];
    if (reference && near_rider(p, reference)) break;
    read_index = (read_index + 1) & (ERODE_QUEUE_SIZE - 1);
    queued--;
    erode_entry_apply(p, rate);
    hold = INT32_MAX;
  }
  terrain.edit_lock = locked;
  if (queued > 0) {
    int64_t until = (int64_t)clock + ERODE_HOLD_TICS;
    if (until < hold) hold = (int32_t)until;
  }
}
