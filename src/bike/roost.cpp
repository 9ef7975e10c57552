// Roost: dirt thrown by a slipping tyre. Each touching wheel throws
// particles of its surface's roost types from the contact point, back along
// the tyre's slip and up at an angle that flattens as the slip grows.
#include <algorithm>
#include <cmath>

#include "bike/bike_local.h"
#include "core/core.h"
#include "core/launch.h"
#include "track/track.h"

namespace {

// Sideways scatter of the throw: a front tyre throws in a narrow fan, the
// rear one sprays wide.
constexpr float FRONT_SPREAD = (float)M_PI / 8;
constexpr float REAR_SPREAD = 2 * (float)M_PI;
constexpr float SPREAD_SHARE = 0.125f;   // share of the spread angle used either side
constexpr float RANDOMIZE_SCALE = 0.1f;  // ft/s of random velocity per unit of "randomize"
constexpr float LIFT = 0.1f;             // ft above the contact point where dirt leaves the tyre

float uniform() { return (float)(random_next() * (1.0 / 4294967296.0)); }

// Particles for one roost type: n x count / 10, the fraction by chance.
int particle_count(int n, float count) {
  float k = n * count / 10.0f;
  if (!(k > 0)) return 0;
  k = std::min(k, (float)ROOST_PARTICLES);
  int whole = (int)k;
  return whole + (uniform() < k - whole ? 1 : 0);
}

void throw_velocity(const RoostType* r, const float slip[3], float speed, float spread, float out[3]) {
  float span = r->fast_speed - r->slow_speed;
  float t = span > 0 ? std::clamp((speed - r->slow_speed) / span, 0.0f, 1.0f) : 1.0f;
  float elevation = r->slow_angle + t * (r->fast_angle - r->slow_angle);
  float heading = std::atan2(slip[2], slip[0]) + (uniform() - 0.5f) * 2 * SPREAD_SHARE * spread;
  float s = speed * r->vscale * (0.5f + 0.5f * uniform());
  out[0] = s * std::cos(elevation) * std::cos(heading);
  out[1] = s * std::sin(elevation);
  out[2] = s * std::cos(elevation) * std::sin(heading);
  for (int k = 0; k < 3; k++) out[k] += (uniform() - 0.5f) * 2 * r->randomize * RANDOMIZE_SCALE;
}

void wheel_roost(const ContactRecord* c, int n, float spread) {
  if (!(c->depth > 0)) return;
  const float* v = c->point_velocity;
  float speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (!std::isfinite(speed)) return;
  const SurfaceTile* surface = surface_get(surface_at(c->point[0], c->point[2]));
  float from[3];
  for (int k = 0; k < 3; k++) from[k] = c->point[k] + c->normal[k] * LIFT;
  for (const RoostType& r : surface->roost) {
    if (r.type == ROOST_UNUSED || speed < r.slip_threshold) continue;
    for (int i = particle_count(n, r.count); i > 0; i--) {
      float velocity[3];
      throw_velocity(&r, v, speed, spread, velocity);
      if (!roost_spawn(from, velocity, &r)) return;  // every particle is flying
    }
  }
}

}  // namespace

void bike_roost(Bike* bike) {
  int density = render_params.roost_frequency;
  if (density <= 0 || !terrain_loaded()) return;
  int n = density / 100 + ((int)(random_next() % 100) < density % 100 ? 1 : 0);
  if (n <= 0) return;
  wheel_roost(&bike->contacts[WHEEL_FRONT], n, FRONT_SPREAD);
  wheel_roost(&bike->contacts[WHEEL_REAR], n, REAR_SPREAD);
}
