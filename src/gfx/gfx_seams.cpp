// Joins between the scene and drawing that arrives later. Each is one named
// function; the code that owns the work replaces its body.
#include "gfx/gfx.h"

// Ghost fade: until the replay subsystem computes how close a replayed
// rider is to the first local rider, every bike is drawn opaque.
float bike_ghost_opacity(int) { return 1; }
