// Posing the rider: arms from the shoulders to the grips on the bars, legs
// from the hips to the feet, each solved as a two-bone chain, and the nine
// bones of the rider's body model that carry the bind pose to that pose.
#include <algorithm>

#include "bike/bike.h"
#include "gfx/bike_draw_local.h"

enum { POSE_NECK = 0, POSE_SHOULDERS = 3, POSE_HIPS = 9, POSE_GRIPS = 15, POSE_PEGS = 21, POSE_LIMBS = 27 };
enum { BONE_TORSO, BONE_LEFT_UPPER_ARM, BONE_LEFT_THIGH = 5, RIDER_BONES = 9 };

static Vec3 v3(const double* p) { return {p[0], p[1], p[2]}; }
static Vec3 v3f(const float* p) { return {p[0], p[1], p[2]}; }

// Any unit vector square to the unit vector a.
static Vec3 perpendicular(Vec3 a) {
  Vec3 other = std::fabs(a.x) < 0.6 ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
  Vec3 p = cross(a, other);
  return p * (1 / length(p));
}

bool ik_two_bone(const double root_in[3], const double target_in[3], double a, double b, const double hint_in[3],
                 double middle_out[3]) {
  Vec3 root = v3(root_in), to = v3(target_in) - root, off = v3(hint_in) - root;
  double reach = length(to);
  bool reachable = reach <= 0.95 * (a + b);
  double d = std::min(reach, 0.95 * (a + b));
  // A target on the root gives no direction: take the hint's, then straight down.
  Vec3 axis = reach > 1e-9 ? to * (1 / reach) : length(off) > 1e-9 ? off * (1 / length(off)) : Vec3{0, -1, 0};
  // Closer than |a - b| the chain can't fold far enough: the middle joint
  // lies on the axis, and a zero distance divides nothing.
  double g = d > 1e-9 ? (a * a + d * d - b * b) / (2 * d) : a;
  g = std::clamp(g, -a, a);
  double h = std::sqrt(std::max(a * a - g * g, 0.0));
  Vec3 side = off - axis * dot(off, axis);
  Vec3 bend = length(side) > 1e-9 ? side * (1 / length(side)) : perpendicular(axis);
  Vec3 m = root + axis * g + bend * h;
  middle_out[0] = m.x, middle_out[1] = m.y, middle_out[2] = m.z;
  return reachable && d >= std::fabs(a - b);
}

static Vec3 solve(Vec3 root, Vec3 target, double a, double b, Vec3 hint) {
  double r[3] = {root.x, root.y, root.z}, t[3] = {target.x, target.y, target.z}, h[3] = {hint.x, hint.y, hint.z}, m[3];
  ik_two_bone(r, t, a, b, h, m);
  return v3(m);
}

Vec3 frame_to_world(const Frame& f, Vec3 p) {
  const double* r = f.rotation;
  return Vec3{r[0] * p.x + r[1] * p.y + r[2] * p.z, r[3] * p.x + r[4] * p.y + r[5] * p.z,
              r[6] * p.x + r[7] * p.y + r[8] * p.z} + f.position;
}
Vec3 frame_vector_to_local(const Frame& f, Vec3 v) {
  const double* r = f.rotation;
  return {r[0] * v.x + r[3] * v.y + r[6] * v.z, r[1] * v.x + r[4] * v.y + r[7] * v.z, r[2] * v.x + r[5] * v.y + r[8] * v.z};
}
Vec3 frame_to_local(const Frame& f, Vec3 p) { return frame_vector_to_local(f, p - f.position); }

static Vec3 pose_point(const BikeModel* m, int index, int side) { return v3f(&m->rider_pose[index + 3 * side]); }

// The limbs, given the hands and feet in the rider's frame; up is the
// world's up seen from the rider.
static void solve_limbs(const BikeModel* m, const float drop[2], Vec3 up, RiderSkeleton* s) {
  const float* limbs = &m->rider_pose[POSE_LIMBS];
  for (int i = 0; i < 2; i++) {
    double out = i == 0 ? -0.5 : 0.5;
    s->shoulder[i] = pose_point(m, POSE_SHOULDERS, i);
    s->hip[i] = pose_point(m, POSE_HIPS, i);
    // Elbows out and back, the lower shoulder's elbow dropping as the bike
    // leans; knees out and forward (z points backwards).
    Vec3 arm_hint = s->shoulder[i] + Vec3{out, 0, 2} - up * (1 + 1.5 * drop[i]);
    s->elbow[i] = solve(s->shoulder[i], s->hand[i], limbs[0], limbs[1], arm_hint);
    s->knee[i] = solve(s->hip[i], s->foot[i], limbs[2], limbs[3], s->hip[i] + Vec3{out, 0, -2});
  }
}

// The rest pose the body model was made in: the default bike at rest, hands
// on its grips and feet on its pegs.
void rider_bind_skeleton(RiderSkeleton* s) {
  const BikeModel* m = bike_model(BIKE_DEFAULT_MODEL);
  Vec3 rider = v3f(m->rider_position), head = v3f(m->steering_head), frame = v3f(m->frame_position);
  for (int i = 0; i < 2; i++) {
    s->hand[i] = head + pose_point(m, POSE_GRIPS, i) - rider;
    s->foot[i] = frame + pose_point(m, POSE_PEGS, i) - rider;
  }
  const float level[2] = {0, 0};
  solve_limbs(m, level, Vec3{0, 1, 0}, s);
}

