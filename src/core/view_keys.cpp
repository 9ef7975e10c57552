// The camera keyframes of fly-through views: the list (sorted by tic), the
// keycam mode flag, the keyframe files under "@keycam/", and the console's
// operations on them.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/core.h"
#include "core/game.h"
#include "core/view_local.h"
#include "files/files.h"

static struct {
  GrowArray keys;  // CameraKey, sorted by tic
  bool on;         // the track-camera view flies along the keys
} keycam = {{nullptr, 0, 0, sizeof(CameraKey)}, false};

static CameraKey* key_list() { return (CameraKey*)keycam.keys.items; }

const CameraKey* keycam_keys(int* count) {
  *count = keycam.keys.count;
  return key_list();
}

bool keycam_mode() { return keycam.on; }

void keycam_insert(const CameraKey& key) {
  if (!array_append(&keycam.keys, &key)) return;
  CameraKey* k = key_list();
  int n = keycam.keys.count - 1, at = 0;
  while (at < n && k[at].tic <= key.tic) at++;
  std::memmove(&k[at + 1], &k[at], (size_t)(n - at) * sizeof *k);
  k[at] = key;
}

static void remove_key(int i) {
  CameraKey* k = key_list();
  std::memmove(&k[i], &k[i + 1], (size_t)(keycam.keys.count - i - 1) * sizeof *k);
  keycam.keys.count--;
}

static int race_clock() { return loop_hooks.race_tic_count ? loop_hooks.race_tic_count() : 0; }

bool keycam_addkey() {
  const CameraRecord& c = view_state.free_camera;
  keycam_insert(keycam_key_from_angles(c.position, c.yaw, c.pitch, c.fov, race_clock()));
  console_message("Keyframe added");
  return true;
}

// Of the two keyframes around the race clock, the nearer in time goes (the
// first before all of them, the last after all); with fewer than two there
// is nothing to choose and all go.
bool keycam_deletekey() {
  int n = keycam.keys.count, tic = race_clock();
  if (n < 2) {
    keycam.keys.count = 0;
  } else {
    const CameraKey* k = key_list();
    int later = 0;
    while (later < n && k[later].tic <= tic) later++;
    int victim = later == 0 ? 0 : later == n ? n - 1 : later - 1;
    if (later > 0 && later < n && k[later].tic - tic < tic - k[later - 1].tic) victim = later;
    remove_key(victim);
  }
  console_message("Keyframe deleted");
  return true;
}

void keycam_clearkeys() {
  array_free(&keycam.keys);
  console_message("Keyframes cleared");
}

void keycam_listkeys() {
  int n;
  const CameraKey* k = keycam_keys(&n);
  for (int i = 0; i < n; i++)
    console_printf("pos = { %.2f, %.2f, %.2f }, rot = { %.2f, %.2f, %.2f, %.2f }, time = %.2f", k[i].position[0],
                   k[i].position[1], k[i].position[2], k[i].rotation[0], k[i].rotation[1], k[i].rotation[2],
                   k[i].rotation[3], k[i].tic * SECONDS_PER_TIC);
}

bool keycam_toggle() {
  keycam.on = !keycam.on;
  console_printf("%.60s %s", "Keycam mode", keycam.on ? "ON" : "OFF");
  return keycam.on;
}

// "@keycam/" and the name without the white space around it; empty when
// the name is.
static std::string keys_path(const char* name) {
  std::string n = name ? name : "";
  size_t a = n.find_first_not_of(" \t\r\n"), b = n.find_last_not_of(" \t\r\n");
  return a == std::string::npos ? "" : "@keycam/" + n.substr(a, b - a + 1);
}

// One line of a keyframe file: eight numbers and a tic. Nothing that would
// leave the camera nowhere ("nan", "inf") or wrap the tic is taken.
static bool parse_key(const char* line, CameraKey* k) {
  double v[8];
  const char* p = line;
  char* end;
  for (double& x : v) {
    x = std::strtod(p, &end);
    if (end == p || !std::isfinite(x)) return false;
    p = end;
  }
  long tic = std::strtol(p, &end, 10);
  if (end == p || tic < INT_MIN || tic > INT_MAX) return false;
  for (int i = 0; i < 3; i++) k->position[i] = v[i];
  for (int i = 0; i < 4; i++) k->rotation[i] = v[3 + i];
  k->fov = v[7];
  k->tic = (int)tic;
  return true;
}

// Replaces the keyframes with those of the text, up to its first line that
// is not a keyframe. False when there is such a line.
static bool keys_from_text(char* text) {
  keycam.keys.count = 0;
  for (char* line = text; *line;) {
    char* end = std::strchr(line, '\n');
    if (end) *end = 0;
    CameraKey k;
    if (!parse_key(line, &k)) return false;
    keycam_insert(k);
    if (!end) break;
    line = end + 1;
  }
  return true;
}

bool keycam_readkeys(const char* name) {
  std::string path = keys_path(name);
  char* text = path.empty() ? nullptr : file_to_string(path.c_str());
  // An unreadable file leaves the keyframes as they were.
  bool ok = text && keys_from_text(text);
  mem_free(text);
  console_message(ok ? "Camera keys updated" : "Error reading camera keys");
  return ok;
}

bool keycam_key_format(const CameraKey& k, char* out, int size) {
  int n = std::snprintf(out, (size_t)size, "%.4f %.4f %.4f %.4f %.4f %.4f %.4f %.2f %d\n", k.position[0],
                        k.position[1], k.position[2], k.rotation[0], k.rotation[1], k.rotation[2], k.rotation[3],
                        k.fov, k.tic);
  return n > 0 && n < size;
}

bool keycam_writekeys(const char* name) {
  std::string path = keys_path(name);
  Stream* s = path.empty() ? nullptr : stream_open(path.c_str(), "wb");
  bool ok = s != nullptr;
  int n;
  const CameraKey* k = keycam_keys(&n);
  char line[KEYCAM_LINE_MAX];
  for (int i = 0; ok && i < n; i++) ok = keycam_key_format(k[i], line, sizeof line) && stream_write_string(s, line);
  if (s) ok = stream_close(s) && ok;
  console_message(ok ? "Camera keys saved" : "Error saving camera keys");
  return ok;
}
