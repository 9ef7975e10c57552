// Bike against bike: the spheres of two bikes' shapes push each other apart
// with springs and dampers, and the near pairs of a whole field are found
// by a sweep.
//
// The push is a force rather than a contact joint: a joint would tie the
// two bikes into one solver island, and the exact solver's cost grows with
// the cube of an island's size, so one crowded start gate would stall the
// race. Forces keep every bike its own island whatever the pack.
#include <algorithm>
#include <cmath>
#include <vector>

#include "bike/bike_local.h"
#include "gfx/gfx.h"

// The touching sphere pairs of the pair of bikes under test.
struct Touch {
  SpherePair p;
  dBodyID a, b;  // the bodies the spheres belong to
};
static std::vector<Touch> g_touches;

// Each touching sphere pair pushes with the spheres' spring on the depth
// and their damper on the closing speed, along the normal at the contact
// point. Being forces added before the step (not solved with it), they are
// only stable within limits set by what they push: with n pairs touching,
// the dampers together may at most stop the closing within one tic, and
// the springs together may turn it round over no fewer than STIFF_TICS
// tics. The push only ever pushes: a damper that pulled while the spheres
// part would glue rubbing bikes together.
//
// The force goes to each bike's frame at the contact point, not to the
// part that touched: a light part that turns freely (a wheel on its axle,
// the fork on the steering head) would be spun up by a force sized for a
// whole bike. The part follows its frame through the joints.
static const double STIFF_TICS = 4;

// The bike taken as one rigid body for a push: its centre of mass and the
// inverse of its inertia about it, in world axes (row-major 3 x 3). The
// joints are stiff enough for this to be close over one tic.
struct BikeInertia {
  double centre[3];   // ft
  double inverse[9];  // 1 / (slug ft^2)
};

static bool invert3(const double m[9], double out[9]) {
  double c0 = m[4] * m[8] - m[5] * m[7], c1 = m[5] * m[6] - m[3] * m[8], c2 = m[3] * m[7] - m[4] * m[6];
  double det = m[0] * c0 + m[1] * c1 + m[2] * c2;
  if (!(std::fabs(det) > 0)) return false;
  out[0] = c0 / det, out[1] = (m[2] * m[7] - m[1] * m[8]) / det, out[2] = (m[1] * m[5] - m[2] * m[4]) / det;
  out[3] = c1 / det, out[4] = (m[0] * m[8] - m[2] * m[6]) / det, out[5] = (m[2] * m[3] - m[0] * m[5]) / det;
  out[6] = c2 / det, out[7] = (m[1] * m[6] - m[0] * m[7]) / det, out[8] = (m[0] * m[4] - m[1] * m[3]) / det;
  return true;
}

static void bike_inertia(const Bike* bike, BikeInertia* out) {
  double total = 0, c[3] = {0, 0, 0};
  dMass m[BIKE_BODIES];
  for (int i = 0; i < BIKE_BODIES; i++) {
    dBodyGetMass(bike->bodies[i], &m[i]);
    const dReal* p = dBodyGetPosition(bike->bodies[i]);
    for (int k = 0; k < 3; k++) c[k] += m[i].mass * p[k];
    total += m[i].mass;
  }
  for (int k = 0; k < 3; k++) out->centre[k] = c[k] / total;
  double I[9] = {0};
  for (int i = 0; i < BIKE_BODIES; i++) {
    const dReal* R = dBodyGetRotation(bike->bodies[i]);  // 3 x 4, row-major
    double d[3];
    sub3(dBodyGetPosition(bike->bodies[i]), out->centre, d);
    for (int r = 0; r < 3; r++) {
      for (int col = 0; col < 3; col++) {
        double rir = 0;  // (R I R^T)[r][col]
        for (int j = 0; j < 3; j++)
          for (int k = 0; k < 3; k++) rir += R[4 * r + j] * m[i].I[4 * j + k] * R[4 * col + k];
        I[3 * r + col] += rir + m[i].mass * ((r == col ? dot3(d, d) : 0) - d[r] * d[col]);
      }
    }
  }
  if (!invert3(I, out->inverse))
    for (double& v : out->inverse) v = 0;
}

