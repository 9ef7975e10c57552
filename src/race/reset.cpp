// The race reset: ends the old race, (re)loads the track when needed, and
// lines the new entrants up on the grid, in a fixed order of steps.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bike/bike.h"
#include "core/launch.h"
#include "files/files.h"
#include "files/settings.h"
#include "gfx/gfx.h"
#include "platform/platform.h"
#include "race/race_local.h"
#include "replay/replay.h"
#include "robot/robot.h"
#include "sound/sound.h"
#include "track/track.h"
#include "track/track_seams.h"

static const int GATE_DROP_BASE_SECONDS = 13;  // the gate drops 13 to 15 s after the reset
static const int GATE_DROP_SPREAD_SECONDS = 2;
static const int CYCLE_SECONDS = 5;

// Scales random_next() by 1/2^32, which maps a 32-bit value into [0, 1).
static double uniform01() { return random_next() * (1.0 / 4294967296.0); }

// Tears down the previous race. series_record_race runs first, while the old race's values are
// still in place, and every bike is destroyed last.
static void end_old_race() {
  series_record_race();
  loading_show("Resetting...", false);
  log_printf("Resetting\n");
  loading_delay_reset();
  // Seeds from the old race's clock before timing_values sets it back to 0. This seed drives both
  // the robot shuffle and the spread of the gate drop.
  random_seed((uint32_t)race.clock);
  robot_identities_shuffle();
  loading_show("Remembering lines", false);
  if (track.loaded) {
    lines_save();
    lines_clear();
    demo_playback_close();
  }
  loading_done("Remembering lines");
  demo_record_stop();
  loading_show("Cleaning up", false);
  log_printf("Deallocating bikes\n");
  // Sounds are removed for every bike slot, whether or not the slot holds a bike.
  for (int i = 0; i < BIKE_SLOTS; i++) {
    bike_sounds_remove(i);
    if (bikes[i].in_use) bike_destroy(&bikes[i]);
  }
  log_printf("Finished deallocating bikes\n");
  loading_done("Cleaning up");
}

static void timing_values(const int32_t* entrants, int32_t time_limit, int laps) {
  race.clock = 0;
  race.cycle_tics = CYCLE_SECONDS * RACE_TICS_PER_SECOND;
  // A negative limit is treated as 0, which means no time limit.
  race.time_limit = time_limit > 0 ? time_limit : 0;
  race.laps = laps;
  // With u the uniform draw, the drop falls at (13 + 2u) s in tics: u = 0.5 gives 14 × 128 = 1792
  // tics after the reset.
  race.gate_drop_tic = (int32_t)((GATE_DROP_BASE_SECONDS + GATE_DROP_SPREAD_SECONDS * uniform01()) * RACE_TICS_PER_SECOND);
  race.view_delay = 0;
  // A null entrant table means free practice.
  race.practice = entrants == nullptr;
  race.erode_level = launch.erode_scale;
  race.order_count = race.results_count = 0;
  for (int s = 0; s < RACE_SLOTS; s++) {
    race_record_clear(s);
    RaceSlot* slot = &race.slots[s];
    // In practice, slot 0 is the local rider and every other slot gets the demo code, which
    // driver_of turns into DRIVER_NONE.
    slot->code = race.practice ? (s == 0 ? ENTRANT_LOCAL : ENTRANT_DEMO) : entrants[s];
    // Drivers stay NONE until decide_slots maps the codes, which happens after the track load.
    slot->driver = DRIVER_NONE;
    slot->entered = false;
    slot->number[0] = 0;
    slot->robot = -1;
  }
}

// Maps an entrant code to who drives the bike. Codes from 1000 up are robots chosen by race
// number; the demo code and unknown codes give DRIVER_NONE.
static int driver_of(int32_t code) {
  if (code == ENTRANT_LOCAL) return DRIVER_LOCAL;
  if (code == ENTRANT_REMOTE) return DRIVER_OUTSIDE;
  if (code == ENTRANT_ROBOT || code == ENTRANT_ROBOT_125 || code == ENTRANT_ROBOT_250 ||
      code >= ENTRANT_ROBOT_NUMBER)
    return DRIVER_ROBOT;
  return DRIVER_NONE;  // demo riders get theirs from the demo; unknown codes
}

