// The one physics world all bikes share, its contact group and step, and the
// spring-and-damper form of soft constraints.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "bike/bike_local.h"
#include "platform/platform.h"

PhysicsWorld physics;

static const unsigned STEP_MEMORY_RESERVE = 4u << 20;  // bytes

static bool g_ode_ready;

// The solver's messages (such as an LCP that did not converge) go to the log
// instead of the terminal.
static void ode_log(int num, const char* msg, va_list ap) {
  char text[512];
  std::vsnprintf(text, sizeof text, msg, ap);
  log_printf("ODE %d: %s\n", num, text);
}

bool physics_world_create() {
  if (physics.world) return true;
  if (!g_ode_ready) {
    dInitODE2(0);
    dAllocateODEDataForThread(dAllocateMaskAll);
    dSetMessageHandler(ode_log);
    g_ode_ready = true;
  }
  // Library defaults (ERP 0.2, CFM 1e-10) are kept: every soft constraint
  // brings its own.
  physics.world = dWorldCreate();
  if (!physics.world) return false;
  // The step's working memory is kept from one step to the next; reserving
  // enough for a full field at once spares the regrowth (and the fresh
  // pages it faults in) while the first race fills up.
  dWorldStepReserveInfo reserve = {sizeof reserve, 1.2f, STEP_MEMORY_RESERVE};
  dWorldSetStepMemoryReservationPolicy(physics.world, &reserve);
  dWorldSetGravity(physics.world, 0, -WORLD_GRAVITY, 0);
  physics.contact_group = dJointGroupCreate(0);
  physics.tic = 0;
  return physics.contact_group != nullptr;
}

void physics_world_destroy() {
  if (!physics.world) return;
  bike_destroy_all();
  dJointGroupDestroy(physics.contact_group);
  dWorldDestroy(physics.world);
  physics.contact_group = nullptr;
  physics.world = nullptr;
}

// Bodies of the largest group that joints tie together: the solver works
// on each such island as one system, at a cost that grows with the cube of
// its size. Every body belongs to a bike, whose record is its user data.
static int body_index(dBodyID body) {
  const Bike* bike = body ? (const Bike*)dBodyGetData(body) : nullptr;
  if (!bike) return -1;
  for (int i = 0; i < BIKE_BODIES; i++)
    if (bike->bodies[i] == body) return bike->slot * BIKE_BODIES + i;
  return -1;
}

static int largest_island() {
  static bool seen[BIKE_SLOTS * BIKE_BODIES];
  static dBodyID stack[BIKE_SLOTS * BIKE_BODIES];
  std::memset(seen, 0, sizeof seen);
  int largest = 0;
  for (const Bike& b : bikes) {
    if (!b.in_use) continue;
    for (dBodyID first : b.bodies) {
      int index = body_index(first);
      if (index < 0 || seen[index]) continue;
      int size = 0, top = 0;
      seen[index] = true;
      stack[top++] = first;
      while (top > 0) {
        dBodyID body = stack[--top];
        size++;
        for (int j = 0; j < dBodyGetNumJoints(body); j++) {
          dJointID joint = dBodyGetJoint(body, j);
          for (int k = 0; k < 2; k++) {
            int other = body_index(dJointGetBody(joint, k));
            if (other < 0 || seen[other]) continue;
            seen[other] = true;
            stack[top++] = dJointGetBody(joint, k);
          }
        }
      }
      largest = size > largest ? size : largest;
    }
  }
  return largest;
}

void physics_world_step() {
  if (physics.island_census) physics.largest_island = largest_island();
  dWorldStep(physics.world, TIC_SECONDS);
  dJointGroupEmpty(physics.contact_group);
}

void soft_constraint(double k, double c, double* erp, double* cfm) {
  double hk = TIC_SECONDS * k;
  *cfm = 1.0 / (hk + c);
  *erp = hk * *cfm;
}

void crash_delay_set(int index, int tics) {
  if (index < 0 || index >= CRASH_DELAY_ENTRIES) return;
  physics.crash_delay[index] = tics < 0 ? 0 : (tics > CRASH_DELAY_MAX ? CRASH_DELAY_MAX : tics);
}

void contact_joint_add(dBodyID body1, dBodyID body2, int mode, double mu, double k, double c, const double pos[3],
                       const double normal[3], double depth, const double* fdir1, dJointFeedback* feedback) {
  dContact contact{};
  contact.surface.mode = mode | dContactSoftERP | dContactSoftCFM;
  contact.surface.mu = mu;
  soft_constraint(k, c, &contact.surface.soft_erp, &contact.surface.soft_cfm);
  for (int i = 0; i < 3; i++) {
    contact.geom.pos[i] = pos[i];
    contact.geom.normal[i] = normal[i];
    if (fdir1) contact.fdir1[i] = fdir1[i];
  }
  contact.geom.depth = depth;
  dJointID j = dJointCreateContact(physics.world, physics.contact_group, &contact);
  dJointAttach(j, body1, body2);
  if (feedback) dJointSetFeedback(j, feedback);
}
