// Robot riders: the roster of robot entrants, the auto pilot that rides
// racing lines, and the racing lines themselves (learnt from human riders,
// tested by the robots, kept per track and skill in a lines file).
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
// time stamps start over with each race). lines_choice 0..2 is the robot
// skill: "lines_novice", "lines_amateur" or "lines_expert" in the track
// folder. lines_save writes them back only with line learning on
// (--learn); lines_write writes them to a name whatever the setting.
void lines_save();
void lines_clear();
void lines_read(const char* folder, int lines_choice);
bool lines_write(const char* name);
// Reads a lines file into the loaded track's (empty) table; false, with a
// message saying why, when there is none or it is refused.
bool lines_load(const char* name);
const char* lines_file_name(int lines_choice);
void lines_stamp_reset();
// Forgets every line of the loaded track (a tool making lines afresh).
void lines_empty();
// Lines of the loaded track: the segments and the stored lines.
int lines_segment_count();
int lines_stored();
// Lines stored for one segment (0..lines_segment_count() - 1).
int lines_in_segment(int segment);
// Every tic after the bike's own tic and its timing check, for local and
// robot riders: samples human riders' lines, counts touch-downs, and slows
// a robot that has finished.
void record_lines(Bike* bike);
// A rider passed sequence position k, a counted gate: the line recorder
// closes the segment that ends there.
void line_gate_passed(int slot, int k);
