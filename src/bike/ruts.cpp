// Ruts: every tic each wheel of a bike simulated here hands its contact
// with the ground to its rut recorder, the front wheel first. The recorders
// belong to the slots and start empty at every race.
#include "bike/bike_local.h"
#include "track/track.h"

static WheelRecorder recorders[BIKE_SLOTS][BIKE_WHEELS];

// The contact record as the recorder reads it: the joint's force on the
// wheel (the wheel is the joint's first body) and the wheel's velocity.
static void wheel_touch(const ContactRecord* c, WheelTouch* out) {
  const dReal* v = dBodyGetLinearVel(c->body);
  for (int i = 0; i < 3; i++) {
    out->point[i] = c->point[i];
    out->slip_velocity[i] = c->point_velocity[i];
    out->force[i] = (float)c->feedback.f1[i];
    out->velocity[i] = (float)v[i];
  }
  out->depth = c->depth;
}

void wheel_ruts(Bike* bike) {
  if (!bike->in_use || bike->slot < 0 || bike->slot >= BIKE_SLOTS) return;
  for (int w = WHEEL_FRONT; w <= WHEEL_REAR; w++) {
    const ContactRecord* c = &bike->contacts[w];
    if (!c->body) continue;
    WheelTouch touch;
    wheel_touch(c, &touch);
    erode_record_wheel(&recorders[bike->slot][w], &touch, w == WHEEL_FRONT, physics.tic);
  }
}

void wheel_ruts_reset() {
  for (int s = 0; s < BIKE_SLOTS; s++)
    for (int w = 0; w < BIKE_WHEELS; w++) wheel_recorder_clear(&recorders[s][w]);
}
