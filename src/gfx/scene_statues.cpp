// Statues in the scene: the starting gates and the track's statues, lit by
// the sun, then their reflective parts added with the sky's environment map.
#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "core/launch.h"
#include "files/settings.h"
#include "gfx/gfx.h"
#include "gfx/gl_entry.h"
#include "gfx/scene_local.h"
#include "race/race.h"
#include "track/track.h"

namespace {

// A statue as the scene draws it: model, textures and the rotation that
// carries its frame into the world.
struct Drawn {
  const Model* model;
  unsigned texture, normal_map, specular_map;
  double position[3];
  double rotation[9];
  double distance;
  const ModelPose* pose;
};

// The gates' models and textures, looked up once per track.
struct GateLooks {
  const char* folder;
  int generation, count;
  const Model* models[START_GATES_MAX];
  unsigned textures[START_GATES_MAX];
} gate_looks = {nullptr, -1, -1, {}, {}};

void gate_looks_update() {
  if (gate_looks.folder == track.folder && gate_looks.generation == cache_generation &&
      gate_looks.count == race.gate_count)
    return;
  gate_looks.folder = track.folder;
  gate_looks.generation = cache_generation;
  gate_looks.count = race.gate_count;
  for (int i = 0; i < race.gate_count && i < START_GATES_MAX; i++) {
    const StartGatePosition& p = timing.starts[i];
    gate_looks.models[i] = p.model ? get_model(p.model) : nullptr;
    gate_looks.textures[i] = p.texture ? load_texture(p.texture) : 0;
  }
}

double distance_to(const SceneCamera& camera, const float* p) {
  double dx = p[0] - camera.eye[0], dy = p[1] - camera.eye[1], dz = p[2] - camera.eye[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Far statues are left out at low model detail, and so are those wholly
// outside the view (a script's pose may move parts anywhere, so a posed
// statue is always drawn).
bool left_out(const SceneCamera& camera, const Drawn& d) {
  double m = settings.model_detail.value;
  if (m <= 10 && d.distance > 20 * m * m) return true;
  return !d.pose && !sphere_in_view(camera, d.position, model_radius(d.model));
}

// A statue's rows are its axes; a camera-facing one turns about the
// vertical to look at the camera once it is far enough to be drawn as a
// flat level of detail.
void statue_rotation(const SceneCamera& camera, const Statue* s, double distance, double r[9]) {
  float axes[9];
  for (int k = 0; k < 9; k++) axes[k] = s->orientation[k];
  double near = s->facing_size - render_params.model_lod_bias;
  double far = render_params.model_lod_scale * distance;
  if (s->facing_size > 0 && near * near < far * far) {
    double zx = camera.eye[0] - s->position[0], zz = camera.eye[2] - s->position[2];
    double len = std::hypot(zx, zz);
    if (len > 1e-6) {
      zx /= len, zz /= len;
      const float turned[9] = {(float)zz, 0, (float)-zx, 0, 1, 0, (float)zx, 0, (float)zz};
      for (int k = 0; k < 9; k++) axes[k] = turned[k];
    }
  }
  for (int a = 0; a < 3; a++)
    for (int b = 0; b < 3; b++) r[3 * a + b] = axes[3 * b + a];
}

// A script's pose in the drawer's form (the bones it can take).
const ModelPose* pose_of(const Statue* s) {
  static ModelPose pose;
  int n = s->pose_bones < MODEL_POSE_BONES ? s->pose_bones : MODEL_POSE_BONES;
  pose.bone_count = n;
  std::memcpy(pose.centres, s->pose_centres, sizeof(float) * 3 * (size_t)n);
  std::memcpy(pose.translations, s->pose_translations, sizeof(float) * 3 * (size_t)n);
  std::memcpy(pose.rotations, s->pose_rotations, sizeof(float) * 9 * (size_t)n);
  return &pose;
}

struct Binds {
  unsigned texture = 0, normal_map = 0, specular_map = 0;
};

void bind_unit(int unit, unsigned texture, unsigned* bound) {
  if (texture == *bound || !gl_fn.ActiveTexture) return;
  gl_fn.ActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(GL_TEXTURE_2D, texture);
  gl_fn.ActiveTexture(GL_TEXTURE0);
  *bound = texture;
  render_stats.counts[RS_TEXTURE_CHANGES]++;
}

void draw_one(const Drawn& d, Binds* binds) {
  if (d.texture != binds->texture) {
    glBindTexture(GL_TEXTURE_2D, d.texture);
    binds->texture = d.texture;
    render_stats.counts[RS_TEXTURE_CHANGES]++;
  }
  if (gl_caps.shaders) {
    bind_unit(1, d.normal_map, &binds->normal_map);
    bind_unit(2, d.specular_map, &binds->specular_map);
    int program = d.specular_map ? PROGRAM_NORM_SPEC_LIT : d.normal_map ? PROGRAM_NORM_LIT : PROGRAM_LIT;
    if (gl_caps.program != program) use_program(program);
  }
  model_draw(d.model, d.position, d.rotation, d.pose, d.distance);
}

// Every statue the scene shows, gates first, handed to a drawing step.
template <typename Step>
void each_statue(const SceneCamera& camera, Step step) {
  gate_looks_update();
  for (int i = 0; i < race.gate_count && i < START_GATES_MAX; i++) {
    const StartGate& g = race.gates[i];
    if (!gate_looks.models[i] || !gate_looks.textures[i]) continue;
    Drawn d = {gate_looks.models[i], gate_looks.textures[i], 0, 0, {}, {}, 0, nullptr};
    for (int k = 0; k < 3; k++) d.position[k] = g.position[k];
    for (int k = 0; k < 9; k++) d.rotation[k] = g.rotation[k];
    d.distance = distance_to(camera, g.position);
    if (!left_out(camera, d)) step(d);
  }
  for (int i = 0; i < statue_count(); i++) {
    const Statue* s = statue_at(i);
    if (!s->model || !s->texture) continue;
    Drawn d = {s->model, s->texture, s->normal_map, s->specular_map, {}, {}, 0, s->pose_bones > 0 ? pose_of(s) : nullptr};
    for (int k = 0; k < 3; k++) d.position[k] = s->position[k];
    d.distance = distance_to(camera, s->position);
    if (left_out(camera, d)) continue;
    statue_rotation(camera, s, d.distance, d.rotation);
    step(d);
  }
}

void reflections_draw(const SceneCamera& camera) {
  if (render_params.reflections <= 0 || !lighting.environment) return;
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glBindTexture(GL_TEXTURE_2D, lighting.environment);
  render_stats.counts[RS_TEXTURE_CHANGES]++;
  if (gl_caps.shaders) use_program(PROGRAM_ENV);
  glDepthMask(GL_FALSE);
  each_statue(camera, [](const Drawn& d) {
    if (d.model->reflective) model_draw_reflections(d.model, d.position, d.rotation, d.pose, d.distance);
  });
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  if (gl_caps.shaders) use_program(PROGRAM_FIXED);
}

}  // namespace

void statues_draw(const SceneCamera& camera) {
  const float white[4] = {1, 1, 1, 1};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, white);
  glEnable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  Binds binds;
  each_statue(camera, [&binds](const Drawn& d) { draw_one(d, &binds); });
  if (gl_caps.shaders) {
    bind_unit(1, 0, &binds.normal_map);
    bind_unit(2, 0, &binds.specular_map);
    use_program(PROGRAM_FIXED);
  }
  reflections_draw(camera);
  glEnable(GL_LIGHTING);
}
