// The sky cube, fog and the sun's light: the parts of a frame that come
// from the track's lighting record.
#include <GL/gl.h>

#include "gfx/gfx.h"
#include "gfx/scene_local.h"
#include "track/track.h"

namespace {

// Texture coordinates stop half a texel short of the edges (of a 64-texel
// face), so the clamped edge texels never bleed into the neighbour face.
constexpr float INSET = 1.0f / 128.0f;

using FaceDirection = void (*)(float u, float v, float out[3]);

// Each face's picture, u left to right and v top to bottom (both -1..1),
// as the sky pictures are painted: side faces upright with the next face
// clockwise (seen from above) on their right, the up face with north at
// the top and east on the right.
const FaceDirection kFaces[SKY_FACES] = {
    [](float u, float v, float o[3]) { o[0] = u, o[1] = -v, o[2] = -1; },   // north
    [](float u, float v, float o[3]) { o[0] = 1, o[1] = -v, o[2] = u; },    // east
    [](float u, float v, float o[3]) { o[0] = -u, o[1] = -v, o[2] = 1; },   // south
    [](float u, float v, float o[3]) { o[0] = -1, o[1] = -v, o[2] = -u; },  // west
    [](float u, float v, float o[3]) { o[0] = u, o[1] = 1, o[2] = v; },     // up
};

void face_draw(int face) {
  static const float kCorners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  glBindTexture(GL_TEXTURE_2D, lighting.sky[face]);
  render_stats.counts[RS_TEXTURE_CHANGES]++;
  glBegin(GL_QUADS);
  for (const float* c : kCorners) {
    float p[3];
    kFaces[face](c[0], c[1], p);
    glTexCoord2f(INSET + (c[0] + 1) * 0.5f * (1 - 2 * INSET), INSET + (c[1] + 1) * 0.5f * (1 - 2 * INSET));
    glVertex3fv(p);
  }
  glEnd();
}

}  // namespace

bool sky_ready() {
  for (unsigned t : lighting.sky)
    if (!t) return false;
  return true;
}

void sky_draw() {
  glDepthMask(GL_FALSE);
  glDisable(GL_LIGHTING);
  glDisable(GL_FOG);
  glDisable(GL_CULL_FACE);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
  // A unit cube would be cut by the near plane wherever a side face runs
  // obliquely past the eye at a wide field of view (a black wedge at the
  // screen's edge); half the far plane keeps every face, corners included,
  // between the two planes.
  glPushMatrix();
  float scale = 0.5f * lighting.far_plane;
  glScalef(scale, scale, scale);
  for (int f = 0; f < SKY_FACES; f++)
    if (lighting.sky[f]) face_draw(f);
  glPopMatrix();
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
}

// The shader programs fog by the fog density whether fog is enabled or
// not, so a track without fog sets the density to 0 as well.
void fog_set() {
  if (!(lighting.fog_density > 0)) {
    glFogf(GL_FOG_DENSITY, 0);
    glDisable(GL_FOG);
    return;
  }
  glFogi(GL_FOG_MODE, GL_EXP);
  glFogf(GL_FOG_DENSITY, lighting.fog_density);
  glFogfv(GL_FOG_COLOR, lighting.fog_colour);
  glEnable(GL_FOG);
}

void light_set() {
  const float sun[4] = {lighting.sun[0], lighting.sun[1], lighting.sun[2], 0};
  const float colour[4] = {lighting.sun_colour[0], lighting.sun_colour[1], lighting.sun_colour[2], 1};
  const float ambient[4] = {lighting.ambient[0], lighting.ambient[1], lighting.ambient[2], 1};
  const float global[4] = {lighting.global_ambient[0], lighting.global_ambient[1], lighting.global_ambient[2], 1};
  glLightfv(GL_LIGHT0, GL_POSITION, sun);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, colour);
  glLightfv(GL_LIGHT0, GL_SPECULAR, colour);
  glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, global);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
  glEnable(GL_LIGHT0);
}
