// Replays: demo files (recording and playback), the per-slot state history
// that poses riders driven from outside, the playback controls (pause,
// step, skip, rewind) and ghosts.
//
// Process-wide records: the recorder and the player (one file each at a
// time), and a ring of 128 state records per slot. A state record is the
// 39-byte quantised snapshot of one bike and rider that demo files and
// network state packets carry. Every time is a race-clock tic (1/128 s).
#pragma once

#include <cstddef>
#include <cstdint>

struct Bike;

enum {
  STATE_RECORD_BYTES = 39,
  STATE_RECORD_V4_BYTES = 26,   // the oldest demos' record
  HISTORY_ENTRIES = 128,        // ring entries per slot
  REPLAY_SLOTS = 160,
  DEMO_ENTRY_BYTES = 44,        // entrant index, tic, state record
  DEMO_CHUNK_HEADER = 9,        // length ^ previous length, tic, type
  DEMO_VERSION = 6,
  DEMO_DEFAULT_GATE_DROP = 1792,  // 14 s, for old headers that lack it
};

enum DemoChunkType { CHUNK_STATES = 1, CHUNK_MESSAGE = 2, CHUNK_ERODE_COMMAND = 3, CHUNK_EROSION = 5 };

// ---------------------------------------------------------------------------
// State records
// ---------------------------------------------------------------------------

// The bike's present pose as a record. Positions are taken relative to the
// loaded terrain (its side length and lowest height); the rider's offset
// from the frame is stored in metres.
void state_record_encode(const Bike* bike, uint8_t out[STATE_RECORD_BYTES]);
// Sets the bike's seven bodies to the record's pose (velocities untouched),
// its gear, throttle and engine speed, and releases or re-attaches the rider.
void state_record_apply(Bike* bike, const uint8_t record[STATE_RECORD_BYTES]);
// Field-by-field blend of older a and newer b at fraction t (t > 1
// extrapolates the frame position only); quaternions along the short arc,
// wheel angles across the wrap. The result's "recorded" bit is cleared.
void state_records_interpolate(const uint8_t a[STATE_RECORD_BYTES], const uint8_t b[STATE_RECORD_BYTES], double t,
                               uint8_t out[STATE_RECORD_BYTES]);
// A version-4 record (frame, suspension, rider fore-and-aft fraction,
// wheels and engine) as a full record for a bike of the given model index.
void state_record_from_v4(int model, const uint8_t v4[STATE_RECORD_V4_BYTES], uint8_t out[STATE_RECORD_BYTES]);
// Whether byte 36 says the rider is down.
bool state_record_rider_down(const uint8_t record[STATE_RECORD_BYTES]);

// ---------------------------------------------------------------------------
// State history
// ---------------------------------------------------------------------------

// Empties every slot's ring (race reset, seek, joining a server).
void history_reset();
void history_slot_clear(int slot);
// Adds a state at a tic. The first state stored for a tic wins. A slot
// outside 0..159 is reported and ignored.
void history_add(int slot, const uint8_t record[STATE_RECORD_BYTES], int32_t tic);
// The tic of the slot's newest entry, -1 when empty.
int32_t history_newest_tic(int slot);
// Entries added since the recorder last wrote the slot (0..128), and the
// i-th newest entry (0 = newest); false when there is none.
int history_pending(int slot);
void history_pending_clear(int slot);
bool history_entry(int slot, int age, uint8_t out[STATE_RECORD_BYTES], int32_t* tic);
// The record a slot is shown with at display tic g: interpolated between
// the entries around g, extrapolated at most 64 tics past the newest.
// n receives the tics between the two entries used (for velocities) and
// older/newer the entries. False with an empty history.
bool history_pose_at(int slot, int32_t g, uint8_t pose[STATE_RECORD_BYTES], uint8_t older[STATE_RECORD_BYTES],
                     uint8_t newer[STATE_RECORD_BYTES], int32_t* n);
// Poses a slot driven from outside at a race clock from its ring.
void outside_rider_pose(int slot, int32_t race_clock);
// A local bike touched the remote bike: it is simulated for a while and
// pulled back to its recorded pose by a spring.
void remote_bike_touch(int slot);

// ---------------------------------------------------------------------------
// Ghosts
// ---------------------------------------------------------------------------

// How solid a slot's rider is drawn, 0 (invisible) to 1 (solid). A demo
// rider fades near the first local rider within the "Ghost Fade Distance".
double ghost_opacity(int slot);
// opacity for a distance d (ft) and fade distance D (ft): 0 within D/2,
// 1 from D on, linear between; D <= 0 never fades.
double ghost_fade(double d, double fade_distance);