static Frame body_frame(dBodyID body) {
  const dReal* p = dBodyGetPosition(body);
  const dReal* r = dBodyGetRotation(body);  // 3 x 4
  Frame f{{p[0], p[1], p[2]}, {}};
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) f.rotation[3 * i + j] = r[4 * i + j];
  return f;
}

void rider_skeleton(const Bike* bike, RiderSkeleton* s) {
  const BikeModel* m = bike->info;
  Frame rider = body_frame(bike->bodies[BODY_RIDER]);
  Frame fork = body_frame(bike->bodies[BODY_FORK_UPPER]);
  Frame frame = body_frame(bike->bodies[BODY_FRAME]);
  // Feet are set by the rider's first tic; until then they stand on the pegs.
  bool feet_set = false;
  for (int i = 0; i < 6; i++) feet_set |= (&bike->feet[0][0])[i] != 0;
  double shoulder_height[2];
  for (int i = 0; i < 2; i++) {
    s->hand[i] = frame_to_local(rider, frame_to_world(fork, pose_point(m, POSE_GRIPS, i)));
    Vec3 foot = feet_set ? v3f(bike->feet[i]) : frame_to_world(frame, pose_point(m, POSE_PEGS, i));
    s->foot[i] = frame_to_local(rider, foot);
    shoulder_height[i] = frame_to_world(rider, pose_point(m, POSE_SHOULDERS, i)).y;
  }
  float drop[2];
  for (int i = 0; i < 2; i++) drop[i] = (float)std::max(shoulder_height[1 - i] - shoulder_height[i], 0.0);
  solve_limbs(m, drop, frame_vector_to_local(rider, Vec3{0, 1, 0}), s);
}

// Columns: along the bone, the normal of the limb's bending plane, and their
// cross product.
static void bone_axes(Vec3 from, Vec3 to, Vec3 plane_normal, Vec3 out[3]) {
  Vec3 u = to - from;
  double n = length(u);
  u = n > 1e-9 ? u * (1 / n) : Vec3{0, -1, 0};
  Vec3 w = plane_normal - u * dot(plane_normal, u);
  double wn = length(w);
  w = wn > 1e-9 ? w * (1 / wn) : perpendicular(u);
  out[0] = u, out[1] = w, out[2] = cross(u, w);
}

// One bone from its bind segment to its posed segment: R = F_pose F_bind^T.
static void set_bone(ModelPose* pose, int bone, const Vec3 bind[3], const Vec3 posed[3], Vec3 bind_from,
                     Vec3 posed_from) {
  float* r = &pose->rotations[9 * bone];
  for (int col = 0; col < 3; col++)
    for (int row = 0; row < 3; row++) {
      double sum = 0;
      for (int k = 0; k < 3; k++) {
        const Vec3& pk = posed[k];
        const Vec3& bk = bind[k];
        double pr = row == 0 ? pk.x : row == 1 ? pk.y : pk.z;
        double bc = col == 0 ? bk.x : col == 1 ? bk.y : bk.z;
        sum += pr * bc;
      }
      r[3 * col + row] = (float)sum;
    }
  float* c = &pose->centres[3 * bone];
  float* t = &pose->translations[3 * bone];
  c[0] = (float)bind_from.x, c[1] = (float)bind_from.y, c[2] = (float)bind_from.z;
  t[0] = (float)posed_from.x, t[1] = (float)posed_from.y, t[2] = (float)posed_from.z;
}

static Vec3 plane_of(Vec3 root, Vec3 middle, Vec3 end) { return cross(middle - root, end - middle); }

// Both bones of one limb (root -> middle -> end).
static void set_limb(ModelPose* pose, int first_bone, const Vec3 bind[3], const Vec3 posed[3]) {
  Vec3 nb = plane_of(bind[0], bind[1], bind[2]), np = plane_of(posed[0], posed[1], posed[2]);
  for (int k = 0; k < 2; k++) {
    Vec3 fb[3], fp[3];
    bone_axes(bind[k], bind[k + 1], nb, fb);
    bone_axes(posed[k], posed[k + 1], np, fp);
    set_bone(pose, first_bone + k, fb, fp, bind[k], posed[k]);
  }
}

void rider_bones(const RiderSkeleton& bind, const RiderSkeleton& posed, ModelPose* pose) {
  pose->bone_count = RIDER_BONES;
  const Vec3 identity[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  set_bone(pose, BONE_TORSO, identity, identity, Vec3{0, 0, 0}, Vec3{0, 0, 0});
  for (int i = 0; i < 2; i++) {
    const Vec3 arm_b[3] = {bind.shoulder[i], bind.elbow[i], bind.hand[i]};
    const Vec3 arm_p[3] = {posed.shoulder[i], posed.elbow[i], posed.hand[i]};
    set_limb(pose, BONE_LEFT_UPPER_ARM + 2 * i, arm_b, arm_p);
    const Vec3 leg_b[3] = {bind.hip[i], bind.knee[i], bind.foot[i]};
    const Vec3 leg_p[3] = {posed.hip[i], posed.knee[i], posed.foot[i]};
    set_limb(pose, BONE_LEFT_THIGH + 2 * i, leg_b, leg_p);
  }
}

Vec3 rider_neck(const Bike* bike) { return pose_point(bike->info, POSE_NECK, 0); }
