// Joins between track loading and the work that fills a track beyond its
// ground: textures, lighting, scenery objects, timing gates, racing lines,
// the track script and the editor. Each is one named function in
// track_seams.cpp; the subsystem that owns the work replaces its body.
#pragma once

#include <cstdint>

#include "track/track.h"

// The scenery objects, lighting and roost are declared in track.h.
void map_texture_load(const char* path);

// Racing lines, track script and editor.
void lines_free();
void track_script_run(const char* path);
bool editor_active();
void editor_take_track();
void editor_drop_track();
