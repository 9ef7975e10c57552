// Collision shapes: spheres on the frame, forks, swingarm, wheels and rider
// touching the ground, statues and other bikes.
#include <cmath>
#include <vector>

#include "bike/bike_local.h"
#include "gfx/gfx.h"
#include "track/track.h"

// Shape contacts with the ground are stiff enough to hold a fallen bike and
// soft enough not to bounce it.
static const double GROUND_SPRING = 2500, GROUND_DAMPING = 250;

void sphere_world(dBodyID body, const ShapeSphere* s, double out[3]) {
  double c[3] = {s->center[0], s->center[1], s->center[2]};
  body_point_world(body, c, out);
}

// Ground contacts of one body's shape; true when any sphere touched.
static bool shape_ground_contacts(Bike* bike, int body_index, bool* rider_upside_down_hit) {
  const Shape* shape = bike->shapes[body_index];
  if (!shape) return false;
  dBodyID body = bike->bodies[body_index];
  // Parts well clear of the ground, which is nearly always, skip the
  // per-sphere tests.
  const dReal* at = dBodyGetPosition(body);
  float reach = shape->bounding_radius;
  if (at[1] - reach > ground_max_height((float)at[0], (float)at[2], reach)) return false;
  bool touched = false;
  for (int i = 0; i < shape->sphere_count; i++) {
    const ShapeSphere* s = &shape->spheres[i];
    double c[3];
    sphere_world(body, s, c);
    if (c[1] - s->radius > ground_max_height((float)c[0], (float)c[2], s->radius)) continue;
    float centre[3] = {(float)c[0], (float)c[1], (float)c[2]};
    GroundContact g;
    if (!terrain_sphere_contact(centre, s->radius, &g)) continue;
    double pos[3] = {g.point[0], g.point[1], g.point[2]}, n[3] = {g.normal[0], g.normal[1], g.normal[2]};
    contact_joint_add(body, nullptr, dContactApprox1, s->friction, GROUND_SPRING, GROUND_DAMPING, pos, n, g.depth,
                      nullptr, nullptr);
    touched = true;
  }
  if (touched && body_index == BODY_RIDER) {
    double up[3], v[3];
    body_axis(body, 1, up);
    body_velocity(body, v);
    if (up[1] < 0 && dot3(v, v) > 25) *rider_upside_down_hit = true;
  }
  return touched;
}

// Grip falls off as an arcade bike leans, so it slides instead of flipping.
static float friction_scale(const Bike* bike) {
  if (!bike->arcade) return 1;
  return 1 - 0.375f * clampf(4 * std::fabs(lean_angle(bike)) / (float)M_PI, 0, 1);
}

int bike_ground_contacts(Bike* bike) {
  float scale = friction_scale(bike);
  int any = tire_contact(bike, WHEEL_FRONT, scale);
  any |= tire_contact(bike, WHEEL_REAR, scale);
  bool upside_down = false;
  any |= shape_ground_contacts(bike, BODY_FRAME, &upside_down);
  static const int kTouchDown[] = {BODY_FORK_UPPER, BODY_FORK_LOWER, BODY_SWINGARM, BODY_RIDER};
  for (int b : kTouchDown) {
    if (shape_ground_contacts(bike, b, &upside_down)) {
      any = 1;
      bike->touched_down = true;
    }
  }
  if (upside_down && !bike->arcade) rider_crash(bike);
  return any;
}

// ---------------------------------------------------------------------------
// Sphere against sphere
// ---------------------------------------------------------------------------

// The spring of one sphere pair is capped so that deep overlaps separate
// gently.
static const double MAX_PUSH = 2500;

// True when the spheres overlap; fills the contact between them.
bool sphere_pair(SpherePair* p) {
  double ra = p->a->radius, rb = p->b->radius, dv[3];
  sub3(p->pb, p->pa, dv);
  double dist2 = dot3(dv, dv), reach = ra + rb;
  if (!(dist2 < reach * reach)) return false;
  double rmin = ra < rb ? ra : rb;
  p->forceless = dist2 < 1.0 / 256 && dist2 < rmin * rmin / 256;
  if (p->forceless) return true;
  double dist = std::sqrt(dist2);
  p->depth = reach - dist;
  for (int i = 0; i < 3; i++) {
    p->normal[i] = dv[i] / dist;
    p->point[i] = p->pa[i] + p->normal[i] * (ra - p->depth / 2);
  }
  p->k = std::fmin(p->a->spring, p->b->spring);
  p->d = std::fmin(p->a->damping, p->b->damping);
  p->mu = std::fmin(p->a->friction, p->b->friction);
  if (p->k * p->depth > MAX_PUSH) p->k = MAX_PUSH / p->depth;
  return true;
}

int bike_static_shape_contacts(Bike* bike, const Shape* shape, const float position[3], const float rotation[9]) {
  if (!bike_solid(bike) || !shape) return 0;
  int bits = 0;
  SpherePair p;
  for (int part = 0; part < BIKE_BODIES; part++) {
    const Shape* sa = bike->shapes[part];
    if (!sa) continue;
    dBodyID ba = bike->bodies[part];
    for (int j = 0; j < shape->sphere_count; j++) {
      p.b = &shape->spheres[j];
      const float* c = p.b->center;
      for (int k = 0; k < 3; k++)
        p.pb[k] = position[k] + rotation[3 * k] * c[0] + rotation[3 * k + 1] * c[1] + rotation[3 * k + 2] * c[2];
      for (int i = 0; i < sa->sphere_count; i++) {
        p.a = &sa->spheres[i];
        sphere_world(ba, p.a, p.pa);
        if (!sphere_pair(&p)) continue;
        bits |= 1 << part;
        if (p.forceless) continue;
        // The statue stays put: the bike is pushed back along the line
        // from the statue's sphere to its own.
        double n[3] = {-p.normal[0], -p.normal[1], -p.normal[2]};
        contact_joint_add(ba, nullptr, dContactApprox1, p.mu, p.k, p.d, p.point, n, p.depth, nullptr, nullptr);
      }
    }
  }
  return bits;
}

// Every solid statue within reach of the bike's frame. A statue's
// orientation holds its axes as rows; the shape test wants the matrix that
// carries the statue's frame into the world, its transpose.
int bike_statue_contacts(Bike* bike) {
  if (!bike_solid(bike)) return 0;
  float p[3];
  bike_frame_position(bike, p);
  int near[64];
  int n = statues_near(p, STATUE_NEAR_RANGE, near, 64);
  int bits = 0;
  for (int i = 0; i < n; i++) {
    Statue* s = statue_at(near[i]);
    if (!s->shape) continue;
    float r[9];
    for (int a = 0; a < 3; a++)
      for (int b = 0; b < 3; b++) r[3 * a + b] = s->orientation[3 * b + a];
    int touched = bike_static_shape_contacts(bike, s->shape, s->position, r);
    if (touched) s->hit_tic = physics.tic;
    bits |= touched;
  }
  return bits;
}
