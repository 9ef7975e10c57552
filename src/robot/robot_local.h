// Private to the robot files: the racing-line table, the per-bike line
// recording state and the per-robot auto pilot state.
#pragma once

#include <cstdint>

#include "core/core.h"
#include "race/race.h"
#include "robot/robot.h"

struct Bike;

enum {
  LINES_PER_SEGMENT = 45,
  LINE_SEGMENTS_MAX = 512,      // counted gates of both lap lists, with room to spare
  LINE_SAMPLES_MAX = 65536,     // samples of one line a file may hold (4.5 hours of riding)
  LINE_TIME_NONE = 1000000,     // best times before any test; the cost of an unusable line
  CHAIN_NONE = 100000000,       // chain cost where no chain exists
  LINE_SAMPLE_TICS = 32,        // one sample every quarter second
  FAILURE_TICS = 640,           // a failure costs 5 s
  LINE_MODES = 4,
};

// One sample of a ridden line.
struct LineSample {
  float x, y, z;  // frame position (ft)
  float speed;    // ft/s; negative when both tyres are off the ground
  float lean;     // rad, lean_angle of the frame
};

// One slot of a segment's line table; count 0 marks an empty slot.
struct Line {
  LineSample* samples;   // count entries, from the memory layer
  int32_t count;
  int32_t first_time;    // tics over the line's own segment
  int32_t total_time;    // tics over its segment and the next one
  int32_t tests, failures;
  int32_t best_first, best_total;  // tics, LINE_TIME_NONE before any test
  int32_t sum_first, sum_total;    // tics, summed over the tests
  int32_t last_picked;   // race clock tic of the last pick near this line
  int32_t id;            // unique in this session
};

// The lines of the loaded track: LINES_PER_SEGMENT slots per segment.
// Segments run between counted gates: segment s ends at the s-th counted
// gate of the endless lap sequence (segment 0 starts on the grid).
struct LineTable {
  Line* lines;           // segments * LINES_PER_SEGMENT, null without timing
  int segments;          // first_segments + normal_segments
  int first_segments;    // counted gates of the first lap
  int normal_segments;   // counted gates of a normal lap
  int32_t next_id;       // ids restart with every race
  int32_t* preferred;    // [3][segments]: the fastest chain's line id per mode 0..2, 0 for none
};

extern LineTable line_table;

// Segment arithmetic.
int line_segment(int unwrapped);                  // wraps the normal laps
Line* segment_lines(int segment);                 // the segment's slots (wrapped), null without a table
int counted_before(int position);                 // counted gates among sequence positions < position
int position_of_counted(int counted);             // sequence position of the counted-th counted gate
// Race clock at the counted-th counted gate of a slot, the gate drop for
// -1, and -1 when it was not passed.
int32_t counted_gate_time(int slot, int counted);
Line* line_by_id(int segment, int32_t id);

// Line table life.
void line_table_create(int first_segments, int normal_segments);
void line_table_free();
void line_free(Line* line);
// A new line record in slot (its old samples freed) with a fresh id.
void line_store(Line* slot, const LineSample* samples, int count, int32_t first_time, int32_t total_time);

// Statistics and choice.
double line_expected_time(const Line* line);      // tics
int32_t line_cost(const Line* line, int mode);    // tics
// The horizontal centre of the circle through three samples.
void circle_centre(const LineSample& a, const LineSample& b, const LineSample& c, double out[2]);
bool lines_connect(const Line* i, const Line* j);
// Chain table over k segments from segment g: out[s * 45 + x] for line s
// of g and line x of g + k; back[(m * 45 + l) * 45 + s] the predecessor of
// line l of segment g + m on the cheapest chain from s (may be null).
void chain_table(int g, int k, int mode, int32_t* out, int8_t* back);
Line* pick_line(Bike* bike, int segment, int mode);
void analyze_lines();
// The eviction choice among a full segment's slots (null when no line is
// eligible).
Line* line_to_evict(Line* slots);

// The lines file text of the loaded table, and its parser (false with a
// message in why for a file that does not fit; the table is then empty).
bool lines_parse(const char* text, size_t size, char* why, int why_size);
bool lines_write_file(const char* name);