// Who takes part, and the slot the camera follows: the local rider's.
static void decide_slots() {
  // The camera stays on slot 0 when no slot has a local rider.
  race.followed_slot = 0;
  bool found = false;
  for (int s = 0; s < RACE_SLOTS; s++) {
    race.slots[s].driver = driver_of(race.slots[s].code);
    if (!found && race.slots[s].driver == DRIVER_LOCAL) {
      race.followed_slot = s;
      found = true;
    }
  }
  if (!race.practice) demo_entrants_assign(0);
  // 300 × 128 = 38400 tics, far past the latest drop of 1920 tics, so starting_gates_raise later
  // finds the gates long down.
  if (race.practice) race.clock = PRACTICE_START_TICS;
}

static Bike* create_local(int s) {
  const SetupSettings& set = settings.setup;
  // "%.7s" keeps the text within the 8-byte number field together with its terminator.
  std::snprintf(race.slots[s].number, sizeof race.slots[s].number, "%.7s", set.number.text);
  return bike_create(choice_name(&set.bike), s, true, std::atoi(set.number.text), set.rider_texture,
                     set.head_texture, set.bike_texture, set.wheel_texture);
}

static Bike* create_robot(int s) {
  RaceSlot* slot = &race.slots[s];
  slot->robot = robot_identity_take(slot->code, slot->number);
  const RobotEntrant* id = robot_roster(slot->robot);
  // An unknown roster entry leaves the slot without a bike, although slot->robot has already been
  // set.
  if (!id) return nullptr;
  Bike* bike = bike_create(bike_legacy_name(id->model), s, true, std::atoi(slot->number), id->body_texture,
                           id->head_texture, id->bike_texture, id->wheel_texture);
  if (bike) set_personality(bike, launch.practice ? "tester" : id->personality);
  return bike;
}

// Remote riders need the network: not built, so their slots stay empty.
static void create_bikes() {
  loading_show("Loading bikes", false);
  for (int s = 0; s < RACE_SLOTS; s++) {
    RaceSlot* slot = &race.slots[s];
    Bike* bike = nullptr;
    if (slot->driver == DRIVER_LOCAL) bike = create_local(s);
    else if (slot->driver == DRIVER_ROBOT) bike = create_robot(s);
    else if (slot->driver == DRIVER_OUTSIDE) bike = demo_bike_create(s);
    // Slots without a bike keep entered false from timing_values and are skipped.
    if (!bike) continue;
    slot->entered = true;
    slot->model = bike->model;
    // Riders simulated here get the normal rider settings; the followed
    // bike's own setup follows at the end of the reset.
    apply_bike_setup(bike);
    start_bike_place(bike, s);
    loading_tick("Loading bikes");
  }
  loading_done("Loading bikes");
}

// Free practice: only the player, set three gates before the end of the
// first lap so the next gates start a flying lap.
void practice_start() {
  demo_playback_close();
  demo_record_stop();
  for (int s = 1; s < BIKE_SLOTS; s++)
    if (bikes[s].in_use) {
      bike_destroy(&bikes[s]);
      race.slots[s].entered = false;
    }
  if (!timing_valid() || !bikes[0].in_use) return;
  // Clamped at 0: for example, 20 first-lap entries give position 17.
  int k = timing.first_count - 3 > 0 ? timing.first_count - 3 : 0;
  const TimingGate& g = timing.gates[timing_gate_of(k)];
  Bike* bike = &bikes[0];
  bike_reset(bike);
  // On the grid a rider faces -(sin, cos) of the heading, so atan2(-dx, -dz) turns the bike to
  // face the gate's exit direction.
  bike_rotate(bike, 0, 1, 0, std::atan2(-g.direction[0], -g.direction[2]));
  bike_translate(bike, g.centre[0], terrain_height(g.centre[0], g.centre[2]), g.centre[2]);
  bike_raise_until_clear(bike);
  // Drops the gate times from k onward and sets progress to k, so position k is the next gate to
  // pass.
  timing_truncate(0, k);
  race_record(0)->progress = k;
  race_results_check();
}

