// The terrain's images: terrain.png as 16-bit grey, and the binary PPM and
// PGM shading and shadow images (chosen by the file's first bytes).
#include "core/core.h"
#include "fuzz.h"
#include "track/terrain_local.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_quiet_log();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bool pnm = size > 0 && data[0] == 'P';
  int channels = size > 1 && data[1] == '6' ? 3 : 1;
  fuzz_with_stream(data, size, "terrain.png", [&](Stream* s) {
    int w = 0, h = 0;
    if (pnm) {
      uint8_t* pixels = nullptr;
      if (pnm_read_stream(s, channels, &pixels, &w, &h)) mem_free(pixels);
    } else {
      uint16_t* pixels = nullptr;
      if (png_read_grey16_stream(s, &pixels, &w, &h)) mem_free(pixels);
    }
  });
  return 0;
}
