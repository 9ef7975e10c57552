// The tileinfo and texturelist statements that describe a track's surfaces.
//
// Every problem in a line is a warning and the line is otherwise ignored, so
// that a track with one odd line still loads.
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/core.h"
#include "gfx/gfx.h"
#include "track/terrain_local.h"
#include "track/track.h"

static const float SECONDS_PER_TIC = 1.0f / 128.0f;

// The line being read, for warnings (1 for the first line of the file).
static int g_line;

static void warnf(const char* format, ...) __attribute__((format(printf, 1, 2)));
static void warnf(const char* format, ...) {
  char text[1100];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // g_line is set by tileinfo_line or texturelist_line before any warning, so each message names
  // the line being read; the formatted text is cut to fit the 1100-byte buffer.
  console_printf("tileinfo warning: line %d: %s\n", g_line, text);
}

// Passing the text through "%s" keeps any percent sign in it from being read as a format
// directive.
static void warn(const char* text) { warnf("%s", text); }

// Numbers a surface can have: beyond these the tyre and erosion forces
// overflow (infinity and NaN never pass).
constexpr float FRICTION_MAX = 10.0f, ROLL_RESIST_MAX = 1000.0f, ERODE_VALUE_MAX = 10000.0f;
// Comparisons with NaN are false, so NaN fails both tests, and an infinity falls outside any
// finite range.
static bool within(float v, float lo, float hi) { return v >= lo && v <= hi; }

// Must run before the first line. The memset zeroes the point counts, line counter and have_name;
// out must have room for SURFACE_MAX surfaces, which add_tile never exceeds.
void tileinfo_begin(TileinfoBuilder* b, SurfaceTile* table) {
  std::memset(b, 0, sizeof *b);
  surface_defaults(&b->current);
  b->out = table;
}

// The file name a texture value names: no leading "@", no folder part.
static const char* texture_file_name(const char* value) {
  if (*value == '@') value++;
  const char* slash = std::strrchr(value, '/');
  const char* bslash = std::strrchr(value, '\\');
  // Whichever separator comes last wins, so "@tex/sub\grass.png" gives "grass.png".
  if (bslash && (!slash || bslash > slash)) slash = bslash;
  return pool_string(slash ? slash + 1 : value);
}

// Longer text is cut to SURFACE_NAME_CHARS characters; out always ends with a terminator.
static void cut_name(char out[SURFACE_NAME_CHARS + 1], const char* text) {
  size_t n = std::strlen(text);
  if (n > SURFACE_NAME_CHARS) n = SURFACE_NAME_CHARS;
  std::memcpy(out, text, n);
  out[n] = 0;
}

// ---------------------------------------------------------------------------
// Single values and curves
// ---------------------------------------------------------------------------

struct ErodeKey {
  const char* key;
  // Byte offset within ErodeParams; erode_single writes a float there.
  size_t offset;
};

#define EK(name, field) {name, offsetof(ErodeParams, field)}
static const ErodeKey erode_keys[] = {
    EK("erode_depth", depth),           EK("erode_lower", lower),
    EK("erode_upper", upper),           EK("erode_displacement", displacement),
    EK("erode_radius", radius),         EK("erode_inner_depth", inner_depth),
    EK("erode_inner_radius", inner_radius), EK("erode_min_slope", min_slope),
    EK("erode_max_slope", max_slope),   EK("erode_off_speed", off_speed),
    EK("erode_on_speed", on_speed),     EK("erode_slip_lower", slip_lower),
    EK("erode_slip_upper", slip_upper), EK("erode_slip_base_scale", slip_base_scale),
    EK("erode_slip_scale", slip_scale), EK("erode_downhill_scale", downhill_scale),
    EK("erode_project_to_ground", project_to_ground), EK("erode_lateral_scale", lateral_scale),
    EK("erode_front_scale", front_scale),
};
#undef EK

// Returns true for any known erode key, even with a bad value, so tileinfo_line does not also
// report an unknown identifier; a bad value leaves the field as it was.
static bool erode_single(TileinfoBuilder* b, const char* key, const char* value) {
  for (const ErodeKey& k : erode_keys) {
    if (std::strcmp(k.key, key) != 0) continue;
    float v;
    if (std::sscanf(value, "%f", &v) == 1 && within(v, -ERODE_VALUE_MAX, ERODE_VALUE_MAX))
      *(float*)((char*)&b->current.erode + k.offset) = v;
    else
      warnf("bad %s", key);
    return true;
  }
  return false;
}

