// Drawing a frame: the fixed GL state, the view, captions and the frame
// capture of --record-video.
#include <GL/gl.h>

#include "core/core.h"
#include "core/game.h"
#include "core/launch.h"
#include "core/startup.h"
#include "gfx/gfx.h"
#include "platform/platform.h"

// The clear colour that startup_gl sets once; every later glClear in this file fills the colour
// buffer with it.
static const float kClearColour[4] = {0.196078f, 0.6f, 0.8f, 0.0f};

void startup_gl() {
  log_printf("GL_VENDOR: %s\n", (const char*)glGetString(GL_VENDOR));
  log_printf("GL_RENDERER: %s\n", (const char*)glGetString(GL_RENDERER));
  log_printf("GL_VERSION: %s\n", (const char*)glGetString(GL_VERSION));
  log_printf("GL_EXTENSIONS: %s\n", (const char*)glGetString(GL_EXTENSIONS));
  probe_gl();
  derive_capabilities();
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(kClearColour[0], kClearColour[1], kClearColour[2], kClearColour[3]);
  glEnable(GL_CULL_FACE);
  // With an alignment of 1, rows read back by glReadPixels and rows uploaded as textures are
  // tightly packed, whatever their width in bytes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (launch.fugly) glShadeModel(GL_FLAT);
}

void game_draw_blank(int width, int height) {
  glViewport(0, 0, width, height);
  glClear(GL_COLOR_BUFFER_BIT);
}

void game_draw(int width, int height) {
  SceneCamera camera;
  if (view_camera(&camera)) {
    scene_draw(camera, width, height);
  } else {
    glViewport(0, 0, width, height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  // A null track_loaded hook counts as no track, so no video frame is recorded then.
  bool track = loop_hooks.track_loaded && loop_hooks.track_loaded();
  hud_draw(width, height);
  // Last, once everything is drawn: screenshots and --record-video frames.
  frame_capture(width, height, launch.record_video && !game.paused && track);
  // Drawn after frame_capture is called, so they come after whatever it takes from this frame.
  hud_captions_draw(width, height);
  // glFinish blocks until GL has carried out every queued command.
  if (launch.glfinish) glFinish();
}
