// The built-in roster of robot entrants and the personalities of the auto
// pilot. Robots are shown with the rider name "Roborider".
#include <cstring>

#include "bike/bike.h"
#include "platform/platform.h"
#include "robot/robot_local.h"

// Index i holds race number i + 20, so index 0 is "20" and index 79 is "99". Every personality
// named here is one that set_personality finds in kPersonalities, so no roster entry falls back to
// the default. A null texture field leaves that part to the bike model's own texture.
static const RobotEntrant kRoster[ROBOT_ROSTER_SIZE] = {
    {"20", "brindle", "kx125", "@rider_body-alt3.png", "@rider_head-alt3.png", "@kx125-alt1.png", "@wheels-alt1.png"},
    {"21", "brindle", "crf250", nullptr, "@rider_head-alt3.png", nullptr, nullptr},
    {"22", "brindle", "rmz250", "@rider_body-alt3.png", "@rider_head-alt2.png", nullptr, nullptr},
    {"23", "brindle", "rmz250", "@rider_body-alt1.png", nullptr, nullptr, nullptr},
    {"24", "brindle", "yz125", nullptr, nullptr, nullptr, "@wheels-alt2.png"},
    {"25", "quarl", "cr125", "@rider_body-alt1.png", nullptr, nullptr, "@wheels-alt1.png"},
    {"26", "brindle", "kx250f", "@rider_body-alt2.png", "@rider_head-alt1.png", "@kx250f-alt1.png", "@wheels-alt2.png"},
    {"27", "brindle", "rmz250", "@rider_body-alt2.png", "@rider_head-alt1.png", "@rmz250-alt2.png", nullptr},
    {"28", "tamsk", "kx250f", "@rider_body-alt1.png", "@rider_head-alt1.png", "@kx250f-alt1.png", nullptr},
    {"29", "quarl", "yz250f", "@rider_body-alt2.png", "@rider_head-alt1.png", "@yz250f-alt2.png", nullptr},
    {"30", "quarl", "kx250f", "@rider_body-alt1.png", "@rider_head-alt1.png", "@kx250f-alt1.png", nullptr},
    {"31", "brindle", "cr125", nullptr, "@rider_head-alt2.png", nullptr, "@wheels-alt2.png"},
    {"32", "quarl", "rmz250", "@rider_body-alt3.png", nullptr, "@rmz250-alt1.png", "@wheels-alt1.png"},
    {"33", "brindle", "cr125", nullptr, nullptr, nullptr, "@wheels-alt2.png"},
    {"34", "tamsk", "rm125", "@rider_body-alt3.png", "@rider_head-alt1.png", "@rm125-alt1.png", "@wheels-alt1.png"},
    {"35", "tamsk", "rmz250", "@rider_body-alt3.png", "@rider_head-alt3.png", "@rmz250-alt2.png", nullptr},
    {"36", "tamsk", "kx250f", "@rider_body-alt2.png", "@rider_head-alt1.png", "@kx250f-alt1.png", nullptr},
    {"37", "tamsk", "rm125", "@rider_body-alt3.png", "@rider_head-alt2.png", "@rm125-alt1.png", nullptr},
    {"38", "quarl", "crf250", "@rider_body-alt3.png", "@rider_head-alt1.png", nullptr, "@wheels-alt2.png"},
    {"39", "brindle", "crf250", "@rider_body-alt3.png", "@rider_head-alt2.png", "@crf250-alt2.png", "@wheels-alt1.png"},
    {"40", "quarl", "kx250f", "@rider_body-alt3.png", "@rider_head-alt2.png", nullptr, "@wheels-alt1.png"},
    {"41", "brindle", "kx250f", "@rider_body-alt2.png", nullptr, nullptr, "@wheels-alt1.png"},
    {"42", "tamsk", "kx250f", "@rider_body-alt2.png", nullptr, "@kx250f-alt2.png", nullptr},
    {"43", "tamsk", "rmz250", "@rider_body-alt1.png", "@rider_head-alt1.png", "@rmz250-alt2.png", "@wheels-alt2.png"},
    {"44", "brindle", "yz250f", "@rider_body-alt3.png", "@rider_head-alt2.png", nullptr, nullptr},
    {"45", "tamsk", "crf250", "@rider_body-alt3.png", nullptr, nullptr, "@wheels-alt2.png"},
    {"46", "brindle", "rmz250", "@rider_body-alt3.png", "@rider_head-alt1.png", "@rmz250-alt1.png", "@wheels-alt1.png"},
    {"47", "brindle", "yz250f", "@rider_body-alt2.png", nullptr, "@yz250f-alt1.png", "@wheels-alt2.png"},
    {"48", "brindle", "kx250f", "@rider_body-alt2.png", nullptr, nullptr, nullptr},
    {"49", "quarl", "kx250f", "@rider_body-alt1.png", nullptr, nullptr, "@wheels-alt2.png"},
    {"50", "brindle", "yz250f", "@rider_body-alt1.png", "@rider_head-alt1.png", "@yz250f-alt2.png", nullptr},
    {"51", "brindle", "kx250f", "@rider_body-alt2.png", nullptr, "@kx250f-alt1.png", "@wheels-alt2.png"},
    {"52", "tamsk", "rm125", "@rider_body-alt3.png", "@rider_head-alt1.png", nullptr, "@wheels-alt2.png"},
    {"53", "tamsk", "yz125", nullptr, "@rider_head-alt1.png", "@yz125-alt1.png", "@wheels-alt1.png"},
    {"54", "quarl", "kx125", "@rider_body-alt2.png", "@rider_head-alt1.png", "@kx125-alt1.png", nullptr},
    {"55", "brindle", "yz250f", nullptr, "@rider_head-alt2.png", nullptr, nullptr},
    {"56", "quarl", "yz125", nullptr, "@rider_head-alt3.png", "@yz125-alt1.png", nullptr},
    {"57", "brindle", "yz125", "@rider_body-alt2.png", "@rider_head-alt1.png", "@yz125-alt1.png", nullptr},
    {"58", "brindle", "yz250f", "@rider_body-alt1.png", "@rider_head-alt2.png", "@yz250f-alt2.png", "@wheels-alt1.png"},
    {"59", "brindle", "rmz250", "@rider_body-alt2.png", "@rider_head-alt1.png", "@rmz250-alt2.png", "@wheels-alt1.png"},
    {"60", "brindle", "yz125", "@rider_body-alt3.png", "@rider_head-alt2.png", nullptr, "@wheels-alt2.png"},
    {"61", "quarl", "kx250f", nullptr, "@rider_head-alt2.png", "@kx250f-alt1.png", nullptr},
    {"62", "brindle", "kx250f", "@rider_body-alt3.png", nullptr, nullptr, nullptr},
    {"63", "brindle", "rm125", nullptr, "@rider_head-alt2.png", "@rm125-alt1.png", nullptr},
    {"64", "brindle", "cr125", "@rider_body-alt1.png", nullptr, "@cr125-alt1.png", nullptr},
    {"65", "tamsk", "crf250", "@rider_body-alt1.png", "@rider_head-alt2.png", "@crf250-alt1.png", "@wheels-alt1.png"},
    {"66", "brindle", "kx125", nullptr, "@rider_head-alt1.png", "@kx125-alt1.png", "@wheels-alt2.png"},
    {"67", "quarl", "yz250f", nullptr, "@rider_head-alt1.png", nullptr, "@wheels-alt1.png"},
    {"68", "brindle", "kx250f", "@rider_body-alt2.png", "@rider_head-alt2.png", "@kx250f-alt2.png", "@wheels-alt1.png"},
    {"69", "brindle", "yz250f_se(2006)", "@rider_body-alt1.png", nullptr, nullptr, nullptr},
    {"70", "tamsk", "yz250f", "@rider_body-alt1.png", "@rider_head-alt1.png", "@yz250f-alt2.png", "@wheels-alt2.png"},
    {"71", "brindle", "yz250f_se(2006)", "@rider_body-alt2.png", "@rider_head-alt3.png", nullptr, "@wheels-alt2.png"},
    {"72", "quarl", "rmz250", nullptr, "@rider_head-alt2.png", nullptr, nullptr},
    {"73", "tamsk", "yz250f", "@rider_body-alt3.png", "@rider_head-alt2.png", "@yz250f-alt2.png", "@wheels-alt1.png"},
    {"74", "quarl", "rmz250", nullptr, "@rider_head-alt1.png", "@rmz250-alt2.png", "@wheels-alt2.png"},
    {"75", "quarl", "crf250", "@rider_body-alt3.png", "@rider_head-alt1.png", nullptr, "@wheels-alt1.png"},
    {"76", "brindle", "rm125", nullptr, "@rider_head-alt1.png", "@rm125-alt1.png", nullptr},
    {"77", "brindle", "rmz250", "@rider_body-alt3.png", "@rider_head-alt1.png", "@rmz250-alt1.png", nullptr},
    {"78", "quarl", "yz250f", "@rider_body-alt3.png", "@rider_head-alt2.png", "@yz250f-alt2.png", "@wheels-alt1.png"},
    {"79", "tamsk", "crf250", nullptr, "@rider_head-alt2.png", nullptr, "@wheels-alt1.png"},
    {"80", "brindle", "kx125", nullptr, nullptr, "@kx125-alt1.png", nullptr},
    {"81", "brindle", "rmz250", "@rider_body-alt2.png", "@rider_head-alt2.png", nullptr, "@wheels-alt2.png"},
    {"82", "tamsk", "crf250", nullptr, "@rider_head-alt3.png", "@crf250-alt2.png", "@wheels-alt1.png"},
    {"83", "brindle", "rmz250", "@rider_body-alt3.png", "@rider_head-alt3.png", "@rmz250-alt1.png", nullptr},
    {"84", "brindle", "crf250", "@rider_body-alt3.png", "@rider_head-alt1.png", "@crf250-alt2.png", nullptr},
    {"85", "quarl", "yz250f", nullptr, nullptr, nullptr, "@wheels-alt1.png"},
    {"86", "tamsk", "yz250f", nullptr, "@rider_head-alt3.png", nullptr, nullptr},
    {"87", "quarl", "crf250", "@rider_body-alt3.png", "@rider_head-alt1.png", "@crf250-alt1.png", "@wheels-alt1.png"},
    {"88", "tamsk", "crf250", "@rider_body-alt1.png", "@rider_head-alt1.png", "@crf250-alt2.png", "@wheels-alt2.png"},
    {"89", "quarl", "kx250f", "@rider_body-alt1.png", "@rider_head-alt2.png", "@kx250f-alt2.png", "@wheels-alt1.png"},
    {"90", "brindle", "cr125", nullptr, "@rider_head-alt3.png", nullptr, "@wheels-alt1.png"},
    {"91", "brindle", "crf250", nullptr, "@rider_head-alt3.png", "@crf250-alt1.png", "@wheels-alt2.png"},
    {"92", "tamsk", "yz250f", "@rider_body-alt1.png", "@rider_head-alt2.png", "@yz250f-alt2.png", "@wheels-alt1.png"},
    {"93", "tamsk", "crf250", "@rider_body-alt3.png", "@rider_head-alt1.png", nullptr, "@wheels-alt1.png"},
    {"94", "brindle", "kx125", "@rider_body-alt3.png", "@rider_head-alt1.png", "@kx125-alt1.png", "@wheels-alt1.png"},
    {"95", "quarl", "crf250", "@rider_body-alt3.png", "@rider_head-alt1.png", "@crf250-alt2.png", "@wheels-alt1.png"},
    {"96", "brindle", "crf250", "@rider_body-alt3.png", nullptr, "@crf250-alt2.png", nullptr},
    {"97", "quarl", "yz250f", "@rider_body-alt2.png", "@rider_head-alt1.png", nullptr, nullptr},
    {"98", "tamsk", "kx250f", "@rider_body-alt2.png", "@rider_head-alt1.png", "@kx250f-alt1.png", "@wheels-alt2.png"},
    {"99", "brindle", "rmz250", "@rider_body-alt1.png", "@rider_head-alt2.png", "@rmz250-alt1.png", "@wheels-alt2.png"},
};

