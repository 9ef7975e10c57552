// Lens flares: a bright spot of sky behind a flare's sun or lamp lights a
// row of glints across the view. Whether the source is covered is read
// back from the frame itself, one pixel of colour and depth per flare.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "files/settings.h"
#include "gfx/gfx.h"
#include "gfx/scene_local.h"
#include "track/track.h"

namespace {

constexpr int BRIGHT_SKY = 224;              // every channel at least this: open sky
constexpr double DIRECTION_DEPTH = 0.4;      // a sun needs this share of the depth range behind it
constexpr double POINT_DEPTH_SCALE = 0.00020001;
constexpr double POINT_DEPTH_NEAR = 0.25;

// The flare's source in the camera's axes.
void view_position(const SceneCamera& camera, const LensFlare* f, double v[3]) {
  double w[3];
  for (int k = 0; k < 3; k++) w[k] = f->directional ? f->where[k] : f->where[k] - camera.eye[k];
  for (int i = 0; i < 3; i++) v[i] = camera.axes[3 * i] * w[0] + camera.axes[3 * i + 1] * w[1] + camera.axes[3 * i + 2] * w[2];
}

// Share of the depth range in front of the pixel's surface at (column, row).
double depth_share(int column, int row) {
  float window = 1;
  glReadPixels(column, row, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &window);
  double n = lighting.near_plane, f = lighting.far_plane;
  if (!(f > n)) return 1;
  double eye = n * f / (f - window * (f - n));
  return (eye - n) / (f - n);
}

bool bright_sky(int column, int row) {
  uint8_t rgb[3] = {0, 0, 0};
  glReadPixels(column, row, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  return rgb[0] >= BRIGHT_SKY && rgb[1] >= BRIGHT_SKY && rgb[2] >= BRIGHT_SKY;
}

// Visibility 0..1 of a flare whose view position is v; sx, sy receive its
// place on the unit-distance view plane.
float flare_visibility(const LensFlare* f, const double v[3], double* sx, double* sy) {
  double X = scene_view.x, Y = scene_view.y;
  if (!(v[2] < 0) || std::fabs(v[0]) > -v[2] * X || std::fabs(v[1]) > -v[2] * Y) return 0;
  double x = v[0] / -v[2], y = v[1] / -v[2];
  *sx = x, *sy = y;
  int column = std::clamp((int)((x + X) / (2 * X) * scene_view.width), 0, scene_view.width - 1);
  int row = std::clamp((int)((y + Y) / (2 * Y) * scene_view.height), 0, scene_view.height - 1);
  if (!bright_sky(column, row)) return 0;
  double share = depth_share(column, row);
  double need = f->directional ? DIRECTION_DEPTH : std::clamp((-v[2] - POINT_DEPTH_NEAR) * POINT_DEPTH_SCALE, 0.0, 1.0);
  if (share < need) return 0;
  double edge = std::min(X, Y) / 32;
  double ex = std::clamp((X - std::fabs(x)) / edge, 0.0, 1.0), ey = std::clamp((Y - std::fabs(y)) / edge, 0.0, 1.0);
  return (float)std::min(ex, ey);
}

void elements_draw(const LensFlare* f, double x, double y) {
  for (int i = 0; i < f->element_count; i++) {
    const FlareElement& e = f->elements[i];
    double cx = e.place[0] * y + e.place[1] * x, cy = -e.place[0] * x + e.place[1] * y;
    double h = e.size;
    glBindTexture(GL_TEXTURE_2D, e.texture);
    render_stats.counts[RS_TEXTURE_CHANGES]++;
    glColor4f(e.colour[0] * f->visibility, e.colour[1] * f->visibility, e.colour[2] * f->visibility, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1), glVertex3d(cx - h, cy - h, -1);
    glTexCoord2f(1, 1), glVertex3d(cx + h, cy - h, -1);
    glTexCoord2f(1, 0), glVertex3d(cx + h, cy + h, -1);
    glTexCoord2f(0, 0), glVertex3d(cx - h, cy + h, -1);
    glEnd();
  }
}

}  // namespace

void flares_draw(const SceneCamera& camera) {
  if (settings.lens_flare.index <= 0 || lighting.flares.count == 0) return;
  glDisable(GL_CULL_FACE);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glDepthMask(GL_FALSE);
  for (int i = 0; i < lighting.flares.count; i++) {
    LensFlare* f = (LensFlare*)array_at(&lighting.flares, i);
    double v[3], x = 0, y = 0;
    view_position(camera, f, v);
    f->visibility = flare_visibility(f, v, &x, &y);
    if (!(f->visibility > 0)) continue;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    elements_draw(f, x, y);
    glDisable(GL_BLEND);
  }
  glColor4f(1, 1, 1, 1);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
}
