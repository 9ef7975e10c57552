// Flaggers: billboards whose picture follows the race. The starter walks
// off the line after the gate drop, the finish flagger shows the halfway,
// last-lap and checkered flags, and corner flaggers wave a warning while a
// rider is down at one of their timing gates.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "bike/bike.h"
#include "core/core.h"
#include "files/files.h"
#include "gfx/gfx.h"
#include "race/race.h"
#include "track/objects_local.h"
#include "track/track.h"

namespace {

enum { STARTER_TEXTURES = 5, FINISH_TEXTURES = 4, CORNER_GATES = 4 };

// Each tic starter_update slides the billboard from 'from' toward 'to' over walk seconds, starting
// 6 s into the race clock, and sets its height above the ground at that point.
struct Starter {
  bool present;
  int billboard;
  float from[3], to[3];  // x, height above ground, z
  float walk;            // s from the start of the walk to its end
  unsigned textures[STARTER_TEXTURES];
};

struct FinishFlagger {
  bool present;
  int billboard;
  unsigned textures[FINISH_TEXTURES];  // racing, halfway, last lap, checkered
};

struct CornerFlagger {
  int billboard;
  unsigned normal, alert;
  int gates[CORNER_GATES];  // timing gates watched, -1 unused
};

Starter starter;
FinishFlagger finish;
GrowArray corners;  // CornerFlagger

// Reads n names of up to 1023 characters each and loads each one as a texture. It stops with false
// at the first missing name, and the caller keeps the names so it can create the billboard with
// the first one.
bool read_textures(Stream* s, unsigned* out, char (*names)[1024], int n) {
  for (int i = 0; i < n; i++) {
    if (stream_scan(s, " %1023s", names[i]) != 1) return false;
    out[i] = load_texture(names[i]);
  }
  return true;
}

bool read_starter(Stream* s) {
  float v[9];
  char names[STARTER_TEXTURES][1024];
  // A starter record is two bracketed triples (from and to), then three numbers: the first two go
  // to billboard_create, the third is the walk time. Five texture names follow.
  if (stream_scan(s, " [ %f %f %f ] [ %f %f %f ] %f %f %f ", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7],
                  &v[8]) != 9 ||
      !read_textures(s, starter.textures, names, STARTER_TEXTURES))
    return false;
  for (float x : v)
    if (!object_number_ok(x)) return false;
  std::memcpy(starter.from, v, sizeof starter.from);
  std::memcpy(starter.to, v + 3, sizeof starter.to);
  starter.walk = v[8];
  starter.billboard = billboard_create(v[0], v[1], v[2], v[6], v[7], names[0]);
  starter.present = true;
  return true;
}

bool read_finish(Stream* s) {
  float v[5];
  char names[FINISH_TEXTURES][1024];
  if (stream_scan(s, " [ %f %f %f ] %f %f ", &v[0], &v[1], &v[2], &v[3], &v[4]) != 5 ||
      !read_textures(s, finish.textures, names, FINISH_TEXTURES))
    return false;
  for (float x : v)
    if (!object_number_ok(x)) return false;
  finish.billboard = billboard_create(v[0], v[1], v[2], v[3], v[4], names[0]);
  finish.present = true;
  return true;
}

bool read_corner(Stream* s) {
  float v[5];
  int g[CORNER_GATES];
  char names[2][1024];
  if (stream_scan(s, " [ %f %f %f ] %f %f %d %d %d %d", &v[0], &v[1], &v[2], &v[3], &v[4], &g[0], &g[1], &g[2],
                  &g[3]) != 9 ||
      stream_scan(s, " %1023s %1023s", names[0], names[1]) != 2)
    return false;
  for (float x : v)
    if (!object_number_ok(x)) return false;
  CornerFlagger c = {};
  c.normal = load_texture(names[0]);
  c.alert = load_texture(names[1]);
  // Out-of-range gate indices are pulled into -1..gate_count-1. With 5 gates, 9 becomes 4 and -3
  // becomes -1 (unused). With no gates, every entry becomes -1.
  for (int i = 0; i < CORNER_GATES; i++) c.gates[i] = std::clamp(g[i], -1, timing.gate_count - 1);
  c.billboard = billboard_create(v[0], v[1], v[2], v[3], v[4], names[0]);
  array_append(&corners, &c);
  return true;
}

// Swaps a flagger's picture, restarting the new one's animation from now.
void show(int billboard, unsigned texture) {
  Billboard* b = billboard_at(billboard);
  if (b->texture == texture) return;
  freeze_animation(b->texture);
  restart_animation(texture, race.clock);
  b->texture = texture;
}

