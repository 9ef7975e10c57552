// Bike setup keys: read one "key=value" pair, write the setup block (in the
// configuration file and in "@setups/" files), and the stability preset that
// drives the fifteen riding-aid settings.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bike/bike.h"
#include "core/core.h"
#include "files/files.h"
#include "files/settings.h"
#include "platform/platform.h"

namespace {

// Each type decides how a value is read and written: a choice goes by its name, a real is parsed
// as a number and clamped by real_set, a text goes through text_set, and a texture name is copied
// into a plain character buffer of SETUP_TEXTURE_CHARS characters.
enum KeyType { KEY_CHOICE, KEY_REAL, KEY_TEXT, KEY_TEXTURE };

// One row of the key table. read_key and write_key cast setting according to type, so the type
// must match what setting really points to.
struct SetupKey {
  const char* key;
  KeyType type;
  void* setting;  // ChoiceSetting, RealSetting, TextSetting or a texture name buffer
};

// In the order of the written block: stability comes before the settings
// it drives, so a saved file restores its own values of them.
int setup_keys(SetupKey* out) {
  // Most rows point into settings.setup, but sticky_dab and reverse_steering point straight into
  // settings and are still read and written with the setup block.
  SetupSettings& u = settings.setup;
  // The file keys are the names that count for saved files. Several differ from their fields:
  // "fork_compression_adjustment" reads and writes u.fork_compression.
  const SetupKey keys[] = {
      {"bike", KEY_CHOICE, &u.bike}, {"name", KEY_TEXT, &u.name}, {"number", KEY_TEXT, &u.number},
      {"rider_texture", KEY_TEXTURE, u.rider_texture}, {"head_texture", KEY_TEXTURE, u.head_texture},
      {"bike_texture", KEY_TEXTURE, u.bike_texture}, {"wheel_texture", KEY_TEXTURE, u.wheel_texture},
      {"stability", KEY_REAL, &u.stability}, {"leveling", KEY_REAL, &u.leveling},
      {"roll_damping", KEY_REAL, &u.roll_damping}, {"roll_limit_angle", KEY_REAL, &u.roll_limit_angle},
      {"roll_limit_factor", KEY_REAL, &u.roll_limit_factor}, {"steering_damping", KEY_REAL, &u.steering_damping},
      {"steering_strength", KEY_REAL, &u.steering_strength},
      {"max_steering_force", KEY_REAL, &u.max_steering_force}, {"direct_steering", KEY_REAL, &u.direct_steering},
      {"slow_damping_speed", KEY_REAL, &u.slow_damping_speed},
      {"slow_damping_factor", KEY_REAL, &u.slow_damping_factor},
      {"land_damping_falloff", KEY_REAL, &u.land_damping_falloff},
      {"land_damping_factor", KEY_REAL, &u.land_damping_factor}, {"full_lock_speed", KEY_REAL, &u.full_lock_speed},
      {"restricted_lock_speed", KEY_REAL, &u.restricted_lock_speed},
      {"restricted_lock", KEY_REAL, &u.restricted_lock}, {"arcade", KEY_CHOICE, &u.arcade},
      {"front_brake", KEY_CHOICE, &u.front_brake}, {"rear_brake", KEY_CHOICE, &u.rear_brake},
      {"stop_wheelies", KEY_CHOICE, &u.stop_wheelies}, {"auto_shift", KEY_CHOICE, &u.auto_shift},
      {"auto_dab", KEY_CHOICE, &u.auto_dab}, {"auto_align", KEY_CHOICE, &u.auto_align},
      {"sticky_dab", KEY_CHOICE, &settings.sticky_dab}, {"reverse_steering", KEY_CHOICE, &settings.reverse_steering},
      {"lean_indicator", KEY_CHOICE, &u.lean_indicator}, {"auto_clutch_rpms", KEY_REAL, &u.auto_clutch_rpms},
      {"brake_torque", KEY_REAL, &u.brake_torque}, {"rear_brake_torque", KEY_REAL, &u.rear_brake_torque},
      {"max_dab_speed", KEY_REAL, &u.max_dab_speed},
      {"front_sprocket_adjustment", KEY_REAL, &u.front_sprocket_adjustment},
      {"rear_sprocket_adjustment", KEY_REAL, &u.rear_sprocket_adjustment},
      {"fork_compression_adjustment", KEY_REAL, &u.fork_compression},
      {"fork_slow_compression_adjustment", KEY_REAL, &u.fork_slow_compression},
      {"fork_rebound_adjustment", KEY_REAL, &u.fork_rebound},
      {"fork_slow_rebound_adjustment", KEY_REAL, &u.fork_slow_rebound},
      {"fork_spring_rate_adjustment", KEY_REAL, &u.fork_spring_rate},
      {"fork_preload_adjustment", KEY_REAL, &u.fork_preload},
      {"fork_oil_level_adjustment", KEY_REAL, &u.fork_oil_level},
      {"shock_compression_adjustment", KEY_REAL, &u.shock_compression},
      {"shock_slow_compression_adjustment", KEY_REAL, &u.shock_slow_compression},
      {"shock_rebound_adjustment", KEY_REAL, &u.shock_rebound},
      {"shock_slow_rebound_adjustment", KEY_REAL, &u.shock_slow_rebound},
      {"shock_spring_rate_adjustment", KEY_REAL, &u.shock_spring_rate},
      {"shock_preload_adjustment", KEY_REAL, &u.shock_preload}, {"rider_yspring", KEY_REAL, &u.rider_yspring},
      {"rider_ydamping", KEY_REAL, &u.rider_ydamping}, {"rider_zspring", KEY_REAL, &u.rider_zspring},
      {"rider_zdamping", KEY_REAL, &u.rider_zdamping},
      {"rider_mass_distribution", KEY_REAL, &u.rider_mass_distribution},
  };
  // The table has 57 rows, and the caller's array must hold all of them. The callers use
  // SETUP_KEY_MAX entries.
  int n = (int)(sizeof keys / sizeof keys[0]);
  for (int i = 0; i < n; i++) out[i] = keys[i];
  return n;
}

// This is room for every row of the key table, so the table must not grow past this many rows.
enum { SETUP_KEY_MAX = 64 };

// A linear, case-sensitive search. The rows live in a static array that is refilled on every call,
// so the returned pointer is only good until the next call.
const SetupKey* find_key(const char* key) {
  static SetupKey keys[SETUP_KEY_MAX];
  int n = setup_keys(keys);
  for (int i = 0; i < n; i++)
    if (!std::strcmp(keys[i].key, key)) return &keys[i];
  return nullptr;
}

// A real only from a whole finite number: "nan", "12abc" or "" leave the
// setting as it was. Out-of-range values are clamped.
bool read_real(RealSetting* r, const char* key, const char* value, bool warn) {
  char* end;
  double v = std::strtod(value, &end);
  while (*end == ' ' || *end == '\t') end++;
  // end == value rejects "" and "abc", *end rejects "12abc" after trailing blanks are skipped, and
  // isfinite rejects "nan", "inf" and "1e999", which overflows to infinity. "12 \t" is accepted.
  if (end == value || *end || !std::isfinite(v)) {
    if (warn) log_printf("Setup: ignoring '%.40s' for %s: not a number\n", value, key);
    return false;
  }
  real_set(r, v);
  // A value that differs after real_set was clamped. Comparing with the parsed number is the only
  // way this code has to tell.
  if (warn && r->value != v) log_printf("Setup: %s %.40s clamped to %f\n", key, value, r->value);
  return true;
}

// At most SETUP_TEXTURE_CHARS characters are kept, plus the terminator. Longer names are cut
// short, so the buffer must hold SETUP_TEXTURE_CHARS + 1 bytes.
void copy_name(char* dst, const char* value) {
  std::snprintf(dst, SETUP_TEXTURE_CHARS + 1, "%s", value);
}

bool read_key(const SetupKey* k, const char* value, bool warn) {
  switch (k->type) {
    case KEY_CHOICE: {
      ChoiceSetting* c = (ChoiceSetting*)k->setting;
      // Bike names pass through bike_legacy_name before the lookup, so the warning shows the name
      // after that mapping.
      if (c == &settings.setup.bike) value = bike_legacy_name(value);
      bool ok = choice_set_by_name(c, value);
      if (!ok && warn) log_printf("Setup: ignoring '%.40s' for %s: not one of its choices\n", value, k->key);
      return ok;
    }
    case KEY_REAL: {
      bool ok = read_real((RealSetting*)k->setting, k->key, value, warn);
      // The preset runs only when stability parsed. A rejected stability value leaves the fifteen
      // driven settings as they were.
      if (ok && k->setting == &settings.setup.stability) setup_apply_stability_preset();
      return ok;
    }
    // Text and texture names take any value and never fail.
    case KEY_TEXT: text_set((TextSetting*)k->setting, value); return true;
    case KEY_TEXTURE: copy_name((char*)k->setting, value); return true;
  }
  return false;
}

void write_key(Stream* s, const SetupKey* k) {
  switch (k->type) {
    case KEY_CHOICE: {
      const ChoiceSetting* c = (const ChoiceSetting*)k->setting;
      // A choice with no entries is written as "key=" with an empty value.
      stream_print(s, "%s=%s\n", k->key, c->count > 0 ? choice_name(c) : "");
      break;
    }
    // %f writes six decimals, so 0.25 is written as "0.250000".
    case KEY_REAL: stream_print(s, "%s=%f\n", k->key, ((const RealSetting*)k->setting)->value); break;
    case KEY_TEXT: stream_print(s, "%s=%s\n", k->key, ((const TextSetting*)k->setting)->text); break;
    case KEY_TEXTURE: stream_print(s, "%s=%s\n", k->key, (const char*)k->setting); break;
  }
}

// Linear interpolation: t = 0 gives a and t = 1 gives b. For example, mix(90, 45, 0.5) = 67.5.
double mix(double a, double b, double t) { return a + (b - a) * t; }

// "@setups/" and the name without surrounding white space, 1023 characters
// in all.
std::string setup_path(const char* name) {
  // A null name counts as empty, which gives "@setups/".
  std::string n = name ? name : "";
  size_t a = n.find_first_not_of(" \t\r\n"), b = n.find_last_not_of(" \t\r\n");
  // A name of nothing but white space finds no first character (npos) and becomes empty. Otherwise
  // the slice runs from a to b inclusive, so "  x " becomes "x".
  n = a == std::string::npos ? "" : n.substr(a, b - a + 1);
  std::string path = "@setups/" + n;
  if (path.size() > 1023) path.resize(1023);
  return path;
}

}  // namespace

