// terrain.hf: the header, and the grid it describes when it is small.
#include <cmath>

#include "fuzz.h"
#include "track/terrain_local.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_quiet_log();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_with_stream(data, size, "terrain.hf", [](Stream* s) {
    HeightHeader h;
    if (terrain_read_header(s, &h)) return;
    // What the header lets through must build a grid whose numbers stay
    // finite (large grids are left out to keep runs fast).
    if (h.n > 6) return;
    if (!terrain_alloc(h.n, h.spacing)) std::abort();
    float range = h.max_height - h.min_height;
    if (!std::isfinite(range) || !std::isfinite(terrain.world_size)) std::abort();
    terrain_free();
  });
  return 0;
}