// How easily a push along n at p moves the bike there (1/slugs): its whole
// mass for the straight part, its inertia for the turn.
static double push_inverse_mass(const Bike* bike, const BikeInertia* in, const double p[3], const double n[3]) {
  double r[3], rn[3], turn = 0;
  sub3(p, in->centre, r);
  cross3(r, n, rn);
  for (int i = 0; i < 3; i++)
    turn += rn[i] * (in->inverse[3 * i] * rn[0] + in->inverse[3 * i + 1] * rn[1] + in->inverse[3 * i + 2] * rn[2]);
  return 1 / bike->total_mass + turn;
}

// ---------------------------------------------------------------------------
// Where each bike's spheres are
// ---------------------------------------------------------------------------

// A bike's bounding sphere and the world centres of its shapes' spheres,
// worked out per part when a part is first near another bike. Within one
// sweep over the field (one pass) each bike's are worked out once and
// shared by all its pairs; a pair tested on its own gets fresh ones.
struct BikeSpheres {
  const Bike* bike;
  uint32_t pass;                             // sweep they were worked out in; 0 none
  BikeBounds bounds;
  bool ready[BIKE_BODIES];
  std::vector<double> centres[BIKE_BODIES];  // 3 per sphere (ft)
  double box[BIKE_BODIES][6];                // each part's spheres' extent: low x y z, high x y z (ft)
  bool inertia_ready;
  BikeInertia inertia;
};

static BikeSpheres g_field[BIKE_SLOTS];
static uint32_t g_pass;      // the sweep under way; 0 outside one
static uint32_t g_passes;    // sweeps so far

static void spheres_begin(const Bike* bike, BikeSpheres* out) {
  out->bike = bike;
  out->pass = g_pass;
  bike_bounds(bike, &out->bounds);
  for (int part = 0; part < BIKE_BODIES; part++) out->ready[part] = false;
  out->inertia_ready = false;
}

static const BikeInertia& spheres_inertia(BikeSpheres* s) {
  if (!s->inertia_ready) bike_inertia(s->bike, &s->inertia);
  s->inertia_ready = true;
  return s->inertia;
}

// The bike's spheres for this sweep, or worked out afresh into scratch.
static BikeSpheres* spheres_of(const Bike* bike, BikeSpheres* scratch) {
  if (g_pass && bike->slot >= 0 && bike->slot < BIKE_SLOTS) {
    BikeSpheres* s = &g_field[bike->slot];
    if (s->pass != g_pass || s->bike != bike) spheres_begin(bike, s);
    return s;
  }
  spheres_begin(bike, scratch);
  return scratch;
}

// The part's sphere centres and the box that holds its spheres.
static const double* part_centres(BikeSpheres* s, int part) {
  std::vector<double>& c = s->centres[part];
  if (!s->ready[part]) {
    const Shape* shape = s->bike->shapes[part];
    double* box = s->box[part];
    c.resize(3 * (size_t)shape->sphere_count);
    for (int k = 0; k < 3; k++) box[k] = INFINITY, box[3 + k] = -INFINITY;
    for (int i = 0; i < shape->sphere_count; i++) {
      double* at = &c[3 * i];
      double r = shape->spheres[i].radius;
      sphere_world(s->bike->bodies[part], &shape->spheres[i], at);
      for (int k = 0; k < 3; k++) {
        box[k] = at[k] - r < box[k] ? at[k] - r : box[k];
        box[3 + k] = at[k] + r > box[3 + k] ? at[k] + r : box[3 + k];
      }
    }
    s->ready[part] = true;
  }
  return c.data();
}

