// Private to bike drawing: small vector arithmetic, the rider's skeleton and
// the per-slot drawing record (resolved textures, the number plate).
#pragma once

#include <cmath>

#include "gfx/gfx.h"

struct Vec3 {
  double x, y, z;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double length(Vec3 a) { return std::sqrt(dot(a, a)); }

// A body's pose: world = rotation (row-major) x local + position.
struct Frame {
  Vec3 position;      // ft
  double rotation[9];  // row-major, local to world
};
Vec3 frame_to_world(const Frame& f, Vec3 local);
Vec3 frame_to_local(const Frame& f, Vec3 world);
Vec3 frame_vector_to_local(const Frame& f, Vec3 world);

// The rider's joints, in the rider body's frame. Index 0 is the left side
// (negative x).
struct RiderSkeleton {
  Vec3 shoulder[2], elbow[2], hand[2];
  Vec3 hip[2], knee[2], foot[2];
};

struct Bike;
// The two-bone solution, also in gfx.h: ik_two_bone.
// The rider's rest pose the body model was made in (the default bike).
void rider_bind_skeleton(RiderSkeleton* s);
// The rider's joints this frame: hands on the grips, feet where the rider
// simulation put them.
void rider_skeleton(const Bike* bike, RiderSkeleton* s);
// The nine bones that carry the bind skeleton to the posed one.
void rider_bones(const RiderSkeleton& bind, const RiderSkeleton& posed, ModelPose* pose);
// The neck, where the head model's origin sits, in the rider's frame.
Vec3 rider_neck(const Bike* bike);
