// The racing-line table of the loaded track: segments between counted
// gates, 45 line slots per segment, and the lap arithmetic that maps a
// rider's counted gates onto segments.
#include <cstring>

#include "race/race.h"
#include "robot/robot_local.h"
#include "track/track_seams.h"

// The one table that every lines_*.cpp function reads and changes.
LineTable line_table;

// Maps an unwrapped segment onto a table segment. First-lap segments map to themselves and later
// ones cycle through the normal segments. With f = 2 and n = 3, 2 and 5 both give 2 and 6 gives 3.
int line_segment(int unwrapped) {
  int f = line_table.first_segments, n = line_table.normal_segments;
  if (unwrapped < 0) return 0;
  if (unwrapped < f || n <= 0) return unwrapped;
  return f + (unwrapped - f) % n;
}

Line* segment_lines(int segment) {
  if (!line_table.lines || line_table.segments <= 0) return nullptr;
  int s = line_segment(segment);
  if (s < 0 || s >= line_table.segments) return nullptr;
  return &line_table.lines[s * LINES_PER_SEGMENT];
}

// An entry counts when its sequence value is below UNCOUNTED_GATE.
static bool counted(int entry) { return timing.sequence[entry] < UNCOUNTED_GATE; }

// Counts the counted gates among the first position entries, with the entries past the first F
// repeating every L. For example, with F = 3 (two counted) and L = 4 (three counted), position 9
// gives 2 + 1 * 3 plus the counted gates among the first two normal entries.
int counted_before(int position) {
  int F = timing.first_count, L = timing.normal_count;
  if (position <= 0) return 0;
  int n = 0;
  if (position <= F || L <= 0) {
    for (int i = 0; i < position && i < F; i++) n += counted(i);
    return n;
  }
  int rest = position - F;
  n = timing.first_counted + (rest / L) * timing.normal_counted;
  for (int i = 0; i < rest % L; i++) n += counted(F + i);
  return n;
}

// The position of the want-th counted entry among entries [from, from + count).
static int nth_counted(int from, int count, int want) {
  // want only goes down at counted entries, so the loop returns at the (want + 1)-th of them.
  for (int i = 0; i < count; i++)
    if (counted(from + i) && want-- == 0) return i;
  return -1;
}

// The inverse of counted_before: it gives the sequence position of the c-th counted gate (from 0),
// or -1 when there is none.
int position_of_counted(int c) {
  int F = timing.first_count, L = timing.normal_count;
  if (c < 0) return -1;
  if (c < timing.first_counted) return nth_counted(0, F, c);
  if (timing.normal_counted <= 0) return -1;
  int rest = c - timing.first_counted;
  int within = nth_counted(F, L, rest % timing.normal_counted);
  return within < 0 ? -1 : F + (rest / timing.normal_counted) * L + within;
}

int32_t counted_gate_time(int slot, int c) {
  // c = -1 stands for the gate drop, so the first segment is timed from the start.
  if (c == -1) return race.gate_drop_tic;
  int k = position_of_counted(c);
  return k < 0 ? -1 : gate_time(slot, k);
}

Line* line_by_id(int segment, int32_t id) {
  Line* slots = segment_lines(segment);
  // Ids start at 1, so an id of 0 or below never matches.
  if (!slots || id <= 0) return nullptr;
  for (int i = 0; i < LINES_PER_SEGMENT; i++)
    if (slots[i].count > 0 && slots[i].id == id) return &slots[i];
  return nullptr;
}

void line_free(Line* line) {
  mem_free(line->samples);
  *line = Line{};
}

void line_store(Line* slot, const LineSample* samples, int count, int32_t first_time, int32_t total_time) {
  // The copy is made before the slot is freed, so passing the slot's own samples still works.
  LineSample* copy = (LineSample*)mem_alloc(sizeof(LineSample) * (size_t)count);
  if (!copy) fatal_out_of_memory();
  std::memcpy(copy, samples, sizeof(LineSample) * (size_t)count);
  line_free(slot);
  slot->samples = copy;
  slot->count = count;
  slot->first_time = first_time;
  slot->total_time = total_time;
  slot->best_first = slot->best_total = LINE_TIME_NONE;
  slot->last_picked = -LINE_TIME_NONE;
  // Every store takes a new id, so an id held from a replaced line no longer matches.
  slot->id = ++line_table.next_id;
}

void line_table_free() {
  if (line_table.lines)
    for (int i = 0; i < line_table.segments * LINES_PER_SEGMENT; i++) line_free(&line_table.lines[i]);
  mem_free(line_table.lines);
  mem_free(line_table.preferred);
  // This also resets next_id and the segment counts.
  line_table = LineTable{};
}

void line_table_create(int first_segments, int normal_segments) {
  line_table_free();
  int segments = first_segments + normal_segments;
  // On invalid sizes the table stays freed, and the functions that check line_table.lines then do
  // nothing.
  if (first_segments < 0 || normal_segments < 0 || segments <= 0 || segments > LINE_SEGMENTS_MAX) return;
  size_t n = (size_t)segments * LINES_PER_SEGMENT;
  line_table.lines = (Line*)mem_alloc(sizeof(Line) * n);
  line_table.preferred = (int32_t*)mem_alloc(sizeof(int32_t) * 3 * (size_t)segments);
  if (!line_table.lines || !line_table.preferred) fatal_out_of_memory();
  for (size_t i = 0; i < n; i++) line_table.lines[i] = Line{};
  std::memset(line_table.preferred, 0, sizeof(int32_t) * 3 * (size_t)segments);
  line_table.segments = segments;
  line_table.first_segments = first_segments;
  line_table.normal_segments = normal_segments;
}

// Track unload: the lines go with the track.
void lines_free() { line_table_free(); }

void lines_empty() {
  // Keeps the segment layout but drops every line and every preferred choice.
  if (line_table.lines) line_table_create(line_table.first_segments, line_table.normal_segments);
}

void lines_clear() {
  line_table_free();
  robot_states_free();
}

void lines_stamp_reset() {
  if (!line_table.lines) return;
  for (int i = 0; i < line_table.segments * LINES_PER_SEGMENT; i++) line_table.lines[i].last_picked = -LINE_TIME_NONE;
}
