// The loading screen: while a track loads (and at start-up and shutdown) the
// window shows the title picture with the step being done, so a long load is
// seen to be working. The messages are logged by their callers.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/game.h"
#include "core/startup.h"
#include "files/settings.h"
#include "gfx/gfx.h"
#include "platform/platform.h"
#include "ui/ui.h"

const char* const kBuildLabel = "2019-03-28-1481 snapshot";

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

// The step's message at the top left of 25 lines to the screen, and the
// build label in the bottom right corner in lines of Y/16 (32 to the screen).
static void loading_words(const char* message, int width, int height) {
  const float lines = 25, label_size = lines / 32;
  text_lines(lines);
  if (message && *message) {
    text_at(0, 0);
    draw_text(1, 1, 1, 1, message);
  }
  text_at(0, lines - label_size, label_size);
  draw_right_aligned(0.75f, 0.75f, 0.75f, 1, lines * (float)width / (float)height, kBuildLabel);
}

// A flat screen drawn at unit distance: the projection of the fov setting
// with its extents X and Y, no depth, alpha test or lighting, and the
// screen filled with a grey (the scene's clear colour is kept).
static void flat_screen(int width, int height, float grey, double* x, double* y) {
  projection_set(width, height, settings.fov.value, 0.25, 16);
  *x = scene_view.x, *y = scene_view.y;
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  float sky[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, sky);
  glClearColor(grey, grey, grey, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(sky[0], sky[1], sky[2], sky[3]);
}

void loading_frame_draw(const char* message, int width, int height) {
  double x, y;
  flat_screen(width, height, 0, &x, &y);
  title_picture(x, y);
  loading_words(message, width, height);
}

void loading_screen(const char* message) {
  GameWindow* w = game_window();
  if (!w || !gl_caps.probed) return;
  // Keys pressed during the load must not act once it is over.
  window_pump(w);
  std::memset(game.binding_value, 0, sizeof game.binding_value);
  int width, height;
  if (!window_begin_frame(w, &width, &height) || width <= 0 || height <= 0) return;
  loading_frame_draw(message, width, height);
  window_end_frame(w);
}

long long busy_ticks;

static struct {
  double last_draw;   // clock (s)
  double first_draw;  // clock (s), < 0 before the first
} busy = {0, -1};

// A disc of radius r at the centre, grey 0.5 in the middle to 0.25 at the rim.
static void busy_disc(double r) {
  glBegin(GL_TRIANGLE_FAN);
  glColor4f(0.5f, 0.5f, 0.5f, 1);
  glVertex3d(0, 0, -1);
  glColor4f(0.25f, 0.25f, 0.25f, 1);
  for (int i = 0; i <= 16; i++) glVertex3d(r * std::cos(i * M_PI / 8), r * std::sin(i * M_PI / 8), -1);
  glEnd();
}

static void bar(double x0, double y0, double x1, double y1) {
  glVertex3d(x0, y0, -1), glVertex3d(x1, y0, -1), glVertex3d(x1, y1, -1), glVertex3d(x0, y1, -1);
}

// 32 bars across the disc showing the tick counter's bits, the lowest on
// the right; their heights ripple once every 2 s so a stuck scan shows.
static void busy_bars(double y, double t, float alpha) {
  const double pitch = y / 16, width = pitch * 0.6, shadow = pitch * 0.15;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBegin(GL_QUADS);
  for (int i = 0; i < 32; i++) {
    double left = (15 - i) * pitch + (pitch - width) / 2;
    double half = y / 16 * (1 + 0.5 * std::sin(M_PI * t + i * M_PI / 2));
    glColor4f(0, 0, 0, 0.25f * alpha);
    bar(left + shadow, -half - shadow, left + width + shadow, half - shadow);
    float grey = (busy_ticks >> i) & 1 ? 0.875f : 0.75f;
    glColor4f(grey, grey, grey, alpha);
    bar(left, -half, left + width, half);
  }
  glEnd();
  glDisable(GL_BLEND);
}

void busy_frame_draw(int width, int height, double seconds_shown) {
  double x, y;
  flat_screen(width, height, 0.25f, &x, &y);
  busy_disc(2 * y);
  float fade = (float)std::clamp((seconds_shown - 0.25) / 0.25, 0.0, 1.0);
  if (fade > 0) busy_bars(y, seconds_shown, fade);
}

// Scans tick once per file name, thousands of times: the window's events
// are drained with each drawing rather than with each tick.
void busy_tick() {
  busy_ticks++;
  GameWindow* w = game_window();
  double now = clock_seconds();
  if (!w || now - busy.last_draw < 1.0 / 16) return;
  busy.last_draw = now;
  window_pump(w);
  int width, height;
  if (!gl_caps.probed || !window_begin_frame(w, &width, &height) || width <= 0 || height <= 0) return;
  if (busy.first_draw < 0) busy.first_draw = now;
  busy_frame_draw(width, height, now - busy.first_draw);
  window_end_frame(w);
}
