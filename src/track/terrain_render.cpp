// Drawing the ground from a camera: the frame's share of the error rebuild,
// the textures the viewer needs, the mesh selection and the patches, one
// texture binding per baked texture. The light is baked into the textures,
// so the ground is drawn unlit (fog still applies), except with shader
// texturing, where the "terrain" program lights it from the companions.
#include <GL/gl.h>

#include <cstddef>

#include "core/launch.h"
#include "gfx/gfx.h"
#include "gfx/gl_entry.h"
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

// The mesh goes to the card in one buffer per frame. Drawn from client
// memory, the driver copies the arrays into fresh storage at every draw
// call, and a frame of far ground is megabytes of it. The buffer is only
// ever grown, so its storage is reused frame after frame. Points the vertex
// arrays at the buffer, or at the mesh itself when the card has no buffer
// objects.
static void vertices_upload(const GroundMesh* mesh) {
  const GroundVertex* v = mesh->vertices.data();
  size_t bytes = mesh->vertices.size() * sizeof(GroundVertex);
  if (!gl_fn.GenBuffers || !gl_fn.BindBuffer || !gl_fn.BufferData || !gl_fn.BufferSubData) {
    glVertexPointer(3, GL_FLOAT, sizeof(GroundVertex), &v->x);
    glTexCoordPointer(2, GL_FLOAT, sizeof(GroundVertex), &v->s);
    return;
  }
  if (!ground.vertex_buffer) gl_fn.GenBuffers(1, &ground.vertex_buffer);
  gl_fn.BindBuffer(GL_ARRAY_BUFFER_ARB, ground.vertex_buffer);
  if (bytes > ground.vertex_buffer_bytes) {
    ground.vertex_buffer_bytes = bytes + bytes / 2;
    gl_fn.BufferData(GL_ARRAY_BUFFER_ARB, (GLsizeiptrARB)ground.vertex_buffer_bytes, nullptr, GL_STREAM_DRAW_ARB);
  }
  gl_fn.BufferSubData(GL_ARRAY_BUFFER_ARB, 0, (GLsizeiptrARB)bytes, v);
  // With a buffer bound, the "pointers" are byte offsets into it.
  glVertexPointer(3, GL_FLOAT, sizeof(GroundVertex), reinterpret_cast<const void*>(offsetof(GroundVertex, x)));
  glTexCoordPointer(2, GL_FLOAT, sizeof(GroundVertex), reinterpret_cast<const void*>(offsetof(GroundVertex, s)));
}

void ground_vertex_buffer_free() {
  if (ground.vertex_buffer && gl_fn.DeleteBuffers) gl_fn.DeleteBuffers(1, &ground.vertex_buffer);
  ground.vertex_buffer = 0;
  ground.vertex_buffer_bytes = 0;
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
  vertices_upload(mesh);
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
  if (ground.vertex_buffer) gl_fn.BindBuffer(GL_ARRAY_BUFFER_ARB, 0);
  glPopClientAttrib();
  glPopAttrib();
}

int terrain_polygons(int* most) {
  if (most) *most = lod.polygons_max;
  return lod.polygons;
}
