// Private to the replay files: the state record's layout, its fields as
// fractions, body poses computed from a record, and the slot histories.
#pragma once

#include <cstdint>

#include <ode/ode.h>

#include "bike/bike.h"
#include "files/files.h"
#include "replay/replay.h"

// Byte offsets of the state record's fields.
enum StateField {
  SR_POSITION = 0,      // 3 x 24 bits: frame x, height, z
  SR_FRAME_QUAT = 9,    // 4 x 16 bits, the solver's order (w, x, y, z)
  SR_STEERING = 17,     // 8 bits
  SR_SWINGARM = 18,     // 8 bits, bit 0 marks a record received or recorded
  SR_FORK = 19,         // 8 bits, bit 0 carries a bit of the build identifier
  SR_RIDER_OFFSET = 20, // 3 x 16 bits, metres
  SR_RIDER_QUAT = 26,   // 4 x 16 bits
  SR_FRONT_WHEEL = 34,  // 8 bits
  SR_REAR_WHEEL = 35,   // 8 bits
  SR_FLAGS = 36,        // gear, dab, throttle or rider down
  SR_RPM = 37,          // 16 bits
};

constexpr double RIDER_OFFSET_RANGE_M = 16.0;  // +- metres
constexpr double METRES_PER_FOOT = 0.3048;
constexpr double RPM_RANGE = 32768.0;
constexpr double STEERING_RANGE = M_PI / 4;     // +- rad

// Little-endian codes.
uint32_t code_get(const uint8_t* p, int bytes);
void code_put(uint8_t* p, int bytes, uint32_t code);
// Clamped into [0, 1], then floor(fraction x max + 0.5); not-a-number is 0.
uint32_t fraction_code(double fraction, int bytes);
double code_fraction(const uint8_t* p, int bytes);

// The world pose of one body.
struct BodyPose {
  double position[3];   // ft
  dQuaternion rotation; // unit, (w, x, y, z)
};
// Every body of a bike of model m posed as the record says (the terrain
// gives the position's scale).
void record_body_poses(const BikeModel* m, const uint8_t record[STATE_RECORD_BYTES], BodyPose out[BIKE_BODIES]);
// Sets the bodies to the poses.
void body_poses_apply(Bike* bike, const BodyPose poses[BIKE_BODIES]);
// The turn from orientation a to b as a rotation vector (short arc, rad).
void rotation_between(const dQuaternion a, const dQuaternion b, double out[3]);
// Velocities that carry every body from pose a to pose b in the time given.
void body_velocities_set(Bike* bike, const BodyPose a[BIKE_BODIES], const BodyPose b[BIKE_BODIES], double seconds);

// The terrain's side length (ft, 1 without a terrain) and lowest height.
double record_world_size();
double record_world_floor();

// One slot's ring of states.
struct SlotHistory {
  int32_t tics[HISTORY_ENTRIES];   // -1 marks an empty entry
  uint8_t states[HISTORY_ENTRIES][STATE_RECORD_BYTES];
  int newest;                      // entry written last
  int pending;                     // added since the recorder last wrote them, <= 128
  int32_t last_network_tic;        // newest tic the server sent
  double blend;                    // s; > 0.25 while a touched remote bike is simulated
};
extern SlotHistory histories[REPLAY_SLOTS];

// The player: one demo at a time.
struct Player {
  Stream* in;                   // null while idle
  DemoHeader header;
  char chosen[VFS_PATH_MAX];    // the file the next reset plays, "" for the default
  char path[VFS_PATH_MAX];      // the file being played
  long long size;               // file size, -1 when unknown
  int record_size;              // bytes of an old demo's record
  int slot_of[REPLAY_SLOTS];    // slot of each entrant index, -1 for none
  long long next_offset;        // of the next chunk
  uint32_t last_length;         // payload length of the chunk before it
  bool first_tic_set;
  int32_t first_tic;            // of the first state chunk
  int32_t tic_offset;           // added to every stored tic (ghosts start now)
  int32_t read_to;              // tic up to which the stream has been read
  long long erosion_offset;     // greatest chunk offset whose erosion was applied
  bool frames_started;          // old demos: the first read set the frame base
  int32_t frame_base;           // old demos: the tic of frame 0
  bool ended;                   // end of the data or damage: nothing more is read
  bool at_end;                  // the last read found no further chunk
  bool reported, slot_reported; // a message was shown (once per demo)
};
extern Player player;

// The chunk header at offset given the previous chunk's length; false at
// the end of the file, or (with a message) when the length runs past it.
bool demo_chunk_at(long long offset, uint32_t previous_length, DemoChunk* out);
// The raw fields of the chunk header at offset (length XOR previous
// length, tic, type); false when it can't be read.
bool demo_chunk_raw(long long offset, uint32_t* field, int32_t* tic, int* type = nullptr);
// Moves the player back to the first chunk whose tic is at most target (or
// the data start); false, with nothing moved, when the lengths are damaged.
bool demo_walk_back(int32_t target);
// Whole-file copy (the time trial's lap files).
bool demo_copy_file(const char* from, const char* to);

// Whether the demo being played is a version-4 demo (no interpolation).
bool demo_playing_v4();
