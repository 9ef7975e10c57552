// The timing_gates file: starting gate positions, timing gates and the two
// lap lists. The parser works on a buffer so tests and fuzzers can feed it
// anything; the file is only opened by the thin reader.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/core.h"
#include "core/launch.h"
#include "files/files.h"
#include "platform/platform.h"
#include "race/race.h"
#include "race/race_local.h"

Timing timing;

// Coordinates further out than this are not part of any map the game makes
// (the largest terrain is 8193 points of a few feet).
static const double COORD_LIMIT = 1048576.0;
static const double RADIUS_LIMIT = 65536.0;

// A cursor over the buffer: whitespace-separated tokens, "[" and "]" are
// tokens of their own, and the line of each token is known.
struct Cursor {
  const char* p;
  const char* end;
  int line;          // line of the next character (1-based)
  const char* name;  // for messages
};

static bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

static void skip_space(Cursor* c) {
  while (c->p < c->end && is_space(*c->p)) {
    if (*c->p == '\n') c->line++;
    c->p++;
  }
}

// The next token without taking it; empty at the end. *line gets its line.
static std::string peek_token(const Cursor* c, int* line = nullptr) {
  Cursor t = *c;
  skip_space(&t);
  if (line) *line = t.line;
  if (t.p >= t.end) return "";
  if (*t.p == '[' || *t.p == ']') return std::string(1, *t.p);
  const char* s = t.p;
  while (t.p < t.end && !is_space(*t.p) && *t.p != '[' && *t.p != ']' && *t.p != 0) t.p++;
  if (t.p == s) return std::string(1, *s);  // a NUL byte: a token that matches nothing
  return std::string(s, t.p - s);
}

static std::string take_token(Cursor* c) {
  std::string t = peek_token(c);
  skip_space(c);
  c->p += t.size();
  return t;
}

static void message(const Cursor* c, int line, const char* what) {
  log_printf("%s:%d: %s\n", c->name, line, what);
}

// A whole token that is a number; *finite tells a NaN or infinity apart.
static bool token_number(const std::string& t, double* v, bool* finite) {
  if (t.empty()) return false;
  char* end;
  errno = 0;
  *v = std::strtod(t.c_str(), &end);
  if (*end != 0 || end == t.c_str()) return false;
  *finite = std::isfinite(*v) && errno != ERANGE;
  return true;
}

// Moves to just after the keyword token; false when it does not occur.
static bool find_keyword(Cursor* c, const char* keyword) {
  while (c->p < c->end) {
    std::string t = take_token(c);
    if (t == keyword) return true;
  }
  return false;
}

// The bytes of the current line, from the cursor to its line end.
static std::string rest_of_line(Cursor* c) {
  const char* s = c->p;
  while (c->p < c->end && *c->p != '\n') c->p++;
  std::string line(s, c->p - s);
  if (c->p < c->end) {
    c->p++;
    c->line++;
  }
  return line;
}

static float normalise_heading(double a) {
  double r = std::remainder(a, 2 * M_PI);
  return (float)(r < -M_PI ? -M_PI : (r > M_PI ? M_PI : r));
}

// One starting gate line "[ x y z ] heading [model texture shape]".
// Returns 1 for a position, 0 to skip the line, -1 when the section ends.
static int start_line(const Cursor* c, int line_no, const std::string& line, StartGatePosition* out) {
  Cursor l{line.data(), line.data() + line.size(), line_no, c->name};
  if (peek_token(&l) == "checkpoints:") return -1;
  const char* shape[] = {"[", "#", "#", "#", "]", "#"};
  double v[4];
  int n = 0;
  for (const char* want : shape) {
    std::string t = take_token(&l);
    bool finite = true;
    if (*want == '#') {
      if (!token_number(t, &v[n], &finite)) return -1;
      if (!finite || std::fabs(v[n]) > COORD_LIMIT) {
        message(c, line_no, "starting gate with a number out of range skipped");
        return 0;
      }
      n++;
    } else if (t != want) {
      return -1;
    }
  }
  for (int i = 0; i < 3; i++) out->position[i] = (float)v[i];
  out->heading = normalise_heading(v[3]);
  const char* defaults[3] = {"@startgate.qm", "@startgate.ppm", "@startgate.shp"};
  const char** names[3] = {&out->model, &out->texture, &out->shape};
  for (int i = 0; i < 3; i++) {
    std::string t = take_token(&l);
    if (t.size() >= NAME_CHARS) t.resize(NAME_CHARS - 1);
    *names[i] = pool_string(t.empty() ? defaults[i] : t.c_str());
  }
  return 1;
}

