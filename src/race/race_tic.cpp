// The race tic: one simulation step of the whole race, every subsystem's
// work in its fixed order.
#include <cstring>

#include "bike/bike.h"
#include "race/race_local.h"
#include "replay/replay.h"
#include "robot/robot.h"
#include "script/script.h"
#include "track/track.h"
#include "track/track_seams.h"

static bool simulated_here(int slot) {
  int d = race.slots[slot].driver;
  return bikes[slot].in_use && (d == DRIVER_LOCAL || d == DRIVER_ROBOT);
}

static int32_t seen_clock() {
  int32_t t = race.clock - race.view_delay;
  return t < 0 ? 0 : t;
}

// A replayed bike touched this tic by a bike simulated here is handed to
// the solver for a moment and then pulled back onto its recorded line.
static void remote_touches() {
  if (race.clock <= 0) return;  // every bike starts with contact tic 0
  bool touched_here = false;
  for (int s = 0; s < RACE_SLOTS; s++)
    if (simulated_here(s) && bikes[s].last_bike_contact_tic == physics.tic) touched_here = true;
  if (!touched_here) return;
  for (int s = 0; s < RACE_SLOTS; s++)
    if (bikes[s].in_use && race.slots[s].driver == DRIVER_OUTSIDE && bikes[s].last_bike_contact_tic == physics.tic)
      remote_bike_touch(s);
}

// Bikes against the starting gates, then every near pair of solid bikes
// against each other (riders posed from outside push and are pushed too;
// their pose is set afresh each tic anyway). Bikes simulated here are
// pushed back by a gate; only replayed bikes (none until demos play) hold a
// gate up.
static void collisions() {
  bool gates_up = race.clock <= race.gate_drop_tic + race.view_delay + 10 * RACE_TICS_PER_SECOND;
  for (int s = 0; s < RACE_SLOTS; s++) {
    if (simulated_here(s)) starting_gates_contacts(&bikes[s], false);
    else if (gates_up && bikes[s].in_use && race.slots[s].driver == DRIVER_OUTSIDE)
      starting_gates_contacts(&bikes[s], true);
  }
  bikes_bike_contacts(RACE_SLOTS);
  remote_touches();
}

// Pre-steps from a rotating first slot, so no bike always claims its
// contacts first.
static void presteps() {
  int present[RACE_SLOTS], n = 0;
  for (int s = 0; s < RACE_SLOTS; s++)
    if (bikes[s].in_use) present[n++] = s;
  for (int k = 0; k < n; k++) {
    Bike* bike = &bikes[present[(race.clock + k) % n]];
    // A replayed bike standing still in the solver has only its wheels' touch.
    if (race.slots[bike->slot].driver == DRIVER_OUTSIDE && !dBodyIsEnabled(bike->bodies[BODY_FRAME]))
      wheel_contact_query(bike);
    else
      bike_prestep(bike);
  }
}

// Every bike simulated here (local riders and robots) leaves ruts; then
// the erode step applies queued ruts, holding back those near the first
// local rider's bike.
static void deformation() {
  if (race.erode_level <= 0) return;
  const float* reference = nullptr;
  float frame[3];
  for (int s = 0; s < RACE_SLOTS; s++) {
    if (!simulated_here(s)) continue;
    wheel_ruts(&bikes[s]);
    if (!reference && race.slots[s].driver == DRIVER_LOCAL) {
      bike_frame_position(&bikes[s], frame);
      reference = frame;
    }
  }
  erode_step((float)race.erode_level / 1024.0f, reference, race.clock);
}

static void slot_work() {
  for (int s = 0; s < RACE_SLOTS; s++) {
    Bike* bike = &bikes[s];
    if (!bike->in_use) continue;
    if (race.slots[s].driver == DRIVER_ROBOT) robot_tic(bike);
    bike_tic(bike);
    if (!race.multiplayer || race.slots[s].driver == DRIVER_LOCAL) timing_check(s);
    if (simulated_here(s)) record_lines(bike);
  }
}

void telemetry_record(const float values[TELEMETRY_CHANNELS]) {
  if (race.telemetry_at < 0 || race.telemetry_at >= TELEMETRY_RING) {
    std::memset(race.telemetry_rings, 0, sizeof race.telemetry_rings);
    race.telemetry_at = 0;
  }
  for (int c = 0; c < TELEMETRY_CHANNELS; c++) race.telemetry_rings[c][race.telemetry_at] = values[c];
  race.telemetry_at = (race.telemetry_at + 1) % TELEMETRY_RING;
}

static void telemetry() {
  const Bike* bike = &bikes[race.followed_slot];
  if (!race.telemetry || !bike->in_use) return;
  const float values[TELEMETRY_CHANNELS] = {
      bike_fork_position(bike),     bike_fork_speed(bike),  bike_fork_damping_blend(bike),
      bike_swingarm_position(bike), bike_shock_speed(bike), bike_shock_damping_blend(bike)};
  telemetry_record(values);
}

void race_tic() {
  physics.tic = race.clock;
  script_tic(seen_clock());
  for (int s = 0; s < RACE_SLOTS; s++)
    if (race.slots[s].driver == DRIVER_OUTSIDE) outside_rider_pose(s, seen_clock());
  if (race.practice) practice_laps_remember();
  collisions();
  presteps();
  physics_world_step();
  deformation();
  slot_work();
  roost_tic();
  starting_gates_tic();
  race.clock++;
  physics.tic = race.clock;
  demo_tic();
  if (race.practice) practice_tic();
  telemetry();
}
