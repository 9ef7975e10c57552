// Baking ground textures on the card: one textured quad per tile cell,
// transition tiles and decals blended over them, the shading multiplied in
// by blending, then the picture either copied from the frame buffer into
// the texture or drawn straight into it through a framebuffer object.
#include <GL/gl.h>
#include <GL/glext.h>

#include "core/core.h"
#include "gfx/gfx.h"
#include "gfx/gl_entry.h"
#include "platform/platform.h"
#include "track/terrain_textures.h"

static PFNGLGENERATEMIPMAPEXTPROC generate_mipmap_fn;
static bool framebuffer_error_said;

bool ground_framebuffer_create() {
  if (!gl_fn.GenFramebuffers || !gl_fn.BindFramebuffer || !gl_fn.FramebufferTexture2D) return false;
  generate_mipmap_fn = (PFNGLGENERATEMIPMAPEXTPROC)gl_proc_address("glGenerateMipmapEXT");
  GLuint fbo = 0;
  gl_fn.GenFramebuffers(1, &fbo);
  ground.framebuffer = fbo;
  return fbo != 0;
}

void ground_framebuffer_free() {
  if (ground.framebuffer && gl_fn.DeleteFramebuffers) gl_fn.DeleteFramebuffers(1, &ground.framebuffer);
  ground.framebuffer = 0;
}

// Mipmaps of the bound texture after a bake into it.
void ground_generate_mipmap() {
  if (generate_mipmap_fn) generate_mipmap_fn(GL_TEXTURE_2D);
}

void bake_gl_begin() {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_FOG);
  glDisable(GL_CULL_FACE);
  glDisable(GL_ALPHA_TEST);
  glShadeModel(GL_SMOOTH);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  if (ground.mode == TEXTURE_DIRECT) gl_fn.BindFramebuffer(GL_FRAMEBUFFER_EXT, ground.framebuffer);
}

void bake_gl_end() {
  if (ground.mode == TEXTURE_DIRECT) gl_fn.BindFramebuffer(GL_FRAMEBUFFER_EXT, 0);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
}

static void tile_quad(int i, int j) {
  float x = 2.0f * i, z = 2.0f * j;
  glTexCoord2f(0, 0), glVertex2f(x, z);
  glTexCoord2f(1, 0), glVertex2f(x + 2, z);
  glTexCoord2f(1, 1), glVertex2f(x + 2, z + 2);
  glTexCoord2f(0, 1), glVertex2f(x, z + 2);
}

// A transition tile as 8 x 8 pieces whose vertex alpha is the share of its
// second surface: the card's interpolation then follows the same corner
// weights as the software bake (exactly at every piece corner).
static void transition_quad(int i, int j, int32_t code) {
  const int pieces = 8;
  const float step = 1.0f / pieces;
  for (int b = 0; b < pieces; b++) {
    for (int a = 0; a < pieces; a++) {
      static const int corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      for (const auto& k : corner) {
        float fx = (a + k[0]) * step, fz = (b + k[1]) * step;
        glColor4f(1, 1, 1, transition_weight(code, fx, fz));
        glTexCoord2f(fx, fz);
        glVertex2f(2.0f * (i + fx), 2.0f * (j + fz));
      }
    }
  }
}

// Tile cells of the square, surface by surface so each texture is bound
// once: the base surfaces, then transition tiles over them.
static void draw_tiles(int i0, int i1, int j0, int j1, bool transitions) {
  for (int s = 0; s < terrain.surface_count; s++) {
    const SurfaceTile* surface = &terrain.surfaces[s];
    int32_t code = surface->transition;
    int base = (int)(((uint32_t)code >> 16) & 255), second = (int)(((uint32_t)code >> 8) & 255);
    bool transition = base != s && base < terrain.surface_count;
    if (transitions && !transition) continue;
    int texture = transitions ? surface->texture : terrain.surfaces[transition ? base : s].texture;
    glBindTexture(GL_TEXTURE_2D, (GLuint)texture);
    glBegin(GL_QUADS);
    for (int j = j0; j <= j1; j++)
      for (int i = i0; i <= i1; i++) {
        if (terrain.tilemap[i + (size_t)terrain.tiles * j] != s) continue;
        // Alternative textures (second == base) cover the whole cell.
        if (transitions && second != base) transition_quad(i, j, code);
        else tile_quad(i, j);
      }
    glEnd();
  }
  glColor4f(1, 1, 1, 1);
}

