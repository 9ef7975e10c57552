// Demo playback: opening a demo, giving its entrants slots, and reading its
// chunks (or, in old demos, its frames) a little ahead of the race clock
// into the state history. Every length, count and index read from the file
// is checked against the file and the tables; a damaged demo stops playing
// with a message.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>

#include "core/core.h"
#include "files/files.h"
#include "race/race.h"
#include "replay/replay_local.h"
#include "track/track.h"

static const char DEFAULT_DEMO[] = "@demos/default.dwdemo";
enum { READ_AHEAD_TICS = 64, CHUNKS_PER_CALL = 128, OLD_READ_AHEAD_TICS = 8, TEXT_CHUNK_MAX = 1023 };
// Without a known file size a chunk this long is taken as damage.
static const uint32_t CHUNK_LENGTH_MAX = 1u << 26;

Player player;

static void player_message(const char* text) {
  if (player.reported) return;  // once per demo, not once per chunk
  player.reported = true;
  console_printf("%.200s: %.200s", player.path, text);
}

bool demo_playing() { return player.in != nullptr; }
bool demo_playing_v4() { return player.in && player.header.version == 4; }
bool demo_playing_default() { return player.in && !strcasecmp(player.path, DEFAULT_DEMO); }
const char* demo_track() { return player.in ? player.header.track : nullptr; }

void demo_playback_choose(const char* path) {
  std::snprintf(player.chosen, sizeof player.chosen, "%s", path ? path : "");
}

void demo_playback_close() {
  if (player.in) stream_close(player.in);
  player.in = nullptr;
  demo_header_free(&player.header);
  for (int& s : player.slot_of) s = -1;
}

static const char* playback_path(std::string* keep) {
  if (player.chosen[0]) return player.chosen;
  if (race.practice && track.folder) {
    *keep = std::string("@") + track.folder + "/fastlap.dwdemo";
    return keep->c_str();
  }
  return DEFAULT_DEMO;
}

// A demo recorded on a track that is not installed can't be shown; its
// track line must also name a folder of the track list, never a path of
// its own.
static bool track_installed(const char* folder) {
  for (int i = 0; i < track.count; i++)
    if (!std::strcmp(track.list[i].folder, folder)) return true;
  return track.folder && !std::strcmp(track.folder, folder);
}

bool demo_playback_open() {
  std::string keep;
  const char* path = playback_path(&keep);
  Stream* s = stream_open(path, "rb");
  if (!s) {
    demo_playback_close();
    return false;
  }
  return demo_playback_open_stream(s, path);
}

bool demo_playback_open_stream(Stream* s, const char* name) {
  demo_playback_close();
  std::snprintf(player.path, sizeof player.path, "%s", name);
  char error[128];
  player.reported = false;
  player.slot_reported = false;
  if (!demo_header_read(s, &player.header, error, sizeof error)) {
    stream_close(s);
    player_message(error);
    return false;
  }
  if (!track_installed(player.header.track)) {
    stream_close(s);
    demo_header_free(&player.header);
    player_message("the demo's track is not installed");
    return false;
  }
  player.in = s;
  player.size = stream_size(s);
  player.record_size = player.header.version == 4 ? STATE_RECORD_V4_BYTES : STATE_RECORD_BYTES;
  player.next_offset = player.header.data_start;
  player.last_length = 0;
  player.first_tic_set = false;
  player.tic_offset = 0;
  player.read_to = 1;
  player.erosion_offset = 0;
  player.frames_started = false;
  player.ended = player.at_end = false;
  for (int& slot : player.slot_of) slot = -1;
  return true;
}

void demo_race_values_apply() {
  if (!player.in) return;
  race.time_limit = player.header.time_limit;
  if (player.header.laps >= 0) race.laps = player.header.laps;
  race.gate_drop_tic = player.header.gate_drop;
}

// ---------------------------------------------------------------------------
// Entrants and slots
// ---------------------------------------------------------------------------

