// Joins between the scene and drawing that arrives later. Each is one named
// function; the code that owns the work replaces its body.
#include <GL/gl.h>

#include <algorithm>

#include "core/launch.h"
#include "gfx/gfx.h"
#include "gfx/gl_entry.h"

// Bikes and riders are not drawn yet: the scene shows the world alone.
void bikes_draw(const SceneCamera&) {}
void bikes_draw_faded(const SceneCamera&) {}

ModelStats model_stats;

// The model drawer stands in with plain vertex arrays until the model
// renderer (display lists, processor skinning) takes its place: the level of
// detail, materials, the bone uniforms and every part drawn as indexed
// triangles.
namespace {

void model_matrix(const double position[3], const double rotation[9]) {
  double m[16] = {};
  for (int row = 0; row < 3; row++)
    for (int col = 0; col < 3; col++) m[col * 4 + row] = rotation[row * 3 + col];
  for (int k = 0; k < 3; k++) m[12 + k] = position[k];
  m[15] = 1;
  glPushMatrix();
  glMultMatrixd(m);
}

void part_arrays(const Model* part) {
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, part->positions);
  glNormalPointer(GL_FLOAT, 0, part->normals);
  glTexCoordPointer(2, GL_FLOAT, 0, part->uvs);
  if (gl_caps.shaders && gl_fn.ClientActiveTexture) {
    gl_fn.ClientActiveTexture(GL_TEXTURE1);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(3, GL_FLOAT, 0, part->tangents);
    gl_fn.ClientActiveTexture(GL_TEXTURE0);
  }
  glDrawElements(GL_TRIANGLES, part->triangle_count * 3, GL_UNSIGNED_INT, part->triangles);
  if (gl_caps.shaders && gl_fn.ClientActiveTexture) {
    gl_fn.ClientActiveTexture(GL_TEXTURE1);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    gl_fn.ClientActiveTexture(GL_TEXTURE0);
  }
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  model_stats.polygons += part->triangle_count;
  model_stats.vertices += part->vertex_count;
}

void part_material(const Model* part) {
  if (part->kind == PART_SELF_LIT) {
    glDisable(GL_LIGHTING);
    glColor4fv(part->colour);
    return;
  }
  const float specular[4] = {part->colour[0], part->colour[1], part->colour[2], 1};
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(part->shininess, 0.125f, 128.0f));
}

void pose_bones(const ModelPose* pose) {
  if (!gl_caps.shaders) return;
  if (pose) set_bones(pose->bone_count, pose->centres, pose->translations, pose->rotations);
  else set_bones(0, nullptr, nullptr, nullptr);
}

}  // namespace

const Model* model_draw(const Model* model, const double position[3], const double rotation[9], const ModelPose* pose,
                        double distance) {
  const Model* head = model_pick_lod(model, distance, render_params.model_lod_bias, render_params.model_lod_scale);
  if (!head) return nullptr;
  model_matrix(position, rotation);
  pose_bones(pose);
  bool lit = glIsEnabled(GL_LIGHTING);
  for (const Model* part = head; part && part->kind != PART_REFLECTIVE; part = part->next_part) {
    part_material(part);
    part_arrays(part);
    if (lit) glEnable(GL_LIGHTING);
  }
  glColor4f(1, 1, 1, 1);
  glPopMatrix();
  return head;
}

void model_draw_reflections(const Model* model, const double position[3], const double rotation[9],
                            const ModelPose* pose, double distance) {
  const Model* head = model_pick_lod(model, distance, render_params.model_lod_bias, render_params.model_lod_scale);
  if (!head || !head->reflective) return;
  model_matrix(position, rotation);
  pose_bones(pose);
  if (!gl_caps.shaders) {
    // Sphere-mapped coordinates stand in for the reflected view direction.
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
  }
  for (const Model* part = head; part; part = part->next_part) {
    if (part->kind != PART_REFLECTIVE) continue;
    const float* c = part->colour;
    glColor4f(c[0] * c[3], c[1] * c[3], c[2] * c[3], 1);
    part_arrays(part);
  }
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
  glColor4f(1, 1, 1, 1);
  glPopMatrix();
}
