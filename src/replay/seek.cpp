// Skip and rewind while a demo plays back: forward by running the race,
// backward by walking the chunk stream back to a chunk before the target
// and reading it again from there.
#include "core/launch.h"
#include "files/settings.h"
#include "race/race.h"
#include "replay/replay_local.h"

// The stream is read again from a chunk this far before the target, so the
// history holds the states around it.
static const int32_t READ_BACK_TICS = 64;

static bool seek_allowed() {
  if (!player.in || demo_recording()) return false;
  for (int s = 0; s < REPLAY_SLOTS; s++)
    if (bikes[s].in_use && race.slots[s].driver != DRIVER_OUTSIDE) return false;
  return true;
}

// Back from the next chunk to the first whose tic is at most target, or
// to the data start; the stream is left there with the right previous
// length. False (and nothing moved) when the chain of lengths is damaged.
bool demo_walk_back(int32_t target) {
  long long start = player.header.data_start, offset = player.next_offset;
  uint32_t length = player.last_length;  // of the chunk before offset
  while (offset > start) {
    long long previous = offset - (long long)length - DEMO_CHUNK_HEADER;
    if (previous < start) return false;
    uint32_t field;
    int32_t tic;
    // The chunk's own length is known; its field gives the one before it.
    if (!demo_chunk_raw(previous, &field, &tic)) return false;
    uint32_t before = field ^ length;
    if (previous == start ? before != 0 : (long long)before > previous - start - DEMO_CHUNK_HEADER) return false;
    offset = previous;
    length = before;
    if (tic + player.tic_offset <= target) break;
  }
  player.next_offset = offset;
  player.last_length = length;
  player.ended = false;
  return true;
}

static bool position_old_demo(int32_t c) {
  long long frame = c > player.frame_base ? c - player.frame_base : 0;
  long long at = player.header.data_start + frame * player.header.entrants * player.record_size;
  if (!stream_seek(player.in, at)) return false;
  player.ended = false;
  return true;
}

// Gate times after the target tic did not happen yet.
static void gate_times_cut(int32_t c) {
  for (int s = 0; s < RACE_SLOTS; s++) {
    RaceRecord* r = race_record(s);
    int n = r->progress;
    while (n > 0 && (gate_time(s, n - 1) > c || gate_time(s, n - 1) < 0)) n--;
    timing_truncate(s, n);
  }
  running_order_update();
}

static void run_forward(int32_t tics) {
  double density = settings.roost_density.value;
  settings.roost_density.value = 0;
  for (int32_t i = 0; i < tics; i++) race_tic();
  settings.roost_density.value = density;
}

bool demo_seek(double seconds) {
  if (!seek_allowed()) return false;
  int32_t delta = (int32_t)(seconds * RACE_TICS_PER_SECOND);
  bool v6 = player.header.version == 6;
  if (delta > 0 && (v6 || launch.accurate_skip)) {
    run_forward(delta);
    return true;
  }
  int32_t c = race.clock + delta - 1;
  if (c < 0) c = 0;
  if (v6) {
    if (!demo_walk_back(c - READ_BACK_TICS > 0 ? c - READ_BACK_TICS : 0)) {
      console_printf("%.200s: damaged chunk lengths; can't rewind", player.path);
      return false;
    }
  } else if (!position_old_demo(c)) {
    return false;  // playback goes on where it was
  }
  player.read_to = c;
  if (c < race.clock) gate_times_cut(c);
  race.clock = c;
  history_reset();
  demo_read_to_tic();
  race_tic();
  return true;
}
