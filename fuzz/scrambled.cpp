// Scrambled data files, plain and gzip-compressed inside (the first byte
// picks which; the rest is the file).
#include "fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_quiet_log();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char* name = data[0] & 1 ? "fuzz.gz.scram" : "fuzz.scram";
  fuzz_with_stream(data + 1, size - 1, name, fuzz_drain);
  return 0;
}