static void lap_rules() {
  if (race.time_limit > 0) {
    // With a time limit both limits start open; time_limit_rules narrows them once the clock runs.
    race.lap_limit = race.halfway_lap = OPEN_LAP_LIMIT;
  } else {
    race.lap_limit = race.laps;
    // Rounds up: 5 laps give a halfway lap of 3.
    race.halfway_lap = (race.laps + 1) / 2;
  }
  // Must come after the clock is set, since whether the gates are already down depends on it.
  starting_gates_raise();
  if (race.practice) practice_start();
}

static void followed_setup() {
  // When the followed slot has no bike, the camera moves to the first slot that has one. Only a
  // local rider's bike gets its own setup.
  if (!bikes[race.followed_slot].in_use)
    for (int s = 0; s < RACE_SLOTS; s++)
      if (bikes[s].in_use) {
        race.followed_slot = s;
        break;
      }
  Bike* bike = &bikes[race.followed_slot];
  if (bike->in_use && race.slots[race.followed_slot].driver == DRIVER_LOCAL) apply_bike_setup(bike);
}

// Playback: "Playback Only" replays every entrant of the demo and records
// nothing; "Race Against" must not record over the demo it plays.
static bool playback_start(const int32_t* entrants, bool* record_demo) {
  if (!demo_playback_open()) return false;
  // Playback mode index 0 is "Playback Only".
  bool only = settings.playback_mode.index == 0;
  for (int s = 0; s < RACE_SLOTS; s++)
    if (only || !entrants) race.slots[s].code = ENTRANT_DEMO;
  if (only) *record_demo = false;
  if (*record_demo && demo_playing_default()) {
    console_printf("Can't record and play from same file - recording disabled");
    *record_demo = false;
  }
  demo_race_values_apply();
  return true;
}

bool race_reset(const int32_t* entrants, bool play_demo, bool record_demo, int32_t time_limit_tics, int laps,
                int lines_choice) {
  end_old_race();
  timing_values(entrants, time_limit_tics, laps);
  // Playback is tried only for a race with entrants. When the demo can't be opened, the reset goes
  // on without playback.
  bool playing = play_demo && !race.practice && playback_start(entrants, &record_demo);
  history_reset();
  robot_personalities_clear();
  sound_samples_release();
  // Noting the generation before the load lets caches_drop_stale run only when the load changed
  // it.
  int generation = cache_generation;
  // On failure the old race has already been ended and its bikes destroyed.
  if (!track_select_and_load(playing ? demo_track() : race.track_folder, race.multiplayer)) return false;
  decide_slots();
  loading_show("Analyzing lines", false);
  lines_read(track.folder, lines_choice);
  create_bikes();
  if (record_demo) demo_record_start();
  roost_particles_reset();
  erode_queue_reset();
  wheel_ruts_reset();
  lines_stamp_reset();
  console_printf("%d MB texture memory used", (int)((unsigned long)texture_memory >> 20));
  if (cache_generation != generation) caches_drop_stale();
  lap_rules();
  loading_delay_report();
  demo_flush();
  // In practice the catch-up reaches the advanced practice clock.
  demo_playback_catch_up(race.clock);
  // Cleared first, because race_results_check returns at once while the flag is set.
  race.results_written = false;
  race_results_check();
  followed_setup();
  // Keeps the physics tic in step with a clock that practice may have moved forward.
  physics.tic = race.clock;
  vfs_adjust_working_set();
  return true;
}