// At 100 the menus' defaults; toward 0 the aids that hold the bike up fade
// out linearly (no leveling, roll or landing damping, no slow-speed boost,
// roll limit out at 90 degrees), while the steering's own strength, force
// and locks stay as they are: they are how the rider steers, not aids.
StabilityPreset stability_preset(double stability) {
  // stability is clamped to 0..100, and a non-finite value counts as 100. For example, 50 gives t
  // = 0.5: leveling 10, roll_damping 30, roll_limit_angle 67.5, slow_damping_factor 1.5.
  double t = (std::isfinite(stability) ? (stability < 0 ? 0 : (stability > 100 ? 100 : stability)) : 100) / 100;
  StabilityPreset p;
  p.leveling = mix(0, 20, t);
  p.roll_damping = mix(0, 60, t);
  p.roll_limit_angle = mix(90, 45, t);
  p.roll_limit_factor = mix(0, 10, t);
  p.steering_damping = mix(0, 45, t);
  p.steering_strength = 75;
  p.max_steering_force = 400;
  p.direct_steering = 1;
  p.slow_damping_speed = mix(0, 40, t);
  p.slow_damping_factor = mix(1, 2, t);
  p.land_damping_falloff = mix(0, 0.25, t);
  p.land_damping_factor = mix(1, 2, t);
  p.full_lock_speed = 10;
  p.restricted_lock_speed = 50;
  p.restricted_lock = 7.5;
  return p;
}

