// Track scripts (frills.js) and the dw API. Not built yet: the tic
// handler has no script to call.
#pragma once

#include <cstdint>

// Calls the script's tic handler with the race clock it should see.
void script_tic(int32_t race_clock);
