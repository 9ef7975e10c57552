// Tile maps: the first byte gives the grid size and the surface count, the
// rest is the map.
#include "fuzz.h"
#include "track/terrain_local.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_quiet_log();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (!terrain_alloc(data[0] & 3, 2.0f)) std::abort();
  terrain.surface_count = 1 + (data[0] >> 2);
  fuzz_with_stream(data + 1, size - 1, "tilemap", [](Stream* s) {
    if (!tilemap_read_stream(s)) return;
    for (int i = 0; i < terrain.tiles * terrain.tiles; i++)
      if (terrain.tilemap[i] >= terrain.surface_count) std::abort();
  });
  terrain_free();
  return 0;
}
