// Robots on the default track with the lines the build made: the start
// (nobody rolls before the gate drops, everybody is off a second after
// it), personalities, and robots without lines waiting at the gate.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "bike/bike.h"
#include "core/launch.h"
#include "core/startup.h"
#include "files/files.h"
#include "files/settings.h"
#include "platform/platform.h"
#include "race/race.h"
#include "robot/robot.h"
#include "track/track.h"
#include "../tool_run.h"

namespace fs = std::filesystem;

namespace {

struct Robots : ::testing::Test {
  fs::path home;
  void SetUp() override {
    home = fs::path(DW_BINARY_DIR) / "robot_test_tmp" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(home);
    fs::create_directories(home);
    // A home folder of the test's own over the build's data set.
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("DW_HOME", build_data().c_str(), 1);
    vfs_shutdown();
    launch_defaults();
    settings_defaults();
    startup_default_bike();
    ASSERT_TRUE(physics_world_create());
  }
  void TearDown() override {
    lines_clear();
    physics_world_destroy();
    if (track.loaded) track_unload();
    vfs_shutdown();
  }
  bool start(const char* folder, int robots, int skill) {
    int32_t entrants[RACE_SLOTS] = {};
    for (int i = 0; i < robots; i++) entrants[i] = ENTRANT_ROBOT;
    race_select_track(folder);
    race.clock = 0;
    return race_reset(entrants, false, false, 0, 2, skill);
  }
};

float moved(int slot, const float from[3]) {
  float p[3];
  bike_frame_position(&bikes[slot], p);
  return std::hypot(p[0] - from[0], p[2] - from[2]);
}

TEST_F(Robots, HoldAtTheGateThenLaunch) {
  const int n = 8;
  ASSERT_TRUE(start("tracks/rabbithill", n, 2));
  ASSERT_GT(lines_stored(), 0) << "the build's data set has expert lines for rabbithill";
  float grid[n][3];
  for (int s = 0; s < n; s++) bike_frame_position(&bikes[s], grid[s]);
  float most = 0;
  while (race.clock < race.gate_drop_tic) {
    race_tic();
    for (int s = 0; s < n; s++) most = std::fmax(most, moved(s, grid[s]));
  }
  EXPECT_LT(most, 3) << "a robot rolled before the gate dropped";
  while (race.clock < race.gate_drop_tic + RACE_TICS_PER_SECOND) race_tic();
  for (int s = 0; s < n; s++) {
    EXPECT_GT(moved(s, grid[s]), 1) << "robot " << s << " still at the gate 1 s after the drop";
    EXPECT_FALSE(rider_down(&bikes[s])) << s;
  }
}

float spread(int n, float (*at)[3], float* closest) {
  float most = 0;
  *closest = 1e30f;
  for (int a = 0; a < n; a++)
    for (int b = a + 1; b < n; b++) {
      float d = std::hypot(at[a][0] - at[b][0], at[a][2] - at[b][2]);
      most = std::fmax(most, d);
      *closest = std::fmin(*closest, d);
    }
  return most;
}

// The first line was ridden from one grid place; every robot rides it from
// its own. Three seconds after the drop the field is still side by side:
// nobody has steered for the line's first spot, nobody is on another's
// wheel, nobody fell.
TEST_F(Robots, FieldLeavesTheGateSideBySide) {
  const int n = 8;
  ASSERT_TRUE(start("tracks/rabbithill", n, 2));
  float at[n][3], closest;
  for (int s = 0; s < n; s++) bike_frame_position(&bikes[s], at[s]);
  float grid = spread(n, at, &closest);
  while (race.clock < race.gate_drop_tic + 3 * RACE_TICS_PER_SECOND) race_tic();
  for (int s = 0; s < n; s++) bike_frame_position(&bikes[s], at[s]);
  EXPECT_GT(spread(n, at, &closest), 0.4f * grid) << "the field closed up on one spot";
  EXPECT_GT(closest, 2.0f);
  for (int s = 0; s < n; s++) EXPECT_FALSE(rider_down(&bikes[s])) << s;
}

TEST_F(Robots, PersonalityByNameAndUnknownNames) {
  ASSERT_TRUE(start("tracks/flattest", 2, 0));
  set_personality(&bikes[0], "tamsk");
  EXPECT_EQ(robot_personality(0), 3);
  set_personality(&bikes[1], "empty");  // index 0 can't be chosen by name
  EXPECT_EQ(robot_personality(1), 1);
  set_personality(&bikes[1], "Tester");
  EXPECT_EQ(robot_personality(1), 1);
  set_personality(&bikes[1], "tester");
  EXPECT_EQ(robot_personality(1), 4);
}

// Three robots on the expert lines ride a whole first lap, jumps, whoops and
// all, at a racer's pace: a robot that leaves its line anywhere loses many
// seconds in recovery and fails this.
TEST_F(Robots, ExpertsRideAFirstLapAtRacePace) {
  const int n = 3;
  ASSERT_TRUE(start("tracks/rabbithill", n, 2));
  const int32_t limit = race.gate_drop_tic + 150 * RACE_TICS_PER_SECOND;
  auto all_done = [&] {
    for (int s = 0; s < n; s++)
      if (lap_of(s) < 1) return false;
    return true;
  };
  while (race.clock < limit && !all_done()) race_tic();
  for (int s = 0; s < n; s++) {
    ASSERT_GE(lap_of(s), 1) << "robot " << s << " did not finish its first lap in 150 s";
    EXPECT_LT(lap_time(s, 1), 100.0) << "robot " << s;
  }
}

// A segment without a line leaves a robot with nothing to ride there, and
// it stops for good: every shipped lines file covers every segment.
TEST_F(Robots, ShippedLinesCoverEverySegment) {
  for (const char* folder : {"tracks/rabbithill", "tracks/flattest"})
    for (int skill = 0; skill < 3; skill++) {
      SCOPED_TRACE(std::string(folder) + " " + lines_file_name(skill));
      ASSERT_TRUE(start(folder, 1, skill));
      ASSERT_GT(lines_segment_count(), 0);
      for (int g = 0; g < lines_segment_count(); g++) EXPECT_GT(lines_in_segment(g), 0) << "segment " << g;
    }
}

// A copy of the flat track without lines files: the robots stay braked on
// the grid, nothing crashes, and the log tells why.
TEST_F(Robots, WithoutLinesRobotsWaitAtTheGate) {
  fs::path data = std::getenv("DW_HOME");
  fs::path copy = home / "Dirtwave" / "tracks" / "nolines";
  fs::create_directories(copy);
  for (const auto& e : fs::directory_iterator(data / "tracks" / "flattest"))
    if (e.path().filename().string().rfind("lines_", 0) != 0) fs::copy(e.path(), copy / e.path().filename());
  fs::path log = home / "log.txt";
  setenv("WEFT_LOGFILE", log.c_str(), 1);
  log_reset_for_test();
  ASSERT_TRUE(start("tracks/nolines", 3, 1));
  EXPECT_EQ(lines_stored(), 0);
  float grid[3][3];
  for (int s = 0; s < 3; s++) bike_frame_position(&bikes[s], grid[s]);
  while (race.clock < race.gate_drop_tic + 5 * RACE_TICS_PER_SECOND) race_tic();
  for (int s = 0; s < 3; s++) EXPECT_LT(moved(s, grid[s]), 3) << s;
  unsetenv("WEFT_LOGFILE");
  log_reset_for_test();
  std::ifstream f(log);
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("No racing lines in '@tracks/nolines/lines_amateur': robots wait at the gate"), std::string::npos)
      << text;
}

}  // namespace

