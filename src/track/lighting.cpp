// The lighting file of a track: sun, ambient light, fog, the depth range,
// sky textures and lens flares. Each load starts from the defaults.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/core.h"
#include "files/files.h"
#include "gfx/gfx.h"
#include "platform/platform.h"
#include "track/terrain_local.h"
#include "track/track.h"

// The one lighting record. lighting_read fills it, and lighting_to_terrain copies part of it into
// the terrain.
Lighting lighting;

// These are the fallback texture names for each sky face, in the same order as kSkyKeys.
// lighting_textures_load uses one when a face has no name or its named texture fails to load.
static const char* const kSkyDefaults[SKY_FACES] = {"@sky-n.ppm", "@sky-e.ppm", "@sky-s.ppm", "@sky-w.ppm",
                                                    "@sky-u.ppm"};
static const char* const kSkyKeys[SKY_FACES] = {"sky_n", "sky_e", "sky_s", "sky_w", "sky_u"};

// Flare elements read since the last flare_point / flare_vector.
static LensFlare pending;

static void set3(float v[3], float a, float b, float c) { v[0] = a, v[1] = b, v[2] = c; }

void lighting_defaults() {
  // Freeing first zeroes the sky and environment handles. lighting_textures_load only loads a
  // default into a handle that is still zero, so a handle left over from an earlier track would
  // otherwise survive.
  lighting_free();
  // Each component is k = 1/sqrt(3), about 0.577, so the squares sum to 3 × 1/3 = 1 and the
  // default sun is already unit length.
  const float k = 1.0f / std::sqrt(3.0f);
  set3(lighting.sun, k, k, k);
  set3(lighting.sun_colour, 1, 1, 1);
  set3(lighting.ambient, 0.5f, 0.5f, 0.5f);
  set3(lighting.global_ambient, 0.2f, 0.2f, 0.2f);
  lighting.near_plane = 0.25f;
  lighting.far_plane = 5000;
  lighting.dynamic = false;
  for (float& c : lighting.fog_colour) c = 1;
  lighting.fog_density = 0;
  for (int f = 0; f < SKY_FACES; f++) lighting.sky_names[f][0] = 0;
  lighting.env_name[0] = 0;
  array_init(&lighting.flares, sizeof(LensFlare));
  // Flare elements read at the end of an earlier file, with no flare_point or flare_vector after
  // them, would otherwise join the first flare of this one.
  pending = LensFlare{};
}

void lighting_free() {
  array_free(&lighting.flares);
  for (unsigned& t : lighting.sky) t = 0;
  lighting.environment = 0;
}

static bool finite_all(const float* v, int n) {
  for (int i = 0; i < n; i++)
    if (!std::isfinite(v[i])) return false;
  return true;
}

// " [ %f %f %f ] " into v; a line that does not scan or holds a non-number
// leaves v as it was.
static void read_vector(const char* key, const char* value, float v[3]) {
  float t[3];
  // The line is scanned into t, not into v, so a line that scans only two numbers, such as "[1
  // 2]", warns and changes nothing.
  if (std::sscanf(value, " [ %f %f %f ]", &t[0], &t[1], &t[2]) != 3 || !finite_all(t, 3)) {
    console_printf("Warning: bad %s in lighting", key);
    return;
  }
  std::memcpy(v, t, sizeof t);
}

// To unit length, also for components whose squares overflow; false for
// the zero vector.
static bool unit_vector(float v[3]) {
  // Dividing by the largest magnitude first keeps the squares finite. For example, (3e38, 0, 4e38)
  // becomes (0.75, 0, 1), which then normalises to (0.6, 0, 0.8).
  float m = std::fmax(std::fabs(v[0]), std::fmax(std::fabs(v[1]), std::fabs(v[2])));
  if (!(m > 0)) return false;
  for (int i = 0; i < 3; i++) v[i] /= m;
  vec_normalise(v);
  return true;
}

static void read_sun(const char* value) {
  // This starts from the current sun, so a line that fails to parse leaves v equal to the old
  // direction and only re-stores it.
  float v[3] = {lighting.sun[0], lighting.sun[1], lighting.sun[2]};
  read_vector("sun_vector", value, v);
  if (unit_vector(v))
    std::memcpy(lighting.sun, v, sizeof v);
  else
    console_message("Warning: zero sun_vector in lighting, the sun stays where it was");
}

static void read_fog(const char* value) {
  float c[3], d;
  if (std::sscanf(value, " [ %f %f %f ] %f", &c[0], &c[1], &c[2], &d) != 4 || !finite_all(c, 3) ||
      !std::isfinite(d)) {
    console_message("Warning: bad fog in lighting");
    return;
  }
  std::memcpy(lighting.fog_colour, c, sizeof c);
  lighting.fog_colour[3] = 1;
  // A negative density is read as no fog, so "[0.5 0.5 0.6] -2" gives a density of 0.
  lighting.fog_density = d > 0 ? d : 0;
}

static void read_plane(const char* value, float* plane) {
  float v;
  // A bad value keeps the old plane without a warning. clamp_planes enforces the range after the
  // whole file is read.
  if (std::sscanf(value, "%f", &v) == 1 && std::isfinite(v)) *plane = v;
}

static void read_flare_element(const char* value) {
  FlareElement e = {};
  char texture[1024];
  if (std::sscanf(value, " [ %f %f ] [ %f %f %f ] %f %1023s", &e.place[0], &e.place[1], &e.colour[0], &e.colour[1],
                  &e.colour[2], &e.size, texture) != 7 ||
      !finite_all(e.place, 2) || !finite_all(e.colour, 3) || !std::isfinite(e.size)) {
    console_message("Warning: bad flare_element in lighting");
    return;
  }
  // Extra elements are dropped before their texture is loaded, so they cost no texture.
  if (pending.element_count >= FLARE_ELEMENTS) return;  // a flare keeps eight
  e.texture = load_texture(texture);
  pending.elements[pending.element_count++] = e;
}

