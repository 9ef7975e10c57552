// The lines file of a track and skill ("ct03" text): read at every race
// reset, written back at the next reset and at shutdown when line learning
// is on. Counts in a file are checked against the bytes that are left, so
// a damaged file is refused instead of asking for absurd memory.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/launch.h"
#include "files/files.h"
#include "platform/platform.h"
#include "race/race.h"
#include "robot/robot_local.h"

// A choice outside 0-2 falls back to the first name.
static const char* const kSkillFiles[] = {"lines_novice", "lines_amateur", "lines_expert"};
// These are the caps that scale_statistics enforces on loaded sums and counts.
static const int64_t STAT_LIMIT = 100000000, COUNT_LIMIT = 65535;
static const int LINE_HEADER_BYTES = 18;  // nine numbers and their spaces, at the least
static const int SAMPLE_BYTES = 11;       // "[0 0 0] 0 0" at the least

static std::string g_file;  // the lines file of the present table, "" for none

const char* lines_file_name(int choice) { return kSkillFiles[choice < 0 || choice > 2 ? 0 : choice]; }

// The unread text is [at, end); it is bounded by end and need not be zero-terminated.
struct Cursor {
  const char* at;
  const char* end;
};

static void skip_space(Cursor* c) {
  while (c->at < c->end && (*c->at == ' ' || *c->at == '\t' || *c->at == '\r' || *c->at == '\n')) c->at++;
}

// One whitespace-delimited token copied out (numbers are short).
static bool token(Cursor* c, char* out, int size) {
  // A token stops at whitespace, a bracket or size - 1 characters. Brackets are left unread, so at
  // a '[' this returns false and read_char has to consume it.
  skip_space(c);
  int n = 0;
  while (c->at < c->end && n < size - 1 && !std::strchr(" \t\r\n[]", *c->at)) out[n++] = *c->at++;
  out[n] = 0;
  return n > 0;
}

static bool read_int(Cursor* c, int64_t* out) {
  char t[32], *end;
  if (!token(c, t, sizeof t)) return false;
  errno = 0;
  // The whole token must be a base-10 integer; an out-of-range value sets errno and is refused.
  long long v = std::strtoll(t, &end, 10);
  if (*end || errno) return false;
  *out = v;
  return true;
}

static bool read_float(Cursor* c, float* out) {
  char t[64], *end;
  if (!token(c, t, sizeof t)) return false;
  double v = std::strtod(t, &end);
  // Non-finite values and magnitudes above 1e7 are refused.
  if (*end || !std::isfinite(v) || std::fabs(v) > 1e7) return false;
  *out = (float)v;
  return true;
}

static bool read_char(Cursor* c, char want) {
  skip_space(c);
  if (c->at >= c->end || *c->at != want) return false;
  c->at++;
  return true;
}

static bool read_sample(Cursor* c, LineSample* s) {
  return read_char(c, '[') && read_float(c, &s->x) && read_float(c, &s->y) && read_float(c, &s->z) &&
         read_char(c, ']') && read_float(c, &s->speed) && read_float(c, &s->lean);
}

// Statistics that could overflow the sums are scaled down together.
static void scale_statistics(int64_t v[9]) {
  // Slots 0-8 follow the order that write_line prints: count, first_time, total_time, tests,
  // best_first, best_total, sum_first, sum_total, failures.
  int64_t &tests = v[3], &sum_first = v[6], &sum_total = v[7], &failures = v[8];
  // Each round halves tests and failures and scales both sums by the same ratio, so the means
  // barely move. For example, tests 200000 with sum_total 4e8 takes two rounds to reach 50000 and
  // 1e8. After 16 rounds, plain clamps apply.
  for (int round = 0; round < 16 && (sum_total > STAT_LIMIT || tests > COUNT_LIMIT || failures > COUNT_LIMIT); round++) {
    int64_t halved = tests / 2;
    double f = tests > 0 ? (double)halved / tests : 0.5;
    sum_first = (int64_t)(sum_first * f), sum_total = (int64_t)(sum_total * f);
    tests = halved, failures /= 2;
  }
  if (sum_first > STAT_LIMIT) sum_first = STAT_LIMIT;
  if (sum_total > STAT_LIMIT) sum_total = STAT_LIMIT;
  if (tests > COUNT_LIMIT) tests = COUNT_LIMIT;
  if (failures > COUNT_LIMIT) failures = COUNT_LIMIT;
}

