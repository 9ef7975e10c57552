// The lap script's rider without arcade physics. There the steering input
// is a torque on the bars, not a lean: held, it keeps rolling the bike
// further (at 30 ft/s about 1 rad/s per unit of input, settling only near
// 3.75 rad per unit, so anything above 0.2 held lays the bike down). So this
// rider works the stick the way a player on an analog stick does: he picks
// the lean that curves the bike onto a point ahead on the line through the
// next two gates, steers by how far the bike is from that lean (small,
// modulated inputs, never more than 0.4), keeps the bars straight in the
// air and nearly still just after landing, rides jumps upright and slowly,
// and picks a speed that the lean he allows himself can carry round the
// turn ahead.
#include <cmath>

#include "bike/bike.h"
#include "ride.h"
#include "track/track.h"

static const float LOOK_MIN = 20;        // ft: shortest look-ahead
static const float LOOK_TIME = 0.8f;     // s of travel looked ahead
static const float MAX_LEAN = 0.7f;      // rad the rider allows himself
static const float LEAN_HOLD = 0.27f;    // input per rad of lean that holds it against the leveling
static const float LEAN_GAIN = 4;        // input per rad of lean error
static const float INPUT_MOST = 0.4f;    // stick travel used on the ground
static const float INPUT_LANDED = 0.05f; // ... in the first eighth of a second after a landing
static const int LANDED_TICS = 16;
static const float TOP_SPEED = 29;       // ft/s
static const float SLOW_SPEED = 12;      // ft/s, the least the rider asks for
static const float TURN_SPEED = 45;      // ft/s at a gate where the line goes straight on
static const float TURN_SLOWING = 15;    // ft/s less per rad the line turns at the gate
static const float PLANNED_DECEL = 12;   // ft/s^2 the rider plans to slow down at
static const float OFF_NOSE_SLOWING = 30;  // ft/s less per rad the aim is off the nose
static const float JUMP_FACE = 0.3f;     // rise per ft ahead that is a jump's face
static const float JUMP_SPEED = 22;      // ft/s at most toward a jump
static const float JUMP_AIM = 3;         // rad: a jump behind the aim does not count
static const float JUMP_LOOK = 60;       // ft looked ahead for jumps

static float limit(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The steepest rise of the ground along the heading from 6 ft ahead (ft
// per ft), counting only rises that are level across: a berm's wall also
// rises ahead, a jump's face does not lean sideways.
static float rise_ahead(const Bike* bike) {
  float p[3], r[9];
  bike_frame_position(bike, p);
  bike_frame_rotation(bike, r);
  float fx = -r[2], fz = -r[8], len = std::hypot(fx, fz);
  if (!(len > 0)) return 0;
  fx /= len, fz /= len;
  float steepest = 0, last = terrain_height(p[0] + 3 * fx, p[2] + 3 * fz);
  for (float d = 6; d <= JUMP_LOOK; d += 3) {
    float x = p[0] + d * fx, z = p[2] + d * fz;
    float h = terrain_height(x, z), rise = (h - last) / 3;
    last = h;
    float across = std::fabs(terrain_height(x - 6 * fz, z + 6 * fx) - terrain_height(x + 6 * fz, z - 6 * fx)) / 12;
    if (across < 0.5f * rise) steepest = std::fmax(steepest, rise);
  }
  return steepest;
}

// The point looked at: on the way to the gate while it is far, then on the
// way from it to the one after; and how far the line turns at the gate
// (rad).
static void aim_point(const RideGate& g, const RideGate* after, float look, const float front[2], float aim[2],
                      float* turn) {
  float gx = g.x - front[0], gz = g.z - front[1], to_gate = std::hypot(gx, gz);
  aim[0] = g.x, aim[1] = g.z, *turn = 0;
  if (after) {
    float nx = after->x - g.x, nz = after->z - g.z, n = std::hypot(nx, nz);
    if (n > 0) {
      float beyond = std::fmax(look - to_gate, 0.0f);
      aim[0] += nx / n * std::fmin(beyond, n), aim[1] += nz / n * std::fmin(beyond, n);
      *turn = std::fabs(std::remainder(std::atan2(nz, nx) - std::atan2(gz, gx), 2 * (float)M_PI));
    }
  } else {
    float len = std::hypot(g.dx, g.dz);
    if (len > 0) aim[0] += 8 * g.dx / len, aim[1] += 8 * g.dz / len;
  }
}

// Curvature (1/ft, positive left) of the arc onto the aim (pure pursuit);
// beyond a quarter turn off the nose the rider turns as tight as he can.
static float pursuit_curvature(float err, float dist) {
  float off = std::fabs(err);
  float curvature = 2 * std::sin(std::fmin(off, (float)M_PI / 2)) / dist;
  curvature = std::fmax(curvature, (off - 0.5f) / 30);
  return err < 0 ? -curvature : curvature;
}

void lean_rider_tic(const Bike* bike, LeanRider* rider, const RideGate& g, const RideGate* after, const float front[2],
                    float* steering, float* speed) {
  float lean = lean_angle(bike), u = bike_speed(bike);
  float aim[2], turn;
  aim_point(g, after, std::fmax(LOOK_MIN, LOOK_TIME * u), front, aim, &turn);
  float to_gate = std::hypot(g.x - front[0], g.z - front[1]);
  float err = ride_angle_to(bike, aim[0], aim[1]);
  float dist = std::fmax(std::hypot(aim[0] - front[0], aim[1] - front[1]), 10.0f);
  float off = std::fabs(err), curvature = pursuit_curvature(err, dist);
  // Lean for a steady turn of that curvature: tan(lean) = u^2 k / g
  // (positive leaning right, as a positive input turns right).
  float want = limit(-std::atan(u * u * curvature / 32), -MAX_LEAN, MAX_LEAN);
  float vturn = limit(TURN_SPEED - TURN_SLOWING * turn, 14, 45);
  *speed = std::fmin(TOP_SPEED, std::sqrt(vturn * vturn + 2 * PLANNED_DECEL * std::fmax(to_gate - 10, 0.0f)));
  *speed = std::fmin(*speed, limit(TOP_SPEED - OFF_NOSE_SLOWING * off, SLOW_SPEED, TOP_SPEED));
  *speed = std::fmin(*speed, std::fmax(SLOW_SPEED, std::sqrt(32 * std::tan(MAX_LEAN) / std::fmax(std::fabs(curvature), 1e-4f))));
  if (off < JUMP_AIM && rise_ahead(bike) > JUMP_FACE) want = 0, *speed = std::fmin(*speed, JUMP_SPEED);
  if (!(bike->contacts[WHEEL_FRONT].depth > 0)) {
    rider->landed_tics = 0;
    *steering = 0;
    return;
  }
  rider->landed_tics++;
  float most = rider->landed_tics < LANDED_TICS ? INPUT_LANDED : INPUT_MOST;
  *steering = limit(LEAN_HOLD * want + LEAN_GAIN * (want - lean), -most, most);
}