// The auto pilot's path of one robot.
struct RobotState {
  GrowArray path;           // LineSample, the positions and speeds to ride
  int32_t index;            // target pointer into the path (up to 60 ft ahead)
  int32_t last_advance;     // tic of the last index move
  int32_t recovery;         // > 0: the recovery controller rides
  int32_t next_segment;     // unwrapped segment of the next pick
  float start_timer;        // s of race clock; 0 unset, negative in a revving burst
  float previous_throttle;  // sent last tic
  int32_t last_grip_limit;  // tic the grip limit last cut the lean
  float position;           // path position of this tic (fractional sample index)
  int32_t gate_return;      // 0; 1 riding back before a missed gate, 2 riding through it, 3 given up
  int32_t gate_progress;    // the rider's progress when it went back for the gate, -1 none
  int32_t gate_start, gate_since;  // tics: the ride back began, its present phase began
};

RobotState* robot_state(int slot);
void robot_states_free();
// Tells the bike's realign aid where the racing direction lies.
void robot_realign_join();
void recorders_clear();

enum { PERSONALITY_COUNT = 5 };
struct Personality {
  const char* name;
  float lead_threshold;   // s
  int mode, leading_mode; // line modes while not leading by more, and while leading by more
  float reaction_min, reaction_max;  // s after the gate drop
};
const Personality* personality_info(int index);
int personality_of(const Bike* bike);
// The line mode of a robot this tic (its lead over the second rider).
int robot_line_mode(const Bike* bike);
// Path bookkeeping (advance, pick and splice) and the finish slow-down.
void robot_path_advance(Bike* bike, RobotState* r);
void robot_path_extend(Bike* bike, RobotState* r);
void robot_path_position(const Bike* bike, RobotState* r);
void robot_finish_slowdown(int slot);
// Controllers: the start, the path controller, the recovery controller.
bool robot_start(Bike* bike, RobotState* r);
void robot_path_control(Bike* bike, RobotState* r);
void robot_recovery_control(Bike* bike, RobotState* r);
// A gate missed (passed outside it, the path two segments on) and the
// ride back through it: robot_gate_return is false when the robot rides
// on as usual.
bool robot_missed_gate(const Bike* bike, const RobotState* r);
// The same for a robot whose next pick is for next_segment, with `counted`
// counted gates passed, the frame at `frame`, the next gate g.
bool gate_missed_at(int next_segment, int counted, const TimingGate& g, const float frame[3]);
bool robot_gate_return(Bike* bike, RobotState* r);
// Within 8 ft of its path, at 10 ft/s or more and heading within 30
// degrees of the path's direction: recovery is over. (The _at form takes
// the frame's position and velocity, ft and ft/s.)
bool robot_back_on_path(const Bike* bike, const RobotState* r);
bool back_on_path_at(const RobotState* r, const float frame[3], const float velocity[3]);
// Where a robot off its path aims: on from the path sample nearest to the
// frame (among ten either side of the target pointer; further back the
// path may pass close by the other way) until 25 ft past it, so it rejoins
// where it is, heading along the path. The target pointer moves up to
// there if it was behind (a bike that slid past it in a fall, or facing
// the wrong way, would never reach it). Returns the sample index.
int rejoin_index(RobotState* r, const float frame[3]);
// A finished robot's path from position `from` on leads off the racing
// line, to side +1 (right of the direction of travel) or -1, 15 ft out
// within eight samples.
void path_pull_aside(RobotState* r, double from, int side);
void robot_speed_control(Bike* bike, float target);
// The test of a robot's line at a gate: on its path and not faster than
// the line there.
bool robot_on_path(const Bike* bike);
// The present turning radius (ft, signed, positive to the right) at speed
// v (ft/s), load g and lean (rad, positive left); finite when upright or
// still. The time (s) to a jump the given samples ahead and distance away.
double turning_radius(double v, double g, double lean);
double jump_time(double distance, double v, int samples);
// The path value at a fractional position (clamped to the path).
LineSample path_at(const RobotState* r, double x);
