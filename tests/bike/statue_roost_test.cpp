// A bike against the track's statues (through the statue grid, with the
// statue's orientation) and the roost a slipping tyre throws.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/launch.h"
#include "gfx/gfx.h"
#include "physics_fixture.h"
#include "track/track.h"

namespace bike_test {
namespace {

using StatueRoost = PhysicsTest;

TEST_F(StatueRoost, SolidStatueTouchesTheBikeWhereItsShapeIsTurned) {
  flat_ground(6, 2.0f, 0);
  objects_create();
  Bike* b = place_bike(0, 128, 128);
  // One sphere 2 ft along the statue's own x axis, 0.5 ft up.
  const char* text = "1\n2 0.5 0 0.5 0.5 5000 250\n";
  Shape* post = shape_parse(text, std::strlen(text), "post");
  ASSERT_TRUE(post);
  const dReal* front = dBodyGetPosition(b->bodies[BODY_FRONT_WHEEL]);
  float x = (float)front[0], y = (float)front[1], z = (float)front[2] + 0.8f;
  struct Case {
    float heading;  // x axis (cos h, 0, -sin h): a quarter turn puts the sphere 2 ft ahead (-z)
    bool touches;
  } cases[] = {{(float)M_PI / 2, true}, {0, false}, {(float)M_PI, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    objects_create();
    int i = statue_create(x, y - 0.5f - terrain_height(x, z), z, c.heading, nullptr, nullptr, nullptr);
    statue_at(i)->shape = post;
    statue_at(i)->radius = post->bounding_radius;
    statue_grid_fill();
    physics.tic = 42;
    int touched = bike_statue_contacts(b);
    EXPECT_EQ(touched != 0, c.touches);
    EXPECT_EQ(statue_at(i)->hit_tic, c.touches ? 42 : -1);
    dJointGroupEmpty(physics.contact_group);
  }
  objects_free();
  shape_free(post);
}

TEST_F(StatueRoost, SlippingRearTyreThrowsDirtBackAndUp) {
  flat_ground(6, 2.0f, 0);
  SurfaceTile* s = &terrain.surfaces[0];
  surface_defaults(s);
  s->roost[0].type = ROOST_ROOST;
  s->roost[0].texture = 5;
  terrain.surface_count = 1;
  objects_create();
  roost_particles_create(ROOST_PARTICLES);
  Bike* b = place_bike(0, 128, 128);
  int saved = render_params.roost_frequency;
  render_params.roost_frequency = 1000;
  ContactRecord* rear = &b->contacts[WHEEL_REAR];
  ContactRecord* front = &b->contacts[WHEEL_FRONT];
  float slip[3] = {0, 0, 30};  // the tyre's surface runs backwards (+z) over the ground
  for (ContactRecord* c : {rear, front}) {
    c->depth = 0.05f;
    c->point[0] = 128, c->point[1] = 0, c->point[2] = 128;
    c->normal[0] = 0, c->normal[1] = 1, c->normal[2] = 0;
  }
  std::memcpy(rear->point_velocity, slip, sizeof slip);
  std::memset(front->point_velocity, 0, sizeof front->point_velocity);  // rolling: below the threshold
  bike_roost(b);
  int thrown = roost_active_count();
  EXPECT_EQ(thrown, 10);  // density 1000: ten per tic at the default count
  for (int t = 0; t < 16; t++) roost_update();
  double z = 0, y = 0;
  int n = 0;
  for (int i = 0; i < ROOST_PARTICLES; i++) {
    const Billboard* p = billboard_at(i);
    if (p->texture != 5) continue;
    z += p->position[2], y += p->position[1], n++;
  }
  ASSERT_GT(n, 0);
  EXPECT_GT(z / n, 128.5);  // thrown back
  EXPECT_GT(y / n, 0.2);    // and up
  render_params.roost_frequency = 0;
  bike_roost(b);
  EXPECT_EQ(roost_active_count(), n);  // roost density 0: nothing more
  render_params.roost_frequency = saved;
  objects_free();
}

}  // namespace
}  // namespace bike_test
