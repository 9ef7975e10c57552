// Drawing the bikes and riders: every part model on its body, with the
// bike's texture sets, the rider posed onto the bars and pegs, the number
// plates, and the reflective parts in a pass of their own.
#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstring>
#include <string>

#include "bike/bike.h"
#include "files/settings.h"
#include "gfx/bike_draw_local.h"
#include "gfx/gl_entry.h"
#include "replay/replay.h"

// What one slot's bike is drawn with, resolved once per bike.
struct BikeLook {
  bool made;
  int model;                         // catalogue index it was made for
  int number;                        // rider number on its plate
  const char* names[BIKE_TEXTURES];  // texture names it was made from
  unsigned colour[BIKE_TEXTURES];    // GL names by BikeTexture, 0 = none
  unsigned normal[BIKE_TEXTURES];    // normal maps (shaders only)
  unsigned specular[BIKE_TEXTURES];  // specular maps (shaders only)
  unsigned plate;                    // number plate texture
  uint32_t plate_bytes;              // texture memory its upload counted
};
static BikeLook g_looks[BIKE_SLOTS];

// A drawn model whose reflective parts wait for the reflection pass.
struct Shine {
  const Model* model;
  Frame at;
  const ModelPose* pose;
  unsigned normal;
  double distance;
};
enum { MAX_SHINES = 16 };
struct BikeDrawing {
  double distance;  // ft from the camera
  int shine_count;
  Shine shines[MAX_SHINES];
};

// "name.png" -> "name_norm.png" / "name_norm.ppm", the first that loads.
static unsigned companion_texture(const char* name, const char* suffix) {
  if (!name || !name[0]) return 0;
  std::string base = name;
  size_t dot = base.rfind('.');
  if (dot != std::string::npos && base.find('/', dot) == std::string::npos) base.resize(dot);
  for (const char* ext : {".png", ".ppm"})
    if (unsigned t = load_texture((base + suffix + ext).c_str())) return t;
  return 0;
}

static void look_make(const Bike* bike, BikeLook* look) {
  bike_look_release(bike->slot);
  look->made = true;
  look->model = bike->model;
  look->number = bike->number;
  for (int i = 0; i < BIKE_TEXTURES; i++) {
    look->names[i] = bike->textures[i];
    look->colour[i] = bike->textures[i] && bike->textures[i][0] ? load_texture(bike->textures[i]) : 0;
    look->normal[i] = gl_caps.shaders ? companion_texture(bike->textures[i], "_norm") : 0;
    look->specular[i] = gl_caps.shaders ? companion_texture(bike->textures[i], "_spec") : 0;
  }
  uint8_t background[3], foreground[3];
  plate_colours(texture_info_of(look->colour[BIKE_TEXTURE_BIKE]), background, foreground);
  char number[16];
  std::snprintf(number, sizeof number, "%d", bike->number);
  look->plate = make_number_plate(number, background, foreground, &look->plate_bytes);
}

static BikeLook* bike_look(const Bike* bike) {
  BikeLook* look = &g_looks[bike->slot];
  bool same = look->made && look->model == bike->model && look->number == bike->number;
  for (int i = 0; same && i < BIKE_TEXTURES; i++) same = look->names[i] == bike->textures[i];
  if (!same) look_make(bike, look);
  return look;
}

void bike_look_release(int slot) {
  if (slot < 0 || slot >= BIKE_SLOTS) return;
  BikeLook* look = &g_looks[slot];
  number_plate_delete(look->plate, look->plate_bytes);
  *look = BikeLook{};
}

static Frame body_pose(dBodyID body) {
  const dReal* p = dBodyGetPosition(body);
  const dReal* r = dBodyGetRotation(body);
  Frame f{{p[0], p[1], p[2]}, {}};
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) f.rotation[3 * i + j] = r[4 * i + j];
  return f;
}

static void bind_unit(int unit, unsigned texture) {
  if (!gl_fn.ActiveTexture) return;
  gl_fn.ActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(GL_TEXTURE_2D, texture);
  gl_fn.ActiveTexture(GL_TEXTURE0);
}

