// timing_gates: a timing that reads as valid is one the lap counting can
// use: gates finite, every lap entry naming a gate that exists.
#include <cmath>

#include "fuzz.h"
#include "race/race.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_quiet_log();
  return 0;
}

static Timing parsed;  // large: kept out of the stack

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!timing_gates_parse((const char*)data, size, "fuzz/timing_gates", &parsed)) return 0;
  if (parsed.gate_count < 1 || parsed.gate_count > TIMING_GATES_MAX) std::abort();
  if (parsed.first_count + parsed.normal_count > LAP_SEQUENCE_MAX) std::abort();
  for (int i = 0; i < parsed.first_count + parsed.normal_count; i++) {
    int gate = parsed.sequence[i] % UNCOUNTED_GATE;
    if (parsed.sequence[i] < 0 || gate >= parsed.gate_count) std::abort();
  }
  for (int i = 0; i < parsed.gate_count; i++) {
    const TimingGate& g = parsed.gates[i];
    if (!std::isfinite(g.centre[0] + g.centre[2] + g.radius + g.direction[0] + g.direction[2])) std::abort();
  }
  return 0;
}
