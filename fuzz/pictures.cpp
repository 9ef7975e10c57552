// Pictures: PNG, PPM, PGM, the predictive formats and ".seq" sequences.
// The first byte picks the reader, the rest is the file; whatever decodes
// must have the size it claims.
#include "core/core.h"
#include "fuzz.h"
#include "gfx/image.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_quiet_log();
  return 0;
}

static bool no_png(const char*, Picture*) { return false; }

static volatile uint8_t sink;  // keeps the reads below from being dropped

static void check(const Picture& p) {
  if (!p.pixels) return;
  if (p.width < 1 || p.height < 1 || p.width > 16384 || p.height > 16384) std::abort();
  // Every byte of the picture must be readable.
  uint8_t sum = 0;
  size_t bytes = p.depth == 1 ? (size_t)p.width * p.height : mip_chain_bytes(p.width, p.height, p.depth);
  for (size_t i = 0; i < bytes; i++) sum += p.pixels[i];
  sink = sum;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Picture p{};
  char* info = nullptr;
  SeqFile seq{};
  switch (data[0] % 6) {
    case 0: read_png(data + 1, size - 1, &p, &info); break;
    case 1: read_ppm(data + 1, size - 1, &p); break;
    case 2: read_pgm(data + 1, size - 1, &p); break;
    case 3: read_q(data + 1, size - 1, 3, &p); break;
    case 4: read_q(data + 1, size - 1, 4, &p); break;
    default:
      if (!read_seq(data + 1, size - 1, no_png, &seq)) {
        for (int i = 0; i < seq.length; i++)
          if (seq.sequence[i] < 0 || seq.sequence[i] >= seq.frame_count) std::abort();
        for (int i = 0; i < seq.frame_count; i++) check(seq.frames[i]);
      }
      seq_free(&seq);
      return 0;
  }
  check(p);
  picture_free(&p);
  mem_free(info);
  return 0;
}
