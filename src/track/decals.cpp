// Decals: pictures laid onto the ground (start boxes, painted lines, logos),
// read from the track's decals file with the terrain and baked into the
// ground textures.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/core.h"
#include "files/files.h"
#include "gfx/gfx.h"
#include "track/terrain_draw_local.h"

DecalList decals;

// Decals further than this from the track (ft), or bigger, are refused:
// they could only be typing mistakes, and would make every bake test them.
constexpr float DECAL_REACH = 1.0e6f;

void decal_release(Decal* d) {
  mem_free(d->name);
  d->name = nullptr;
}

void decals_clear() {
  for (Decal& d : decals.items) decal_release(&d);
  decals.items.clear();
}

// Reasons a record that scanned cannot be used, or null.
static const char* decal_fault(float x, float z, float angle, float size, float aspect) {
  if (!std::isfinite(x) || !std::isfinite(z) || !std::isfinite(angle) || std::fabs(x) > DECAL_REACH ||
      std::fabs(z) > DECAL_REACH || std::fabs(angle) > DECAL_REACH)
    return "position or angle out of range";
  // Both divide a ground position when the decal is sampled.
  if (!(size > 0) || !(aspect > 0) || size > DECAL_REACH || size * aspect > DECAL_REACH) return "no area";
  return nullptr;
}

int decals_parse(Stream* s, const char* file_name, const DecalSource& source, std::vector<Decal>* out) {
  int record = 0;
  for (;;) {
    float x, z, angle, size, aspect;
    char name[1024];
    int got = stream_scan(s, "[ %f %f ] %f %f %f %1023s ", &x, &z, &angle, &size, &aspect, name);
    if (got == STREAM_EOF) break;
    record++;
    if (got < 6) {
      console_printf("Warning: bad decal record %d in '%.900s'; later decals ignored", record, file_name);
      break;
    }
    if (const char* fault = decal_fault(x, z, angle, size, aspect)) {
      console_printf("Warning: decal %d in '%.900s' dropped: %s", record, file_name, fault);
      continue;
    }
    Decal d = {};
    d.x = x, d.z = z, d.angle = angle, d.size = size, d.aspect = aspect;
    d.sin_a = std::sin(angle), d.cos_a = std::cos(angle);
    if (!source.load(name, &d)) continue;  // a decal without its picture is dropped
    size_t len = std::strlen(name);
    d.name = (char*)alloc_or_die(len + 1);
    std::memcpy(d.name, name, len + 1);
    out->push_back(d);
    loading_tick("Loading decals");
  }
  return (int)out->size();
}

// Pixels for baking in software (the texture too, for baking on the card).
static bool load_decal_picture(const char* name, Decal* d) {
  d->pixels = load_image(name, &d->width, &d->height);
  d->texture = d->pixels && gl_caps.probed ? load_texture(name) : 0;
  return d->pixels != nullptr;
}

bool decals_read(const char* folder) {
  decals_clear();
  char name[VFS_PATH_MAX];
  std::snprintf(name, sizeof name, "@%s/decals", folder);
  Stream* s = stream_open(name, "rb");
  if (!s) return false;
  loading_show("Loading decals", true);
  decals_parse(s, name, DecalSource{load_decal_picture}, &decals.items);
  stream_close(s);
  loading_done("Loading decals");
  return true;
}

bool decals_present() { return !decals.items.empty(); }

bool decals_write(const char* prefix) {
  char name[VFS_PATH_MAX];
  std::snprintf(name, sizeof name, "%s/decals", prefix);
  Stream* s = stream_open(name, "wb");
  if (!s) {
    console_message("Can't open 'decals'");
    return false;
  }
  for (const Decal& d : decals.items) stream_print(s, "[%f %f] %f %f %f %s\n", d.x, d.z, d.angle, d.size, d.aspect, d.name);
  return stream_close(s);
}

void decal_bounds(const Decal& d, float* x0, float* z0, float* x1, float* z1) {
  // Half-extents of the turned rectangle along x and z, in cells.
  float hw = 0.5f * d.size * d.aspect, hd = 0.5f * d.size;
  float ex = std::fabs(d.cos_a) * hw + std::fabs(d.sin_a) * hd;
  float ez = std::fabs(d.sin_a) * hw + std::fabs(d.cos_a) * hd;
  float s = terrain.spacing;
  *x0 = (d.x - ex) / s, *x1 = (d.x + ex) / s;
  *z0 = (d.z - ez) / s, *z1 = (d.z + ez) / s;
}

bool decal_texel(const Decal& d, float x_ft, float z_ft, const uint8_t** rgba) {
  float dx = x_ft - d.x, dz = z_ft - d.z;
  // Into the decal's own frame: width along its x, size along its z.
  float lx = dx * d.cos_a + dz * d.sin_a, lz = -dx * d.sin_a + dz * d.cos_a;
  float u = lx / (d.size * d.aspect) + 0.5f, v = lz / d.size + 0.5f;
  if (!(u >= 0 && u < 1 && v >= 0 && v < 1) || !d.pixels) return false;
  int px = (int)(u * d.width), py = (int)(v * d.height);
  px = px >= d.width ? d.width - 1 : px;
  py = py >= d.height ? d.height - 1 : py;
  *rgba = d.pixels + 4 * ((size_t)px + (size_t)d.width * py);
  return true;
}