static void read_friction(TileinfoBuilder* b, const char* value) {
  float c, s;
  // The speed is only checked for NaN; a too-large speed is clamped below rather than rejected.
  if (std::sscanf(value, "%f %f", &c, &s) != 2 || !within(c, -FRICTION_MAX, FRICTION_MAX) || std::isnan(s))
    return warn("bad friction parameters");
  if (b->friction_count >= FRICTION_POINTS) return warn("too many friction points");
  // A negative coefficient (or -0) becomes 0 instead of being refused.
  if (!(c > 0)) c = 0;
  if (s > FRICTION_SPEED_MAX) s = FRICTION_SPEED_MAX;
  b->current.friction[b->friction_count].coefficient = c;
  b->current.friction[b->friction_count].speed = s;
  b->friction_count++;
}

static void read_roll(TileinfoBuilder* b, const char* value) {
  float shallow, deep, s;
  if (std::sscanf(value, "%f %f %f", &shallow, &deep, &s) != 3 || !within(shallow, -ROLL_RESIST_MAX, ROLL_RESIST_MAX) ||
      !within(deep, -ROLL_RESIST_MAX, ROLL_RESIST_MAX) || !within(s, -FRICTION_SPEED_MAX, FRICTION_SPEED_MAX))
    return warn("bad roll_resist parameters");
  if (b->roll_count >= ROLL_POINTS) return warn("too many roll_resist points");
  if (!(shallow > 0)) shallow = 0;
  if (!(deep > 0)) deep = 0;
  // Speeds at or below ROLL_SPEED_MIN are raised to it.
  if (!(s > ROLL_SPEED_MIN)) s = ROLL_SPEED_MIN;
  RollPoint* p = &b->current.roll[b->roll_count++];
  p->shallow = shallow;
  p->deep = deep;
  p->speed = s;
}

static void read_limit(TileinfoBuilder* b, const char* value) {
  float d, f1, f2;
  if (std::sscanf(value, "%f %f %f", &d, &f1, &f2) != 3 || !within(d, -ERODE_VALUE_MAX, ERODE_VALUE_MAX) ||
      !within(f1, -ERODE_VALUE_MAX, ERODE_VALUE_MAX) || !within(f2, -ERODE_VALUE_MAX, ERODE_VALUE_MAX))
    return warn("bad erode_limit");
  if (b->limit_count >= ERODE_LIMITS) return warn("too many erode limits");
  ErodeParams* e = &b->current.erode;
  // Depths must rise strictly: "erode_limit 0.1 ..." after an earlier 0.1 is rejected. limit_count
  // is only copied into the surface when it is added.
  if (b->limit_count > 0 && !(d > e->limit_depth[b->limit_count - 1]))
    return warn("erode_limit depth <= prev depth");
  e->limit_depth[b->limit_count] = d;
  e->limit_first[b->limit_count] = f1;
  e->limit_second[b->limit_count] = f2;
  b->limit_count++;
}

static void read_slip_function(TileinfoBuilder* b, const char* value) {
  int v;
  if (std::sscanf(value, "%d", &v) != 1) return warn("bad slip_function");
  // The number is kept even outside 0..2; only a warning marks it.
  b->current.slip_function = v;
  if (v < 0 || v > 2) warn("bad slip_function");
}

// ---------------------------------------------------------------------------
// Roost lines: key=value tokens, double quotes keep spaces together
// ---------------------------------------------------------------------------

static int next_token(const char** cursor, char* out, int size) {
  // Skips leading whitespace, then copies up to the next unquoted whitespace, dropping quote
  // marks: texture="my file.png" gives the token texture=my file.png. Overlong tokens are cut to
  // size - 1 characters but the cursor still passes all of them; an unclosed quote runs to the end
  // of the text.
  const char* p = *cursor;
  while (*p && std::strchr("\r\n\f \b\t", *p)) p++;
  if (!*p) return 0;
  int n = 0;
  while (*p && !std::strchr("\r\n\f \b\t", *p)) {
    if (*p == '"') {
      for (p++; *p && *p != '"'; p++)
        if (n < size - 1) out[n++] = *p;
      if (*p == '"') p++;
      continue;
    }
    if (n < size - 1) out[n++] = *p;
    p++;
  }
  out[n] = 0;
  *cursor = p;
  return 1;
}

static float roost_number(const char* key, const char* text, bool warns) {
  char* end;
  double v = std::strtod(text, &end);
  // Unparsable or infinite text yields 0, with a warning only when asked.
  if (end == text || !std::isfinite(v)) {
    if (warns) warnf("bad %s", key);
    return 0;
  }
  return (float)v;
}

static int clamp_int(float v, int lo, int hi) {
  // Values at or below lo, NaN included, give lo; others are truncated toward zero.
  if (!(v > lo)) return lo;
  if (v > hi) return hi;
  return (int)v;
}

