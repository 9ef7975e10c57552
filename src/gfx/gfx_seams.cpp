// Joins between the scene and drawing that arrives later. Each is one named
// function; the code that owns the work replaces its body.
#include "gfx/gfx.h"

// The loading screen's words: the step's message and the build label. The
// text renderer draws them; until it does the screen shows the picture only.
void loading_text_draw(const char*, int, int) {}
