// The demo header: a version line, the track line and one text block per
// recorded entrant. Every number in it is checked before the player uses it.
#include <cstdio>
#include <cstring>

#include "core/core.h"
#include "files/files.h"
#include "replay/replay_local.h"

static bool fail(char* error, int size, const char* text) {
  std::snprintf(error, (size_t)size, "%s", text);
  return false;
}

// A whole line of at most 1023 characters, which must end in a line feed
// (removed). False at the end of the file or for a longer or unended line.
static bool read_line(Stream* s, char* line) {
  if (!stream_read_line(s, line, DEMO_TEXT_MAX)) return false;
  size_t n = std::strlen(line);
  if (n == 0 || line[n - 1] != '\n') return false;
  line[n - 1] = 0;
  return true;
}

static void copy_field(char* out, const char* from, size_t n) {
  if (n >= DEMO_TEXT_MAX) n = DEMO_TEXT_MAX - 1;
  std::memcpy(out, from, n);
  out[n] = 0;
}

// "model|gear|bike|wheels|helmet": fields after a missing "|" stay empty;
// a sixth "|" ends the fifth field.
static void split_fields(const char* line, DemoEntrant* e) {
  char* fields[5] = {e->model, e->textures[0], e->textures[1], e->textures[2], e->textures[3]};
  const char* p = line;
  for (int i = 0; i < 5; i++) {
    fields[i][0] = 0;
    if (!p) continue;
    const char* bar = std::strchr(p, '|');
    copy_field(fields[i], p, bar ? (size_t)(bar - p) : std::strlen(p));
    p = bar ? bar + 1 : nullptr;
  }
}

static bool read_entrant(Stream* s, int version, DemoEntrant* e) {
  char line[DEMO_TEXT_MAX];
  if (!read_line(s, line)) return false;
  split_fields(line, e);
  if (!read_line(s, line)) return false;
  copy_field(e->number, line, std::strlen(line) < 3 ? std::strlen(line) : 3);
  e->name[0] = 0;
  if (version == 6) {
    if (!read_line(s, line)) return false;
    copy_field(e->name, line, std::strlen(line));
  }
  // Later lines of a block are for newer readers: skipped up to the blank.
  for (;;) {
    if (!read_line(s, line)) return false;
    if (!line[0]) return true;
  }
}

static bool version_line(Stream* s, DemoHeader* h, char* error, int size) {
  char line[DEMO_TEXT_MAX];
  if (!read_line(s, line)) return fail(error, size, "Demo header is damaged");
  int v = 0, n = 0, limit = 0, laps = -1, drop = DEMO_DEFAULT_GATE_DROP;
  int got = std::sscanf(line, "DW%d %d %d %d %d", &v, &n, &limit, &laps, &drop);
  if (got < 3) return fail(error, size, "Not a demo file");
  if (v < 4 || v > 6) return fail(error, size, "Demo version not supported");
  if (n < 0 || n > REPLAY_SLOTS) return fail(error, size, "Demo has a bad entrant count");
  h->version = v;
  h->entrants = n;
  h->time_limit = limit > 0 ? limit : 0;
  h->laps = got >= 4 && laps >= 0 ? laps : -1;
  h->gate_drop = got >= 5 ? drop : DEMO_DEFAULT_GATE_DROP;
  return true;
}

bool demo_header_read(Stream* s, DemoHeader* h, char* error, int size) {
  std::memset(h, 0, sizeof *h);
  if (!version_line(s, h, error, size)) return false;
  if (!read_line(s, h->track)) return fail(error, size, "Demo header is damaged");
  if (h->entrants > 0) h->entrant = (DemoEntrant*)mem_calloc((size_t)h->entrants, sizeof(DemoEntrant));
  if (h->entrants > 0 && !h->entrant) fatal_out_of_memory();
  for (int i = 0; i < h->entrants; i++) {
    if (!read_entrant(s, h->version, &h->entrant[i])) {
      demo_header_free(h);
      return fail(error, size, "Demo header is damaged");
    }
  }
  h->data_start = stream_tell(s);
  return true;
}

void demo_header_free(DemoHeader* h) {
  if (h->entrant) mem_free(h->entrant);
  h->entrant = nullptr;
  h->entrants = 0;
}
