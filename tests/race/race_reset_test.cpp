// The whole race reset on the default track: 40 entrants on its 32 grid
// places, the gate drop, and the trackinfo file with the real counts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "../race_home.h"
#include "bike/bike.h"
#include "core/launch.h"
#include "core/startup.h"
#include "files/files.h"
#include "files/settings.h"
#include "gfx/gfx.h"
#include "race/race.h"
#include "track/track.h"

namespace fs = std::filesystem;

namespace {

struct RaceReset : ::testing::Test {
  fs::path home;
  void SetUp() override {
    home = race_test_home("race_test_tmp/reset_home");
    ASSERT_TRUE(physics_world_create());
  }
  void TearDown() override {
    physics_world_destroy();
    if (track.loaded) track_unload();
    vfs_shutdown();
  }
};

float horizontal_distance(const Bike* a, const Bike* b) {
  float p[3], q[3];
  bike_frame_position(a, p);
  bike_frame_position(b, q);
  return std::hypot(p[0] - q[0], p[2] - q[2]);
}

TEST_F(RaceReset, FortyEntrantsOnThirtyTwoGates) {
  int32_t entrants[RACE_SLOTS] = {};
  entrants[0] = ENTRANT_LOCAL;
  for (int i = 1; i < 40; i++) entrants[i] = ENTRANT_ROBOT;
  race_select_track("tracks/rabbithill");
  race.clock = 0;
  ASSERT_TRUE(race_reset(entrants, false, false, 0, 2, 0));
  EXPECT_EQ(timing.start_count, 32);
  ASSERT_NE(race.gates[0].shape, nullptr);  // the generated "@startgate.shp"
  EXPECT_GT(race.gates[0].shape->sphere_count, 0);
  EXPECT_EQ(race.followed_slot, 0);
  EXPECT_EQ(race.lap_limit, 2);
  EXPECT_EQ(race.halfway_lap, 1);
  EXPECT_GE(race.gate_drop_tic, 13 * 128);
  EXPECT_LT(race.gate_drop_tic, 15 * 128);
  int present = 0;
  for (int s = 0; s < BIKE_SLOTS; s++) present += bikes[s].in_use;
  EXPECT_EQ(present, 40);
  for (int s = 0; s < 40; s++) EXPECT_FALSE(bike_penetrates_ground(&bikes[s])) << s;
  // Slot 32 stands on gate 0's second row, 10 ft behind slot 0; slot 1 on
  // the next gate of the first row, 3.25 ft across.
  EXPECT_NEAR(horizontal_distance(&bikes[0], &bikes[32]), 10, 0.05);
  EXPECT_NEAR(horizontal_distance(&bikes[0], &bikes[1]), 3.25, 0.05);
  // Robots have numbers of the roster, all different.
  for (int s = 1; s < 40; s++)
    for (int t = s + 1; t < 40; t++) EXPECT_STRNE(race.slots[s].number, race.slots[t].number);

  // The player rides into the raised gate: it holds him back.
  while (race.clock < race.gate_drop_tic) {
    set_clutch(&bikes[0], 1);
    set_throttle(&bikes[0], race.clock > 128 ? 0.5f : 0);
    race_tic();
  }
  EXPECT_EQ(race.gates[0].lift, 1);
  float wheel[3];
  bike_body_position(&bikes[0], BODY_FRONT_WHEEL, wheel);
  EXPECT_LT(wheel[0], race.gates[0].position[0]) << "rode through the raised gate";
  set_throttle(&bikes[0], 0);
  for (int i = 0; i < 128; i++) race_tic();
  EXPECT_EQ(race.gates[0].lift, 0);  // falls away from the bike against it
  EXPECT_EQ(race.gates[31].lift, 0);
  // Standing riders pass no gate and do not finish.
  running_order_update();
  EXPECT_EQ(race.order_count, 40);
  EXPECT_FALSE(race.results_written);

  ASSERT_TRUE(trackinfo_save());
  std::ifstream f(home / "Dirtwave" / "tracks" / "rabbithill.trackinfo");
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("firstlap=21\nnormallap=20\ngatecount=32\n"), std::string::npos) << text;
}