// ---------------------------------------------------------------------------
// Demo files
// ---------------------------------------------------------------------------

// The header of a demo: what the player reads before the chunks.
enum { DEMO_TEXT_MAX = 1024, DEMO_NUMBER_CHARS = 4 };
struct DemoEntrant {
  char model[DEMO_TEXT_MAX];       // bike model name
  char textures[4][DEMO_TEXT_MAX]; // riding gear, bike graphics, wheels, helmet ("" = default)
  char number[DEMO_NUMBER_CHARS];  // at most three characters
  char name[DEMO_TEXT_MAX];
};
struct DemoHeader {
  int version;          // 4, 5 or 6
  int entrants;         // N, 0..160
  int32_t time_limit;   // tics, 0 = none
  int32_t laps;         // -1 when the header did not say
  int32_t gate_drop;    // tic
  char track[DEMO_TEXT_MAX];
  DemoEntrant* entrant; // N entries (mem_alloc), freed by demo_header_free
  long long data_start; // byte offset of the first chunk (or frame)
};

struct Stream;
// Reads and checks a header; on failure returns false with a message in
// error (and nothing left allocated).
bool demo_header_read(Stream* s, DemoHeader* out, char* error, int error_size);
void demo_header_free(DemoHeader* h);

// One chunk header read forward; false at end of file or when the length
// runs past it (error set then).
struct DemoChunk {
  long long offset;     // of the chunk header
  uint32_t length;      // payload bytes
  int32_t tic;
  int type;
};

// Recording: start (race reset, time-trial lap), one tic of it, stop.
// force writes a state chunk whatever the clock.
void demo_record_start();
void demo_record_tic(bool force);
void demo_record_stop();
bool demo_recording();
// The next normal recording goes to path instead of the default demo (no
// backups, no renaming); "" goes back to the default.
void demo_record_path(const char* path);
// Appends a message, erode or erosion chunk at the race clock (network).
void demo_write_message_chunk(int type, const void* data, size_t size);
// namedemo NAME: the name the recording takes when it stops. Returns the
// message shown.
const char* demo_name_set(const char* args);
// demobackups N: how many earlier default demos are kept.
const char* demo_backups_command(const char* args);
// Shifts the numbered backups and moves the default demo to default00
// (called when a normal recording starts).
void demo_backups_rotate(int count);

// Playback: the file the next race reset plays ("" for the default), open,
// the read step and close. Opening also takes the race's time limit, laps
// and gate drop from the demo (demo_race_values_apply, after the reset set
// its own).
void demo_playback_choose(const char* path);
bool demo_playback_open();
// The same over a stream already open (taken over; closed on failure), name
// for messages: tests and fuzzing read demos held in memory.
bool demo_playback_open_stream(Stream* s, const char* name);
void demo_race_values_apply();
bool demo_playing();
// Playing "@demos/default.dwdemo", the file a normal recording writes.
bool demo_playing_default();
void demo_playback_close();
void demo_read_to_tic();
// The demo has no more states and its riders have been still for 10 s.
bool demo_finished();
void demo_playback_catch_up(int32_t race_clock);
// The demo's track folder (valid while playing).
const char* demo_track();
// Gives the demo's entrants the empty slots of an entrant table, from
// first_slot on; returns how many were placed. Called by the race reset.
int demo_entrants_assign(int first_slot);
// The entrant index that slot plays, -1 for none.
int demo_entrant_of_slot(int slot);
const DemoEntrant* demo_entrant(int index);
// Creates the bike of a demo entrant in its slot (race reset).
Bike* demo_bike_create(int slot);

// The recorder's flush at the race reset, and the race tic's demo step:
// record this tic, then read ahead.
void demo_flush();
void demo_tic();

// The demo list for the playback menu: every file-index path that begins
// with "demos/" and ends with ".dwdemo", with its display name (the text
// between the last "/" and the last ".", or the whole path when empty).
void demo_list_build(const char* const* files);
void demo_list_free();
int demo_list_count();
const char* demo_list_path(int i);
const char* demo_list_name(int i);
const char* demo_display_name(const char* path);

// ---------------------------------------------------------------------------
// Playback controls
// ---------------------------------------------------------------------------

// Skip (seconds > 0) or rewind (< 0) a demo being played back; false when
// seeking is not possible now (recording, a live rider in the race, no demo).
bool demo_seek(double seconds);

// Free practice (time trial): the laps of the player and the ghost before
// the tic, and the lap timing and ghost after it.
void practice_laps_remember();
void practice_tic();
void practice_abort();
