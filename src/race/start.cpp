// The starting grid: where each entrant starts, and the hinged gates in
// front of the first row that fall at the gate drop.
#include <cmath>

#include "bike/bike.h"
#include "gfx/gfx.h"
#include "race/race_local.h"
#include "track/track.h"

static const float ROW_SPACING = 10.0f;        // ft between grid rows
static const float ROW_OFFSET = 1.0f / 16.0f;  // the first row stands just behind the line
static const float GATE_AHEAD = 3.0f;          // ft from the grid place to its gate's hinge
static const float SPARE_SPACING = 5.0f;       // ft between riders on a track without gates
static const float GATE_TILT = 0.58904862f;    // 3 pi / 16: the raised gate's turn about its hinge
static const float GATE_GRAVITY = 32.0f;       // ft/s^2 pulling the gate down
static const float GATE_SPEED_CAP = 8.0f;
static const float GATE_CONTACT_RANGE = 7.0f;  // ft, frame centre to hinge: a bike further off cannot reach the panel

static float clamp_map(float v) {
  float w = terrain.world_size;
  return v < 0 ? 0 : (v > w ? w : v);
}

// Without starting gates the riders line up across the middle of the map in
// rows that fit inside it, instead of a single line that runs off the edge.
static void spare_place(int index, float* x, float* z) {
  float half = terrain.world_size / 2;
  int per_row = (int)((half - ROW_SPACING) / SPARE_SPACING);
  if (per_row < 1) per_row = 1;
  *x = half + SPARE_SPACING * (float)(index % per_row);
  *z = half + ROW_SPACING * (float)(index / per_row);
}

void start_place(int index, float* x, float* z, float* heading) {
  int G = timing.start_count;
  if (G <= 0) {
    spare_place(index, x, z);
    *heading = 0;
  } else {
    const StartGatePosition& s = timing.starts[index % G];
    float back = ROW_SPACING * ((float)(index / G) + ROW_OFFSET);
    *x = s.position[0] + back * std::sin(s.heading);
    *z = s.position[2] + back * std::cos(s.heading);
    *heading = s.heading;
  }
  *x = clamp_map(*x);
  *z = clamp_map(*z);
}

// The height sample of the grid point the place falls in.
static float grid_height(float x, float z) {
  if (!terrain.heights || terrain.dim <= 0) return 0;
  int c = (int)(x / terrain.spacing), r = (int)(z / terrain.spacing);
  c = c < 0 ? 0 : (c >= terrain.dim ? terrain.dim - 1 : c);
  r = r < 0 ? 0 : (r >= terrain.dim ? terrain.dim - 1 : r);
  return terrain.heights[c + (size_t)terrain.dim * r];
}

void start_bike_place(Bike* bike, int index) {
  float x, z, heading;
  start_place(index, &x, &z, &heading);
  bike_rotate(bike, 0, 1, 0, heading);
  bike_translate(bike, x, grid_height(x, z), z);
  bike_raise_until_clear(bike);
}

// Base orientation about y by the heading, then the lift's turn about the
// gate's own x axis (the hinge), row-major.
static void gate_pose(StartGate* g) {
  float c = std::cos(g->heading), s = std::sin(g->heading);
  float t = g->lift * GATE_TILT, ct = std::cos(t), st = std::sin(t);
  const float y[9] = {c, 0, s, 0, 1, 0, -s, 0, c};
  const float x[9] = {1, 0, 0, 0, ct, -st, 0, st, ct};
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) g->rotation[3 * i + j] = y[3 * i] * x[j] + y[3 * i + 1] * x[3 + j] + y[3 * i + 2] * x[6 + j];
}

void starting_gates_create() {
  race.gate_count = timing.start_count;
  for (int i = 0; i < race.gate_count; i++) {
    const StartGatePosition& p = timing.starts[i];
    StartGate* g = &race.gates[i];
    g->heading = p.heading;
    g->position[0] = p.position[0] - GATE_AHEAD * std::sin(p.heading);
    g->position[1] = p.position[1];
    g->position[2] = p.position[2] - GATE_AHEAD * std::cos(p.heading);
    g->shape = p.shape ? get_shape(p.shape) : nullptr;
    g->lift = 1;
    g->lift_speed = 0;
    g->hit_tic = -1;
    gate_pose(g);
  }
}

void starting_gates_free() { race.gate_count = 0; }

// Raised for a race; a race that starts long after its drop (free
// practice) has them down already, since they no longer move then.
void starting_gates_raise() {
  bool long_gone = race.clock * RACE_TIC_SECONDS > race.gate_drop_tic * RACE_TIC_SECONDS + 10;
  for (int i = 0; i < race.gate_count; i++) {
    race.gates[i].lift = long_gone ? 0 : 1;
    race.gates[i].lift_speed = 0;
    race.gates[i].hit_tic = -1;
    gate_pose(&race.gates[i]);
  }
}

void starting_gates_contacts(Bike* bike, bool remember_hit) {
  float p[3];
  bike_frame_position(bike, p);
  for (int i = 0; i < race.gate_count; i++) {
    StartGate* g = &race.gates[i];
    float dx = p[0] - g->position[0], dz = p[2] - g->position[2];
    if (!g->shape || dx * dx + dz * dz > GATE_CONTACT_RANGE * GATE_CONTACT_RANGE) continue;
    if (bike_static_shape_contacts(bike, g->shape, g->position, g->rotation) && remember_hit) g->hit_tic = race.clock;
  }
}

// Raised until the drop; then each gate falls under gravity, except that a
// bike leaning on it holds it for that tic.
static void gate_fall(StartGate* g) {
  if (g->hit_tic == race.clock) {
    g->lift_speed = 0;
    return;
  }
  g->lift_speed += GATE_GRAVITY * (float)RACE_TIC_SECONDS;
  g->lift -= (float)RACE_TIC_SECONDS * g->lift_speed;
  if (g->lift < 0) g->lift = 0;
  if (g->lift_speed > GATE_SPEED_CAP) g->lift_speed = GATE_SPEED_CAP;
  gate_pose(g);
}

void starting_gates_tic() {
  int64_t drop = (int64_t)race.gate_drop_tic + race.view_delay;
  if (race.clock * RACE_TIC_SECONDS > drop * RACE_TIC_SECONDS + 10) return;
  for (int i = 0; i < race.gate_count; i++) {
    StartGate* g = &race.gates[i];
    if (race.clock < drop) {
      g->lift = 1;
      g->lift_speed = 0;
      gate_pose(g);
    } else if (g->lift > 0) {
      gate_fall(g);
    }
  }
}
