// A frame of the bikes alone from a camera: the projection, the view, one
// light, and the bikes. Tools, tests and the bike benchmark draw with it;
// the game's scene draws the bikes inside the whole world instead.
#include <GL/gl.h>

#include <cmath>

#include "gfx/gfx.h"

// The field of view is the horizontal angle of a 4:3 view: wider windows
// see more to the sides, taller ones more up and down.
void bikes_projection(int width, int height, double fov, double near_plane, double far_plane) {
  glViewport(0, 0, width, height);
  double a = fov * M_PI / 360, x, y;
  if (width * 3 > height * 4) y = 0.75 * std::tan(a), x = y * width / height;
  else x = std::tan(a), y = x * height / width;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glFrustum(-x * near_plane, x * near_plane, -y * near_plane, y * near_plane, near_plane, far_plane);
  glMatrixMode(GL_MODELVIEW);
}

void camera_view_matrix(const SceneCamera& c) {
  // The rows of the camera's axes are the view rotation; then the eye moves
  // to the origin.
  const double* r = c.axes;
  double m[16] = {r[0], r[3], r[6], 0, r[1], r[4], r[7], 0, r[2], r[5], r[8], 0, 0, 0, 0, 1};
  glLoadMatrixd(m);
  glTranslated(-c.eye[0], -c.eye[1], -c.eye[2]);
}

void bikes_only_frame(const SceneCamera& camera, int width, int height) {
  glClearColor(0.196078f, 0.6f, 0.8f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  bikes_projection(width, height, camera.fov, 0.25, 5000);
  camera_view_matrix(camera);
  const float sun[4] = {0.57735f, 0.57735f, 0.57735f, 0}, white[4] = {1, 1, 1, 1}, grey[4] = {0.5f, 0.5f, 0.5f, 1};
  const float global[4] = {0.2f, 0.2f, 0.2f, 1};
  glLightfv(GL_LIGHT0, GL_POSITION, sun);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
  glLightfv(GL_LIGHT0, GL_SPECULAR, white);
  glLightfv(GL_LIGHT0, GL_AMBIENT, grey);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, global);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
  glFogf(GL_FOG_DENSITY, 0);  // the programs fog by the density whether fog is on or not
  glEnable(GL_CULL_FACE);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0.75f);
  bikes_draw(camera);
  glDisable(GL_ALPHA_TEST);
  bikes_draw_faded(camera);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
}
