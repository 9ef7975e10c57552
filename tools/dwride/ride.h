// dwride: rides bikes on a track without a window, for tests and benchmarks.
#pragma once

#include <random>
#include <string>
#include <vector>

struct Bike;

// Where one bike starts: position on the ground (ft) and heading (rad).
struct StartSpot {
  float x, z;
  float heading;
};

// The start spot of bike index i of the line-up on the loaded track: the
// race's grid places, rows of gates behind each other.
StartSpot ride_start_spot(int index);

// A timing gate: radius and horizontal centre and direction (ft).
struct RideGate {
  float radius, x, z, dx, dz;
};
// The gates of a track and the gate of every position to ride, in order.
struct RideCourse {
  std::vector<RideGate> gates;
  std::vector<int> first_lap;  // the first lap, and the normal laps after it up to the laps asked for
};
// The loaded track's course for `laps` laps (1: the first lap only); no
// positions when the track has no valid timing.
RideCourse ride_course_from_timing(int laps);
// The crossing test: within the radius, on the far side of the centre.
bool ride_gate_passed(const RideGate& g, float x, float z);

// What dwride and dwrace share: the data set (the folder beside the build
// when DW_HOME is not set), indexed with its archives; the key=value fields
// of a bike's report line; and whether every body of a bike is still finite.
void ride_find_data(const char* argv0);
// What the track load said (the real cause of a failure) on standard
// error, oldest line first, each after "tool: ".
void ride_print_console(const char* tool);
std::string ride_report_fields(const Bike* bike, double t);
bool ride_bike_finite(const Bike* bike);
// A whole argument that is a number within [lo, hi].
bool ride_parse_number(const char* text, double lo, double hi, double* out);

// The horizontal angle from the bike's heading to a point, positive to the
// left (rad).
float ride_angle_to(const Bike* bike, float x, float z);

// The lap script's rider for realistic steering: the steering input and the
// speed (ft/s) to ride at, toward gate g and then the gate after it (none
// for the last); front is the front wheel's horizontal position (x, z).
struct LeanRider {
  int landed_tics;  // tics since the front wheel last touched down
};
void lean_rider_tic(const Bike* bike, LeanRider* rider, const RideGate& g, const RideGate* after, const float front[2],
                    float* steering, float* speed);

// Control scripts: what the rider does with bike i each tic.
enum RideScript {
  SCRIPT_REST, SCRIPT_ROLL, SCRIPT_RANDOM, SCRIPT_THROTTLE, SCRIPT_BRAKE, SCRIPT_TURN_LEFT, SCRIPT_TURN_RIGHT,
  SCRIPT_LAP, SCRIPT_COUNT,
};
// The script of a name, or -1.
int ride_script_find(const char* name);
const char* ride_script_names();
// Called once after placement, then before every tic.
void ride_script_start(int script, Bike* bike, const RideCourse* course);
void ride_script_tic(int script, Bike* bike, int tic, std::mt19937* random);
// Extra fields of the script for the report line of bike (e.g. the lap
// script's " gates=3/21"); empty for most scripts.
std::string ride_script_report(int script, const Bike* bike);
// Gates of the first lap the lap script has passed with bike; -1 for the
// other scripts.
int ride_script_gates_passed(int script, const Bike* bike);
// The lap script's pace: its rider's speeds scaled (1 by default; dwlines
// rides slower and faster riders for the skill levels).
void ride_script_set_pace(float pace);
