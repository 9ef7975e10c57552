// The analysis after the lines are read: for each of the line modes 0-2,
// the cheapest cycle of lines over a normal lap and the cheapest first lap
// leading into it; their well-tested lines become the preferred lines.
#include <cstring>

#include "core/launch.h"
#include "platform/platform.h"
#include "race/race.h"
#include "robot/robot_local.h"

enum { N = LINES_PER_SEGMENT };

struct Chain {
  int32_t* table;  // N x N
  int8_t* back;    // (k + 1) x N x N
};

static Chain chain_make(int g, int k, int mode) {
  Chain c;
  c.table = (int32_t*)mem_alloc(sizeof(int32_t) * N * N);
  c.back = (int8_t*)mem_alloc((size_t)(k + 1) * N * N);
  if (!c.table || !c.back) fatal_out_of_memory();
  std::memset(c.back, -1, (size_t)(k + 1) * N * N);
  chain_table(g, k, mode, c.table, c.back);
  return c;
}

static void chain_free(Chain* c) {
  mem_free(c->table);
  mem_free(c->back);
}

// Walks the back-pointers of the chain from s (segment g) to x (segment
// g + k) and sets the preferred line of each segment it passes.
static void chain_prefer(const Chain& c, int g, int k, int s, int x, int mode) {
  int l = x;
  for (int m = k; m >= 1 && l >= 0; m--) {
    l = c.back[(m * N + l) * N + s];
    if (l < 0) return;
    const Line* line = &segment_lines(g + m - 1)[l];
    int seg = line_segment(g + m - 1);
    line_table.preferred[mode * line_table.segments + seg] = line->tests > 4 ? line->id : 0;
  }
}

static void analyze_mode(int mode) {
  int f = line_table.first_segments, n = line_table.normal_segments;
  if (n <= 0) return;
  Chain normal = chain_make(f, n, mode);
  int start = -1;
  for (int s = 0; s < N; s++)
    if (normal.table[s * N + s] < CHAIN_NONE && (start < 0 || normal.table[s * N + s] < normal.table[start * N + start]))
      start = s;
  if (start >= 0) {
    chain_prefer(normal, f, n, start, start, mode);
    if (launch.debug) log_printf("Normal lap: %f\n", normal.table[start * N + start] * RACE_TIC_SECONDS);
  }
  chain_free(&normal);
  if (start < 0 || f <= 0) return;
  Chain first = chain_make(0, f, mode);
  int from = -1;
  for (int s = 0; s < N; s++)
    if (first.table[s * N + start] < CHAIN_NONE && (from < 0 || first.table[s * N + start] < first.table[from * N + start]))
      from = s;
  if (from >= 0) {
    chain_prefer(first, 0, f, from, start, mode);
    if (launch.debug) log_printf("First lap: %f\n", first.table[from * N + start] * RACE_TIC_SECONDS);
  }
  chain_free(&first);
}

void analyze_lines() {
  if (!line_table.lines) return;
  std::memset(line_table.preferred, 0, sizeof(int32_t) * 3 * (size_t)line_table.segments);
  for (int mode = 0; mode < 3; mode++) analyze_mode(mode);
}
