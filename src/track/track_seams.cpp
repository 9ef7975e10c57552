// Joins to work that is not part of the ground yet. Each function names the
// step of a track load or unload it stands for and logs it, so a load can be
// followed in the log; the owning subsystem replaces the body.
#include "core/launch.h"
#include "platform/platform.h"
#include "track/terrain_local.h"
#include "track/track_seams.h"

// Terrain drawing resources: without them there is no shader texturing.
bool terrain_textures_setup(int texture_mode) {
  log_printf("terrain textures: mode %d, drawing not built\n", texture_mode);
  return false;
}
void terrain_textures_create() { log_printf("terrain textures: none created\n"); }
void terrain_textures_free() {}

bool decals_read(const char* folder) {
  log_printf("decals of '%s' not read: no decal support\n", folder);
  return false;
}
bool decals_present() { return false; }
bool decals_write(const char*) { return false; }

void objects_create() { log_printf("object stores: none (scenery not built)\n"); }
void objects_free() {}
void lighting_read(const char* folder) { log_printf("lighting of '%s' not read: default light\n", folder); }
void roost_particles_create(int count) { log_printf("roost particles: %d not created\n", count); }
void flaggers_read(const char* path) { log_printf("flaggers '%s' not read\n", path); }
void billboards_read(const char* path) { log_printf("billboards '%s' not read\n", path); }
void statues_read(const char* path) { log_printf("statues '%s' not read\n", path); }
void statue_grid_fill() {}
void cameras_read(const char* path) { log_printf("cameras '%s' not read\n", path); }
int statue_count() { return 0; }
const char* statue_model_file(int) { return nullptr; }

void roost_tic() {}
void roost_particles_reset() {}
void erode_step(float, const float*) {}

void lines_free() {}
void track_script_run(const char* path) { log_printf("script '%s' not run: no script host\n", path); }
bool editor_active() { return false; }
void editor_take_track() {}
void editor_drop_track() {}

// The ground is not drawn yet.
void terrain_draw(const SceneCamera&) {}
