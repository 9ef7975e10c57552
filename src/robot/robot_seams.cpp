// Where the auto pilot and the racing lines join the race. Neither is
// built yet: robots stand still and no lines are kept.
#include "robot/robot.h"

void robot_tic(Bike*) {}
void lines_save() {}
void lines_clear() {}
void lines_read(const char*, int) {}
void lines_stamp_reset() {}
void line_gate_passed(int, int) {}