static void draw_decals(int c0, int r0, int extent) {
  float s = terrain.spacing;
  for (const Decal& d : decals.items) {
    float x0, z0, x1, z1;
    decal_bounds(d, &x0, &z0, &x1, &z1);
    if (x1 < c0 || x0 > c0 + extent || z1 < r0 || z0 > r0 + extent || !d.texture) continue;
    float hw = 0.5f * d.size * d.aspect, hd = 0.5f * d.size;
    glBindTexture(GL_TEXTURE_2D, d.texture);
    glBegin(GL_QUADS);
    static const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& k : corner) {
      float lx = k[0] * hw, lz = k[1] * hd;
      glTexCoord2f(0.5f + 0.5f * k[0], 0.5f + 0.5f * k[1]);
      glVertex2f((d.x + lx * d.cos_a - lz * d.sin_a) / s, (d.z + lx * d.sin_a + lz * d.cos_a) / s);
    }
    glEnd();
  }
}

// The shading at every grid point as vertex colours, blended so that the
// picture is multiplied by twice the colour (shading v means 2v/255).
static void draw_shading(int c0, int r0, int extent) {
  int last = terrain.dim - 1;
  glDisable(GL_TEXTURE_2D);
  glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
  for (int r = r0 < 0 ? 0 : r0; r < r0 + extent && r < last; r++) {
    glBegin(GL_QUAD_STRIP);
    for (int c = c0 < 0 ? 0 : c0; c <= c0 + extent && c <= last; c++) {
      glColor3ubv(terrain.shading + 3 * ((size_t)c + (size_t)terrain.dim * (r + 1)));
      glVertex2f((float)c, (float)(r + 1));
      glColor3ubv(terrain.shading + 3 * ((size_t)c + (size_t)terrain.dim * r));
      glVertex2f((float)c, (float)r);
    }
    glEnd();
  }
  glEnable(GL_TEXTURE_2D);
}

static int clampi(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Points the drawing at a texture (direct mode); false when the card
// can't draw into it.
static bool bake_target(unsigned texture) {
  if (ground.mode != TEXTURE_DIRECT) return true;
  gl_fn.FramebufferTexture2D(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
  GLenum status = gl_fn.CheckFramebufferStatus(GL_FRAMEBUFFER_EXT);
  if (status == GL_FRAMEBUFFER_COMPLETE_EXT) return true;
  if (!framebuffer_error_said) console_printf("Framebuffer error %x", status);
  framebuffer_error_said = true;
  return false;
}

// The drawn picture into the texture: copied from the frame, or detached
// from the framebuffer object with its mipmaps made.
static void bake_finish(unsigned texture, bool mipmaps) {
  glBindTexture(GL_TEXTURE_2D, texture);
  if (ground.mode == TEXTURE_COPY) glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, ground.size, ground.size);
  if (ground.mode == TEXTURE_DIRECT) {
    gl_fn.FramebufferTexture2D(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, 0, 0);
    if (mipmaps && ground.mipmaps) ground_generate_mipmap();
  }
  glBindTexture(GL_TEXTURE_2D, 0);
}

void bake_region_gl(size_t slot, int c0, int r0, int extent) {
  unsigned texture = ground.names[slot];
  if (!bake_target(texture)) return;
  glViewport(0, 0, ground.size, ground.size);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(c0, c0 + extent, r0, r0 + extent, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glColor4f(1, 1, 1, 1);
  int last = terrain.tiles - 1;
  int i0 = clampi(c0 / 2 - 1, 0, last), i1 = clampi((c0 + extent) / 2, 0, last);
  int j0 = clampi(r0 / 2 - 1, 0, last), j1 = clampi((r0 + extent) / 2, 0, last);
  draw_tiles(i0, i1, j0, j1, false);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Transition tiles: texture alpha times the corner weight in the colour.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  draw_tiles(i0, i1, j0, j1, true);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  draw_decals(c0, r0, extent);
  // With shader texturing the light comes from the normal companion.
  bool companions = ground.shader_texturing && slot < ground.normals.size();
  if (!companions) draw_shading(c0, r0, extent);
  bake_finish(texture, true);
  if (!companions) return;
  glDisable(GL_BLEND);
  if (bake_target(ground.normals[slot])) {
    companions_bake_normals(c0, r0, extent);
    bake_finish(ground.normals[slot], false);
  }
  if (bake_target(ground.speculars[slot])) {
    companions_bake_specular();
    bake_finish(ground.speculars[slot], false);
  }
}