static void end_flare(const char* key, const char* value, bool directional) {
  // This starts at the origin. A bad flare_point line still adds a flare at (0, 0, 0), while a bad
  // flare_vector line leaves a zero vector, which is rejected.
  float where[3] = {0, 0, 0};
  read_vector(key, value, where);
  if (directional && !unit_vector(where)) {
    console_message("Warning: zero flare_vector in lighting, flare dropped");
  } else {
    pending.directional = directional;
    std::memcpy(pending.where, where, sizeof where);
    array_append(&lighting.flares, &pending);
  }
  // The pending flare is cleared on both paths, so the elements after this line start a new flare.
  pending = LensFlare{};
}

static void copy_name(char* out, const char* value) {
  // The name is cut at 256 bytes, counting the terminator, so sky_names entries and env_name must
  // each hold at least that many.
  std::snprintf(out, 256, "%s", value);
}

static bool sky_line(const char* key, const char* value) {
  for (int f = 0; f < SKY_FACES; f++)
    if (!std::strcmp(key, kSkyKeys[f])) return copy_name(lighting.sky_names[f], value), true;
  if (!std::strcmp(key, "sky_env")) return copy_name(lighting.env_name, value), true;
  return false;
}

bool lighting_line(const char* line) {
  while (*line == ' ' || *line == '\t') line++;
  // The key runs to the first whitespace and the value is the trimmed rest. For example, "  fog [1
  // 1 1] 0.01\r\n" gives the key "fog" and the value "[1 1 1] 0.01".
  size_t k = std::strcspn(line, " \t\r\n");
  // A blank line returns true, so lighting_read_stream keeps reading.
  if (k == 0) return true;  // empty line
  std::string key(line, k);
  std::string value(line + k);
  while (!value.empty() && std::strchr(" \t\r\n", value.back())) value.pop_back();
  size_t lead = value.find_first_not_of(" \t");
  value = lead == std::string::npos ? "" : value.substr(lead);
  const char* v = value.c_str();
  if (key == "sun_vector") read_sun(v);
  else if (key == "sun_color") read_vector("sun_color", v, lighting.sun_colour);
  else if (key == "ambient") read_vector("ambient", v, lighting.ambient);
  else if (key == "global_ambient") read_vector("global_ambient", v, lighting.global_ambient);
  else if (key == "flare_element") read_flare_element(v);
  else if (key == "flare_point") end_flare("flare_point", v, false);
  else if (key == "flare_vector") end_flare("flare_vector", v, true);
  else if (key == "fog") read_fog(v);
  else if (key == "dynamic_lighting") lighting.dynamic = std::atoi(v) > 0;
  else if (key == "near_plane") read_plane(v, &lighting.near_plane);
  else if (key == "far_plane") read_plane(v, &lighting.far_plane);
  else if (!sky_line(key.c_str(), v)) {
    console_printf("Error reading lighting: Unknown identifier '%.950s'", key.c_str());
    // Only an unknown key returns false, and that stops lighting_read_stream. Bad values only
    // warn.
    return false;
  }
  return true;
}

// The depth range the projection can use: a near plane that keeps depth
// precision, a far plane beyond it.
static void clamp_planes() {
  float& n = lighting.near_plane;
  float& f = lighting.far_plane;
  // For example, a near plane of 0 becomes 1/1024 and one of 2 becomes 0.875. With a near plane of
  // 0.875, a far plane of 0.5 is then raised to 0.875.
  n = n < 1.0f / 1024 ? 1.0f / 1024 : (n > 0.875f ? 0.875f : n);
  f = f > 1048576 ? 1048576 : f;
  if (f < n) f = n;
}

void lighting_textures_load() {
  for (int f = 0; f < SKY_FACES; f++) {
    if (lighting.sky_names[f][0]) lighting.sky[f] = load_texture(lighting.sky_names[f]);
    // A named face that fails to load leaves the handle at 0, so the default texture is loaded for
    // it as well.
    if (!lighting.sky[f]) lighting.sky[f] = load_texture(kSkyDefaults[f]);
  }
  if (lighting.env_name[0]) lighting.environment = load_texture(lighting.env_name);
  if (!lighting.environment) lighting.environment = load_texture("@sky-env.ppm");
}

void lighting_read_stream(Stream* s) {
  // Defaults come first, so any key the file leaves out keeps its default value.
  lighting_defaults();
  char line[2048];
  while (stream_read_line(s, line, sizeof line)) {
    loading_tick("Loading lighting");
    if (!lighting_line(line)) break;
  }
  // This runs even after an unknown key stops the loop, so the planes are always in range.
  clamp_planes();
}

void lighting_read(const char* folder) {
  std::string path = std::string("@") + folder + "/lighting";
  Stream* s = stream_open(path.c_str(), "r");
  if (s) {
    loading_show("Loading lighting", true);
    lighting_read_stream(s);
    stream_close(s);
    loading_done("Loading lighting");
  } else {
    // With no lighting file, the track gets the defaults with the same plane limits.
    lighting_defaults();
    clamp_planes();
  }
  // Textures load on both paths, after the names are known.
  lighting_textures_load();
}

void lighting_to_terrain() {
  // Only the sun direction, sun colour and ambient are copied. The terrain does not receive
  // global_ambient, fog or the planes.
  std::memcpy(terrain.light.sun_direction, lighting.sun, sizeof lighting.sun);
  std::memcpy(terrain.light.sun_colour, lighting.sun_colour, sizeof lighting.sun_colour);
  std::memcpy(terrain.light.ambient, lighting.ambient, sizeof lighting.ambient);
}
