// Joins between the scene and drawing that arrives later. Each is one named
// function; the code that owns the work replaces its body.
#include "gfx/gfx.h"
