// One erode queue entry applied to the ground: the wheel's push digs an
// outer and an inner rut at its point and the dug material lands at the
// deposit point, up to 2 ft (erode_displacement) away against the push,
// volume for volume. Slope and depth limits keep ruts from digging
// through hills or down without end.
#include <cmath>
#include <cstdio>

#include "core/core.h"
#include "track/deform_local.h"
#include "track/terrain_local.h"
#include "track/track.h"

namespace {

// The first and second dig factors at depth e below the as-loaded ground,
// interpolated between the surface's erode limits.
void limit_factors(const ErodeParams* p, float e, float* first, float* second) {
  int m = p->limit_count < ERODE_LIMITS ? p->limit_count : ERODE_LIMITS;
  if (m < 1) {
    *first = *second = 1;  // no limits: dig without end
    return;
  }
  float f = 0;
  if (m >= 2 && !(e < p->limit_depth[0])) {
    f = (float)(m - 1);
    for (int i = 1; i < m; i++) {
      if (!(e < p->limit_depth[i])) continue;
      float span = p->limit_depth[i] - p->limit_depth[i - 1];
      f = (float)(i - 1) + (span > 0 ? (e - p->limit_depth[i - 1]) / span : 0);
      break;
    }
  }
  int i0 = (int)std::floor(f), i1 = i0 + 1;
  i0 = i0 < 0 ? 0 : (i0 > m - 1 ? m - 1 : i0);
  i1 = i1 < 0 ? 0 : (i1 > m - 1 ? m - 1 : i1);
  float t = f - std::floor(f);
  *first = p->limit_first[i0] + (p->limit_first[i1] - p->limit_first[i0]) * t;
  *second = p->limit_second[i0] + (p->limit_second[i1] - p->limit_second[i0]) * t;
}

// Which of an erode value pair would divide by zero; null when none.
const char* divisor_fault(const ErodeParams* e) {
  if (e->on_speed == e->off_speed) return "erode_on_speed equal to erode_off_speed";
  if (e->slip_upper == e->slip_lower) return "erode_slip_upper equal to erode_slip_lower";
  if (e->upper == e->lower) return "erode_upper equal to erode_lower";
  if ((!(e->radius > 0) && e->depth != 0) || (!(e->inner_radius > 0) && e->inner_depth != 0))
    return "an erode radius of 0";
  int m = e->limit_count < ERODE_LIMITS ? e->limit_count : ERODE_LIMITS;
  for (int i = 1; i < m; i++)
    if (!(e->limit_depth[i] > e->limit_depth[i - 1])) return "equal erode_limit depths";
  return nullptr;
}

}  // namespace

int erode_params_check(const SurfaceTile* table, int count) {
  int faulty = 0;
  const char* first_name = nullptr;
  const char* first_fault = nullptr;
  for (int i = 0; i < count; i++) {
    const char* fault = divisor_fault(&table[i].erode);
    if (!fault) continue;
    if (faulty++ == 0) {
      first_name = table[i].name;
      first_fault = fault;
    }
  }
  if (faulty > 0)
    console_printf("tileinfo warning: surface '%.47s' has %s (%d surface%s); its ruts treat that ratio as a step",
                   first_name, first_fault, faulty, faulty == 1 ? "" : "s");
  return faulty;
}

// Every step in the float order written here (see deform_local.h).
void erode_entry_apply(const ErodePoint& p, float rate) {
  const ErodeParams* e = &surface_get(surface_at(p.x, p.z))->erode;
  float c = std::sqrt(p.a * p.a + p.b * p.b);
  float strength = clamp_or_low((c - 0.125f) * 8.0f / 7.0f, 0, 1);
  float h = strength * e->displacement;
  // A push of length 0 has no direction: the material stays where it is.
  float qx = p.x, qz = p.z;
  if (c > 0) {
    qx = p.x - p.a / c * h;
    qz = p.z - p.b / c * h;
  }
  float g = terrain_height(p.x, p.z), k = terrain_height(qx, qz);
  float rise = k - g;
  if (rise > h * e->max_slope || rise < h * e->min_slope) return;
  float s = rate / 2048.0f;
  if (rise < 0 && h > 0) s = s * (1 + (g - k) / h * e->downhill_scale);
  float depth = terrain_height_in(terrain.loaded_heights, p.x, p.z) - g;
  float first, second;
  limit_factors(e, depth, &first, &second);
  double outer = terrain_brush_add(p.x, p.z, e->radius, -(first * s * e->depth) * (float)p.n);
  double inner = terrain_brush_add(p.x, p.z, e->inner_radius, -(second * s * e->inner_depth));
  // Without an outer radius the inner brush's reach takes the deposit.
  float spread = e->radius > 0 ? e->radius : e->inner_radius;
  terrain_brush_deposit(qx, qz, spread, -(outer + inner));
}
