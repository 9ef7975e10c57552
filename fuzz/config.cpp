// The configuration file: every line through the setting records.
#include "files/settings.h"
#include "fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_quiet_log();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  settings_defaults();
  config_parse((const char*)data, size);
  return 0;
}
