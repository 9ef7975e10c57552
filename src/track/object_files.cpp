// The billboards and statues files of a track folder: read at the load,
// written back by the editor. Reading stops at the first record that does
// not match; a record with numbers no track could mean is skipped with a
// warning.
#include <strings.h>

#include "core/core.h"
#include "files/files.h"
#include "track/objects_local.h"
#include "track/track.h"

// The match ignores case, so "NULL" and "Null" also give nullptr. name_or_null writes "null" back,
// so a missing name survives a write and a read.
const char* null_name(const char* name) { return strcasecmp(name, "null") == 0 ? nullptr : name; }

static bool numbers_ok(const float* v, int n, const char* what) {
  for (int i = 0; i < n; i++)
    if (!object_number_ok(v[i])) {
      console_printf("Warning: %s with a bad number skipped", what);
      return false;
    }
  return true;
}

int billboards_read_stream(Stream* s) {
  if (!objects.created) objects_create();
  // The count before the file is recorded so that billboards_write saves only the billboards from
  // this file onward.
  objects.first_file_billboard = objects.billboards.count;
  int n = 0;
  float v[5];
  char texture[1024];
  // A record that does not scan all six fields ends the loop. Everything after the first malformed
  // record is ignored.
  while (stream_scan(s, "[ %f %f %f ] %f %f %1023s ", &v[0], &v[1], &v[2], &v[3], &v[4], texture) == 6) {
    // A record with bad numbers is skipped but reading continues, and it is not counted in the
    // returned total.
    if (!numbers_ok(v, 5, "billboard")) continue;
    billboard_create(v[0], v[1], v[2], v[3], v[4], null_name(texture));
    n++;
  }
  return n;
}

int statues_read_stream(Stream* s) {
  if (!objects.created) objects_create();
  objects.first_file_statue = objects.statues.count;
  int n = 0;
  float v[4];
  char model[1024], texture[1024], shape[1024];
  while (stream_scan(s, "[ %f %f %f ] %f %1023s %1023s %1023s ", &v[0], &v[1], &v[2], &v[3], model, texture,
                     shape) == 7) {
    // The heading may be large (a facing size's exponent); statue_create caps it.
    if (!numbers_ok(v, 3, "statue")) continue;
    // Only the low end and NaN are rejected here. A large heading is capped by checked_heading
    // inside statue_create.
    if (std::isnan(v[3]) || v[3] < -OBJECT_REACH) {
      console_printf("Warning: statue with a bad heading skipped");
      continue;
    }
    statue_create(v[0], v[1], v[2], v[3], null_name(model), null_name(texture), null_name(shape));
    n++;
  }
  return n;
}

static void read_file(const char* path, int (*reader)(Stream*)) {
  Stream* s = stream_open(path, "r");
  if (!s) return;
  reader(s);
  stream_close(s);
}

void billboards_read(const char* path) { read_file(path, billboards_read_stream); }
void statues_read(const char* path) { read_file(path, statues_read_stream); }

static const char* name_or_null(const char* name) { return name ? name : "null"; }

bool billboards_write(const char* path) {
  Stream* s = stream_open(path, "w");
  if (!s) {
    console_message("Can't open 'billboards'");
    return false;
  }
  for (int i = objects.first_file_billboard; i < billboard_count(); i++) {
    const Billboard* b = billboard_at(i);
    // Billboards created without a texture, such as the ones roost particles own, have no name and
    // are not written.
    if (!b->texture_name) continue;
    stream_print(s, "[%f %f %f] %f %f ", b->position[0], b->height, b->position[2], b->size, b->width);
    const uint8_t* c = b->colour;
    // A tint that is not white is written as "#rrggbb#name", which billboard_tint parses on the
    // next read. Alpha is not saved.
    if (c[0] != 255 || c[1] != 255 || c[2] != 255)
      stream_print(s, "#%02x%02x%02x#%s\n", c[0], c[1], c[2], b->texture_name);
    else
      stream_print(s, "%s\n", b->texture_name);
  }
  return stream_close(s);
}

bool statues_write(const char* path) {
  Stream* s = stream_open(path, "w");
  if (!s) {
    console_message("Can't open 'statues'");
    return false;
  }
  for (int i = objects.first_file_statue; i < statue_count(); i++) {
    const Statue* t = statue_at(i);
    stream_print(s, "[%f %f %f] %f %s %s %s\n", t->position[0], t->height, t->position[2], t->heading,
                 name_or_null(t->model_file), name_or_null(t->texture_file), name_or_null(t->shape_file));
  }
  return stream_close(s);
}