namespace {

// The roster: numbers 20 to 99 once each, 40 "brindle", 20 "quarl" and 20
// "tamsk", and the stated count of every model.
TEST(Roster, NumbersPersonalitiesAndModels) {
  std::map<std::string, int> personalities, models;
  std::set<int> numbers;
  for (int i = 0; i < ROBOT_ROSTER_SIZE; i++) {
    const RobotEntrant* e = robot_roster(i);
    ASSERT_NE(e, nullptr);
    numbers.insert(std::atoi(e->number));
    personalities[e->personality]++;
    models[e->model]++;
    EXPECT_NE(lookup_bike_model(bike_legacy_name(e->model)), nullptr) << e->model;
  }
  EXPECT_EQ(robot_roster(ROBOT_ROSTER_SIZE), nullptr);
  EXPECT_EQ(numbers.size(), 80u);
  EXPECT_EQ(*numbers.begin(), 20);
  EXPECT_EQ(*numbers.rbegin(), 99);
  EXPECT_EQ(personalities, (std::map<std::string, int>{{"brindle", 40}, {"quarl", 20}, {"tamsk", 20}}));
  EXPECT_EQ(models, (std::map<std::string, int>{{"crf250", 15}, {"kx250f", 15}, {"rmz250", 14}, {"yz250f", 14},
                                                {"yz250f_se(2006)", 2}, {"cr125", 5}, {"kx125", 5}, {"rm125", 5},
                                                {"yz125", 5}}));
}

}  // namespace
