// The results table at the top-left once the leader has finished:
// "Unofficial Results" from the running order while riders come in, "Final
// Results" from the results order once they are written, with the total
// race time and the riders penalised for cutting the track.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "gfx/hud_local.h"
#include "race/race.h"

static const float kWhite[4] = {1, 1, 1, 1}, kGrey[4] = {0.75f, 0.75f, 0.75f, 1}, kRed[4] = {1, 0, 0, 1};
static const float kTableWidth = 19;  // text units

// Column headings at half size: left and right edges in half-size units.
struct Heading {
  const char* text;
  float left, right;
};
static const Heading kHeadings[] = {{"Pos.", 0, 4},      {"No.", 4, 8},         {"Lap", 8, 12.5f},
                                    {"Gap", 12.5f, 23},  {"Best Time", 23, 33}, {"BLap", 33, 38}};

// "%d:%02d.%03d" of seconds, cut (not rounded) to the thousandth, in single
// precision like the results file, so that the table and the file agree.
static void clock_text(char* out, size_t size, double seconds) {
  long ms = (long)((float)seconds * 1000.0f);
  std::snprintf(out, size, "%ld:%02ld.%03ld", ms / 60000, ms / 1000 % 60, ms % 1000);
}

static void table_heading(HudLayout* l, bool final_results) {
  layout_box(l, 0, kTableWidth, 0, 1, 0, 0, 0, 0.25f);
  HudItem* title = layout_text(l, 0, 0, 1, ALIGN_CENTRE, kWhite, true, "%s",
                               final_results ? "Final Results" : "Unofficial Results");
  if (title) title->x2 = kTableWidth;
  for (const Heading& h : kHeadings) {
    HudItem* it = layout_text(l, h.left / 2, 1, 0.5f, ALIGN_CENTRE, kWhite, true, "%s", h.text);
    if (it) it->x2 = h.right / 2;
  }
}

static void table_row(HudLayout* l, const OrderEntry* rows, int i, float y, int watched, bool striped) {
  const OrderEntry& e = rows[i];
  const float* c = e.slot == watched ? kWhite : kGrey;
  if (striped) layout_box(l, 0, kTableWidth, y, 1, 1, 1, 1, 0.25f);
  double behind = i == 0 ? 0 : -entry_gap(e, rows[i - 1]);
  double best = 0;
  int lap = best_lap(e.slot, &best);
  char best_text[32];
  clock_text(best_text, sizeof best_text, best);
  layout_text(l, 1.5f, y, 1, ALIGN_RIGHT, c, true, "%d", i + 1);
  layout_text(l, 4, y, 1, ALIGN_RIGHT, c, true, "%3s", race.slots[e.slot].number);
  layout_text(l, 6.25f, y, 1, ALIGN_RIGHT, c, true, "L%d", index_to_lap(e.progress));
  layout_text(l, 11, y, 1, ALIGN_RIGHT, c, true, "%7.3f", behind);
  layout_text(l, 16.5f, y, 1, ALIGN_RIGHT, c, true, "%s", best_text);
  layout_text(l, 19, y, 1, ALIGN_RIGHT, c, true, "(%d)", lap);
}

// The half-size red lines of riders whose results time carries a penalty.
static float penalty_lines(HudLayout* l, float y) {
  for (int i = 0; i < race.results_count; i++) {
    const OrderEntry& e = race.results[i];
    const RaceRecord* r = race_record(e.slot);
    int32_t last = gate_time(e.slot, r->progress - 1);
    if (last < 0 || e.time <= last) continue;
    int lost = index_to_lap(r->progress) - index_to_lap(e.progress);
    char laps[32] = "";
    if (lost > 0) std::snprintf(laps, sizeof laps, "%d %s ", lost, lost == 1 ? "lap" : "laps");
    layout_text(l, 0, y, 0.5f, ALIGN_LEFT, kRed, true, "%3s penalized %s%.2f seconds for cutting track",
                race.slots[e.slot].number, laps, (e.time - last) * RACE_TIC_SECONDS);
    y += 0.5f;
  }
  return y;
}

void results_table_build(int watched_slot, HudLayout* out) {
  layout_clear(out);
  if (race.order_count == 0 || !race.slots[race.order[0].slot].record.finished) return;
  bool final_results = race.results_written && race.results_count > 0;
  const OrderEntry* rows = final_results ? race.results : race.order;
  int count = final_results ? race.results_count : race.order_count;
  table_heading(out, final_results);
  float y = 1.5f;
  int drawn = 0;
  for (int i = 0; i < count; i++) {
    if (!final_results && !race.slots[rows[i].slot].record.finished) continue;
    table_row(out, rows, i, y, watched_slot, drawn % 2 == 1);
    y += 1, drawn++;
  }
  if (!final_results) return;
  char total[32];
  clock_text(total, sizeof total, (rows[0].time - race.gate_drop_tic) * RACE_TIC_SECONDS);
  layout_text(out, 0, y + 1, 1, ALIGN_LEFT, kGrey, true, "Total Race Time: %s", total);
  penalty_lines(out, y + 2);
}