// Free practice: the player alone, three gates before the end of the first
// lap, with the clock past the gate drop.
TEST_F(RaceReset, FreePractice) {
  race_select_track("tracks/rabbithill");
  ASSERT_TRUE(race_reset(nullptr, false, false, 0, 1000, 0));
  EXPECT_TRUE(race.practice);
  EXPECT_EQ(race.clock, 300 * 128);
  EXPECT_TRUE(bikes[0].in_use);
  for (int s = 1; s < BIKE_SLOTS; s++) EXPECT_FALSE(bikes[s].in_use);
  EXPECT_EQ(race_record(0)->progress, timing.first_count - 3);
  float p[3];
  bike_frame_position(&bikes[0], p);
  const TimingGate& g = timing.gates[timing_gate_of(timing.first_count - 3)];
  EXPECT_LT(std::hypot(p[0] - g.centre[0], p[2] - g.centre[2]), 5);
  EXPECT_FALSE(bike_penetrates_ground(&bikes[0]));
}

// Every reset takes the erode level from the launch options and starts
// with an empty erode queue; then a local rider and a robot each leave ruts
// once they ride (robots stand still without the auto pilot, so the test
// gives the robot's throttle itself).
TEST_F(RaceReset, BikesRutTheGroundAtTheLaunchErodeLevel) {
  race_select_track("tracks/rabbithill");
  for (int32_t code : {(int32_t)ENTRANT_LOCAL, (int32_t)ENTRANT_ROBOT}) {
    int32_t entrants[RACE_SLOTS] = {};
    entrants[0] = code;
    ErodePoint p = {100, 100, 0, 1, 4};
    uint8_t m[ERODE_MESSAGE_MAX];
    erode_queue_push_message(m, (size_t)erode_message_encode(&p, 1, m, nullptr));
    launch.erode_scale = 512;
    race.clock = 0;
    ASSERT_TRUE(race_reset(entrants, false, false, 0, 2, 0));
    EXPECT_EQ(race.erode_level, 512);
    EXPECT_EQ(erode_queue_count(), 0);
    while (race.clock < race.gate_drop_tic + 256) race_tic();  // the gates are down
    // Any push of a wheel on the ground at any speed makes a sample here,
    // and the bike is sent off at 30 ft/s with some throttle.
    for (int i = 0; i < terrain.surface_count; i++) {
      terrain.surfaces[i].erode.lower = 0;
      terrain.surfaces[i].erode.off_speed = -2;
      terrain.surfaces[i].erode.on_speed = -1;
    }
    bike_set_speed(&bikes[0], 30);
    bool rutted = false;
    for (int i = 0; i < 8 * 128 && !rutted; i++) {
      set_clutch(&bikes[0], 1);
      set_throttle(&bikes[0], 0.3f);
      race_tic();
      rutted = erode_queue_count() > 0;
    }
    size_t bytes = sizeof(float) * terrain.dim * terrain.dim;
    rutted = rutted || std::memcmp(terrain.heights, terrain.loaded_heights, bytes) != 0;
    EXPECT_TRUE(rutted) << "entrant code " << code;
  }
  // Level 0: no ruts at all.
  launch.erode_scale = 0;
  int32_t entrants[RACE_SLOTS] = {ENTRANT_LOCAL};
  track_force_reload();
  ASSERT_TRUE(race_reset(entrants, false, false, 0, 2, 0));
  EXPECT_EQ(race.erode_level, 0);
  while (race.clock < race.gate_drop_tic + 4 * 128) {
    set_clutch(&bikes[0], 1);
    set_throttle(&bikes[0], race.clock > race.gate_drop_tic ? 0.6f : 0);
    race_tic();
  }
  EXPECT_EQ(erode_queue_count(), 0);
  EXPECT_EQ(std::memcmp(terrain.heights, terrain.loaded_heights, sizeof(float) * terrain.dim * terrain.dim), 0);
}

}  // namespace
