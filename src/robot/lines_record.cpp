// Learning racing lines while riders ride: human riders' frames are sampled
// every quarter second into one buffer per segment parity; when the gate
// after the next one is passed, the buffer becomes a candidate line of its
// segment (its own time and the time to that gate). Robots don't record
// (their paths are copies of lines already stored) but test the lines they
// ride and are charged for failures.
#include <cmath>
#include <cstring>

#include "bike/bike.h"
#include "core/launch.h"
#include "platform/platform.h"
#include "race/race.h"
#include "robot/robot_local.h"

// Per slot: the two recording buffers and what the segment saw.
struct Recorder {
  GrowArray buffer[2];   // LineSample, by segment parity
  int32_t segment[2];    // unwrapped segment each buffer belongs to
  bool spoiled[2];       // touched down during that segment
  bool touch_charged;    // this segment's touch-down was counted
  bool finish_seen;      // the finished flag was handled
};
static Recorder g_rec[BIKE_SLOTS];

static void buffer_clear(Recorder* r, int b) {
  array_free(&r->buffer[b]);
  array_init(&r->buffer[b], sizeof(LineSample));
  r->segment[b] = -1;
  r->spoiled[b] = false;
}

void recorders_clear() {
  for (Recorder& r : g_rec) {
    buffer_clear(&r, 0);
    buffer_clear(&r, 1);
    r.touch_charged = r.finish_seen = false;
  }
}

static void sample_frame(const Bike* bike, int segment) {
  Recorder* r = &g_rec[bike->slot];
  int b = segment & 1;
  if (r->segment[b] != segment) buffer_clear(r, b);
  r->segment[b] = segment;
  float p[3];
  bike_frame_position(bike, p);
  bool airborne = bike->contacts[WHEEL_FRONT].depth <= 0 && bike->contacts[WHEEL_REAR].depth <= 0;
  LineSample s = {p[0], p[1], p[2], bike_speed(bike) * (airborne ? -1.0f : 1.0f), lean_angle(bike)};
  if (!array_append(&r->buffer[b], &s)) fatal_out_of_memory();
}

static void charge_failure(Bike* bike, int segment) {
  Line* line = line_by_id(segment, bike->line_ids[segment & 3]);
  if (line && line->failures < INT32_MAX) line->failures++;
  for (int32_t& id : bike->line_ids) id = -1;
}

void record_lines(Bike* bike) {
  if (!line_table.lines || !timing_valid() || !bike->in_use) return;
  Recorder* r = &g_rec[bike->slot];
  RaceRecord* rec = race_record(bike->slot);
  bool robot = personality_of(bike) > 0;
  if (rec->finished) {
    if (!r->finish_seen && robot) robot_finish_slowdown(bike->slot);
    r->finish_seen = true;
    return;
  }
  int segment = counted_before(rec->progress);
  if (!robot && race.clock % LINE_SAMPLE_TICS == 0 && race.clock >= race.gate_drop_tic) sample_frame(bike, segment);
  if (bike->touched_down && !r->touch_charged) {
    r->touch_charged = true;
    if (robot) charge_failure(bike, segment);
  }
}

// ---------------------------------------------------------------------------
// Storing a candidate
// ---------------------------------------------------------------------------

static bool same_line(const Line* l, const LineSample* s, int n) {
  if (l->count != n) return false;
  for (int i = 0; i < n; i++) {
    const LineSample& a = l->samples[i];
    double dx = a.x - s[i].x, dy = a.y - s[i].y, dz = a.z - s[i].z;
    if (std::fabs(a.speed - s[i].speed) > 1.0 / 16 || dx * dx + dy * dy + dz * dz > 1.0 / 256) return false;
  }
  return true;
}

static bool unique_start(const Line* slots, int i) {
  const LineSample& a = slots[i].samples[0];
  for (int j = 0; j < LINES_PER_SEGMENT; j++) {
    if (j == i || slots[j].count <= 0) continue;
    const LineSample& b = slots[j].samples[0];
    double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    if (dx * dx + dy * dy + dz * dz <= 4) return false;
  }
  return true;
}

Line* line_to_evict(Line* slots) {
  int untested = 0;
  for (int i = 0; i < LINES_PER_SEGMENT; i++) untested += slots[i].count > 0 && slots[i].tests == 0;
  Line* worst = nullptr;
  double worst_e = 0;
  for (int i = 0; i < LINES_PER_SEGMENT; i++) {
    Line* l = &slots[i];
    if (l->count <= 0 || (untested <= 22 && l->tests < l->failures)) continue;
    double e = line_expected_time(l) * (unique_start(slots, i) ? 0.75 : 1.0);
    if (!worst || e > worst_e) worst = l, worst_e = e;
  }
  return worst;
}

