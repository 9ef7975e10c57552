// The rut recorder of one wheel: each tic's ground contact becomes a sample
// (a push direction and strength at the contact point), up to 16 samples
// or 1 ft of travel become one stroke point, and up to 64 points become
// one erode message. Runs only on the machine that simulates the bike; its
// floats need not match other machines, the messages carry the result.
#include <cmath>
#include <cstring>

#include "track/deform_local.h"
#include "track/track.h"

namespace {

const float SAMPLE_SPACING = 1.0f;    // ft of travel one point sums up at most
const float STROKE_SPREAD = 64.0f;    // ft, widest step range of one message
const float STEP_MAX = 1023.0f;       // ft, step beyond which the header can't reach
const int32_t IDLE_TICS = 64;         // a stroke waits this long for more
const float MIN_PUSH_SQUARED = 1.0f / 1024.0f;

struct Sample {
  float x, z;  // contact point (ft)
  float a, b;  // push direction x strength, length 0.125..1
};

float length2(float x, float z) { return std::sqrt(x * x + z * z); }

// The horizontal push of the wheel on the ground, from the contact force
// scaled by speed, slip, lateral and front factors; false when too weak.
bool wheel_sample(const WheelTouch* t, bool is_front, Sample* out) {
  const ErodeParams* p = &surface_get(surface_at(t->point[0], t->point[2]))->erode;
  float n[3];
  terrain_normal(t->point[0], t->point[2], n);
  const float* v = t->velocity;
  float flat = length2(v[0], v[2]);
  // A wheel moving straight up or down has no heading: no lateral part.
  float hx = flat > 0 ? v[0] / flat : 0, hz = flat > 0 ? v[2] / flat : 0;
  float lx = -hz, lz = hx;
  float speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  float speed_factor = ramp01(speed, p->off_speed, p->on_speed);
  const float* f = t->force;
  float nn = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
  float nf = n[0] * f[0] + n[1] * f[1] + n[2] * f[2];
  float along = nn > 0 ? nf / nn : 0;
  // Tangential force F_t = F - n (n.F)/(n.n); only x and z are kept.
  float gx = (f[0] + (-n[0] * along) * p->project_to_ground) * speed_factor;
  float gz = (f[2] + (-n[2] * along) * p->project_to_ground) * speed_factor;
  float slip = std::sqrt(t->slip_velocity[0] * t->slip_velocity[0] + t->slip_velocity[1] * t->slip_velocity[1] +
                         t->slip_velocity[2] * t->slip_velocity[2]);
  float slip_factor = p->slip_base_scale + ramp01(slip, p->slip_lower, p->slip_upper) * (p->slip_scale - p->slip_base_scale);
  gx *= slip_factor;
  gz *= slip_factor;
  float lateral = (lx * gx + lz * gz) * (p->lateral_scale - 1);
  gx += lx * lateral;
  gz += lz * lateral;
  if (is_front) {
    gx *= p->front_scale;
    gz *= p->front_scale;
  }
  float g2 = gx * gx + gz * gz;
  if (!(g2 > p->lower * p->lower) || !(g2 > MIN_PUSH_SQUARED) || !std::isfinite(g2)) return false;
  float g = std::sqrt(g2);
  float strength = 0.875f * ramp01(g, p->lower, p->upper) + 0.125f;
  out->x = t->point[0];
  out->z = t->point[2];
  out->a = gx / g * strength;
  out->b = gz / g * strength;
  return true;
}

void stroke_clear(WheelRecorder* r) { r->point_count = 0; }

void stroke_emit(WheelRecorder* r) {
  if (r->point_count > 0) {
    uint8_t message[ERODE_MESSAGE_MAX];
    int length = erode_message_encode(r->points, r->point_count, message, nullptr);
    erode_message_dispatch(message, (size_t)length);
  }
  stroke_clear(r);
}

// Appends p; when its step would spread the stroke's steps over more than
// 64 ft on an axis (or past what the message header reaches), the stroke
// goes out first and p starts the next.
void stroke_add(WheelRecorder* r, const ErodePoint& p) {
  if (r->point_count == STROKE_POINTS) stroke_emit(r);
  if (r->point_count > 0) {
    const ErodePoint& last = r->points[r->point_count - 1];
    float d[2] = {p.x - last.x, p.z - last.z};
    float lo[2], hi[2];
    bool fits = true;
    for (int k = 0; k < 2; k++) {
      lo[k] = r->point_count == 1 ? d[k] : std::fmin(r->step_min[k], d[k]);
      hi[k] = r->point_count == 1 ? d[k] : std::fmax(r->step_max[k], d[k]);
      if (hi[k] - lo[k] > STROKE_SPREAD || !(std::fabs(d[k]) <= STEP_MAX)) fits = false;
    }
    if (fits) {
      for (int k = 0; k < 2; k++) {
        r->step_min[k] = lo[k];
        r->step_max[k] = hi[k];
      }
    } else {
      stroke_emit(r);
    }
  }
  r->points[r->point_count++] = p;
}

// The samples gathered so far become one stroke point.
void accumulator_to_point(WheelRecorder* r, int32_t clock) {
  if (r->samples == 0) return;
  float k = 1.0f / (float)r->samples;
  ErodePoint p = {r->sum_x * k, r->sum_z * k, r->sum_a * k, r->sum_b * k, r->samples};
  stroke_add(r, p);
  r->sum_x = r->sum_z = r->sum_a = r->sum_b = 0;
  r->samples = 0;
  r->change_clock = clock;
}

void accumulate(WheelRecorder* r, const Sample& s, int32_t clock) {
  float d = r->samples > 0 ? length2(s.x - r->last_x, s.z - r->last_z) : 0;
  r->last_x = s.x;
  r->last_z = s.z;
  if (r->samples >= STROKE_SAMPLES || !(r->distance + d < SAMPLE_SPACING)) {
    bool full = r->samples >= STROKE_SAMPLES;
    float rest = d + r->distance - SAMPLE_SPACING;
    accumulator_to_point(r, clock);
    r->distance = !full && rest < SAMPLE_SPACING && rest > 0 ? rest : 0;
  } else {
    r->distance += d;
  }
  r->sum_x += s.x;
  r->sum_z += s.z;
  r->sum_a += s.a;
  r->sum_b += s.b;
  r->samples++;
  r->change_clock = clock;
}

// Nothing new for more than 64 tics: what was gathered goes out.
void idle_flush(WheelRecorder* r, int32_t clock) {
  if (r->point_count == 0 && r->samples == 0) return;
  if (clock - r->change_clock <= IDLE_TICS) return;
  accumulator_to_point(r, clock);
  stroke_emit(r);
  wheel_recorder_clear(r);
}

}  // namespace

void wheel_recorder_clear(WheelRecorder* r) { std::memset(r, 0, sizeof *r); }

void erode_record_wheel(WheelRecorder* r, const WheelTouch* touch, bool is_front, int32_t clock) {
  Sample s;
  if (touch->depth > 0 && wheel_sample(touch, is_front, &s)) accumulate(r, s, clock);
  else idle_flush(r, clock);
}
