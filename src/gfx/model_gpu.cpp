// Drawing models: the level of detail for the distance, the parts' materials,
// display lists for static geometry, vertex arrays (with tangents and bone
// influences for the shader programs), processor skinning when shaders are
// off, and the reflection pass.
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>

#include "core/launch.h"
#include "gfx/gfx.h"
#include "gfx/gl_entry.h"

// Display lists are built on first draw (the GL and the shader choice are
// known by then); a model loaded before the window exists still draws.
void model_prepare_gpu(Model* model) { (void)model; }

void model_release_gpu(Model* model) {
  for (Model* part = model; part; part = part->next_part)
    if (part->display_list) {
      if (gl_caps.probed) glDeleteLists(part->display_list, 1);
      part->display_list = 0;
    }
}

// Posed vertex: the sum over the four influences of w (R (v - c) + t),
// influences without weight skipped.
static void skin_vector(const ModelPose& pose, const float* w, const int* b, const float* v, bool point, float* out) {
  out[0] = out[1] = out[2] = 0;
  for (int k = 0; k < MODEL_BONE_SLOTS; k++) {
    if (!(w[k] > 0) || b[k] < 0 || b[k] >= pose.bone_count) continue;
    const float* r = &pose.rotations[9 * b[k]];  // column by column
    const float* c = &pose.centres[3 * b[k]];
    const float* t = &pose.translations[3 * b[k]];
    float x = v[0] - (point ? c[0] : 0), y = v[1] - (point ? c[1] : 0), z = v[2] - (point ? c[2] : 0);
    for (int i = 0; i < 3; i++) out[i] += w[k] * (r[i] * x + r[3 + i] * y + r[6 + i] * z + (point ? t[i] : 0));
  }
}

void model_skin_part(Model* part, const ModelPose& pose) {
  if (!part->skinned_positions || !part->bone_weights) return;
  for (int v = 0; v < part->vertex_count; v++) {
    const float* w = &part->bone_weights[4 * v];
    const int* b = &part->bone_indices[4 * v];
    skin_vector(pose, w, b, &part->positions[3 * v], true, &part->skinned_positions[3 * v]);
    skin_vector(pose, w, b, &part->normals[3 * v], false, &part->skinned_normals[3 * v]);
    skin_vector(pose, w, b, &part->tangents[3 * v], false, &part->skinned_tangents[3 * v]);
  }
}

