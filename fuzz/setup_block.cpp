// Bike setup files: "key=value" lines through the setup keys.
#include "files/settings.h"
#include "fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_quiet_log();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  settings_defaults();
  fuzz_with_stream(data, size, "fuzz.setup", [](Stream* s) { setup_read_stream(s); });
  return 0;
}
