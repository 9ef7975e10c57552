// The erode message: a stroke of up to 64 points packed into 17 bytes for
// the first point and 4 bytes for each further one (little-endian):
//
//   0      type 1
//   1-8    smallest x step, smallest z step, largest x step, largest z step
//          (16 bits each over -1024..1024 ft)
//   9-14   first point x, z (24 bits each over 0..world size)
//   15-16  first point a and b (6 bits each) with the sample count's low
//          and high two bits
//   then   per point: x step byte, z step byte (over the smallest..largest
//          step), a byte, b byte (as bytes 15 and 16)
//
// Steps are taken from the previous point as the decoder rebuilds it, so
// sender and receivers follow the same coordinates and rounding never adds
// up along a stroke. A sample count of 16 has no room in 4 bits: it is sent
// as 0, a count no wheel makes, so counts 1 to 15 read the same everywhere.
#include <cmath>

#include "track/deform_local.h"
#include "track/track.h"

namespace {

const float STEP_MARGIN = 1.0f / 16.0f;  // ft the step bounds are widened by
const double STEP_LIMIT = 1024.0;        // ft, largest step the header holds
const double STEP_LEVELS = 65535.0;
const double POSITION_LEVELS = 16777215.0;
const double STEP_BYTE_LEVELS = 255.0;

double clampd(double v, double lo, double hi) { return v > lo ? (v < hi ? v : hi) : lo; }

unsigned step_quantise(float v) {
  return (unsigned)std::lround((clampd(v, -STEP_LIMIT, STEP_LIMIT) + STEP_LIMIT) / (2 * STEP_LIMIT) * STEP_LEVELS);
}
// Decoded step bounds stay doubles: a double rounded to float and widened
// again is a step an optimiser has been seen to skip, and then sender and
// receiver would not follow the same coordinates.
double step_value(unsigned q) { return q / STEP_LEVELS * (2 * STEP_LIMIT) - STEP_LIMIT; }

unsigned position_quantise(float x, float world) {
  if (!(world > 0)) return 0;
  return (unsigned)std::lround(clampd(x, 0, world) / world * POSITION_LEVELS);
}
float position_value(unsigned q, float world) { return (float)((double)world * q / POSITION_LEVELS); }

// a in -1..1 to 6 bits, truncating: 64 levels, the top one folded into 63.
unsigned direction_quantise(float a) {
  unsigned q = (unsigned)(clampd(((double)a + 1) / 2, 0, 1) * 64);
  return q > 63 ? 63 : q;
}
float direction_value(unsigned q) { return (float)(2.0 * q / 64 - 1); }

unsigned step_byte(double d, double lo, double hi) {
  if (!(hi > lo)) return 0;
  return (unsigned)std::lround((clampd(d, lo, hi) - lo) / (hi - lo) * STEP_BYTE_LEVELS);
}
float step_apply(float previous, double lo, double hi, unsigned q) {
  return (float)((double)previous + lo + (hi - lo) * q / STEP_BYTE_LEVELS);
}

void put16(uint8_t* out, unsigned v) {
  out[0] = (uint8_t)v;
  out[1] = (uint8_t)(v >> 8);
}
void put24(uint8_t* out, unsigned v) {
  put16(out, v);
  out[2] = (uint8_t)(v >> 16);
}
unsigned get16(const uint8_t* in) { return in[0] | (unsigned)in[1] << 8; }
unsigned get24(const uint8_t* in) { return get16(in) | (unsigned)in[2] << 16; }

// The a and b bytes of a point, carrying the sample count's bits.
void put_direction(uint8_t* out, const ErodePoint& p) {
  unsigned n = p.n < 1 ? 1 : (p.n > STROKE_SAMPLES ? STROKE_SAMPLES : p.n);
  unsigned bits = n & 15;  // 16 goes as 0
  out[0] = (uint8_t)(direction_quantise(p.a) << 2 | (bits & 3));
  out[1] = (uint8_t)(direction_quantise(p.b) << 2 | (bits >> 2));
}
void get_direction(const uint8_t* in, ErodePoint* p) {
  p->a = direction_value(in[0] >> 2);
  p->b = direction_value(in[1] >> 2);
  unsigned bits = (in[0] & 3) | (in[1] & 3) << 2;
  p->n = bits == 0 ? STROKE_SAMPLES : (int32_t)bits;
}

struct StepBounds {
  double lo[2], hi[2];  // decoded smallest and largest x and z steps (ft)
};

// Measured step bounds widened by 1/16 ft, as the header carries them.
StepBounds step_bounds(const ErodePoint* points, int count, uint8_t* header) {
  float lo[2] = {0, 0}, hi[2] = {0, 0};
  for (int i = 1; i < count; i++) {
    float d[2] = {points[i].x - points[i - 1].x, points[i].z - points[i - 1].z};
    for (int k = 0; k < 2; k++) {
      if (i == 1 || d[k] < lo[k]) lo[k] = d[k];
      if (i == 1 || d[k] > hi[k]) hi[k] = d[k];
    }
  }
  StepBounds b;
  for (int k = 0; k < 2; k++) {
    unsigned ql = step_quantise(lo[k] - STEP_MARGIN), qh = step_quantise(hi[k] + STEP_MARGIN);
    put16(header + 2 * k, ql);
    put16(header + 4 + 2 * k, qh);
    b.lo[k] = step_value(ql);
    b.hi[k] = step_value(qh);
  }
  return b;
}

// Calls f(point) for every point of a valid message in order; false for a
// malformed one.
template <typename F>
bool decode_each(const uint8_t* bytes, size_t length, F f) {
  if (!bytes || length < ERODE_MESSAGE_HEADER || bytes[0] != ERODE_MESSAGE_TYPE) return false;
  StepBounds b;
  for (int k = 0; k < 2; k++) {
    b.lo[k] = step_value(get16(bytes + 1 + 2 * k));
    b.hi[k] = step_value(get16(bytes + 5 + 2 * k));
  }
  ErodePoint p;
  p.x = position_value(get24(bytes + 9), terrain.world_size);
  p.z = position_value(get24(bytes + 12), terrain.world_size);
  get_direction(bytes + 15, &p);
  f(p);
  for (size_t at = ERODE_MESSAGE_HEADER; at + 4 <= length; at += 4) {
    p.x = step_apply(p.x, b.lo[0], b.hi[0], bytes[at]);
    p.z = step_apply(p.z, b.lo[1], b.hi[1], bytes[at + 1]);
    get_direction(bytes + at + 2, &p);
    f(p);
  }
  return true;
}

}  // namespace

