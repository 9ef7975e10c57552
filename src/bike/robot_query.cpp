// What the auto pilot reads from a bike beyond the common queries, and the
// pushes a stuck robot gets back toward its path.
#include "bike/bike_local.h"

void bike_body_velocity(const Bike* bike, int body, float out[3]) {
  const dReal* v = dBodyGetLinearVel(bike->bodies[body]);
  for (int i = 0; i < 3; i++) out[i] = (float)v[i];
}

void bike_frame_spin(const Bike* bike, float out[3]) {
  dBodyID frame = bike->bodies[BODY_FRAME];
  const dReal* w = dBodyGetAngularVel(frame);
  dVector3 local;
  dBodyVectorFromWorld(frame, w[0], w[1], w[2], local);
  for (int i = 0; i < 3; i++) out[i] = (float)local[i];
}

float bike_steering_angle(const Bike* bike) { return (float)dJointGetHingeAngle(bike->joints[JOINT_STEERING]); }
float bike_steering_rate(const Bike* bike) { return (float)dJointGetHingeAngleRate(bike->joints[JOINT_STEERING]); }

void bike_frame_pull(Bike* bike, const float velocity[3], float max_force) {
  const double target[3] = {velocity[0], velocity[1], velocity[2]};
  horizontal_damper(bike->bodies[BODY_FRAME], max_force, target);
}

void bike_frame_force(Bike* bike, const float force[3]) {
  dBodyAddForce(bike->bodies[BODY_FRAME], force[0], force[1], force[2]);
}
