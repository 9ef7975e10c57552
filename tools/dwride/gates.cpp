// The course the lap script rides, taken from the track's timing as the
// race reads it, and the grid places the bikes start on.
#include "race/race.h"
#include "ride.h"

RideCourse ride_course_from_timing(int laps) {
  RideCourse course;
  for (int i = 0; i < timing.gate_count; i++) {
    const TimingGate& g = timing.gates[i];
    course.gates.push_back({g.radius, g.centre[0], g.centre[2], g.direction[0], g.direction[2]});
  }
  if (!timing_valid()) return course;
  for (int k = 0; k <= lap_to_index(laps); k++) course.first_lap.push_back(timing_gate_of(k));
  return course;
}

bool ride_gate_passed(const RideGate& g, float x, float z) {
  float dx = x - g.x, dz = z - g.z;
  return dx * dx + dz * dz <= g.radius * g.radius && dx * g.dx + dz * g.dz >= 0;
}

StartSpot ride_start_spot(int index) {
  StartSpot s;
  start_place(index, &s.x, &s.z, &s.heading);
  return s;
}
