// demo: the demo player over any bytes: the header, the chunk stream read
// ahead of a moving race clock, walks back to earlier chunks and reading on
// from there. Whatever the file says, every state must land in a slot of
// the table and no read may leave the buffer.
#include "fuzz.h"
#include "race/race.h"
#include "replay/replay_local.h"
#include "track/track.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_quiet_log();
  track.folder = "tracks/test";  // the seeds' track counts as installed
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  history_reset();
  race.practice = false;
  for (int s = 0; s < RACE_SLOTS; s++) race.slots[s].code = ENTRANT_DEMO;
  Stream* s = stream_open_memory(data, size, "fuzz.dwdemo");
  if (!s || !demo_playback_open_stream(s, "fuzz.dwdemo")) return 0;
  if (player.header.entrants < 0 || player.header.entrants > REPLAY_SLOTS) std::abort();
  demo_entrants_assign(0);
  race.clock = 0;
  for (int k = 0; k < 40; k++) {
    demo_read_to_tic();
    race.clock += 97;
    if (k == 20) {
      demo_walk_back(race.clock / 3);
      history_reset();
      demo_read_to_tic();
    }
  }
  demo_walk_back(0);
  demo_read_to_tic();
  for (int slot = 0; slot < REPLAY_SLOTS; slot++) {
    uint8_t pose[STATE_RECORD_BYTES], a[STATE_RECORD_BYTES], b[STATE_RECORD_BYTES];
    int32_t n;
    history_pose_at(slot, race.clock, pose, a, b, &n);
  }
  demo_playback_close();
  return 0;
}