// Returns false so callers can write return fail(...).
static bool fail(char* why, int size, const char* text) {
  std::snprintf(why, (size_t)size, "%s", text);
  return false;
}

// One line record into slot (or nowhere when slot is null: a line past
// the 45th). False when the file is damaged; a short sample list at the
// end drops the line and ends the file (*ended).
static bool parse_line(Cursor* c, Line* slot, bool* ended, char* why, int why_size) {
  int64_t v[9];
  for (int64_t& x : v)
    if (!read_int(c, &x)) return fail(why, why_size, "a line's numbers are missing");
  int64_t count = v[0];
  // At SAMPLE_BYTES per sample, 110 bytes left allows at most 11 samples (10 + 1).
  if (count < 0 || count > LINE_SAMPLES_MAX || count > (c->end - c->at) / SAMPLE_BYTES + 1)
    return fail(why, why_size, "a line's sample count does not fit the file");
  // Keeping the other eight values within [0, INT32_MAX] makes the later int32_t casts exact.
  for (int i = 1; i < 9; i++)
    if (v[i] < 0 || v[i] > INT32_MAX) return fail(why, why_size, "a line's times or counts are out of range");
  // At least one element is allocated, even for a zero count.
  LineSample* samples = (LineSample*)mem_alloc(sizeof(LineSample) * (size_t)(count > 0 ? count : 1));
  if (!samples) fatal_out_of_memory();
  for (int64_t i = 0; i < count; i++)
    if (!read_sample(c, &samples[i])) {
      mem_free(samples);
      *ended = true;
      return true;
    }
  // Records with no samples, and those without a slot, are read but not kept. line_store copies
  // the samples, which is why the buffer is freed below.
  if (slot && count > 0) {
    scale_statistics(v);
    line_store(slot, samples, (int)count, (int32_t)v[1], (int32_t)v[2]);
    // The file's statistics replace the defaults that line_store set; the line still gets a fresh
    // id.
    slot->tests = (int32_t)v[3], slot->best_first = (int32_t)v[4], slot->best_total = (int32_t)v[5];
    slot->sum_first = (int32_t)v[6], slot->sum_total = (int32_t)v[7], slot->failures = (int32_t)v[8];
  }
  mem_free(samples);
  return true;
}

static bool parse_segments(Cursor* c, char* why, int why_size) {
  bool ended = false;
  for (int s = 0; s < line_table.segments && !ended; s++) {
    int64_t n;
    // Running out of text between segments is accepted, and the remaining segments stay empty.
    if (!read_int(c, &n)) return c->at >= c->end || fail(why, why_size, "a segment's line count is missing");
    // At LINE_HEADER_BYTES per header, this bound keeps a damaged count from driving a huge loop.
    if (n < 0 || n > (c->end - c->at) / LINE_HEADER_BYTES + 1)
      return fail(why, why_size, "a segment's line count does not fit the file");
    Line* slots = &line_table.lines[s * LINES_PER_SEGMENT];
    for (int64_t i = 0; i < n && !ended; i++)
      if (!parse_line(c, i < LINES_PER_SEGMENT ? &slots[i] : nullptr, &ended, why, why_size)) return false;
  }
  return true;
}