static bool roost_float_key(RoostType* r, const char* key, const char* val) {
  struct Key {
    const char* name;
    size_t offset;
  };
#define RK(name, field) {name, offsetof(RoostType, field)}
  static const Key keys[] = {RK("count", count), RK("dig", dig), RK("slip_threshold", slip_threshold),
                             RK("slow_angle", slow_angle), RK("fast_angle", fast_angle),
                             RK("slow_speed", slow_speed), RK("fast_speed", fast_speed),
                             RK("size", size), RK("grow", grow), RK("drag", drag),
                             RK("vscale", vscale), RK("randomize", randomize)};
#undef RK
  for (const Key& k : keys) {
    if (std::strcmp(k.name, key) == 0) {
      *(float*)((char*)r + k.offset) = roost_number(key, val, true);
      return true;
    }
  }
  return false;
}

static void roost_token(RoostType* r, const char* token) {
  char key[64];
  const char* eq = std::strchr(token, '=');
  size_t klen = eq ? (size_t)(eq - token) : std::strlen(token);
  // A token with no '=' or a key of 64 or more characters is reported and skipped.
  if (!eq || klen >= sizeof key) {
    warnf("unknown roost parameter '%.40s'", token);
    return;
  }
  std::memcpy(key, token, klen);
  key[klen] = 0;
  const char* val = eq + 1;
  static const char* colours[4] = {"r", "g", "b", "a"};
  static const char* fades[4] = {"fade_r", "fade_g", "fade_b", "fade_a"};
  if (std::strcmp(key, "splash") == 0) {
    // No warning here: a bad value reads as 0 and leaves the type as set by read_roost.
    if (roost_number(key, val, false) != 0) r->type = ROOST_SPLASH;
    return;
  }
  if (std::strcmp(key, "texture") == 0) {
    r->texture = (int)load_texture(val);
    return;
  }
  if (roost_float_key(r, key, val)) return;
  for (int k = 0; k < 4; k++) {
    if (std::strcmp(key, colours[k]) == 0) {
      r->colour[k] = (uint8_t)clamp_int(roost_number(key, val, true), 0, 255);
      return;
    }
    if (std::strcmp(key, fades[k]) == 0) {
      // Fade values are scaled by 1/128: fade_a=-640 gives -5, and 20000 gives 156.25, clamped to
      // 127.
      r->fade[k] = (int8_t)clamp_int(roost_number(key, val, true) * SECONDS_PER_TIC, -128, 127);
      return;
    }
  }
  warnf("unknown roost parameter '%.40s'", token);
}

static void read_roost(TileinfoBuilder* b, const char* value) {
  if (b->roost_count >= ROOST_TYPES) return warn("too many roost types");
  RoostType* r = &b->current.roost[b->roost_count++];
  // Every roost starts as ROOST_ROOST; a non-zero splash token turns it into ROOST_SPLASH.
  r->type = ROOST_ROOST;
  char token[1024];
  const char* cursor = value;
  while (next_token(&cursor, token, sizeof token)) roost_token(r, token);
}

// ---------------------------------------------------------------------------
// Storing a surface
// ---------------------------------------------------------------------------

// Exchange sorts by ascending speed (the few points of a curve).
static void sort_curves(SurfaceTile* s, int nf, int nr) {
  // Only the points given in the file are sorted, so unused slots stay behind them.
  for (int i = 0; i < nf; i++)
    for (int j = i + 1; j < nf; j++)
      if (s->friction[j].speed < s->friction[i].speed) std::swap(s->friction[i], s->friction[j]);
  for (int i = 0; i < nr; i++)
    for (int j = i + 1; j < nr; j++)
      if (s->roll[j].speed < s->roll[i].speed) std::swap(s->roll[i], s->roll[j]);
}

// The given points replace the default curve; the rest are unused.
static void finish_curves(TileinfoBuilder* b) {
  SurfaceTile* s = &b->current;
  // With no friction lines the default curve is kept whole; otherwise the slots after the given
  // points get coefficient 1 and FRICTION_UNUSED speed.
  if (b->friction_count > 0) {
    for (int i = b->friction_count; i < FRICTION_POINTS; i++) {
      s->friction[i].coefficient = 1.0f;
      s->friction[i].speed = FRICTION_UNUSED;
    }
  }
  if (b->roll_count > 0) {
    // A zero speed marks the roll slots past the given points.
    for (int i = b->roll_count; i < ROLL_POINTS; i++) s->roll[i].speed = 0;
  }
  sort_curves(s, b->friction_count, b->roll_count);
  if (b->limit_count > 0) {
    ErodeParams* e = &s->erode;
    for (int i = b->limit_count; i < ERODE_LIMITS; i++)
      e->limit_depth[i] = e->limit_first[i] = e->limit_second[i] = 0;
    // The surface's limit count is only overwritten when limits were given, so defaults survive
    // otherwise.
    e->limit_count = b->limit_count;
  }
}