static void read_starts(Cursor* c, Timing* out) {
  rest_of_line(c);  // the keyword's own line
  while (c->p < c->end && out->start_count < START_GATES_MAX) {
    Cursor before = *c;
    int line_no = c->line;
    std::string line = rest_of_line(c);
    int r = start_line(c, line_no, line, &out->starts[out->start_count]);
    if (r < 0) {
      *c = before;
      return;
    }
    out->start_count += r;
  }
}

// "radius [ x y z ] [ dx dy dz ]": 1 read, 0 not a gate, -1 a bad number.
static int read_gate(Cursor* c, TimingGate* g) {
  const char* shape[] = {"#", "[", "#", "#", "#", "]", "[", "#", "#", "#", "]"};
  double v[7];
  int n = 0;
  bool bad = false;
  for (const char* want : shape) {
    std::string t = peek_token(c);
    bool finite = true;
    if (*want == '#') {
      if (!token_number(t, &v[n], &finite)) return 0;
      bad = bad || !finite || std::fabs(v[n]) > COORD_LIMIT;
      n++;
    } else if (t != want) {
      return 0;
    }
    take_token(c);
  }
  if (bad || !(v[0] > 0) || v[0] > RADIUS_LIMIT) return -1;
  g->radius = (float)v[0];
  for (int i = 0; i < 3; i++) {
    g->centre[i] = (float)v[1 + i];
    g->direction[i] = (float)v[4 + i];
  }
  return 1;
}

// Gates until one fails to read; false (timing invalid) on a bad number.
static bool read_gates(Cursor* c, Timing* out) {
  while (out->gate_count < TIMING_GATES_MAX) {
    int line = 0;
    peek_token(c, &line);
    int r = read_gate(c, &out->gates[out->gate_count]);
    if (r == 0) return true;
    if (r < 0) {
      message(c, line, "timing gate with a radius or position out of range: no timing");
      return false;
    }
    out->gate_count++;
  }
  return true;
}

static int32_t lap_entry(long long v, int gates) {
  if (v < 0) return 0;
  int32_t g = (int32_t)(v % UNCOUNTED_GATE);
  if (g > gates - 1) g = gates - 1;
  if (g < 0) g = 0;
  return v >= UNCOUNTED_GATE ? g + UNCOUNTED_GATE : g;
}

// Integers until a non-number, appended to the sequence; false when the
// two lists together would not fit.
static bool read_lap_list(Cursor* c, Timing* out, int* count) {
  int read = 0;
  for (;;) {
    int line = 0;
    std::string t = peek_token(c, &line);
    char* end;
    errno = 0;
    long long v = std::strtoll(t.c_str(), &end, 10);
    if (t.empty() || *end != 0 || errno == ERANGE) return true;
    if (read == LAP_SEQUENCE_MAX) return true;
    int at = out->first_count + out->normal_count;
    if (at >= LAP_SEQUENCE_MAX) {
      message(c, line, "lap lists longer than 256 entries together: no timing");
      return false;
    }
    take_token(c);
    out->sequence[at] = lap_entry(v, out->gate_count);
    (*count)++;
    read++;
  }
}

static int counted(const int32_t* entries, int n) {
  int k = 0;
  for (int i = 0; i < n; i++) k += entries[i] < UNCOUNTED_GATE;
  return k;
}