static bool boxes_apart(const double a[6], const double b[6]) {
  return a[0] > b[3] || a[1] > b[4] || a[2] > b[5] || b[0] > a[3] || b[1] > a[4] || b[2] > a[5];
}

static bool spheres_apart(const double pa[3], double ra, const double pb[3], double rb) {
  double d[3], reach = ra + rb;
  sub3(pb, pa, d);
  return dot3(d, d) >= reach * reach;
}

void bike_bounds(const Bike* bike, BikeBounds* out) {
  body_position(bike->bodies[BODY_FRAME], out->centre);
  double radius = 0;
  for (int part = 0; part < BIKE_BODIES; part++) {
    const Shape* shape = bike->shapes[part];
    if (!shape) continue;
    double p[3], d[3];
    body_position(bike->bodies[part], p);
    sub3(p, out->centre, d);
    radius = std::fmax(radius, length3(d) + shape->bounding_radius);
  }
  // Not a number anywhere makes the bike touch nothing.
  out->radius = std::isfinite(radius + out->centre[0] + out->centre[1] + out->centre[2]) ? radius : -1;
}

static void push_apart(BikeSpheres* ca, BikeSpheres* cb) {
  int n = 0;
  for (const Touch& t : g_touches) n += !t.p.forceless;
  if (!n) return;
  const Bike *a = ca->bike, *b = cb->bike;
  dBodyID fa = a->bodies[BODY_FRAME], fb = b->bodies[BODY_FRAME];
  const BikeInertia& in_a = spheres_inertia(ca);
  const BikeInertia& in_b = spheres_inertia(cb);
  for (const Touch& t : g_touches) {
    const SpherePair* p = &t.p;
    if (p->forceless) continue;
    double w = push_inverse_mass(a, &in_a, p->point, p->normal) + push_inverse_mass(b, &in_b, p->point, p->normal);
    double mass = 1 / (w * n);  // slugs, this pair's share
    double d = std::fmin(p->d, mass / TIC_SECONDS);
    double k = std::fmin(p->k, mass / (STIFF_TICS * STIFF_TICS * TIC_SECONDS * TIC_SECONDS));
    double va[3], vb[3], dv[3];
    point_velocity(t.a, p->pa, va);
    point_velocity(t.b, p->pb, vb);
    sub3(va, vb, dv);
    double f = dot3(dv, p->normal) * d + p->depth * k;
    if (!(f > 0)) continue;
    double force[3] = {f * p->normal[0], f * p->normal[1], f * p->normal[2]};
    if (dBodyIsEnabled(fa)) dBodyAddForceAtPos(fa, -force[0], -force[1], -force[2], p->point[0], p->point[1], p->point[2]);
    if (dBodyIsEnabled(fb)) dBodyAddForceAtPos(fb, force[0], force[1], force[2], p->point[0], p->point[1], p->point[2]);
  }
}

// ---------------------------------------------------------------------------
// One pair of bikes
// ---------------------------------------------------------------------------

// Spheres of one part whose boxes meet the other part's box (indices into
// the shape); the rest of the part cannot touch it.
static int spheres_near(const Shape* shape, const double* centres, const double other_box[6], int* out) {
  int n = 0;
  for (int i = 0; i < shape->sphere_count; i++) {
    const double* c = &centres[3 * i];
    double r = shape->spheres[i].radius;
    double box[6] = {c[0] - r, c[1] - r, c[2] - r, c[0] + r, c[1] + r, c[2] + r};
    if (!boxes_apart(box, other_box)) out[n++] = i;
  }
  return n;
}