// Binds a texture set and picks the program that suits it.
static void texture_set(unsigned colour, unsigned normal, unsigned specular) {
  glBindTexture(GL_TEXTURE_2D, colour);
  if (!gl_caps.shaders) return;
  bind_unit(1, normal);
  bind_unit(2, specular);
  use_program(specular ? PROGRAM_NORM_SPEC_LIT : normal ? PROGRAM_NORM_LIT : PROGRAM_LIT);
}

static void look_set(const BikeLook& look, int role) {
  texture_set(look.colour[role], look.normal[role], look.specular[role]);
}

static void draw_on(BikeDrawing* d, const Model* model, const Frame& at, const ModelPose* pose, unsigned normal) {
  if (!model) return;
  double position[3] = {at.position.x, at.position.y, at.position.z};
  model_draw(model, position, at.rotation, pose, d->distance);
  if (model->reflective && d->shine_count < MAX_SHINES) d->shines[d->shine_count++] = Shine{model, at, pose, normal, d->distance};
}

static void reflections(const BikeDrawing& d) {
  if (!d.shine_count) return;
  // Looked up each time: a track change may delete the one of an older track.
  unsigned environment = load_texture("@sky-env.ppm");
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glBindTexture(GL_TEXTURE_2D, environment);
  for (int i = 0; i < d.shine_count; i++) {
    const Shine& s = d.shines[i];
    if (gl_caps.shaders) {
      bind_unit(1, s.normal);
      use_program(s.normal ? PROGRAM_NORM_ENV : PROGRAM_ENV);
    }
    double position[3] = {s.at.position.x, s.at.position.y, s.at.position.z};
    model_draw_reflections(s.model, position, s.at.rotation, s.pose, s.distance);
  }
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_LIGHTING);
}

// The rider on the bike: body (or the first-person body), head, plate.
static void draw_rider(BikeDrawing* d, const Bike* bike, const BikeLook& look, int mode) {
  static RiderSkeleton bind;
  static bool bind_made = false;
  if (!bind_made) rider_bind_skeleton(&bind), bind_made = true;
  static ModelPose pose;  // the reflection pass of this bike reads it too
  RiderSkeleton posed;
  rider_skeleton(bike, &posed);
  rider_bones(bind, posed, &pose);
  Frame rider = body_pose(bike->bodies[BODY_RIDER]);
  const Model* body = bike->models[BIKE_MODEL_BODY];
  if (mode == BIKE_VIEW_FIRST_PERSON && bike->models[BIKE_MODEL_BODY_FP]) body = bike->models[BIKE_MODEL_BODY_FP];
  look_set(look, BIKE_TEXTURE_BODY);
  draw_on(d, body, rider, &pose, look.normal[BIKE_TEXTURE_BODY]);
  if (mode == BIKE_VIEW_OUTSIDE) {
    look_set(look, BIKE_TEXTURE_HEAD);
    Frame head = rider;
    head.position = frame_to_world(rider, rider_neck(bike));
    draw_on(d, bike->models[BIKE_MODEL_HEAD], head, nullptr, look.normal[BIKE_TEXTURE_HEAD]);
  }
}