// Overwrites all fifteen driven settings from the current stability value, discarding any
// hand-tuned values. Each one passes through real_set, so it is also clamped to its own range.
void setup_apply_stability_preset() {
  SetupSettings& u = settings.setup;
  StabilityPreset p = stability_preset(u.stability.value);
  real_set(&u.leveling, p.leveling);
  real_set(&u.roll_damping, p.roll_damping);
  real_set(&u.roll_limit_angle, p.roll_limit_angle);
  real_set(&u.roll_limit_factor, p.roll_limit_factor);
  real_set(&u.steering_damping, p.steering_damping);
  real_set(&u.steering_strength, p.steering_strength);
  real_set(&u.max_steering_force, p.max_steering_force);
  real_set(&u.direct_steering, p.direct_steering);
  real_set(&u.slow_damping_speed, p.slow_damping_speed);
  real_set(&u.slow_damping_factor, p.slow_damping_factor);
  real_set(&u.land_damping_falloff, p.land_damping_falloff);
  real_set(&u.land_damping_factor, p.land_damping_factor);
  real_set(&u.full_lock_speed, p.full_lock_speed);
  real_set(&u.restricted_lock_speed, p.restricted_lock_speed);
  real_set(&u.restricted_lock, p.restricted_lock);
}

// The result says whether the key is known, not whether its value was taken. read_key's result is
// dropped here, so a rejected value still counts as handled.
bool setup_read_key(const char* key, const char* value, bool warn) {
  const SetupKey* k = find_key(key);
  if (!k) return false;
  read_key(k, value, warn);
  return true;
}

