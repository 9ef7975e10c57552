// Joins between the scene and drawing that arrives later. Each is one named
// function; the code that owns the work replaces its body.
#include "gfx/gfx.h"

// Bikes and riders are not drawn yet: the scene shows the world alone.
void bikes_draw(const SceneCamera&) {}
