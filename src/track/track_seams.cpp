// Joins to work that is not part of the ground yet. Each function names the
// step of a track load or unload it stands for and logs it, so a load can be
// followed in the log; the owning subsystem replaces the body.
#include "core/launch.h"
#include "platform/platform.h"
#include "track/terrain_local.h"
#include "track/track_seams.h"


void track_script_run(const char* path) { log_printf("script '%s' not run: no script host\n", path); }
bool editor_active() { return false; }
void editor_take_track() {}
void editor_drop_track() {}
