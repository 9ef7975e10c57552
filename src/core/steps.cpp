// Start-up and shutdown steps of subsystems that join the game later. Each
// function is the single place its subsystem hooks into; for now each does
// what can be done without that subsystem.
#include "core/core.h"
#include "core/game.h"
#include "core/startup.h"
#include "bike/bike.h"
#include "files/settings.h"
#include "gfx/gfx.h"
#include "platform/platform.h"
#include "core/launch.h"
#include "race/race.h"
#include "replay/replay.h"
#include "robot/robot.h"
#include "track/track.h"
#include "ui/ui.h"

#include <cstdio>
#include <cstring>

// The track the next race is held on: an index into the track list.
static int g_selected_track;

// The bike choice lists the catalogue; the default bike and the aids of
// the default stability are selected before the configuration is read.
void startup_default_bike() {
  const char* names[BIKE_MODEL_COUNT];
  int n = 0;
  for (int i = 0; i < BIKE_MODEL_COUNT; i++)
    if (const BikeModel* m = bike_model(i)) names[n++] = m->name;
  choice_set_items(&settings.setup.bike, names, n);
  choice_set_by_name(&settings.setup.bike, "yz250f(2017)");
  setup_apply_stability_preset();
}

// Texture choice lists come with the texture cache.
void startup_texture_lists() {}

bool startup_track_list() { return track_list_scan(); }

// Points series are read once the race subsystem has them.
void startup_series() {}

// "rabbithill" names the folder "tracks/rabbithill": the last part of the
// folder path, in any letter case.
static bool folder_is(const char* folder, const char* name) {
  const char* slash = std::strrchr(folder, '/');
  const char* last = slash ? slash + 1 : folder;
  return !strcasecmp(folder, name) || !strcasecmp(last, name);
}

// A name that is not in the track list leaves the selection unchanged.
void startup_select_track(const char* name) {
  for (int i = 0; i < track.count; i++) {
    if (!folder_is(track.list[i].folder, name)) continue;
    g_selected_track = i;
    const char* slash = std::strrchr(track.list[i].folder, '/');
    text_set(&settings.track, slash ? slash + 1 : track.list[i].folder);
    return;
  }
  // A typo must not pass for a choice: say what is ridden instead.
  if (name[0] && g_selected_track < track.count) {
    const char* used = track.list[g_selected_track].folder;
    std::fprintf(stderr, "Track '%s' not found; using '%s'\n", name, used);
    console_printf("Track '%.400s' not found; using '%.400s'", name, used);
  }
}

// The fonts and HUD images are loaded here at full detail, before any track
// (so they are never deleted by a track change).
void startup_fonts() {
  fonts_load();
  for (const char* name : {"!@tach.png", "!@shifter.png", "!@pitboard.png", "!@title.png"})
    if (!load_texture(name)) log_printf("HUD image %s not loaded\n", name);
  loop_hooks.screenshot = screenshot_request;
}

// The race's tables are fixed records; the physics world is made here.
void startup_race_tables() { physics_world_create(); }

// The entrant codes of the race being run (rotated by each warp restart).
static int32_t g_entrants[RACE_SLOTS];

static int lines_choice() { return settings.skill.index; }

// A demo given on the command line under --warp is played through to its
// results (or until its riders have been still for 10 s) and then the game
// ends.
static bool warp_demo() { return launch.warp && launch.have_demo; }

static void race_tic_run() {
  race_tic();
  if (warp_demo() && (race.results_written || demo_finished())) game.quit = true;
}

// Under --warp a finished race starts again with the line-up one slot on.
static void warp_restart() {
  if (warp_demo()) return;  // the demo's riders finish their race
  entrant_codes_rotate(g_entrants);
  int32_t limit = (int32_t)(settings.minutes.value * 60 / SECONDS_PER_TIC);
  if (race_reset(g_entrants, false, settings.record.index == 1, limit, (int)settings.laps.value, lines_choice()))
    game.watched_slot = race.followed_slot, view_race_reset(race.followed_slot);
}

static int running_order_slots(int* slots) {
  running_order_update();
  for (int i = 0; i < race.order_count; i++) slots[i] = race.order[i].slot;
  return race.order_count;
}

static void race_hooks_install() {
  loop_hooks.track_loaded = [] { return track.loaded; };
  loop_hooks.bike_controls = bike_apply_riding_input;
  loop_hooks.bike_clutch = bike_clutch_value;
  loop_hooks.race_tic = race_tic_run;
  loop_hooks.rewind = [](double seconds) { demo_seek(seconds); };
  loop_hooks.time_trial = [] { return race.practice; };
  loop_hooks.time_trial_abort = [] {
    practice_abort();
    practice_start();
  };
  loop_hooks.race_tic_count = [] { return (int)race.clock; };
  loop_hooks.race_gate_drop_tic = [] { return (int)race.gate_drop_tic; };
  loop_hooks.race_laps = [] { return (int)race.laps; };
  loop_hooks.leader_laps = leader_laps;
  loop_hooks.warp_restart = warp_restart;
  loop_hooks.slot_has_bike = [](int slot) { return slot >= 0 && slot < BIKE_SLOTS && bikes[slot].in_use; };
  loop_hooks.slot_is_local = [](int slot) {
    return slot >= 0 && slot < RACE_SLOTS && bikes[slot].in_use && race.slots[slot].driver == DRIVER_LOCAL;
  };
  loop_hooks.running_order = running_order_slots;
  loop_hooks.terrain_frame = terrain_frame;
  loop_hooks.select_camera = view_select_camera;
  loop_hooks.camera_controls = view_camera_controls;
}

// The first race: a robot in slot 0 rides behind the menus, on the selected
// track, for 1000 laps.
// A demo named on the command line plays instead, when it opens.
void startup_first_race() {
  for (int32_t& code : g_entrants) code = ENTRANT_DEMO;
  race_hooks_install();
  if (g_selected_track >= track.count) return;
  race_select_track(track.list[g_selected_track].folder);
  if (launch.have_demo) {
    demo_playback_choose(launch.demo_file);
    if (race_reset(g_entrants, true, false, 0, 1000, lines_choice()) && demo_playing()) {
      game.watched_slot = race.followed_slot;
      view_race_reset(race.followed_slot);
      return;
    }
    console_printf("Can't play demo '%.900s'", launch.demo_file);
    demo_playback_choose("");
  }
  g_entrants[0] = ENTRANT_ROBOT;
  if (race_reset(g_entrants, false, false, 0, 1000, lines_choice()))
    game.watched_slot = race.followed_slot, view_race_reset(race.followed_slot);
}

void shutdown_network() {}
void shutdown_race() {
  demo_record_stop();
  demo_playback_close();
  lines_save();
  lines_clear();
  log_printf("Deallocating bikes\n");
  bike_destroy_all();
  log_printf("Finished deallocating bikes\n");
  race_records_free();
  track_unload();
  physics_world_destroy();
}
