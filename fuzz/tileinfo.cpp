// tileinfo and texturelist lines (the first byte picks which) into a
// surface table.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz.h"
#include "track/track.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_quiet_log();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  bool texturelist = data[0] & 1;
  static std::vector<SurfaceTile> table(SURFACE_MAX);
  static TileinfoBuilder b;
  tileinfo_begin(&b, table.data());
  std::string text((const char*)data + 1, size - 1);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    line.resize(std::strlen(line.c_str()));  // a zero byte ends a line, as in the loader
    if (!(texturelist ? texturelist_line(&b, line.c_str()) : tileinfo_line(&b, line.c_str()))) break;
    start = end + 1;
  }
  // Whatever is stored is a surface the tyres can use.
  for (int i = 0; i < b.count; i++) {
    const SurfaceTile& t = table[i];
    for (int k = 0; k < FRICTION_POINTS; k++)
      if (!std::isfinite(t.friction[k].coefficient) || std::isnan(t.friction[k].speed)) std::abort();
    for (int k = 0; k < ROLL_POINTS; k++)
      if (!std::isfinite(t.roll[k].shallow) || !std::isfinite(t.roll[k].deep)) std::abort();
  }
  return 0;
}
