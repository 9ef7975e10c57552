// Where demos join subsystems that are not part of the game yet.
#include "replay/replay_local.h"

// The deformable ground takes the server's erosion data from its own message
// reader; a demo's erosion chunk hands it the same bytes.
void demo_erosion_apply(const uint8_t*, size_t) {}
