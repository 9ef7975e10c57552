// The keycam camera: a smooth flight through the camera keyframes. The
// position runs along a cubic Hermite curve through the keyframes (tangents
// scaled to each segment's length in time), the rotation along the same
// curve in quaternion space, the field of view straight from one keyframe
// to the next.
#include <algorithm>
#include <cmath>

#include "core/game.h"

// Tangent term of the neighbouring interval, scaled to this interval's
// length in time; nothing where the neighbouring interval is empty.
static double scaled(double difference, double span, double neighbour_span) {
  return neighbour_span != 0 ? difference * span / neighbour_span : 0;
}

// One component from p1 (u = 0) to p2 (u = 1), p0 and p3 the components of
// the keyframes around them, t the four tics.
static double hermite(const double p[4], const double t[4], double u) {
  double span = t[2] - t[1];
  double m1 = 0.5 * ((p[2] - p[1]) + scaled(p[1] - p[0], span, t[1] - t[0]));
  double m2 = 0.5 * ((p[2] - p[1]) + scaled(p[3] - p[2], span, t[3] - t[2]));
  return p[1] + m1 * u + (3 * (p[2] - p[1]) - 2 * m1 - m2) * u * u + (m1 + m2 + 2 * (p[1] - p[2])) * u * u * u;
}

static double dot4(const double a[4], const double b[4]) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
}

// q and -q are the same turn; the curve must not go the long way round, so
// each quaternion is taken on the side of its neighbour's, walking out from
// the segment's start.
static void same_hemisphere(double q[4][4]) {
  const int order[3][2] = {{0, 1}, {2, 1}, {3, 2}};  // {changed, neighbour}
  for (const auto& o : order)
    if (dot4(q[o[0]], q[o[1]]) < 0)
      for (int c = 0; c < 4; c++) q[o[0]][c] = -q[o[0]][c];
}

// Camera axes of a keyframe rotation. The quaternion of a yaw y and a pitch
// p is the turn about the vertical by y after the turn about x by p; a
// camera at yaw 0 looks along +z, so its x and z axes are the turned -x
// and -z. The pitch of the keyframes counts upwards (as the free camera's
// does), the opposite sense of a turn about x, so the mirror image of the
// turn through the horizontal plane is taken: (-x, y, -z, w).
static void axes_from_quaternion(const double q[4], double axes[9]) {
  double n = std::sqrt(dot4(q, q));
  double x = 0, y = 0, z = 0, w = 1;  // a zero quaternion holds no turn: level, yaw 0
  if (n > 1e-12 && std::isfinite(n)) x = -q[0] / n, y = q[1] / n, z = -q[2] / n, w = q[3] / n;
  // Columns of the rotation matrix: the turned x, y and z axes.
  double cx[3] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)};
  double cy[3] = {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)};
  double cz[3] = {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)};
  for (int i = 0; i < 3; i++) axes[i] = -cx[i], axes[3 + i] = cy[i], axes[6 + i] = -cz[i];
}

static void key_pose(const CameraKey& k, double eye[3], double axes[9], double* fov) {
  for (int i = 0; i < 3; i++) eye[i] = k.position[i];
  axes_from_quaternion(k.rotation, axes);
  *fov = k.fov;
}

bool keycam_pose(const CameraKey* keys, int count, double c, double eye[3], double axes[9], double* fov) {
  if (!keys || count <= 0) return false;
  int i = 0;
  while (i < count && keys[i].tic <= c) i++;
  if (i == 0 || i == count) {
    key_pose(keys[i == 0 ? 0 : count - 1], eye, axes, fov);
    return true;
  }
  const CameraKey* k[4] = {&keys[std::max(i - 2, 0)], &keys[i - 1], &keys[i], &keys[std::min(i + 1, count - 1)]};
  double t[4], p[4], q[4][4];
  for (int j = 0; j < 4; j++) t[j] = k[j]->tic;
  double u = t[2] == t[1] ? 1 : std::clamp((c - t[1]) / (t[2] - t[1]), 0.0, 1.0);
  for (int axis = 0; axis < 3; axis++) {
    for (int j = 0; j < 4; j++) p[j] = k[j]->position[axis];
    eye[axis] = hermite(p, t, u);
  }
  for (int j = 0; j < 4; j++)
    for (int c4 = 0; c4 < 4; c4++) q[j][c4] = k[j]->rotation[c4];
  same_hemisphere(q);
  double r[4];
  for (int c4 = 0; c4 < 4; c4++) {
    for (int j = 0; j < 4; j++) p[j] = q[j][c4];
    r[c4] = hermite(p, t, u);
  }
  axes_from_quaternion(r, axes);
  *fov = k[1]->fov + (k[2]->fov - k[1]->fov) * u;
  return true;
}

CameraKey keycam_key_from_angles(const float position[3], double yaw, double pitch, double fov, int tic) {
  CameraKey k = {};
  for (int i = 0; i < 3; i++) k.position[i] = position[i];
  double cy = std::cos(yaw / 2), sy = std::sin(yaw / 2), cp = std::cos(pitch / 2), sp = std::sin(pitch / 2);
  k.rotation[0] = cy * sp;
  k.rotation[1] = sy * cp;
  k.rotation[2] = -sy * sp;
  k.rotation[3] = cy * cp;
  k.fov = fov;
  k.tic = tic;
  return k;
}