// Hands out a pointer into the static table, so the entry lives for the whole program and must not
// be freed.
const RobotEntrant* robot_roster(int index) {
  // Any index outside 0..79 gives null rather than a clamped entry: robot_roster(80) and
  // robot_roster(-1) both return null, so callers walking the roster must stop on null.
  return index >= 0 && index < ROBOT_ROSTER_SIZE ? &kRoster[index] : nullptr;
}

// Personalities: index 0 is no robot. Line modes are the cost modes the
// robot picks lines by while not leading by more than the threshold, and
// while leading by more; the reaction is the time from the gate drop to
// the launch.
static const Personality kPersonalities[PERSONALITY_COUNT] = {
    {"empty", 0, 0, 0, 0, 0},
    {"quarl", 1, 0, 0, 0.2f, 0.4f},
    {"brindle", 10, 2, 1, 0.2f, 0.4f},
    {"tamsk", 10, 1, 0, 0.0f, 0.1f},
    {"tester", 1, 3, 3, 0.2f, 0.4f},
};
// Per-slot index into kPersonalities, with 0 meaning the slot has no robot. Being static it starts
// at all zeros, and robot_personalities_clear puts it back there for each new race.
static int g_personality[BIKE_SLOTS];

// Never returns null: an index of 0, a negative one or one past the table all map to the "empty"
// entry, whose threshold, modes and reaction times are all zero. For example, personality_info(7)
// gives kPersonalities[0].
const Personality* personality_info(int index) {
  return &kPersonalities[index > 0 && index < PERSONALITY_COUNT ? index : 0];
}

