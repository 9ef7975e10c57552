// "@results.txt": the header, the table of finished riders and every
// finished rider's gate times, with CR LF line ends.
#include <ctime>

#include "bike/bike.h"
#include "files/files.h"
#include "race/race_local.h"
#include "track/track.h"

// Minutes, seconds and milliseconds of a tic count, truncated in single
// precision as the table has always shown them.
static void print_time(Stream* s, int64_t tics) {
  int ms = (int)((float)tics * (float)RACE_TIC_SECONDS * 1000.0f);
  stream_print(s, "%3d:%02d.%03d", ms / 60000, ms / 1000 % 60, ms % 1000);
}

static const char* model_name(int slot) {
  const BikeModel* m = bike_model(race.slots[slot].model);
  return m ? m->name : "";
}

static void table_line(Stream* s, const OrderEntry& e) {
  stream_print(s, "%4s | %12s | %4d | ", race.slots[e.slot].number, model_name(e.slot), index_to_lap(e.progress));
  print_time(s, (int64_t)e.time - race.gate_drop_tic);
  int lap = best_lap(e.slot, nullptr);
  stream_print(s, " | %4d | ", lap);
  print_time(s, lap > 0 ? lap_tics(e.slot, lap) : 0);
  stream_print(s, "\r\n");
}

// The progress, then the gate times one lap to a line (-1 for a skipped
// gate), in seconds from the gate drop.
static void gate_times_block(Stream* s, int slot) {
  RaceRecord* r = race_record(slot);
  stream_print(s, "\r\n%d\r\n", r->progress);
  int n = r->times.count;
  for (int k = 0; k < n; k++) {
    int32_t t = gate_time(slot, k);
    if (t < 0) stream_print(s, "%8d", -1);
    else stream_print(s, "%8.3f", (t - race.gate_drop_tic) * RACE_TIC_SECONDS);
    stream_print(s, position_ends_lap(k) || k == n - 1 ? "\r\n" : " ");
  }
  if (n == 0) stream_print(s, "\r\n");
}

bool results_write(const char* name) {
  Stream* s = stream_open(name, "wb");
  if (!s) return false;
  stream_print(s, "Time=%.2f|Laps=%d|Track=%s|Date=%ld\r\n", race.time_limit * RACE_TIC_SECONDS, race.laps,
               track.folder ? track.folder : "", (long)std::time(nullptr));
  stream_print(s, "%4s | %12s | %4s | %10s | %4s | %10s\r\n", "No.", "Bike", "Laps", "Total Time", "BLap",
               "Best Time");
  for (int i = 0; i < race.results_count; i++)
    if (race_record(race.results[i].slot)->finished) table_line(s, race.results[i]);
  for (int i = 0; i < race.results_count; i++)
    if (race_record(race.results[i].slot)->finished) gate_times_block(s, race.results[i].slot);
  return stream_close(s);
}