// Every sphere of one part of bike a against one part of bike b: the
// touching pairs go on g_touches, the deepest overlap (ft) in *deepest.
static bool part_pair_contacts(BikeSpheres* ca, int part_a, BikeSpheres* cb, int part_b, double* deepest) {
  const Shape *sa = ca->bike->shapes[part_a], *sb = cb->bike->shapes[part_b];
  if (!sa || !sb) return false;
  dBodyID ba = ca->bike->bodies[part_a], bb = cb->bike->bodies[part_b];
  double a_centre[3], b_centre[3];
  body_position(ba, a_centre);
  body_position(bb, b_centre);
  if (spheres_apart(a_centre, sa->bounding_radius, b_centre, sb->bounding_radius)) return false;
  const double* centres_a = part_centres(ca, part_a);
  const double* centres_b = part_centres(cb, part_b);
  if (boxes_apart(ca->box[part_a], cb->box[part_b])) return false;
  // Only the spheres of each part that reach the other part can touch.
  static std::vector<int> near_a, near_b;
  near_a.resize((size_t)sa->sphere_count);
  near_b.resize((size_t)sb->sphere_count);
  int na = spheres_near(sa, centres_a, cb->box[part_b], near_a.data());
  if (!na) return false;
  int nb = spheres_near(sb, centres_b, ca->box[part_a], near_b.data());
  bool touched = false;
  SpherePair p;
  for (int i = 0; i < na; i++) {
    p.a = &sa->spheres[near_a[i]];
    copy3(&centres_a[3 * near_a[i]], p.pa);
    for (int j = 0; j < nb; j++) {
      p.b = &sb->spheres[near_b[j]];
      copy3(&centres_b[3 * near_b[j]], p.pb);
      if (!sphere_pair(&p)) continue;
      touched = true;
      if (p.forceless) {
        *deepest = std::fmax(*deepest, p.a->radius + p.b->radius);
      } else {
        *deepest = std::fmax(*deepest, p.depth);
      }
      g_touches.push_back({p, ba, bb});
    }
  }
  return touched;
}

// The bike that closes in on the other faster is the one that struck.
static double closing_speed(const Bike* from, const Bike* to) {
  double pa[3], pb[3], d[3], v[3];
  body_position(from->bodies[BODY_FRAME], pa);
  body_position(to->bodies[BODY_FRAME], pb);
  sub3(pb, pa, d);
  double len = length3(d);
  if (!(len > 0)) return 0;
  body_velocity(from->bodies[BODY_FRAME], v);
  return dot3(v, d) / len;
}

// A rider rubbing shoulders with another (same parts touching) briefly loses
// balance authority; one who rams another's rider loses it for longer.
static void collision_timers(Bike* a, Bike* b, bool same_kind) {
  float ua = bike_speed(a), ub = bike_speed(b);
  if (same_kind) {
    if (ua >= 10) a->collision_timer = std::fmax(a->collision_timer, 128.0f);
    if (ub >= 10) b->collision_timer = std::fmax(b->collision_timer, 128.0f);
  } else {
    bool a_struck = closing_speed(a, b) >= closing_speed(b, a);
    Bike* striker = a_struck ? a : b;
    Bike* struck = a_struck ? b : a;
    float us = a_struck ? ua : ub, uo = a_struck ? ub : ua;
    if (us >= 10 && uo >= 5 && !rider_down(struck)) {
      striker->collision_timer = std::fmax(striker->collision_timer, 192.0f);
      if (struck->collision_timer < 0) struck->collision_timer = std::fmin(struck->collision_timer, -640.0f);
    }
  }
  for (Bike* x : {a, b}) {
    x->last_bike_contact_tic = physics.tic;
    for (int i = 0; i < 4; i++) x->line_ids[i] = -1;
  }
}

// Parts of a whose bounding sphere reaches b's bounds: the only ones worth
// testing part by part.
static int parts_near(const Bike* a, const BikeBounds* b) {
  int near = 0;
  for (int part = 0; part < BIKE_BODIES; part++) {
    const Shape* shape = a->shapes[part];
    if (!shape) continue;
    double p[3];
    body_position(a->bodies[part], p);
    if (!spheres_apart(p, shape->bounding_radius, b->centre, b->radius)) near |= 1 << part;
  }
  return near;
}