int demo_entrants_assign(int first_slot) {
  if (!player.in) return 0;
  int next = 0;
  for (int s = first_slot < 0 ? 0 : first_slot; s < REPLAY_SLOTS && next < player.header.entrants; s++) {
    if (race.slots[s].code != ENTRANT_DEMO || bikes[s].in_use) continue;
    player.slot_of[next++] = s;
    race.slots[s].driver = DRIVER_OUTSIDE;
  }
  return next;
}

int demo_entrant_of_slot(int slot) {
  if (!player.in) return -1;
  for (int i = 0; i < player.header.entrants; i++)
    if (player.slot_of[i] == slot) return i;
  return -1;
}

const DemoEntrant* demo_entrant(int index) {
  return player.in && index >= 0 && index < player.header.entrants ? &player.header.entrant[index] : nullptr;
}

Bike* demo_bike_create(int slot) {
  const DemoEntrant* e = demo_entrant(demo_entrant_of_slot(slot));
  if (!e) return nullptr;
  Bike* bike = bike_create(e->model, slot, false, std::atoi(e->number), e->textures[0], e->textures[3],
                           e->textures[1], e->textures[2]);
  if (!bike) return nullptr;
  std::snprintf(race.slots[slot].number, sizeof race.slots[slot].number, "%s", e->number);
  for (int i = 0; i < BIKE_BODIES; i++) dBodyDisable(bike->bodies[i]);
  return bike;
}

// ---------------------------------------------------------------------------
// Reading chunks
// ---------------------------------------------------------------------------

static bool read_exact(void* buffer, size_t size) { return stream_read_block(player.in, buffer, size) == size; }

static bool position_at(long long offset) {
  if (stream_tell(player.in) == offset) return true;
  return stream_seek(player.in, offset);
}

bool demo_chunk_raw(long long offset, uint32_t* field, int32_t* tic, int* type) {
  uint8_t h[DEMO_CHUNK_HEADER];
  if (offset < 0 || !position_at(offset) || !read_exact(h, sizeof h)) return false;
  *field = code_get(h, 4);
  *tic = (int32_t)code_get(h + 4, 4);
  if (type) *type = h[8];
  return true;
}

bool demo_chunk_at(long long offset, uint32_t previous_length, DemoChunk* out) {
  uint32_t field;
  if (!demo_chunk_raw(offset, &field, &out->tic, &out->type)) return false;
  out->offset = offset;
  out->length = field ^ previous_length;
  long long end = offset + DEMO_CHUNK_HEADER + (long long)out->length;
  if (player.size >= 0 ? end > player.size : out->length > CHUNK_LENGTH_MAX) {
    player_message("damaged chunk; playback stops here");
    player.ended = true;
    return false;
  }
  return true;
}

static void slot_missing() {
  if (player.slot_reported) return;
  player.slot_reported = true;
  console_printf("add_state_to_history: slot out of range");
}

static void states_read(const DemoChunk& c) {
  if (c.length % DEMO_ENTRY_BYTES != 0) return;
  if (!player.first_tic_set) {
    player.first_tic_set = true;
    player.first_tic = c.tic;
    if (race.practice) player.tic_offset = race.clock - c.tic;  // the ghost starts now
    else race.clock = c.tic;
  }
  for (uint32_t k = 0; k < c.length / DEMO_ENTRY_BYTES; k++) {
    uint8_t e[DEMO_ENTRY_BYTES];
    if (!read_exact(e, sizeof e)) return;
    int slot = e[0] < player.header.entrants ? player.slot_of[e[0]] : -1;
    if (slot < 0) {
      slot_missing();
      continue;
    }
    history_add(slot, e + 5, (int32_t)code_get(e + 1, 4) + player.tic_offset);
  }
}

