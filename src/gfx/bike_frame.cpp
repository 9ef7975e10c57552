// A frame of the bikes alone from a camera: the projection, the view, one
// light, and the bikes. Tools, tests and the bike benchmark draw with it;
// the game's scene draws the bikes inside the whole world instead.
#include <GL/gl.h>

#include "gfx/gfx.h"

void bikes_only_frame(const SceneCamera& camera, int width, int height) {
  glClearColor(0.196078f, 0.6f, 0.8f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  projection_set(width, height, camera.fov, 0.25, 5000);
  view_matrix_load(camera, true);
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