// The touching parts of a (bits) against b, their deepest overlap, and the
// touching sphere pairs on g_touches.
static int pair_contacts(const Bike* a, const Bike* b, bool* same_kind, double* deepest, BikeSpheres** out_a,
                         BikeSpheres** out_b) {
  *out_a = *out_b = nullptr;
  *same_kind = false;
  *deepest = 0;
  g_touches.clear();
  if (a == b || !bike_solid(a) || !bike_solid(b)) return 0;
  static BikeSpheres scratch_a, scratch_b;
  BikeSpheres* ca = *out_a = spheres_of(a, &scratch_a);
  BikeSpheres* cb = *out_b = spheres_of(b, &scratch_b);
  if (ca->bounds.radius < 0 || cb->bounds.radius < 0) return 0;
  if (spheres_apart(ca->bounds.centre, ca->bounds.radius, cb->bounds.centre, cb->bounds.radius)) return 0;
  int near_a = parts_near(a, &cb->bounds), near_b = parts_near(b, &ca->bounds);
  if (!near_a || !near_b) return 0;
  int bits = 0;
  for (int i = 0; i < BIKE_BODIES; i++) {
    if (!(near_a & 1 << i)) continue;
    for (int j = 0; j < BIKE_BODIES; j++) {
      if (!(near_b & 1 << j) || !part_pair_contacts(ca, i, cb, j, deepest)) continue;
      bits |= 1 << i;
      if (i == j) *same_kind = true;
    }
  }
  return bits;
}

int bike_bike_contacts(Bike* a, Bike* b) {
  bool same_kind;
  double deepest;
  BikeSpheres *ca, *cb;
  int bits = pair_contacts(a, b, &same_kind, &deepest, &ca, &cb);
  if (!bits) return 0;
  push_apart(ca, cb);
  collision_timers(a, b, same_kind);
  return bits;
}

double bike_bike_overlap(const Bike* a, const Bike* b) {
  bool same_kind;
  double deepest;
  BikeSpheres *ca, *cb;
  pair_contacts(a, b, &same_kind, &deepest, &ca, &cb);
  return deepest;
}

// ---------------------------------------------------------------------------
// The whole field
// ---------------------------------------------------------------------------

namespace {

struct Extent {
  double lo, hi;  // the bounding sphere's span along x (ft)
  int slot;
};

}  // namespace

// A crowded start puts 40 bikes within a few feet of each other, but most
// pairs are still apart: each bike's bounding sphere is swept along x, and
// only the pairs whose spans meet go on to the sphere tests.
int bikes_bike_contacts(int count) {
  static Extent extents[BIKE_SLOTS];
  g_pass = ++g_passes ? g_passes : ++g_passes;  // never 0, even after wrapping
  int n = 0;
  for (int i = 0; i < count && i < BIKE_SLOTS; i++) {
    Bike* bike = &bikes[i];
    if (!bike_solid(bike)) continue;
    const BikeSpheres* s = spheres_of(bike, nullptr);
    if (s->bounds.radius < 0) continue;
    extents[n++] = {s->bounds.centre[0] - s->bounds.radius, s->bounds.centre[0] + s->bounds.radius, i};
  }
  // Sorted by the low end, ties by slot, so the pairs come in the same
  // order on every machine for the same positions.
  std::sort(extents, extents + n, [](const Extent& x, const Extent& y) {
    return x.lo < y.lo || (x.lo == y.lo && x.slot < y.slot);
  });
  int touching = 0;
  for (int i = 0; i < n; i++) {
    for (int j = i + 1; j < n && extents[j].lo <= extents[i].hi; j++) {
      int a = std::min(extents[i].slot, extents[j].slot), b = std::max(extents[i].slot, extents[j].slot);
      if (bike_bike_contacts(&bikes[a], &bikes[b])) touching++;
    }
  }
  g_pass = 0;
  return touching;
}
