// ".qm" models.
#include "fuzz.h"
#include "gfx/gfx.h"

// Silences logging once, before libFuzzer runs any input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_quiet_log();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Whatever the parse returns, null included, goes straight to model_free.
  model_free(model_parse((const char*)data, size, "fuzz.qm"));
  return 0;
}
