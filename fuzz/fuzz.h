// Shared by the fuzz targets: each target is one reader fed libFuzzer's
// bytes, built under AddressSanitizer and UndefinedBehaviorSanitizer so that
// any bad memory access or undefined operation stops the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "files/files.h"

// The log and the console would fill a file for every input: the log goes
// nowhere while fuzzing.
inline void fuzz_quiet_log() { setenv("WEFT_LOGFILE", "/dev/null", 1); }

// Calls read(stream) on the bytes opened as a stream named name (whose
// ending picks the gzip or scrambled layer), then closes it.
template <typename F>
void fuzz_with_stream(const uint8_t* data, size_t size, const char* name, F read) {
  Stream* s = stream_open_memory(data, size, name);
  if (!s) return;
  read(s);
  stream_close(s);
}

// Everything a stream hands out, so every byte passes through its layers.
inline void fuzz_drain(Stream* s) {
  char block[512];
  while (stream_read_block(s, block, sizeof block) > 0) {
  }
}