// Chat lines and the erode command are short texts; longer ones are cut.
static int text_read(const DemoChunk& c, char* text) {
  uint32_t n = c.length < (uint32_t)TEXT_CHUNK_MAX ? c.length : (uint32_t)TEXT_CHUNK_MAX;
  size_t got = stream_read_block(player.in, text, n);
  text[got] = 0;
  return (int)got;
}

static void chunk_read(const DemoChunk& c) {
  char text[TEXT_CHUNK_MAX + 1];
  if (c.type == CHUNK_STATES) {
    states_read(c);
  } else if (c.type == CHUNK_MESSAGE) {
    text_read(c, text);
    console_printf("%s", text);
  } else if (c.type == CHUNK_ERODE_COMMAND) {
    int value = 0;
    if (text_read(c, text) == (int)c.length && std::sscanf(text, "erode %d", &value) == 1)
      race.erode_level = value < 0 ? 0 : value > 100 * 1024 ? 100 * 1024 : value;
  } else if (c.type == CHUNK_EROSION && c.length <= TEXT_CHUNK_MAX && c.offset > player.erosion_offset) {
    // Applied once, even when a rewind reads the chunk again.
    uint8_t data[TEXT_CHUNK_MAX];
    if (read_exact(data, c.length)) {
      erode_queue_push_message(data, c.length);  // the server's erode message, as the network carries it
      player.erosion_offset = c.offset;
    }
  }
}

static void read_chunks() {
  for (int k = 0; k < CHUNKS_PER_CALL && !player.ended; k++) {
    if (player.read_to > race.clock + READ_AHEAD_TICS) return;
    DemoChunk c;
    if (!demo_chunk_at(player.next_offset, player.last_length, &c)) {
      player.at_end = true;
      return;
    }
    player.at_end = false;
    chunk_read(c);
    player.last_length = c.length;
    player.next_offset = c.offset + DEMO_CHUNK_HEADER + c.length;
    if (player.first_tic_set) player.read_to = c.tic + player.tic_offset;
  }
}

// Old demos: one frame per tic, a record per entrant in header order.
static void read_frames() {
  if (!player.frames_started) {
    player.frames_started = true;
    player.read_to = race.clock;
    player.frame_base = race.clock;
  }
  int n = player.header.entrants;
  while (!player.ended && player.read_to <= race.clock + OLD_READ_AHEAD_TICS) {
    for (int j = 0; j < n; j++) {
      uint8_t raw[STATE_RECORD_BYTES], state[STATE_RECORD_BYTES];
      if (!read_exact(raw, (size_t)player.record_size)) {
        player.ended = player.at_end = true;  // the demo is over
        return;
      }
      int slot = player.slot_of[j];
      if (slot < 0) continue;
      int model = bikes[slot].in_use ? bikes[slot].model : BIKE_DEFAULT_MODEL;
      if (player.header.version == 4) state_record_from_v4(model, raw, state);
      else std::memcpy(state, raw, STATE_RECORD_BYTES);
      history_add(slot, state, player.read_to);
    }
    player.read_to++;
  }
}

void demo_read_to_tic() {
  if (!player.in) return;
  if (player.header.version == 6) read_chunks();
  else read_frames();
}

bool demo_finished() {
  if (!player.in || !(player.at_end || player.ended)) return false;
  int32_t newest = -1;
  for (int s = 0; s < REPLAY_SLOTS; s++)
    if (history_newest_tic(s) > newest) newest = history_newest_tic(s);
  return race.clock > newest + 10 * RACE_TICS_PER_SECOND;
}

void demo_playback_catch_up(int32_t race_clock) {
  (void)race_clock;  // the reader runs ahead of the race clock itself
  demo_read_to_tic();
}

void demo_tic() {
  demo_record_tic(false);
  demo_read_to_tic();
  // Riders still at the end of the demo leave the race 10 s later; nobody
  // passes a gate then, so the finish is looked at here.
  if (demo_finished() && !race.results_written) race_results_check();
}
