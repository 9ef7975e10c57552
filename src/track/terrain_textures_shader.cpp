// Shader texturing of the ground: beside every baked colour texture a
// normal texture (ground normal in red and blue, light amount in green)
// and a specular texture (strength in red, exponent in green), baked on the
// card with the "terrain_normals" program; the ground is then lit per pixel
// by the "terrain" program instead of carrying its light in the colour.
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <vector>

#include "core/core.h"
#include "gfx/gfx.h"
#include "gfx/gl_entry.h"
#include "track/terrain_textures.h"

// A surface's own normal texel for flat ground: x and z zero, up (blue) full.
static const uint8_t kFlatNormal[3] = {128, 128, 255};
// The ground's specular response: a faint, broad sheen (strength 0.06,
// exponent 8).
static const uint8_t kSpecular[3] = {15, 8, 0};

static unsigned plain_texture(int w, int h, const uint8_t* rgb, GLint filter) {
  unsigned name = ground_texture_new();
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  glBindTexture(GL_TEXTURE_2D, 0);
  return name;
}

static unsigned filled_texture(int size, const uint8_t colour[3]) {
  std::vector<uint8_t> rgb((size_t)size * size * 3);
  for (size_t i = 0; i < rgb.size(); i++) rgb[i] = colour[i % 3];
  texture_memory += (uint32_t)(size * size * 3);
  return plain_texture(size, size, rgb.data(), GL_LINEAR);
}

void companions_create() {
  if (!ground.shader_texturing || !terrain.normal_texture) return;
  size_t slots = ground.names.size();
  ground.normals.assign(slots, 0);
  ground.speculars.assign(slots, 0);
  const uint8_t flat_ground[3] = {128, 255, 128};
  for (size_t s = 0; s < slots; s++) {
    if (!ground.names[s]) continue;
    ground.normals[s] = filled_texture(ground.size, flat_ground);
    ground.speculars[s] = filled_texture(ground.size, kSpecular);
  }
  ground.flat_normal = plain_texture(1, 1, kFlatNormal, GL_NEAREST);
  ground.base_normals = plain_texture(terrain.dim, terrain.dim, terrain.normal_texture, GL_LINEAR);
  texture_memory += (uint32_t)(terrain.dim * terrain.dim * 3);
}

void companions_free() {
  auto drop = [](std::vector<unsigned>* v) {
    if (!v->empty()) glDeleteTextures((GLsizei)v->size(), v->data());
    v->clear();
  };
  drop(&ground.normals);
  drop(&ground.speculars);
  if (ground.flat_normal) glDeleteTextures(1, &ground.flat_normal);
  if (ground.base_normals) glDeleteTextures(1, &ground.base_normals);
  ground.flat_normal = ground.base_normals = 0;
}

// After a reshade: the ground normals of the box (grid points) to the card.
void companions_upload_normals(const int box[4]) {
  if (!ground.base_normals || box[0] > box[1]) return;
  glBindTexture(GL_TEXTURE_2D, ground.base_normals);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, terrain.dim);
  for (int r = box[2]; r <= box[3]; r++) {
    const uint8_t* row = terrain.normal_texture + 3 * ((size_t)box[0] + (size_t)terrain.dim * r);
    glTexSubImage2D(GL_TEXTURE_2D, 0, box[0], r, box[1] - box[0] + 1, 1, GL_RGB, GL_UNSIGNED_BYTE, row);
  }
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

// Bakes the normal companion of the square (cells) into the frame: one quad
// whose surface normal is flat, turned into the ground's frame from the
// ground normals (texture unit 1, reached through texture matrix 1).
void companions_bake_normals(int c0, int r0, int extent) {
  use_program(PROGRAM_TERRAIN_NORMALS);
  gl_fn.ActiveTexture(GL_TEXTURE1_ARB);
  glBindTexture(GL_TEXTURE_2D, ground.base_normals);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  // Grid point c sits at the centre of texel c.
  glTranslatef(0.5f / terrain.dim, 0.5f / terrain.dim, 0);
  glScalef(1.0f / terrain.dim, 1.0f / terrain.dim, 1);
  gl_fn.ActiveTexture(GL_TEXTURE0_ARB);
  glBindTexture(GL_TEXTURE_2D, ground.flat_normal);
  glMatrixMode(GL_MODELVIEW);
  float x0 = (float)c0, z0 = (float)r0, x1 = (float)(c0 + extent), z1 = (float)(r0 + extent);
  // The surface texture repeats once per tile cell (2 cells).
  glBegin(GL_QUADS);
  glTexCoord2f(x0 / 2, z0 / 2), glVertex2f(x0, z0);
  glTexCoord2f(x1 / 2, z0 / 2), glVertex2f(x1, z0);
  glTexCoord2f(x1 / 2, z1 / 2), glVertex2f(x1, z1);
  glTexCoord2f(x0 / 2, z1 / 2), glVertex2f(x0, z1);
  glEnd();
  gl_fn.ActiveTexture(GL_TEXTURE1_ARB);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glBindTexture(GL_TEXTURE_2D, 0);
  gl_fn.ActiveTexture(GL_TEXTURE0_ARB);
  glMatrixMode(GL_MODELVIEW);
  use_program(PROGRAM_FIXED);
}

// The specular companion: the same response everywhere.
void companions_bake_specular() {
  glClearColor(kSpecular[0] / 255.0f, kSpecular[1] / 255.0f, kSpecular[2] / 255.0f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
}

// Drawing state for the "terrain" program: white material so the light's
// own ambient and sun colours give the ground's light, as the baked
// shading does; the slot's companions on units 1 and 2.
void companions_draw_begin() {
  static const float white[4] = {1, 1, 1, 1};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, white);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
  use_program(PROGRAM_TERRAIN);
}

void companions_bind(size_t slot) {
  gl_fn.ActiveTexture(GL_TEXTURE2_ARB);
  glBindTexture(GL_TEXTURE_2D, ground.speculars[slot]);
  gl_fn.ActiveTexture(GL_TEXTURE1_ARB);
  glBindTexture(GL_TEXTURE_2D, ground.normals[slot]);
  gl_fn.ActiveTexture(GL_TEXTURE0_ARB);
}

void companions_draw_end() {
  gl_fn.ActiveTexture(GL_TEXTURE2_ARB);
  glBindTexture(GL_TEXTURE_2D, 0);
  gl_fn.ActiveTexture(GL_TEXTURE1_ARB);
  glBindTexture(GL_TEXTURE_2D, 0);
  gl_fn.ActiveTexture(GL_TEXTURE0_ARB);
  use_program(PROGRAM_FIXED);
}
