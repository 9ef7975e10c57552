// A race recorded and played back in the process: riders posed from the
// demo, a rewind of 5 s and a skip forward again landing on the same poses,
// and the ghost's fade around the player.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "../race_home.h"
#include "bike/bike.h"
#include "core/core.h"
#include "core/launch.h"
#include "core/startup.h"
#include "files/files.h"
#include "files/settings.h"
#include "race/race.h"
#include "replay/replay_local.h"
#include "track/track.h"

namespace fs = std::filesystem;

namespace {

struct RecordedRace : ::testing::Test {
  fs::path home;
  std::string demo;
  void SetUp() override {
    home = race_test_home("replay_test_tmp/seek_home");
    vfs_build_file_index();
    ASSERT_TRUE(track_list_scan());
    ASSERT_TRUE(physics_world_create());
    demo = (home / "seek.dwdemo").string();
  }
  void TearDown() override {
    demo_playback_close();
    demo_record_stop();
    demo_playback_choose("");
    physics_world_destroy();
    if (track.loaded) track_unload();
    vfs_shutdown();
  }
  // The player rides off at the drop; a robot stands beside him.
  // erosion (optional): a server's erode message, written as an erosion
  // chunk at 3 s.
  void record(int seconds, bool default_demo = false, const uint8_t* erosion = nullptr, size_t erosion_size = 0) {
    int32_t entrants[RACE_SLOTS] = {};
    entrants[0] = ENTRANT_LOCAL;
    entrants[1] = ENTRANT_ROBOT;
    race_select_track("tracks/rabbithill");
    race.clock = 0;
    demo_record_path(default_demo ? "" : demo.c_str());
    ASSERT_TRUE(race_reset(entrants, false, true, 0, 2, 0));
    ASSERT_TRUE(demo_recording());
    while (race.clock < seconds * RACE_TICS_PER_SECOND) {
      bool go = race.clock >= race.gate_drop_tic;
      set_throttle(&bikes[0], go ? 0.5f : 0);
      set_clutch(&bikes[0], 1);
      set_front_brake(&bikes[0], go ? 0 : 1);
      if (erosion && race.clock == 3 * RACE_TICS_PER_SECOND) demo_write_message_chunk(CHUNK_EROSION, erosion, erosion_size);
      race_tic();
    }
    demo_record_stop();
  }
  void play() {
    int32_t entrants[RACE_SLOTS] = {};
    demo_playback_choose(demo.c_str());
    ASSERT_TRUE(race_reset(entrants, true, false, 0, 2, 0));
    ASSERT_TRUE(demo_playing());
  }
};

void frame(int slot, double out[3]) {
  const dReal* p = dBodyGetPosition(bikes[slot].bodies[BODY_FRAME]);
  for (int i = 0; i < 3; i++) out[i] = p[i];
}

TEST_F(RecordedRace, RewindAndSkipComeBackToTheSamePoses) {
  record(24);
  play();
  EXPECT_EQ(race.slots[0].driver, DRIVER_OUTSIDE);
  EXPECT_EQ(race.slots[1].driver, DRIVER_OUTSIDE);
  EXPECT_FALSE(bikes[2].in_use);
  while (race.clock < 20 * RACE_TICS_PER_SECOND) race_tic();
  double before[2][3];
  for (int s = 0; s < 2; s++) frame(s, before[s]);
  int32_t clock = race.clock;
  ASSERT_TRUE(demo_seek(-5));
  EXPECT_EQ(race.clock, clock - 5 * RACE_TICS_PER_SECOND);
  double back[3];
  frame(0, back);
  EXPECT_GT(std::hypot(back[0] - before[0][0], back[2] - before[0][2]), 1.0) << "the rider moved in those 5 s";
  ASSERT_TRUE(demo_seek(5));
  EXPECT_EQ(race.clock, clock);
  double S = terrain.world_size;
  for (int s = 0; s < 2; s++) {
    double after[3];
    frame(s, after);
    for (int i = 0; i < 3; i++) EXPECT_NEAR(after[i], before[s][i], S / 16777215.0 + 1e-6) << s << " " << i;
  }
}

TEST_F(RecordedRace, PlaybackPosesTheRecordedRider) {
  record(20);
  play();
  while (race.clock < 18 * RACE_TICS_PER_SECOND) race_tic();
  // A posed rider stands where its history says, still in the solver.
  uint8_t pose[STATE_RECORD_BYTES], a[STATE_RECORD_BYTES], b[STATE_RECORD_BYTES];
  int32_t n;
  ASSERT_TRUE(history_pose_at(0, race.clock - 1, pose, a, b, &n));
  BodyPose poses[BIKE_BODIES];
  record_body_poses(bikes[0].info, pose, poses);
  double p[3];
  frame(0, p);
  EXPECT_NEAR(p[0], poses[BODY_FRAME].position[0], 1e-6);
  EXPECT_NEAR(p[2], poses[BODY_FRAME].position[2], 1e-6);
  EXPECT_FALSE(dBodyIsEnabled(bikes[0].bodies[BODY_FRAME]));
  EXPECT_DOUBLE_EQ(ghost_opacity(0), 1);  // no local rider to fade near
}

TEST_F(RecordedRace, TouchedBikeIsSimulatedThenPosedAgain) {
  record(20);
  play();
  while (race.clock < 17 * RACE_TICS_PER_SECOND) race_tic();
  remote_bike_touch(0);
  EXPECT_TRUE(dBodyIsEnabled(bikes[0].bodies[BODY_FRAME]));
  EXPECT_DOUBLE_EQ(histories[0].blend, 1.0);
  remote_bike_touch(0);  // already simulated: nothing changes
  EXPECT_DOUBLE_EQ(histories[0].blend, 1.0);
  for (int i = 0; i < 100; i++) race_tic();
  EXPECT_FALSE(dBodyIsEnabled(bikes[0].bodies[BODY_FRAME]));
  remote_bike_touch(0);  // in the last quarter second: no new episode
  EXPECT_DOUBLE_EQ(histories[0].blend, 0.25);
  EXPECT_FALSE(dBodyIsEnabled(bikes[0].bodies[BODY_FRAME]));
  for (int i = 0; i < 40; i++) race_tic();
  EXPECT_DOUBLE_EQ(histories[0].blend, 0.0);
  double p[3];
  frame(0, p);
  for (double c : p) EXPECT_TRUE(std::isfinite(c));
}

TEST_F(RecordedRace, RaceAgainstTheDefaultDemo) {
  record(16, true);
  settings.playback_mode.index = 1;  // "Race Against"
  int32_t entrants[RACE_SLOTS] = {};
  entrants[0] = ENTRANT_LOCAL;
  console_clear();
  demo_playback_choose("");
  ASSERT_TRUE(race_reset(entrants, true, true, 0, 2, 0));
  ASSERT_TRUE(demo_playing());
  EXPECT_FALSE(demo_recording());
  bool said = false;
  for (int age = 0; age < 10; age++)
    said = said || !std::strcmp(console_line(age), "Can't record and play from same file - recording disabled");
  EXPECT_TRUE(said);
  EXPECT_EQ(race.slots[0].driver, DRIVER_LOCAL);
  EXPECT_EQ(race.slots[1].driver, DRIVER_OUTSIDE);  // the recorded player
  EXPECT_EQ(race.slots[2].driver, DRIVER_OUTSIDE);  // the recorded robot
  race_tic();
  // The recorded player stands on the player's own grid place: a ghost.
  settings.ghost_fade_distance.value = 10;
  EXPECT_DOUBLE_EQ(ghost_opacity(1), 0);
  EXPECT_DOUBLE_EQ(ghost_opacity(0), 1);
  settings.ghost_fade_distance.value = 0;
  EXPECT_DOUBLE_EQ(ghost_opacity(1), 1);
}

// Passes the player's gates up to (not including) position end, one a tic,
// as the timing check inside the race tic would: the lap work that follows
// it in the tic sees each gate.
void ride_to(int end) {
  for (int k = race_record(0)->progress; k < end; k++) {
    timing_set_gate_time(0, k, race.clock);
    race_record(0)->progress = k + 1;
    practice_tic();
    race_tic();
  }
}

TEST_F(RecordedRace, TimeTrialLapBecomesTheGhostOfTheNext) {
  race_select_track("tracks/rabbithill");
  ASSERT_TRUE(race_reset(nullptr, false, false, 0, 1000, 0));
  ASSERT_TRUE(race.practice);
  fs::path lastlap = home / "Dirtwave" / "tracks" / "rabbithill" / "lastlap.dwdemo";
  fs::path fastlap = home / "Dirtwave" / "tracks" / "rabbithill" / "fastlap.dwdemo";
  int lap = lap_to_index(1) + 1;
  // Onto the flying lap: the lap file starts, there is no ghost yet.
  ride_to(lap);
  EXPECT_TRUE(demo_recording());
  EXPECT_TRUE(fs::exists(lastlap));
  EXPECT_FALSE(fs::exists(fastlap));
  EXPECT_FALSE(bikes[1].in_use);
  for (int i = 0; i < 300; i++) race_tic();
  // The first whole lap is the fastest so far and rides along as a ghost.
  ride_to(lap_to_index(2) + 1);
  ASSERT_TRUE(fs::exists(fastlap));
  ASSERT_TRUE(bikes[1].in_use);
  EXPECT_EQ(race.slots[1].driver, DRIVER_OUTSIDE);
  EXPECT_EQ(lap_of(0), 1);  // timed again like the first lap's end
  race_tic();
  EXPECT_GE(history_newest_tic(1), race.clock);  // read ahead from now
  double ghost[3], player[3];
  frame(1, ghost);
  frame(0, player);
  // The ghost starts where the recorded lap started: the player's place a
  // lap ago, which here (gates passed by hand) is where he still stands.
  EXPECT_LT(std::hypot(ghost[0] - player[0], ghost[2] - player[2]), 1.0);
  // Aborting keeps nothing: the ghost goes and the lap file is closed.
  practice_abort();
  practice_start();
  EXPECT_FALSE(bikes[1].in_use);
  EXPECT_FALSE(demo_recording());
  EXPECT_FALSE(demo_playing());
}

std::string heights_digest() {
  uint8_t d[20];
  terrain_heights_digest(terrain.heights, d);
  return std::string((const char*)d, 20);
}

// The ground a demo's erosion chunk digs is dug once: reading the chunk
// again after a rewind leaves it as it was.
TEST_F(RecordedRace, ErosionChunkDigsOnceEvenAfterARewind) {
  ErodePoint point = {400, 400, 0.5f, 0.25f, 16};  // ft, on Rabbit Hill's grass, away from the riders
  uint8_t message[ERODE_MESSAGE_MAX];
  int size = erode_message_encode(&point, 1, message, nullptr);
  ASSERT_GT(size, 0);
  record(12, false, message, (size_t)size);
  play();
  ASSERT_GT(race.erode_level, 0);
  std::string loaded = heights_digest();
  while (race.clock < 8 * RACE_TICS_PER_SECOND) race_tic();
  std::string dug = heights_digest();
  EXPECT_NE(dug, loaded) << "the erosion chunk changed no height";
  ASSERT_TRUE(demo_seek(-6));
  while (race.clock < 8 * RACE_TICS_PER_SECOND) race_tic();
  EXPECT_EQ(heights_digest(), dug) << "the chunk was applied a second time";
}

}  // namespace
