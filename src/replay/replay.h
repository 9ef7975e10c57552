// Replays: demo recording and playback, the per-slot state history and
// ghosts. Not built yet: no demo is recorded or played and no rider is
// driven from a history.
#pragma once

#include <cstdint>

void demo_playback_close();
void demo_record_stop();
void demo_record_start();
void demo_flush();
void demo_playback_catch_up(int32_t race_clock);
// Poses a slot driven from outside at a race clock from its state ring.
void outside_rider_pose(int slot, int32_t race_clock);
// The race tic's demo step: record this tic, play back the next.
void demo_tic();
// Free practice: the laps of the player and the ghost before the tic, and
// the practice lap timing and ghost after it.
void practice_laps_remember();
void practice_tic();