static void client_unit(int unit, bool on, int size, GLenum type, const void* data) {
  if (gl_fn.ClientActiveTexture) gl_fn.ClientActiveTexture(GL_TEXTURE0 + unit);
  else if (unit) return;
  if (on) {
    glTexCoordPointer(size, type, 0, data);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  } else {
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
}

static void draw_immediate(const Model* part, const float* pos, const float* nrm) {
  glBegin(GL_TRIANGLES);
  for (int i = 0; i < 3 * part->triangle_count; i++) {
    int v = part->triangles[i];
    glTexCoord2fv(&part->uvs[2 * v]);
    glNormal3fv(&nrm[3 * v]);
    glVertex3fv(&pos[3 * v]);
  }
  glEnd();
}

// One part's triangles from its arrays (the skinned copy when posed on the
// processor).
static void draw_arrays(const Model* part, bool posed_on_cpu) {
  const float* pos = posed_on_cpu ? part->skinned_positions : part->positions;
  const float* nrm = posed_on_cpu ? part->skinned_normals : part->normals;
  const float* tan = posed_on_cpu ? part->skinned_tangents : part->tangents;
  if (launch.novertexarrays) return draw_immediate(part, pos, nrm);
  bool extra = gl_caps.shaders && gl_fn.ClientActiveTexture;
  bool bones = extra && part->bone_weights;
  glVertexPointer(3, GL_FLOAT, 0, pos);
  glNormalPointer(GL_FLOAT, 0, nrm);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  client_unit(0, true, 2, GL_FLOAT, part->uvs);
  if (extra) client_unit(1, true, 3, GL_FLOAT, tan);
  if (bones) client_unit(2, true, 4, GL_FLOAT, part->bone_weights), client_unit(3, true, 4, GL_INT, part->bone_indices);
  glDrawElements(GL_TRIANGLES, 3 * part->triangle_count, GL_UNSIGNED_INT, part->triangles);
  if (bones) client_unit(3, false, 0, 0, nullptr), client_unit(2, false, 0, 0, nullptr);
  if (extra) client_unit(1, false, 0, 0, nullptr);
  client_unit(0, false, 0, 0, nullptr);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

// Static geometry goes into a display list; with shaders skinned parts do
// too (the bones come from uniforms).
static bool wants_list(const Model* part) {
  return gl_caps.shaders || (!part->bone_count && part->kind == PART_NORMAL);
}

static void draw_geometry(Model* part, const ModelPose* pose) {
  model_stats.polygons += part->triangle_count;
  model_stats.vertices += part->vertex_count;
  bool cpu_pose = pose && pose->bone_count > 0 && !gl_caps.shaders && part->bone_count > 0;
  if (cpu_pose) {
    model_skin_part(part, *pose);
    return draw_arrays(part, true);
  }
  if (wants_list(part) && !launch.novertexarrays) {
    if (!part->display_list) {
      part->display_list = glGenLists(1);
      if (part->display_list) {
        glNewList(part->display_list, GL_COMPILE);
        draw_arrays(part, false);
        glEndList();
      }
    }
    if (part->display_list) return glCallList(part->display_list);
  }
  draw_arrays(part, false);
}

static void push_transform(const double position[3], const double rotation[9]) {
  // Row-major model-to-world rotation into GL's column-major matrix.
  const double* r = rotation;
  double m[16] = {r[0], r[3], r[6], 0, r[1], r[4], r[7], 0, r[2], r[5], r[8], 0, position[0], position[1], position[2], 1};
  glPushMatrix();
  glMultMatrixd(m);
}

static void set_pose_uniforms(const ModelPose* pose) {
  if (!gl_caps.shaders || gl_caps.program == PROGRAM_FIXED) return;
  if (pose && pose->bone_count > 0) set_bones(pose->bone_count, pose->centres, pose->translations, pose->rotations);
  else set_bones(0, nullptr, nullptr, nullptr);
}

// A self-lit part shows its texture at a fixed brightness: the light's
// ambient becomes the part's colour and everything else is taken away.
struct SelfLit {
  float ambient[4], diffuse[4], specular[4], model_ambient[4];
};
static void self_lit_begin(const Model* part, SelfLit* saved) {
  static const float kNone[4] = {0, 0, 0, 1};
  glGetLightfv(GL_LIGHT0, GL_AMBIENT, saved->ambient);
  glGetLightfv(GL_LIGHT0, GL_DIFFUSE, saved->diffuse);
  glGetLightfv(GL_LIGHT0, GL_SPECULAR, saved->specular);
  glGetFloatv(GL_LIGHT_MODEL_AMBIENT, saved->model_ambient);
  glLightfv(GL_LIGHT0, GL_AMBIENT, part->colour);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, kNone);
  glLightfv(GL_LIGHT0, GL_SPECULAR, kNone);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, kNone);
}
static void self_lit_end(const SelfLit& saved) {
  glLightfv(GL_LIGHT0, GL_AMBIENT, saved.ambient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, saved.diffuse);
  glLightfv(GL_LIGHT0, GL_SPECULAR, saved.specular);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, saved.model_ambient);
}

ModelStats model_stats;

const Model* model_draw(const Model* model, const double position[3], const double rotation[9], const ModelPose* pose,
                        double distance) {
  if (!model) return nullptr;
  const Model* lod = model_pick_lod(model, distance, render_params.model_lod_bias, render_params.model_lod_scale);
  push_transform(position, rotation);
  set_pose_uniforms(pose);
  for (Model* part = const_cast<Model*>(lod); part; part = part->next_part) {
    if (part->kind == PART_REFLECTIVE) break;  // reflective parts come last and have their own pass
    float specular[4] = {part->colour[0], part->colour[1], part->colour[2], 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(part->shininess, 0.125f, 128.0f));
    SelfLit saved;
    if (part->kind == PART_SELF_LIT) self_lit_begin(part, &saved);
    draw_geometry(part, pose);
    if (part->kind == PART_SELF_LIT) self_lit_end(saved);
  }
  glPopMatrix();
  return lod;
}

void model_draw_reflections(const Model* model, const double position[3], const double rotation[9],
                            const ModelPose* pose, double distance) {
  if (!model || !model->reflective) return;
  const Model* lod = model_pick_lod(model, distance, render_params.model_lod_bias, render_params.model_lod_scale);
  push_transform(position, rotation);
  set_pose_uniforms(pose);
  bool texgen = !gl_caps.shaders;
  if (texgen) {
    // Without the programs the environment map is looked up by the
    // reflection of the view direction about the normal.
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
  }
  for (Model* part = const_cast<Model*>(lod); part; part = part->next_part) {
    if (part->kind != PART_REFLECTIVE) continue;
    float f = part->colour[3];
    glColor4f(part->colour[0] * f, part->colour[1] * f, part->colour[2] * f, 1);
    draw_geometry(part, pose);
  }
  if (texgen) glDisable(GL_TEXTURE_GEN_S), glDisable(GL_TEXTURE_GEN_T);
  glPopMatrix();
}
