// The configuration file "@config": "key=value" lines read at start-up into
// the setting records and written back at shutdown. Unknown keys and values
// that don't scan are skipped without a word, so a damaged file costs only
// its damaged lines.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/core.h"
#include "files/settings.h"
#include "files/vfs_local.h"
#include "platform/platform.h"

namespace {

enum { CONFIG_LINE_MAX = 1024, HISTORY_READ_MAX = 126, CONFIG_FILE_MAX = 1024 * 1024 };

enum KeyKind {
  KEY_INT,        // int, "%d"
  KEY_REAL,       // RealSetting, clamped
  KEY_CHOICE,     // ChoiceSetting, by item name
  KEY_TEXT,       // TextSetting, cut to its length
  KEY_MAP_SCALE,  // the plain double map_scale, clamped to 0.125..8
  KEY_LINEUP,     // "slot%02d" block
  KEY_SETUP,      // bike setup block
  KEY_HISTORY,    // "server_name_hist%02d" block
  KEY_BINDINGS,   // "*_key" block
};

struct ConfigKey {
  const char* key;
  KeyKind kind;
  void* record;
  int low = INT_MIN, high = INT_MAX;  // accepted range of a KEY_INT
};

// A window side no display offers; the window falls back to its default.
enum { WINDOW_SIDE_MAX = 16384 };

Settings& S = settings;

// In the order the file is written.
const ConfigKey kKeys[] = {
    {"xres", KEY_INT, &S.xres, 1, WINDOW_SIDE_MAX},
    {"yres", KEY_INT, &S.yres, 1, WINDOW_SIDE_MAX},
    {"draw_fps", KEY_INT, &S.draw_fps},
    {"draw_time", KEY_INT, &S.draw_time},
    {"draw_ping", KEY_INT, &S.draw_ping},
    {"draw_speed", KEY_INT, &S.draw_speed},
    {"spy", KEY_INT, &S.spy},
    {"track", KEY_TEXT, &S.track},
    {"record", KEY_CHOICE, &S.record},
    {"skill", KEY_CHOICE, &S.skill},
    {"minutes", KEY_REAL, &S.minutes},
    {"laps", KEY_REAL, &S.laps},
    {nullptr, KEY_LINEUP, nullptr},
    {"ghost_fade_distance", KEY_REAL, &S.ghost_fade_distance},
    {"time_trial_abort", KEY_CHOICE, &S.time_trial_abort},
    {nullptr, KEY_SETUP, nullptr},
    {"video_mode", KEY_CHOICE, &S.video_mode},
    {"server_name", KEY_TEXT, &S.server_name},
    {nullptr, KEY_HISTORY, nullptr},
    {"ground_detail", KEY_REAL, &S.ground_detail},
    {"ground_texture_detail", KEY_REAL, &S.ground_texture_detail},
    {"ground_texture_dim", KEY_CHOICE, &S.ground_texture_dim},
    {"ground_mipmaps", KEY_CHOICE, &S.ground_mipmaps},
    {"texture_compress", KEY_CHOICE, &S.texture_compress},
    {"render_texture", KEY_CHOICE, &S.render_texture},
    {"use_shader", KEY_CHOICE, &S.use_shader},
    {"roost_density", KEY_REAL, &S.roost_density},
    {"reshade_delay", KEY_REAL, &S.reshade_delay},
    {"lens_flare", KEY_CHOICE, &S.lens_flare},
    {"reflections", KEY_CHOICE, &S.reflections},
    {"hide_rider", KEY_CHOICE, &S.hide_rider},
    {"rigid_camera", KEY_CHOICE, &S.rigid_camera},
    {"model_detail", KEY_REAL, &S.model_detail},
    {"model_texture_detail", KEY_REAL, &S.model_texture_detail},
    {"fov", KEY_REAL, &S.fov},
    {"first_person_height", KEY_REAL, &S.first_person_height},
    {"first_person_angle", KEY_REAL, &S.first_person_angle},
    {"third_person_height", KEY_REAL, &S.third_person_height},
    {"third_person_distance", KEY_REAL, &S.third_person_distance},
    {"volume", KEY_REAL, &S.volume},
    {"comp_volume", KEY_REAL, &S.comp_volume},
    {"playback_mode", KEY_CHOICE, &S.playback_mode},
    {"billboard_optimize_lookahead", KEY_INT, &S.billboard_optimize_lookahead},
    {"message_lines", KEY_INT, &S.message_lines},
    {"demo_backups", KEY_INT, &S.demo_backups},
    {"map_scale", KEY_MAP_SCALE, &S.map_scale},
    {nullptr, KEY_BINDINGS, nullptr},
};

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

// "<prefix>NN" with NN two digits below limit: NN, else -1.
int numbered_key(const char* key, const char* prefix, int limit) {
  size_t n = std::strlen(prefix);
  if (std::strncmp(key, prefix, n) != 0 || std::strlen(key) != n + 2) return -1;
  char a = key[n], b = key[n + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
  int i = (a - '0') * 10 + (b - '0');
  return i < limit ? i : -1;
}

void binding_read(ControlBinding* b, const char* value) {
  while (*value == ' ' || *value == '\t') value++;
  float low, high;
  const char* close = std::strchr(value, ')');
  bool calibrated = value[0] == '(' && close && std::sscanf(value, "(%f,%f)", &low, &high) == 2;
  // A calibration of infinities or NaN gives no usable axis: the binding
  // stays as it was.
  if (calibrated && !(std::isfinite(low) && std::isfinite(high))) return;
  binding_clear(b);
  if (calibrated) {
    b->low = low;
    b->high = high;
    std::snprintf(b->axis_name, sizeof b->axis_name, "%s", close + 1);
    return;
  }
  if (!std::strncmp(value, "(k)", 3)) value += 3;
  std::snprintf(b->key_name, sizeof b->key_name, "%s", value);
}

bool apply_table_key(const ConfigKey& k, const char* value) {
  switch (k.kind) {
    case KEY_INT: {
      // Out-of-range numbers keep the setting as it was, so only values
      // the game can use are ever written back.
      long long v;
      if (std::sscanf(value, "%lld", &v) == 1 && v >= k.low && v <= k.high) *(int*)k.record = (int)v;
      return true;
    }
    case KEY_REAL: real_set_from_text((RealSetting*)k.record, value); return true;
    case KEY_CHOICE: choice_set_by_name((ChoiceSetting*)k.record, value); return true;
    case KEY_TEXT: text_set((TextSetting*)k.record, value); return true;
    case KEY_MAP_SCALE: {
      float v;
      if (std::sscanf(value, "%f", &v) == 1 && !std::isnan(v)) *(double*)k.record = v < 0.125f ? 0.125 : v > 8.0f ? 8.0 : v;
      return true;
    }
    default: return false;
  }
}

// The legacy "use_fbo" picks the terrain texture method its value meant; a
// later render_texture line wins.
void apply_use_fbo(const char* value) {
  if (!choice_set_by_name(&S.use_fbo, value)) return;
  choice_set_by_name(&S.render_texture, S.use_fbo.index ? "Hardware/Direct" : "Hardware/Copy");
}

bool apply_special_key(const char* key, const char* value) {
  int i;
  if ((i = numbered_key(key, "slot", LINEUP_SLOTS)) >= 0) {
    choice_set_by_name(&S.lineup[i], value);
    return true;
  }
  if ((i = numbered_key(key, "server_name_hist", SERVER_HISTORY)) >= 0) {
    if (std::strlen(value) <= HISTORY_READ_MAX) std::snprintf(S.server_history[i], sizeof S.server_history[i], "%s", value);
    return true;
  }
  if (!std::strcmp(key, "use_fbo")) {
    apply_use_fbo(value);
    return true;
  }
  if (!std::strcmp(key, "ground_texture_distance")) return true;  // legacy, no longer used
  for (ControlBinding& b : S.bindings) {
    if (!std::strcmp(key, b.file_key)) {
      binding_read(&b, value);
      return true;
    }
  }
  return false;
}

// Splits "key=value" in place; false for a line without "=".
bool split_line(char* line, const char** key, const char** value) {
  char* equals = std::strchr(line, '=');
  if (!equals) return false;
  *equals = 0;
  *key = line;
  *value = equals + 1;
  return true;
}

// Length of the line at data (up to its end, not counting it) and the
// length of its end: LF, CRLF or a lone CR (files saved on old Macs).
size_t line_length(const char* data, size_t size, size_t* end_length) {
  size_t n = 0;
  while (n < size && data[n] != '\n' && data[n] != '\r') n++;
  *end_length = n == size ? 0 : (data[n] == '\r' && n + 1 < size && data[n + 1] == '\n') ? 2 : 1;
  return n;
}

}  // namespace

bool config_apply_pair(const char* key, const char* value) {
  if (setup_config_read_pair(key, value)) return true;
  for (const ConfigKey& k : kKeys)
    if (k.key && !std::strcmp(key, k.key)) return apply_table_key(k, value);
  return apply_special_key(key, value);
}

void config_parse(const char* data, size_t size) {
  char line[CONFIG_LINE_MAX];
  size_t at = 0;
  while (at < size) {
    size_t end_length;
    size_t n = line_length(data + at, size - at, &end_length);
    // A line longer than the buffer keeps its start; a zero byte ends it.
    size_t keep = n < sizeof line - 1 ? n : sizeof line - 1;
    std::memcpy(line, data + at, keep);
    line[keep] = 0;
    at += n + end_length;
    const char *key, *value;
    if (split_line(line, &key, &value)) config_apply_pair(key, value);
  }
}

void config_read() {
  size_t size;
  bool too_long;
  char* data = file_to_string("@config", &size, CONFIG_FILE_MAX, &too_long);
  if (too_long) {
    std::fprintf(stderr, "The config file is larger than %d bytes; not read\n", (int)CONFIG_FILE_MAX);
    log_printf("The config file is larger than %d bytes; not read\n", (int)CONFIG_FILE_MAX);
  }
  if (!data) return;
  config_parse(data, size);
  mem_free(data);
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

namespace {

void write_binding(Stream* s, const ControlBinding& b) {
  // The start-up opens the axis of a binding that names both; save the same.
  // An unbound control is written too ("(k)" and nothing), or the next run
  // would bring its default back.
  if (b.axis_name[0])
    stream_print(s, "%s=(%f,%f)%s\n", b.file_key, b.low, b.high, b.axis_name);
  else
    stream_print(s, "%s=(k)%s\n", b.file_key, b.key_name);
}

void write_key(Stream* s, const ConfigKey& k) {
  switch (k.kind) {
    case KEY_INT: stream_print(s, "%s=%d\n", k.key, *(int*)k.record); break;
    case KEY_REAL: stream_print(s, "%s=%f\n", k.key, ((RealSetting*)k.record)->value); break;
    case KEY_CHOICE: stream_print(s, "%s=%s\n", k.key, choice_name((ChoiceSetting*)k.record)); break;
    case KEY_TEXT: stream_print(s, "%s=%s\n", k.key, ((TextSetting*)k.record)->text); break;
    case KEY_MAP_SCALE: stream_print(s, "%s=%f\n", k.key, *(double*)k.record); break;
    case KEY_LINEUP:
      for (int i = 0; i < LINEUP_SLOTS; i++) stream_print(s, "slot%02d=%s\n", i, choice_name(&S.lineup[i]));
      break;
    case KEY_SETUP: setup_config_write(s); break;
    case KEY_HISTORY:
      for (int i = 0; i < SERVER_HISTORY; i++) stream_print(s, "server_name_hist%02d=%s\n", i, S.server_history[i]);
      break;
    case KEY_BINDINGS:
      for (const ControlBinding& b : S.bindings) write_binding(s, b);
      break;
  }
}

// Writes the file into the home folder through a temporary file there.
bool config_write_in(const char* folder) {
  std::string path = std::string(folder) + "config", temp = path + ".tmp";
  if (temp.size() >= VFS_PATH_MAX) return false;
  Stream* s = stream_open(temp.c_str(), "wb");
  if (!s) return false;
  for (const ConfigKey& k : kKeys) write_key(s, k);
  bool ok = stream_close(s);
  if (ok) ok = vfs_rename(temp.c_str(), path.c_str());
  if (!ok) std::remove(temp.c_str());
  return ok;
}

}  // namespace

bool config_write() {
  // Settings belong to the player, so they go to the home folder only: a
  // copy in the game data would be read by nobody and shadow nothing. The
  // old file is replaced only by a completely written new one, so a full
  // disk, a read-only home or a crash mid-write never loses the settings.
  if (vfs_home_exists() && config_write_in(vfs_home_folder())) return true;
  std::fprintf(stderr, "Can't write the config file in %s; the settings of this run are not saved\n",
               vfs_home_folder());
  log_printf("Can't write the config file in %s; the settings of this run are not saved\n", vfs_home_folder());
  return false;
}
