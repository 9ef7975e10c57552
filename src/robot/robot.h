// Robot riders: the roster of robot entrants and the auto pilot. The auto
// pilot and the racing lines are not built yet: a robot keeps the controls
// its bike was created with and stands on the grid.
#pragma once

struct Bike;

enum { ROBOT_ROSTER_SIZE = 80 };

// One robot entrant of the built-in roster. A null texture means the bike
// model's own.
struct RobotEntrant {
  const char* number;       // race number, "20" to "99"
  const char* personality;  // auto pilot personality
  const char* model;        // bike model name (legacy names allowed)
  const char* body_texture;
  const char* head_texture;
  const char* bike_texture;
  const char* wheel_texture;
};

const RobotEntrant* robot_roster(int index);

// The auto pilot personality of a slot's robot (0 for none); an unknown
// name logs "auto pilot personality '%s' not found" and takes the first.
void set_personality(Bike* bike, const char* name);
int robot_personality(int slot);
void robot_personalities_clear();
// The robot's decision for this tic, before the bike's own tic.
void robot_tic(Bike* bike);

// Racing lines of the track (saved, cleared and read at every reset; their
// time stamps start over with each race).
void lines_save();
void lines_clear();
void lines_read(const char* folder, int lines_choice);
void lines_stamp_reset();
// A rider passed sequence position k, a counted gate: the line recorder
// closes the segment that ends there.
void line_gate_passed(int slot, int k);
