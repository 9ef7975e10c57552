// Demo recording: the header at the start of a race, a state chunk every
// 16 tics with the states taken every 4, numbered backups of the default
// demo, and the name a recording takes when it stops.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/core.h"
#include "files/files.h"
#include "files/settings.h"
#include "race/race.h"
#include "replay/replay_local.h"
#include "track/track.h"

static const char DEFAULT_DEMO[] = "@demos/default.dwdemo";
enum { DEMO_BACKUPS_MAX = 100, DEMO_NAME_MAX = 1016 };

struct Recorder {
  Stream* out;                  // null while idle
  char path[VFS_PATH_MAX];      // the file being written
  uint32_t last_length;         // payload length of the last chunk written
  int slots[REPLAY_SLOTS];      // recorded slots in slot order; entrant index = position
  int count;
  bool default_file;            // writing the default demo (namedemo may rename it)
  bool time_trial;              // a time-trial lap
  char name[DEMO_NAME_MAX + 16];  // "@demos/..." name given with namedemo, "" for none
  char next_path[VFS_PATH_MAX];   // a path other than the default for the next recording
};
static Recorder rec;

bool demo_recording() { return rec.out != nullptr; }

// Offline, local and robot riders are recorded; riders replayed from a demo
// are not recorded again.
static bool recorded(int slot) {
  int d = race.slots[slot].driver;
  return bikes[slot].in_use && (d == DRIVER_LOCAL || d == DRIVER_ROBOT);
}

static const char* own_or_empty(const Bike* b, int which, int file) {
  const char* t = b->textures[which];
  return t && std::strcmp(t, b->info->files[file]) ? t : "";
}

static const char* rider_name(int slot) {
  if (race.slots[slot].driver == DRIVER_LOCAL) return settings.setup.name.text;
  return "Roborider";
}

static void header_write(Stream* s) {
  stream_print(s, "DW06 %d %d %d %d\n", rec.count, (int)race.time_limit, (int)race.laps, (int)race.gate_drop_tic);
  stream_print(s, "%s\n", track.folder ? track.folder : "");
  for (int i = 0; i < rec.count; i++) {
    const Bike* b = &bikes[rec.slots[i]];
    stream_print(s, "%s|%s|%s|%s|%s\n%s\n%s\n\n", bike_model_name(b),
                 own_or_empty(b, BIKE_TEXTURE_BODY, BIKE_FILE_BODY_TEXTURE),
                 own_or_empty(b, BIKE_TEXTURE_BIKE, BIKE_FILE_BIKE_TEXTURE),
                 own_or_empty(b, BIKE_TEXTURE_WHEEL, BIKE_FILE_WHEEL_TEXTURE),
                 own_or_empty(b, BIKE_TEXTURE_HEAD, BIKE_FILE_HEAD_TEXTURE), race.slots[rec.slots[i]].number,
                 rider_name(rec.slots[i]));
  }
}

void demo_backups_rotate(int count) {
  int n = count < 0 ? 0 : count > DEMO_BACKUPS_MAX ? DEMO_BACKUPS_MAX : count;
  char from[64], to[64];
  for (int i = n - 2; i >= 0; i--) {
    std::snprintf(from, sizeof from, "@demos/default%02d.dwdemo", i);
    std::snprintf(to, sizeof to, "@demos/default%02d.dwdemo", i + 1);
    vfs_rename(from, to);
  }
  if (n > 0) vfs_rename(DEFAULT_DEMO, "@demos/default00.dwdemo");
}

static bool record_open(const char* path) {
  rec.out = stream_open(path, "wb");
  if (!rec.out) return false;  // the race runs unrecorded
  std::snprintf(rec.path, sizeof rec.path, "%s", path);
  rec.last_length = 0;
  rec.count = 0;
  for (int s = 0; s < REPLAY_SLOTS; s++)
    if (recorded(s)) rec.slots[rec.count++] = s;
  header_write(rec.out);
  stream_flush(rec.out);
  return true;
}

void demo_record_path(const char* path) { std::snprintf(rec.next_path, sizeof rec.next_path, "%s", path ? path : ""); }

void demo_record_start() {
  if (rec.out) demo_record_stop();
  rec.time_trial = race.practice;
  rec.default_file = false;
  if (race.practice) {
    std::string path = std::string("@") + (track.folder ? track.folder : "") + "/lastlap.dwdemo";
    record_open(path.c_str());
    return;
  }
  if (rec.next_path[0]) {
    record_open(rec.next_path);
    return;
  }
  demo_backups_rotate(settings.demo_backups);
  rec.default_file = record_open(DEFAULT_DEMO);
}

