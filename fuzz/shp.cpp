// ".shp" collision shapes: what loads is a shape the physics can take.
#include <cmath>

#include "fuzz.h"
#include "gfx/gfx.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_quiet_log();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Shape* s = shape_parse((const char*)data, size, "fuzz.shp");
  if (s) {
    for (int i = 0; i < s->sphere_count; i++) {
      const ShapeSphere& b = s->spheres[i];
      if (!(b.radius > 0 && b.radius <= 100) || !std::isfinite(b.spring) || !std::isfinite(b.damping)) std::abort();
    }
    if (!std::isfinite(s->bounding_radius)) std::abort();
  }
  shape_free(s);
  return 0;
}