void bike_draw(int slot, int mode, float opacity, const double eye[3]) {
  const Bike* bike = &bikes[slot];
  if (!bike->in_use) return;
  const BikeLook& look = *bike_look(bike);
  const float white[4] = {1, 1, 1, opacity};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, white);
  glColor4fv(white);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  BikeDrawing d = {};
  Frame frame = body_pose(bike->bodies[BODY_FRAME]), fork = body_pose(bike->bodies[BODY_FORK_UPPER]);
  d.distance = length(frame.position - Vec3{eye[0], eye[1], eye[2]});
  // From the rider's own eyes the rear of the bike is under him and only
  // gets in the way, unless he has come off.
  bool seated_view = mode != BIKE_VIEW_OUTSIDE && !rider_down(bike);
  look_set(look, BIKE_TEXTURE_BIKE);
  unsigned bike_normal = look.normal[BIKE_TEXTURE_BIKE];
  draw_on(&d, bike->models[BIKE_MODEL_FRAME], frame, nullptr, bike_normal);
  draw_on(&d, bike->models[BIKE_MODEL_FORK_UPPER], fork, nullptr, bike_normal);
  draw_on(&d, bike->models[BIKE_MODEL_FORK_LOWER], body_pose(bike->bodies[BODY_FORK_LOWER]), nullptr, bike_normal);
  if (!seated_view) draw_on(&d, bike->models[BIKE_MODEL_SWINGARM], body_pose(bike->bodies[BODY_SWINGARM]), nullptr, bike_normal);
  look_set(look, BIKE_TEXTURE_WHEEL);
  unsigned wheel_normal = look.normal[BIKE_TEXTURE_WHEEL];
  draw_on(&d, bike->models[BIKE_MODEL_FRONT_WHEEL], body_pose(bike->bodies[BODY_FRONT_WHEEL]), nullptr, wheel_normal);
  if (!seated_view) draw_on(&d, bike->models[BIKE_MODEL_REAR_WHEEL], body_pose(bike->bodies[BODY_REAR_WHEEL]), nullptr, wheel_normal);
  if (mode != BIKE_VIEW_HIDDEN) draw_rider(&d, bike, look, mode);
  texture_set(look.plate, 0, 0);
  draw_on(&d, bike->models[BIKE_MODEL_SIDE_PLATES], frame, nullptr, 0);
  draw_on(&d, bike->models[BIKE_MODEL_FRONT_PLATE], fork, nullptr, 0);
  if (mode == BIKE_VIEW_OUTSIDE) {
    ModelPose still = {};  // the plate rides on the torso, which the rider body carries as it is
    still.bone_count = 1;
    still.rotations[0] = still.rotations[4] = still.rotations[8] = 1;
    draw_on(&d, bike->models[BIKE_MODEL_RIDER_PLATE], body_pose(bike->bodies[BODY_RIDER]), &still, 0);
  }
  reflections(d);
  if (gl_caps.shaders) use_program(PROGRAM_FIXED);
  if (opacity >= 1) glDisable(GL_BLEND);
}

float bike_opacity(int slot) { return (float)ghost_opacity(slot); }

static int view_mode_of(int slot, const SceneCamera& camera) {
  if (slot != camera.first_person_slot) return BIKE_VIEW_OUTSIDE;
  return !std::strcmp(choice_name(&settings.hide_rider), "Yes") ? BIKE_VIEW_HIDDEN : BIKE_VIEW_FIRST_PERSON;
}

static void draw_state_begin() {
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_DEPTH_TEST);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

// A sphere around the bike and its rider, wherever the rider is (thrown
// off, he may be far from the bike): bikes wholly outside the view are
// left out of the frame.
static bool bike_in_view(const Bike* bike, const SceneCamera& camera) {
  constexpr double REACH = 6;  // ft, a part's farthest point from its body's centre
  const dReal* a = dBodyGetPosition(bike->bodies[BODY_FRAME]);
  const dReal* b = dBodyGetPosition(bike->bodies[BODY_RIDER]);
  double centre[3] = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
  double half = 0.5 * std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
  return sphere_in_view(camera, centre, half + REACH);
}

// A bike outside the view still gets its look (number plate and all), so
// that turning towards it later doesn't stall a frame making it.
static bool bike_drawn(int slot, const SceneCamera& camera) {
  if (bike_in_view(&bikes[slot], camera)) return true;
  bike_look(&bikes[slot]);
  return false;
}

void bikes_draw(const SceneCamera& camera) {
  draw_state_begin();
  for (int slot = 0; slot < BIKE_SLOTS; slot++)
    if (bikes[slot].in_use && bike_opacity(slot) >= 1 && bike_drawn(slot, camera))
      bike_draw(slot, view_mode_of(slot, camera), 1, camera.eye);
}

void bikes_draw_faded(const SceneCamera& camera) {
  draw_state_begin();
  glDepthMask(GL_TRUE);
  for (int slot = 0; slot < BIKE_SLOTS; slot++) {
    if (!bikes[slot].in_use) continue;
    float opacity = bike_opacity(slot);
    if (opacity < 1 && bike_drawn(slot, camera)) bike_draw(slot, view_mode_of(slot, camera), opacity, camera.eye);
  }
  const float white[4] = {1, 1, 1, 1};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, white);
}
