// gzip-compressed data files, read through the stream's inflating layer.
#include "fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_quiet_log();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_with_stream(data, size, "fuzz.gz", fuzz_drain);
  return 0;
}