double race_seconds() { return race.clock * RACE_TIC_SECONDS; }

void starter_update() {
  double t = race_seconds();
  // A walk of no duration is a jump from one end to the other.
  double o = starter.walk > 0 ? std::clamp((t - 6) / starter.walk, 0.0, 1.0) : (t >= 6 ? 1.0 : 0.0);
  float at[3];
  for (int k = 0; k < 3; k++) at[k] = (float)(starter.from[k] + o * (starter.to[k] - starter.from[k]));
  Billboard* b = billboard_at(starter.billboard);
  b->position[0] = at[0];
  // The height is added to the ground height at the current x and z, so the starter stays on the
  // ground as it is dug.
  b->position[1] = terrain_height(at[0], at[2]) + at[1];
  b->position[2] = at[2];
  b->height = at[1];
  double walk = std::max(0.0f, starter.walk);
  // The picture is chosen by time: 0 before 5.1 s, 1 until 5.4 s, 2 until 6 s, 3 during the walk
  // and 4 after it. Because walk is clamped to at least 0, a negative walk goes straight to 4 at 6
  // s.
  int k = t < 5.1 ? 0 : t < 5.4 ? 1 : t < 6 ? 2 : t < 6 + walk ? 3 : 4;
  show(starter.billboard, starter.textures[k]);
}

void finish_update() {
  // With no riders in the order, the racing picture is shown.
  if (race.order_count <= 0) return show(finish.billboard, finish.textures[0]);
  int progress = race.order[0].progress;
  int a = index_to_lap(progress + 1);
  int limit = race.lap_limit;
  bool expired = race.time_limit > 0 && (int64_t)race.clock >= (int64_t)race.gate_drop_tic + race.time_limit;
  // Once the time limit has passed and the leader's progress is exactly the start of lap a, the
  // limit drops to a + race.laps if that is smaller.
  if (expired && progress == lap_to_index(a)) limit = std::min(limit, a + race.laps);
  // With limit 10, a = 9 shows the last-lap flag and a = 10 the checkered one. The halfway flag
  // shows only when neither of those applies.
  int k = a >= limit ? 3 : a + 1 == limit ? 2 : a == race.halfway_lap ? 1 : 0;
  show(finish.billboard, finish.textures[k]);
}

void corners_update() {
  bool down[TIMING_GATES_MAX] = {};
  for (int i = 0; i < race.order_count; i++) {
    int slot = race.order[i].slot;
    // Slots outside the bike table, unused slots and riders still up are skipped.
    if (slot < 0 || slot >= BIKE_SLOTS || !bikes[slot].in_use || !rider_down(&bikes[slot])) continue;
    int gate = timing_gate_of(race.order[i].progress);
    if (gate >= 0 && gate < TIMING_GATES_MAX) down[gate] = true;
  }
  for (int i = 0; i < corners.count; i++) {
    const CornerFlagger* c = (const CornerFlagger*)array_at(&corners, i);
    bool alert = false;
    // Unused entries (-1) never raise the alert, and one downed rider at any watched gate is
    // enough.
    for (int g : c->gates) alert = alert || (g >= 0 && down[g]);
    show(c->billboard, alert ? c->alert : c->normal);
  }
}

}  // namespace

int flaggers_read_stream(Stream* s) {
  if (!objects.created) objects_create();
  flaggers_free();
  array_init(&corners, sizeof(CornerFlagger));
  // Corner records are read only after a valid starter and finish, and reading stops at the first
  // record that fails to parse. A starter can stay present even when the finish record fails.
  if (read_starter(s) && read_finish(s))
    while (read_corner(s)) {
    }
  objects.first_file_billboard = billboard_count();
  objects.first_file_statue = statue_count();
  return flagger_count();
}

void flaggers_read(const char* path) {
  Stream* s = stream_open(path, "r");
  // A missing file still clears the old flaggers and records the billboard and statue counts.
  if (!s) {
    flaggers_free();
    objects.first_file_billboard = billboard_count();
    objects.first_file_statue = statue_count();
    return;
  }
  flaggers_read_stream(s);
  stream_close(s);
}

int flagger_count() { return (starter.present ? 1 : 0) + (finish.present ? 1 : 0) + corners.count; }

void flaggers_free() {
  starter = Starter{};
  finish = FinishFlagger{};
  array_free(&corners);
}

void flaggers_update() {
  // Nothing moves before the objects are created and the track is loaded.
  if (!objects.created || !track.loaded) return;
  if (starter.present) starter_update();
  if (finish.present) finish_update();
  corners_update();
}
