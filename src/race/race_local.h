// Race internals shared by the files behind race.h.
#pragma once

#include "race/race.h"

struct Bike;

// Gate statues of the starting gate positions: made at the timing read,
// freed with the timing.
void starting_gates_create();
void starting_gates_free();
// A bike against the starting gate statues near it. A bike replayed from a
// demo can't be pushed back, so a gate it touches remembers the hit and
// holds still for that tic instead (remember_hit).
void starting_gates_contacts(Bike* bike, bool remember_hit);

// Marks the finish at a lap end and runs the results check.
void timing_accept(int slot, int k);
// Whether the race is over and who is finished, from the running order.
bool race_finished_rule(int slot);
// The grid index of a slot and the bike's placement on it.
void start_bike_place(Bike* bike, int index);
// Tics of a completed lap (lap < 0: the last one), 0 when unknown.
int32_t lap_tics(int slot, int lap);
// Sorts race.results like the running order.
void results_order_sort();
