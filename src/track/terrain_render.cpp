// Drawing the ground from a camera: the frame's share of the error rebuild,
// the textures the viewer needs, the mesh selection and the patches, one
// texture binding per baked texture. The light is baked into the textures,
// so the ground is drawn unlit (fog still applies), except with shader
// texturing, where the "terrain" program lights it from the companions.
#include <GL/gl.h>

#include "core/launch.h"
#include "gfx/gfx.h"
#include "track/terrain_textures.h"
#include "track/track.h"

static GroundMesh g_mesh;

void terrain_view(const SceneCamera& camera, LodView* view) {
  for (int k = 0; k < 3; k++) {
    view->eye_ft[k] = (float)camera.eye[k];
    view->forward[k] = (float)-camera.axes[6 + k];  // the camera looks along -z
  }
  TextureLayout layout;
  texture_layout(&layout);
  lod_windows(layout, view->eye_ft[0], view->eye_ft[2], view->windows);
}

// The selection and mesh for a camera, without drawing (also for tests and
// tools that count what would be drawn).
const GroundMesh* terrain_prepare(const SceneCamera& camera) {
  if (!ground.ready) return nullptr;
  LodView view;
  terrain_view(camera, &view);
  ground.view = view;
  ground.have_view = true;
  terrain_lod_update(LOD_BUDGET);
  // Copies from the frame buffer wait for the frame's end (terrain_frame),
  // where they can't spoil the picture being drawn.
  if (ground.mode != TEXTURE_COPY) terrain_texture_update(view);
  lod_select(view);
  if (launch.debug >= 1 && !lod.crack_reported) lod_check_cracks();
  lod_build_mesh(view, &g_mesh);
  return &g_mesh;
}

// Far ground beyond the texture windows, from the low-detail texture over
// its block: the texture matrix maps the block's coordinates into it.
static void draw_far_block(int slot, const GroundMesh* mesh) {
  float matrix[16];
  unsigned name = low_detail_for_block(slot % ground.layout.tiles, slot / ground.layout.tiles, matrix);
  glBindTexture(GL_TEXTURE_2D, name);
  glMatrixMode(GL_TEXTURE);
  glLoadMatrixf(matrix);
  glDrawArrays(GL_TRIANGLES, mesh->slot_first[(size_t)slot], mesh->slot_count[(size_t)slot]);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
}

void terrain_draw(const SceneCamera& camera) {
  const GroundMesh* mesh = terrain_prepare(camera);
  if (!mesh || mesh->vertices.empty()) return;
  glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_CURRENT_BIT | GL_LIGHTING_BIT);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_BLEND);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glColor4f(1, 1, 1, 1);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  const GroundVertex* v = mesh->vertices.data();
  glVertexPointer(3, GL_FLOAT, sizeof(GroundVertex), &v->x);
  glTexCoordPointer(2, GL_FLOAT, sizeof(GroundVertex), &v->s);
  size_t tiles = (size_t)ground.layout.tiles * ground.layout.tiles;
  // The far ground first: its low-detail textures carry their light.
  for (size_t slot = 0; slot < tiles && ground.low.count; slot++)
    if (mesh->slot_count[slot]) draw_far_block((int)slot, mesh);
  bool lit = ground.shader_texturing && !ground.normals.empty();
  if (lit) companions_draw_begin();
  for (size_t slot = ground.low.count ? tiles : 0; slot < mesh->slot_count.size(); slot++) {
    if (!mesh->slot_count[slot]) continue;
    if (lit) companions_bind(slot);
    glBindTexture(GL_TEXTURE_2D, ground.names[slot]);
    glDrawArrays(GL_TRIANGLES, mesh->slot_first[slot], mesh->slot_count[slot]);
  }
  if (lit) companions_draw_end();
  glBindTexture(GL_TEXTURE_2D, 0);
  glPopClientAttrib();
  glPopAttrib();
}

int terrain_polygons(int* most) {
  if (most) *most = lod.polygons_max;
  return lod.polygons;
}
