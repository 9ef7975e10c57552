// Track object internals shared by the files behind track.h's object
// section: the stores, the flagger and particle records.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/core.h"
#include "track/track.h"

struct ObjectStores {
  bool created;
  GrowArray billboards;                        // Billboard
  GrowArray statues;                           // Statue
  GrowArray grid[STATUE_GRID * STATUE_GRID];   // int statue indices, row z, column x
  int first_file_billboard;                    // first billboard of the billboards file
  int first_file_statue;                       // first statue of the statues file
};

extern ObjectStores objects;

// "#rrggbb#name" sets colour and returns name; any other text is returned
// as it is (colour untouched).
const char* billboard_tint(const char* name, uint8_t colour[3]);

// "null" (any case) names nothing.
const char* null_name(const char* name);

// Heights beyond this many ft above or below the ground and sizes beyond it
// are typing slips that would only make the scene's depth keys overflow.
constexpr float OBJECT_REACH = 1048576.0f;
inline bool object_number_ok(float v) { return std::isfinite(v) && std::fabs(v) <= OBJECT_REACH; }

void flaggers_free();
void roost_particles_free();
