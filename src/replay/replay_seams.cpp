// Where demos and ghosts join the race; nothing is recorded yet.
#include "replay/replay.h"

void demo_playback_close() {}
void demo_record_stop() {}
void demo_record_start() {}
void demo_flush() {}
void demo_playback_catch_up(int32_t) {}
void outside_rider_pose(int, int32_t) {}
void demo_tic() {}
void practice_laps_remember() {}
void practice_tic() {}