static void chunk_header(uint32_t length, int32_t tic, int type) {
  uint8_t h[DEMO_CHUNK_HEADER];
  code_put(h, 4, length ^ rec.last_length);
  code_put(h + 4, 4, (uint32_t)tic);
  h[8] = (uint8_t)type;
  stream_write_block(rec.out, h, sizeof h);
  rec.last_length = length;
}

static void states_chunk() {
  int sum = 0;
  for (int i = 0; i < rec.count; i++) sum += history_pending(rec.slots[i]);
  if (sum == 0) return;
  chunk_header((uint32_t)(sum * DEMO_ENTRY_BYTES), race.clock, CHUNK_STATES);
  for (int i = 0; i < rec.count; i++) {
    int slot = rec.slots[i];
    for (int age = history_pending(slot) - 1; age >= 0; age--) {
      uint8_t entry[DEMO_ENTRY_BYTES];
      int32_t tic = 0;
      if (!history_entry(slot, age, entry + 5, &tic)) std::memset(entry + 5, 0, STATE_RECORD_BYTES);
      entry[0] = (uint8_t)i;
      code_put(entry + 1, 4, (uint32_t)tic);
      stream_write_block(rec.out, entry, sizeof entry);
    }
    history_pending_clear(slot);
  }
  // A crash loses at most the last 16 tics.
  stream_flush(rec.out);
}

void demo_record_tic(bool force) {
  if (!rec.out) return;
  if (!force && race.clock % 4 != 0) return;
  for (int i = 0; i < rec.count; i++) {
    int slot = rec.slots[i];
    if (!bikes[slot].in_use) continue;
    uint8_t state[STATE_RECORD_BYTES];
    state_record_encode(&bikes[slot], state);
    history_add(slot, state, race.clock);
  }
  if (!force && race.clock % 16 != 0) return;
  states_chunk();
}

void demo_write_message_chunk(int type, const void* data, size_t size) {
  if (!rec.out || size > 0x7fffffff) return;
  chunk_header((uint32_t)size, race.clock, type);
  if (size) stream_write_block(rec.out, data, size);
  stream_flush(rec.out);
}

void demo_record_stop() {
  if (!rec.out) return;
  demo_record_tic(true);
  stream_close(rec.out);
  rec.out = nullptr;
  if (rec.default_file && rec.name[0]) vfs_rename(DEFAULT_DEMO, rec.name);
  rec.name[0] = 0;
  rec.next_path[0] = 0;
}

void demo_flush() {
  if (rec.out) stream_flush(rec.out);
}

// A name is a file in the demos folder: no folder parts, no way out of it,
// nothing the file systems of other machines refuse.
static bool name_safe(const char* name) {
  if (!name[0] || name[0] == '.') return false;
  for (const char* p = name; *p; p++)
    if (*p == '/' || *p == '\\' || *p == ':' || (unsigned char)*p < 32 || *p == '*' || *p == '?' || *p == '"' ||
        *p == '<' || *p == '>' || *p == '|')
      return false;
  return true;
}

const char* demo_name_set(const char* args) {
  if (!rec.out || rec.time_trial) return "Not currently recording a demo";
  char word[DEMO_NAME_MAX + 2] = "";
  while (*args == ' ' || *args == '\t') args++;
  size_t n = std::strcspn(args, " \t\r\n");
  if (n > DEMO_NAME_MAX) return "Name too long";
  std::memcpy(word, args, n);
  word[n] = 0;
  if (!name_safe(word)) return "Demo names can't hold folder or path characters";
  size_t len = std::strlen(word);
  bool has_suffix = len >= 7 && !std::strcmp(word + len - 7, ".dwdemo");
  std::snprintf(rec.name, sizeof rec.name, "@demos/%s%s", word, has_suffix ? "" : ".dwdemo");
  return "Demo name updated";
}

const char* demo_backups_command(const char* args) {
  static char message[64];
  int n = 0;
  if (std::sscanf(args, "%d", &n) != 1) return "Usage: demobackups COUNT";
  settings.demo_backups = n < 0 ? 0 : n > DEMO_BACKUPS_MAX ? DEMO_BACKUPS_MAX : n;
  std::snprintf(message, sizeof message, "Now keeping %d demo backups", settings.demo_backups);
  return message;
}

// The time trial's lap files: lastlap becomes fastlap byte for byte.
bool demo_copy_file(const char* from, const char* to) {
  size_t size = 0;
  char* data = file_to_string(from, &size);
  if (!data) return false;
  Stream* out = stream_open(to, "wb");
  bool ok = out && stream_write_block(out, data, size) == size;
  if (out) ok = stream_close(out) && ok;
  mem_free(data);
  return ok;
}
