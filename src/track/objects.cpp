// The object stores of a track: billboards and statues in creation order
// and the 8 x 8 grid of statue indices, made empty at each load and freed
// with the track.
#include <cstring>

#include "core/core.h"
#include "gfx/gfx.h"
#include "track/objects_local.h"
#include "track/track.h"

ObjectStores objects;

// Freeing first means a second call drops everything stored so far. created is set only after
// every array is ready.
void objects_create() {
  objects_free();
  array_init(&objects.billboards, sizeof(Billboard));
  array_init(&objects.statues, sizeof(Statue));
  for (GrowArray& cell : objects.grid) array_init(&cell, sizeof(int));
  objects.created = true;
}

void objects_free() {
  if (!objects.created) return;
  // Each statue's pose buffers are freed before the array that holds their pointers is freed.
  for (int i = 0; i < objects.statues.count; i++) {
    Statue* s = statue_at(i);
    mem_free(s->pose_centres);
    mem_free(s->pose_translations);
    mem_free(s->pose_rotations);
  }
  array_free(&objects.billboards);
  array_free(&objects.statues);
  for (GrowArray& cell : objects.grid) array_free(&cell);
  // Flaggers and roost particles are freed along with the stores, because roost particles index
  // billboards in this store.
  flaggers_free();
  roost_particles_free();
  // Resetting to a zero value sets created to false and both file-start indices to 0.
  objects = ObjectStores{};
}

int billboard_count() { return objects.billboards.count; }
Billboard* billboard_at(int index) { return (Billboard*)array_at(&objects.billboards, index); }
int billboard_file_first() { return objects.first_file_billboard; }
int statue_file_first() { return objects.first_file_statue; }
int statue_count() { return objects.statues.count; }
Statue* statue_at(int index) { return (Statue*)array_at(&objects.statues, index); }
const char* statue_model_file(int index) { return statue_at(index)->model_file; }

static int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

const char* billboard_tint(const char* name, uint8_t colour[3]) {
  // The name must have '#' at positions 0 and 7. For example, "#ff8000#tree.png" sets the colour
  // to (255, 128, 0) and returns "tree.png".
  if (!name || name[0] != '#' || std::strlen(name) < 8 || name[7] != '#') return name;
  uint8_t c[3];
  for (int k = 0; k < 3; k++) {
    int hi = hex_digit(name[1 + 2 * k]), lo = hex_digit(name[2 + 2 * k]);
    // colour is written only after all three bytes parse, so one bad digit leaves colour
    // untouched.
    if (hi < 0 || lo < 0) return name;
    c[k] = (uint8_t)(hi * 16 + lo);
  }
  std::memcpy(colour, c, 3);
  return name + 8;
}

int billboard_create(float x, float height, float z, float size, float width, const char* texture) {
  if (!objects.created) objects_create();
  Billboard b = {};
  // All four bytes are set to 255, so an untinted billboard is opaque white.
  std::memset(b.colour, 255, 4);
  const char* name = billboard_tint(texture, b.colour);
  b.position[0] = x;
  // position[1] is the absolute height, while height stays relative to the ground for
  // billboards_write.
  b.position[1] = (terrain_loaded() ? terrain_height(x, z) : 0.0f) + height;
  b.position[2] = z;
  b.height = height;
  b.size = size;
  b.width = width;
  // A null or "null" texture gives no name and a texture handle of 0.
  b.texture_name = name ? pool_string(name) : nullptr;
  b.texture = name ? load_texture(name) : 0;
  array_append(&objects.billboards, &b);
  return objects.billboards.count - 1;
}