static void invalidate(Timing* t) {
  t->gate_count = t->first_count = t->normal_count = t->first_counted = t->normal_counted = 0;
}

bool timing_gates_parse(const char* text, size_t size, const char* name, Timing* out) {
  *out = Timing{};
  Cursor c{text, text + size, 1, name};
  if (peek_token(&c) == "startinggate:") read_starts(&c, out);
  Cursor rest = c;
  bool ok = find_keyword(&c, "checkpoints:") ? read_gates(&c, out) : (c = rest, true);
  rest = c;
  if (ok && find_keyword(&c, "firstlap:")) ok = read_lap_list(&c, out, &out->first_count);
  else c = rest;
  if (ok && find_keyword(&c, "normallap:")) ok = read_lap_list(&c, out, &out->normal_count);
  out->first_counted = counted(out->sequence, out->first_count);
  out->normal_counted = counted(out->sequence + out->first_count, out->normal_count);
  bool valid = ok && out->gate_count > 0 && out->first_count > 2 && out->normal_count > 2 &&
               out->first_counted > 2 && out->normal_counted > 2;
  if (!valid) invalidate(out);
  return valid;
}

void timing_gates_read(const char* path) {
  timing_free();
  size_t size = 0;
  char* text = file_to_string(path, &size);
  if (!text) return;
  bool valid = timing_gates_parse(text, size, path, &timing);
  mem_free(text);
  if (valid && launch.debug >= 1)
    log_printf("Found %d timing gates, first lap has %d gates, normal lap has %d\n", timing.gate_count,
               timing.first_count, timing.normal_count);
  starting_gates_create();
}

void timing_free() {
  starting_gates_free();
  timing = Timing{};
}

static bool default_statue(const StartGatePosition& s) {
  auto is = [](const char* a, const char* b) { return a && !std::strcmp(a, b); };
  return is(s.model, "@startgate.qm") && is(s.texture, "@startgate.ppm") && is(s.shape, "@startgate.shp");
}

static void write_list(Stream* s, const char* key, const int32_t* entries, int n) {
  if (n <= 0) return;
  stream_print(s, "%s\n", key);
  for (int i = 0; i < n; i++) stream_print(s, "%d ", entries[i]);
  stream_print(s, "\n");
}

bool timing_gates_write(const char* path) {
  Stream* s = stream_open(path, "w");
  if (!s) {
    console_message("Can't open 'timing_gates'");
    return false;
  }
  if (timing.start_count > 0) stream_print(s, "startinggate:\n");
  for (int i = 0; i < timing.start_count; i++) {
    const StartGatePosition& p = timing.starts[i];
    stream_print(s, "[%f %f %f]", p.position[0], p.position[1], p.position[2]);
    stream_print(s, " %f", p.heading);
    if (default_statue(p)) stream_print(s, "\n");
    else stream_print(s, " %s %s %s\n", p.model ? p.model : "null", p.texture ? p.texture : "null",
                      p.shape ? p.shape : "null");
  }
  if (timing.gate_count > 0) stream_print(s, "checkpoints:\n");
  for (int i = 0; i < timing.gate_count; i++) {
    const TimingGate& g = timing.gates[i];
    stream_print(s, "%f ", g.radius);
    stream_print(s, "[%f %f %f]", g.centre[0], g.centre[1], g.centre[2]);
    stream_print(s, " ");
    stream_print(s, "[%f %f %f]", g.direction[0], g.direction[1], g.direction[2]);
    stream_print(s, "\n");
  }
  write_list(s, "firstlap:", timing.sequence, timing.first_count);
  write_list(s, "normallap:", timing.sequence + timing.first_count, timing.normal_count);
  return stream_close(s);
}

void timing_counts(int* first_lap, int* normal_lap, int* starting_gates) {
  *first_lap = timing.first_count;
  *normal_lap = timing.normal_count;
  *starting_gates = timing.start_count;
}

bool timing_valid() { return timing.gate_count > 0 && timing.normal_count > 0; }