int erode_message_encode(const ErodePoint* points, int count, uint8_t out[ERODE_MESSAGE_MAX], ErodePoint* sent) {
  if (count < 1) return 0;
  if (count > STROKE_POINTS) count = STROKE_POINTS;
  out[0] = ERODE_MESSAGE_TYPE;
  StepBounds b = step_bounds(points, count, out + 1);
  float world = terrain.world_size;
  unsigned qx = position_quantise(points[0].x, world), qz = position_quantise(points[0].z, world);
  put24(out + 9, qx);
  put24(out + 12, qz);
  put_direction(out + 15, points[0]);
  ErodePoint at;
  at.x = position_value(qx, world);
  at.z = position_value(qz, world);
  get_direction(out + 15, &at);
  if (sent) sent[0] = at;
  int length = ERODE_MESSAGE_HEADER;
  for (int i = 1; i < count; i++, length += 4) {
    uint8_t* o = out + length;
    o[0] = (uint8_t)step_byte((double)points[i].x - at.x, b.lo[0], b.hi[0]);
    o[1] = (uint8_t)step_byte((double)points[i].z - at.z, b.lo[1], b.hi[1]);
    put_direction(o + 2, points[i]);
    at.x = step_apply(at.x, b.lo[0], b.hi[0], o[0]);
    at.z = step_apply(at.z, b.lo[1], b.hi[1], o[1]);
    get_direction(o + 2, &at);
    if (sent) sent[i] = at;
  }
  return length;
}

int erode_message_decode(const uint8_t* bytes, size_t length, ErodePoint* out, int capacity) {
  int count = 0;
  bool ok = decode_each(bytes, length, [&](const ErodePoint& p) {
    if (count < capacity) out[count] = p;
    count++;
  });
  if (!ok) return -1;
  return count < capacity ? count : capacity;
}

void erode_queue_push_message(const uint8_t* bytes, size_t length) {
  decode_each(bytes, length, [](const ErodePoint& p) { erode_queue_append(p); });
}

// Single-player: straight into the local queue. In a server's race the
// client protocol will send it instead and apply only what the server
// hands back.
void erode_message_dispatch(const uint8_t* bytes, size_t length) { erode_queue_push_message(bytes, length); }
