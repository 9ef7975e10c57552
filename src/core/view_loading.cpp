// The loading screen: while a track loads (and at start-up and shutdown) the
// window shows the title picture with the step being done, so a long load is
// seen to be working. The messages are logged by their callers.
#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "core/game.h"
#include "core/startup.h"
#include "files/settings.h"
#include "gfx/gfx.h"
#include "platform/platform.h"

// The title picture at unit distance with aspect 2:1, covering the view and
// cropped to it.
static void title_picture(double x, double y) {
  unsigned title = load_texture("!@title.png");
  if (!title) return;
  double left = -x, top = x / 2;
  if (!(x > 2 * y)) left = -2 * y, top = y;
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, title);
  glColor4f(1, 1, 1, 1);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 1), glVertex3d(left, -top, -1);
  glTexCoord2f(1, 1), glVertex3d(-left, -top, -1);
  glTexCoord2f(1, 0), glVertex3d(-left, top, -1);
  glTexCoord2f(0, 0), glVertex3d(left, top, -1);
  glEnd();
  glDisable(GL_TEXTURE_2D);
}

void loading_screen(const char* message) {
  GameWindow* w = game_window();
  if (!w || !gl_caps.probed) return;
  // Keys pressed during the load must not act once it is over.
  window_pump(w);
  std::memset(game.binding_value, 0, sizeof game.binding_value);
  int width, height;
  if (!window_begin_frame(w, &width, &height) || width <= 0 || height <= 0) return;
  bikes_projection(width, height, settings.fov.value, 0.25, 16);
  double a = settings.fov.value * M_PI / 360, x, y;
  if (width * 3 > height * 4) y = 0.75 * std::tan(a), x = y * width / height;
  else x = std::tan(a), y = x * height / width;
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_LIGHTING);
  float sky[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, sky);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(sky[0], sky[1], sky[2], sky[3]);
  title_picture(x, y);
  // The message (top left, 25 lines to the screen) and the build label
  // are written by the text renderer once it joins: loading_text_draw.
  loading_text_draw(message, width, height);
  window_end_frame(w);
}