// False when the table was already full or has just become full, telling the caller to stop
// feeding lines; the builder is reset for the next surface.
static bool add_tile(TileinfoBuilder* b) {
  if (b->count >= SURFACE_MAX) return false;
  finish_curves(b);
  b->out[b->count++] = b->current;
  surface_defaults(&b->current);
  b->friction_count = b->roll_count = b->roost_count = b->limit_count = 0;
  b->have_name = false;
  return b->count < SURFACE_MAX;
}

// ---------------------------------------------------------------------------
// Lines
// ---------------------------------------------------------------------------

static void set_texture(TileinfoBuilder* b, const char* value) {
  b->current.texture = (int)load_texture(value);
  b->current.texture_file = texture_file_name(value);
  // The texture names the surface only until a name line is seen; a later name line replaces it.
  if (!b->have_name) cut_name(b->current.name, value);
}

bool tileinfo_line(TileinfoBuilder* b, const char* line) {
  // Counted before any early return, so blank lines still advance the number used in warnings.
  g_line = ++b->line;
  // Once SURFACE_MAX surfaces are stored, every further line is refused.
  if (b->count >= SURFACE_MAX) return false;
  const char* p = line;
  while (*p && std::strchr(" \t\r\n", *p)) p++;
  if (!*p) return true;
  const char* k = p;
  while (*p && !std::strchr(" \t\r\n", *p)) p++;
  char key[1024];
  // Keys longer than 1023 characters are cut; the warning shows at most 950 of them.
  size_t klen = (size_t)(p - k) < sizeof key - 1 ? (size_t)(p - k) : sizeof key - 1;
  std::memcpy(key, k, klen);
  key[klen] = 0;
  while (*p == ' ' || *p == '\t') p++;
  char value[4096];
  // The value is the rest of the line after the key's spaces and tabs, trailing blanks included,
  // cut at 4095 characters.
  size_t vlen = std::strcspn(p, "\r\n");
  if (vlen >= sizeof value) vlen = sizeof value - 1;
  std::memcpy(value, p, vlen);
  value[vlen] = 0;

  if (std::strcmp(key, "addtile") == 0) return add_tile(b);
  if (std::strcmp(key, "name") == 0) {
    cut_name(b->current.name, value);
    b->have_name = true;
  } else if (std::strcmp(key, "texture") == 0) {
    set_texture(b, value);
  } else if (std::strcmp(key, "friction") == 0) {
    read_friction(b, value);
  } else if (std::strcmp(key, "slip_function") == 0) {
    read_slip_function(b, value);
  } else if (std::strcmp(key, "roll_resist") == 0) {
    read_roll(b, value);
  } else if (std::strcmp(key, "roost") == 0) {
    read_roost(b, value);
  } else if (std::strcmp(key, "erode_limit") == 0) {
    read_limit(b, value);
  } else if (!erode_single(b, key, value)) {
    warnf("Unknown identifier '%.950s'", key);
  }
  return true;
}

// Old tracks: "friction shallow deep texture" or a texture name alone.
bool texturelist_line(TileinfoBuilder* b, const char* line) {
  g_line = ++b->line;
  if (b->count >= SURFACE_MAX) return false;
  const char* p = line;
  while (*p && std::strchr(" \t\r\n\f\v", *p)) p++;
  if (!*p) return true;
  float c = 1.0f, shallow = 5.0f, deep = 15.0f;
  int used = 0;
  // The trailing space in the format lets %n count the whitespace after the third number, and used
  // > 0 shows %n was reached. "0.8 3 10 grass.png" gives c 0.8, shallow 3, deep 10, name
  // "grass.png"; "grass.png" alone fails and keeps the defaults.
  if (std::sscanf(p, "%f %f %f %n", &c, &shallow, &deep, &used) == 3 && used > 0) {
    p += used;
    // If any of the three numbers is out of range, all three fall back together.
    if (!within(c, 0, FRICTION_MAX) || !within(shallow, 0, ROLL_RESIST_MAX) || !within(deep, 0, ROLL_RESIST_MAX)) {
      console_printf("texturelist warning: line %d: bad numbers '%.100s'\n", g_line, line);
      c = 1.0f;
      shallow = 5.0f;
      deep = 15.0f;
    }
  } else {
    c = 1.0f;
    shallow = 5.0f;
    deep = 15.0f;
  }
  char name[1024];
  size_t n = std::strcspn(p, "\r\n");
  while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\t')) n--;
  if (n >= sizeof name) n = sizeof name - 1;
  std::memcpy(name, p, n);
  name[n] = 0;
  SurfaceTile* s = &b->current;
  surface_defaults(s);
  // Every friction point gets the same coefficient, so the friction stays constant at every speed.
  for (int i = 0; i < FRICTION_POINTS; i++) {
    s->friction[i].coefficient = c;
    s->roll[i].shallow = shallow;
    s->roll[i].deep = deep;
  }
  s->roost[0].type = ROOST_ROOST;
  set_texture(b, name);
  // Each line makes exactly one surface.
  return add_tile(b);
}
