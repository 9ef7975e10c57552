// Private joins between the deformation files: the queue's append, one
// queue entry's dig and deposit, and the clamps they share.
#pragma once

#include "track/track.h"

// Determinism: the erode step and the message decoder give the same floats
// on every machine because they use only IEEE-754 single and double
// operations (+, -, x, /, sqrt, floor, ceil, all exactly rounded), in the
// order the code writes them, never a library function that may round
// differently (pow, exp, sin ...). The build turns off, for these files
// and the height queries, the fusing of a multiply and an add into one
// instruction and the vectorisers (-ffp-contract=off, -fno-tree-vectorize,
// -fno-tree-slp-vectorize, see CMakeLists.txt: GCC 12's SLP vectoriser was
// seen to skip a rounding to float in the message decoder), and
// FLT_EVAL_METHOD 0 (checked below) keeps every float a float. The message
// round-trip test compares the sender's and the receiver's points bit for
// bit.
#include <cfloat>
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must not be carried out in wider registers");

// v clamped to [lo, hi]; a NaN becomes lo, so no NaN passes on.
inline float clamp_or_low(float v, float lo, float hi) { return v > lo ? (v < hi ? v : hi) : lo; }

// (v - lo) / (hi - lo) clamped to [0, 1]. With hi == lo the ratio is a step
// from 0 to 1 at hi, instead of a division by zero.
inline float ramp01(float v, float lo, float hi) {
  if (hi == lo) return v >= hi ? 1.0f : 0.0f;
  return clamp_or_low((v - lo) / (hi - lo), 0.0f, 1.0f);
}

// Appends one entry; false when the queue is full (the point is dropped).
bool erode_queue_append(const ErodePoint& p);
// One entry's dig at its point and deposit beside it, with rate r.
void erode_entry_apply(const ErodePoint& p, float rate);