static void store_candidate(int segment, const GrowArray* buffer, int32_t first, int32_t total) {
  Line* slots = segment_lines(segment);
  const LineSample* s = (const LineSample*)buffer->items;
  int n = buffer->count;
  for (int i = 0; i < LINES_PER_SEGMENT; i++)
    if (slots[i].count > 0 && same_line(&slots[i], s, n)) {
      if (launch.debug) log_printf("auto pilot: %d rejected (duplicate)\n", segment);
      return;
    }
  Line* slot = nullptr;
  for (int i = 0; i < LINES_PER_SEGMENT && !slot; i++)
    if (slots[i].count <= 0) slot = &slots[i];
  if (!slot) slot = line_to_evict(slots);
  if (!slot || (slot->count > 0 && line_expected_time(slot) < 1.25 * total)) {
    if (launch.debug) log_printf("auto pilot: %d rejected (too slow)\n", segment);
    return;
  }
  if (slot->count > 0 && launch.debug) {
    double t = slot->tests > 0 ? slot->tests : 1;
    log_printf("auto pilot: evicting %d (times: %.2f %.2f tested (%d %d): %.2f %.2f repl: %f %f)\n", segment,
               slot->first_time * RACE_TIC_SECONDS, slot->total_time * RACE_TIC_SECONDS, slot->tests, slot->failures,
               slot->sum_total / t * RACE_TIC_SECONDS, slot->sum_first / t * RACE_TIC_SECONDS,
               first * RACE_TIC_SECONDS, total * RACE_TIC_SECONDS);
  }
  line_store(slot, s, n, first, total);
}

// The times of the segment before counted gate c and of it plus the next:
// false unless all three gates were passed, in order.
static bool segment_times(int slot, int c, int32_t* first, int32_t* total) {
  int32_t t0 = counted_gate_time(slot, c - 2), t1 = counted_gate_time(slot, c - 1), t2 = counted_gate_time(slot, c);
  if (t0 < 0 || t1 < t0 || t2 < t1) return false;
  *first = t1 - t0, *total = t2 - t0;
  return true;
}

static void complete_segment(int slot, int c) {
  int segment = c - 1, b = segment & 1;
  Recorder* r = &g_rec[slot];
  int32_t first, total;
  if (segment < 0) return;
  if (r->buffer[b].count <= 0 || r->segment[b] != segment || r->spoiled[b] || !segment_times(slot, c, &first, &total)) {
    if (launch.debug) log_printf("auto pilot: %d canceled\n", line_segment(segment));
  } else {
    store_candidate(segment, &r->buffer[b], first, total);
  }
  buffer_clear(r, b);
}

static int32_t add_capped(int32_t a, int32_t b) {
  int64_t s = (int64_t)a + b;
  return s > INT32_MAX ? INT32_MAX : (int32_t)s;
}

// A robot reached gate c: the line it rode for the segment before the
// last one either passes a test or is charged a failure.
static void test_line(Bike* bike, int c) {
  int segment = c - 1;
  Line* line = segment >= 0 ? line_by_id(segment, bike->line_ids[segment & 3]) : nullptr;
  if (!line) return;
  int32_t first, total;
  if (robot_on_path(bike) && segment_times(bike->slot, c, &first, &total)) {
    line->tests = add_capped(line->tests, 1);
    if (first < line->best_first) line->best_first = first;
    if (total < line->best_total) line->best_total = total;
    line->sum_first = add_capped(line->sum_first, first);
    line->sum_total = add_capped(line->sum_total, total);
  } else {
    if (line->failures < INT32_MAX) line->failures++;
    for (int32_t& id : bike->line_ids) id = -1;
  }
}

void line_gate_passed(int slot, int k) {
  if (slot < 0 || slot >= BIKE_SLOTS || !bikes[slot].in_use || !line_table.lines) return;
  Bike* bike = &bikes[slot];
  Recorder* r = &g_rec[slot];
  int c = counted_before(k);
  if (bike->touched_down && r->segment[c & 1] == c) r->spoiled[c & 1] = true;
  bike->touched_down = false;
  r->touch_charged = false;
  if (personality_of(bike) > 0) test_line(bike, c);
  else complete_segment(slot, c);
}