// A null bike or a slot outside 0..BIKE_SLOTS - 1 is ignored without a log message, leaving
// g_personality untouched.
void set_personality(Bike* bike, const char* name) {
  if (!bike || bike->slot < 0 || bike->slot >= BIKE_SLOTS) return;
  // The search starts at 1, so the name "empty" cannot select entry 0; it is treated as unknown,
  // logged, and given personality 1.
  for (int i = 1; i < PERSONALITY_COUNT; i++) {
    // A null name matches nothing here and falls through to the log and the fallback.
    if (name && !std::strcmp(name, kPersonalities[i].name)) {
      g_personality[bike->slot] = i;
      return;
    }
  }
  // A null name is printed as an empty string so that %s is never handed a null pointer.
  log_printf("auto pilot personality '%s' not found\n", name ? name : "");
  // The fallback is entry 1 ("quarl"), so any robot given a name always ends up with a real
  // personality, never 0.
  g_personality[bike->slot] = 1;
}

// A slot outside the array reads as 0, the same as a slot with no robot, so callers can pass any
// slot number.
int robot_personality(int slot) { return slot >= 0 && slot < BIKE_SLOTS ? g_personality[slot] : 0; }
// Unlike set_personality there is no null check here: bike must be non-null. An out-of-range slot
// still yields 0 through robot_personality.
int personality_of(const Bike* bike) { return robot_personality(bike->slot); }

// A new race: no robots yet, empty paths and recording buffers.
void robot_personalities_clear() {
  // Clears every slot to 0 before the per-robot state is released, so no slot still names a
  // personality once its state is gone.
  for (int& p : g_personality) p = 0;
  // Frees the auto pilot paths of every robot; robot_state must hand out fresh state afterwards.
  robot_states_free();
  // Empties the line recording buffers kept per bike, so samples from the last race cannot run on
  // into the next one.
  recorders_clear();
  // Runs after the states are freed, telling the bike's realign aid where the racing direction
  // lies for the new race.
  robot_realign_join();
}