// Writes every row as "key=value" in table order. A write error only shows when the caller closes
// the stream.
void setup_write_block(Stream* s) {
  SetupKey keys[SETUP_KEY_MAX];
  int n = setup_keys(keys);
  for (int i = 0; i < n; i++) write_key(s, &keys[i]);
}

// The configuration reader offers every pair: unknown keys are its own.
bool setup_config_read_pair(const char* key, const char* value) { return setup_read_key(key, value, false); }

void setup_config_write(Stream* s) { setup_write_block(s); }

// Lines of up to 4095 characters fit in the buffer.
void setup_read_stream(Stream* s) {
  char line[4096];
  while (stream_read_line(s, line, sizeof line)) {
    size_t n = std::strlen(line);
    // A line that did not end in '\n' before EOF was cut at the buffer size. The rest of it is
    // thrown away up to the newline, so the tail is not parsed as a pair of its own.
    if (n > 0 && line[n - 1] != '\n' && stream_peek_char(s) != STREAM_EOF) {
      int c;
      while ((c = stream_read_char(s)) != STREAM_EOF && c != '\n') {}
    }
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
    // The split is at the first '=', so a value may contain '=' but a key may not. Lines without
    // '=' are skipped silently. Keys are not trimmed, so " bike" is unknown.
    char* equals = std::strchr(line, '=');
    if (!equals) continue;
    *equals = 0;
    // Unlike the configuration reader, setup files warn about every unknown key and every bad
    // value.
    if (!setup_read_key(line, equals + 1, true)) log_printf("Setup: ignoring unknown key '%.60s'\n", line);
  }
}

// The "@" path is resolved through the search folders and the file index. "Setup updated" is
// reported even when every line was ignored.
bool setup_file_load(const char* name) {
  Stream* s = stream_open(setup_path(name).c_str(), "rb");
  if (!s) {
    console_message("Error reading setup");
    return false;
  }
  setup_read_stream(s);
  stream_close(s);
  console_message("Setup updated");
  return true;
}

// The "@" path sends the file into the home folder. The result comes from stream_close, which also
// reports write errors.
bool setup_file_save(const char* name) {
  Stream* s = stream_open(setup_path(name).c_str(), "wb");
  if (!s) {
    console_message("Error writing setup");
    return false;
  }
  setup_write_block(s);
  bool ok = stream_close(s);
  console_message(ok ? "Setup written" : "Error writing setup");
  return ok;
}
