// Joins between the scene and drawing that arrives later. Each is one named
// function; the code that owns the work replaces its body.
#include "gfx/gfx.h"

// Ghost fade: until the replay subsystem computes how close a replayed
// rider is to the first local rider, every bike is drawn opaque.
float bike_ghost_opacity(int) { return 1; }

// The loading screen's words: the step's message and the build label. The
// text renderer draws them; until it does the screen shows the picture only.
void loading_text_draw(const char*, int, int) {}
