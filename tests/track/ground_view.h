// Shared by the ground's GL tests and its benchmark: a camera record looking
// from a point along a heading and pitch, and the projection and modelview
// the scene would set for it.
#pragma once

#include <GL/gl.h>

#include <cmath>

#include "gfx/gfx.h"
#include "track/track.h"

// Heading in radians from +x towards +z, pitch in radians (negative: down).
inline SceneCamera ground_camera(double x, double y, double z, double heading, double pitch, float fov = 110) {
  SceneCamera c = {};
  c.eye[0] = x, c.eye[1] = y, c.eye[2] = z;
  double f[3] = {std::cos(heading) * std::cos(pitch), std::sin(pitch), std::sin(heading) * std::cos(pitch)};
  double r[3] = {-f[2], 0, f[0]};  // forward x world up
  double rl = std::sqrt(r[0] * r[0] + r[2] * r[2]);
  r[0] /= rl, r[2] /= rl;
  double u[3] = {r[1] * f[2] - r[2] * f[1], r[2] * f[0] - r[0] * f[2], r[0] * f[1] - r[1] * f[0]};
  for (int k = 0; k < 3; k++) {
    c.axes[k] = r[k];
    c.axes[3 + k] = u[k];
    c.axes[6 + k] = -f[k];
  }
  c.fov = fov;
  c.first_person_slot = -1;
  return c;
}

// The projection and view the scene sets, with the lighting's default
// near and far planes.
inline void ground_projection(const SceneCamera& c, int width, int height, double near = 0.25, double far = 5000) {
  projection_set(width, height, c.fov, near, far);
  view_matrix_load(c, true);
}

// One frame of ground: sky-coloured clear, depth test, back faces culled.
inline void ground_frame(const SceneCamera& c, int width, int height) {
  glClearColor(0.196078f, 0.6f, 0.8f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  ground_projection(c, width, height);
  terrain_draw(c);
}
