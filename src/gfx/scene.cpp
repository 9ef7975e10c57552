// One frame of the world from a camera, in the order that makes
// transparency come out right: sky, then the opaque ground, bikes and
// statues, then billboards and roost back to front, then lens flares.
#include <GL/gl.h>

#include <cmath>

#include "core/launch.h"
#include "gfx/gfx.h"
#include "gfx/scene_local.h"
#include "race/race.h"
#include "track/track.h"

SceneView scene_view;

void projection_set(int width, int height, double fov, double near_plane, double far_plane) {
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  glViewport(0, 0, width, height);
  double a = fov * M_PI / 360.0;
  double aspect = (double)width / height;
  if (aspect > 4.0 / 3.0) {
    scene_view.y = 0.75 * std::tan(a);
    scene_view.x = scene_view.y * aspect;
  } else {
    scene_view.x = std::tan(a);
    scene_view.y = scene_view.x / aspect;
  }
  scene_view.width = width;
  scene_view.height = height;
  double n = near_plane, x = scene_view.x, y = scene_view.y;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glFrustum(-x * n, x * n, -y * n, y * n, n, far_plane);
  glMatrixMode(GL_MODELVIEW);
}

void set_projection(int width, int height, float fov) {
  double n = lighting.near_plane > 0 ? lighting.near_plane : 0.25;
  double f = lighting.far_plane > n ? lighting.far_plane : 5000;
  projection_set(width, height, fov, n, f);
}

bool sphere_in_view(const SceneCamera& camera, const double centre[3], double radius) {
  double x = scene_view.x, y = scene_view.y;
  if (!(x > 0) || !(y > 0)) return true;
  double c[3] = {centre[0] - camera.eye[0], centre[1] - camera.eye[1], centre[2] - camera.eye[2]}, v[3];
  for (int i = 0; i < 3; i++) v[i] = camera.axes[3 * i] * c[0] + camera.axes[3 * i + 1] * c[1] + camera.axes[3 * i + 2] * c[2];
  // Distances from the view's side planes, through the eye with normals
  // (1, 0, x) and (0, 1, y) in (right, depth) and (up, depth) terms.
  double depth = -v[2];
  if (depth < -radius) return false;
  return std::fabs(v[0]) - depth * x <= radius * std::sqrt(1 + x * x) &&
         std::fabs(v[1]) - depth * y <= radius * std::sqrt(1 + y * y);
}

void view_matrix_load(const SceneCamera& camera, bool with_eye) {
  // Eye coordinates are the world vector's components along the camera's
  // axes: row i of the GL matrix is axis i.
  const double* r = camera.axes;
  const double m[16] = {r[0], r[3], r[6], 0, r[1], r[4], r[7], 0, r[2], r[5], r[8], 0, 0, 0, 0, 1};
  glLoadMatrixd(m);
  if (with_eye) glTranslated(-camera.eye[0], -camera.eye[1], -camera.eye[2]);
}

// The environment map looks up world directions: the shaders turn eye
// directions back into the world with the transpose of the view rotation.
static void environment_matrix(const SceneCamera& camera) {
  if (!gl_caps.shaders) return;
  float m[9];
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) m[r * 3 + c] = (float)camera.axes[c * 3 + r];
  set_environment_matrix(m);
}

static void frame_begin(const SceneCamera& camera) {
  model_stats = ModelStats{};
  gl_caps.program_changes = 0;
  scene_view.camera = camera;
  flaggers_update();
  advance_animations(race.clock);
}

// A sky with a face missing would leave last frame's picture showing
// through: then the colour is cleared too. The sky comes first on a cleared
// depth buffer and writes no depth, so its depth test could never fail:
// with the test off the software rasteriser skips reading the depth of
// every pixel of the screen.
static void sky_and_clear() {
  if (launch.fugly || !sky_ready()) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  if (!launch.fugly) {
    glDisable(GL_DEPTH_TEST);
    sky_draw();
  }
  glEnable(GL_DEPTH_TEST);
}

// Steps 1 to 4 of every frame: projection, view, sky, fog, light, ground.
static void ground_and_sky(const SceneCamera& camera, int width, int height) {
  frame_begin(camera);
  set_projection(width, height, camera.fov);
  view_matrix_load(camera, false);
  environment_matrix(camera);
  sky_and_clear();
  fog_set();
  glTranslated(-camera.eye[0], -camera.eye[1], -camera.eye[2]);
  light_set();
  terrain_draw(camera);
}

void scene_draw_ground(const SceneCamera& camera, int width, int height) {
  ground_and_sky(camera, width, height);
  glDisable(GL_FOG);
  glDisable(GL_LIGHTING);
}

void scene_draw(const SceneCamera& camera, int width, int height) {
  ground_and_sky(camera, width, height);
  glDepthFunc(GL_LEQUAL);
  glAlphaFunc(GL_GREATER, 0.75f);
  glEnable(GL_ALPHA_TEST);
  bikes_draw(camera);
  statues_draw(camera);
  glDisable(GL_ALPHA_TEST);
  billboards_draw(camera);
  bikes_draw_faded(camera);
  if (gl_caps.shaders) use_program(PROGRAM_FIXED);
  glDisable(GL_FOG);
  glDisable(GL_LIGHTING);
  glLoadIdentity();
  glDepthFunc(GL_ALWAYS);
  flares_draw(camera);
  glDepthFunc(GL_LESS);
}