bool lines_parse(const char* text, size_t size, char* why, int why_size) {
  Cursor c = {text, text + size};
  char magic[8];
  int64_t segments;
  // The magic token is at most 7 characters, so a longer first word is split and fails the
  // comparison.
  if (!token(&c, magic, sizeof magic) || std::strcmp(magic, "ct03") || !read_int(&c, &segments))
    return fail(why, why_size, "not a \"ct03\" lines file");
  if (!line_table.lines || segments != line_table.segments)
    return fail(why, why_size, "made for other timing gates");
  if (parse_segments(&c, why, why_size)) return true;
  // A damaged file leaves nothing behind.
  line_table_create(line_table.first_segments, line_table.normal_segments);
  return false;
}

// Prints the same nine numbers, in the same order, that parse_line reads.
static void write_line(Stream* s, const Line* l) {
  stream_print(s, "%d %d %d %d %d %d %d %d %d\n", l->count, l->first_time, l->total_time, l->tests, l->best_first,
               l->best_total, l->sum_first, l->sum_total, l->failures);
  for (int i = 0; i < l->count; i++) {
    const LineSample& p = l->samples[i];
    stream_print(s, "[%f %f %f] %f %f\n", p.x, p.y, p.z, p.speed, p.lean);
  }
}

// Only occupied slots are written, each segment's count first. The result is whatever stream_close
// reports.
bool lines_write_file(const char* name) {
  if (!line_table.lines) return false;
  Stream* s = stream_open(name, "wb");
  if (!s) return false;
  stream_print(s, "ct03 %d\n", line_table.segments);
  for (int seg = 0; seg < line_table.segments; seg++) {
    const Line* slots = &line_table.lines[seg * LINES_PER_SEGMENT];
    int n = 0;
    for (int i = 0; i < LINES_PER_SEGMENT; i++) n += slots[i].count > 0;
    stream_print(s, "%d\n", n);
    for (int i = 0; i < LINES_PER_SEGMENT; i++)
      if (slots[i].count > 0) write_line(s, &slots[i]);
  }
  return stream_close(s);
}

bool lines_load(const char* name) {
  if (!line_table.lines) return false;
  size_t size = 0;
  char* text = file_to_string(name, &size);
  if (!text) {
    log_printf("No racing lines in '%.900s': robots wait at the gate\n", name);
    return false;
  }
  char why[128];
  bool ok = lines_parse(text, size, why, sizeof why);
  if (!ok) console_printf("Racing lines '%.900s' not used: %s; robots wait at the gate", name, why);
  mem_free(text);
  // Runs even after a failed parse, so the preferred lines match the table as it was left,
  // possibly emptied.
  analyze_lines();
  return ok;
}

// g_file is cleared first, so invalid timing leaves nothing for lines_save to write. The table is
// recreated from the timing counts before reading, so a missing file leaves it empty.
void lines_read(const char* folder, int choice) {
  g_file.clear();
  if (!timing_valid()) return;
  line_table_create(timing.first_counted, timing.normal_counted);
  g_file = std::string("@") + folder + "/" + lines_file_name(choice);
  lines_load(g_file.c_str());
}

void lines_save() {
  // Saves only with learning on, and only to the file set by the last lines_read.
  if (!launch.learn || g_file.empty() || !line_table.lines) return;
  if (!lines_write_file(g_file.c_str())) console_printf("Can't write racing lines '%.900s'", g_file.c_str());
}

bool lines_write(const char* name) { return lines_write_file(name); }

int lines_segment_count() { return line_table.segments; }

int lines_stored() {
  int n = 0;
  for (int i = 0; i < line_table.segments * LINES_PER_SEGMENT; i++) n += line_table.lines[i].count > 0;
  return n;
}

int lines_in_segment(int segment) {
  // A segment outside the table counts as having no lines.
  if (segment < 0 || segment >= line_table.segments) return 0;
  int n = 0;
  for (int i = 0; i < LINES_PER_SEGMENT; i++) n += line_table.lines[segment * LINES_PER_SEGMENT + i].count > 0;
  return n;
}
