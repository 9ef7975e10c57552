// Race control: the lap limit of a timed race, finishing behind the
// leader, the starting grid and the results file.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "race_fixture.h"
#include "robot/robot.h"

namespace {

// Gate times for laps, one gate every `step` tics, each lap ending at the
// given tics.
void ride_laps(int slot, std::initializer_list<int> lap_ends) {
  int k = 0, prev = 0;
  for (int end : lap_ends) {
    int last = lap_to_index(index_to_lap(k) + 1);
    int n = last - k + 1;
    for (int i = 0; i < n; i++, k++) timing_set_gate_time(slot, k, prev + (end - prev) * (i + 1) / n);
    prev = end;
  }
  race_record(slot)->progress = k;
  race.slots[slot].entered = true;
}

// A 10-minute race with 2 extra laps: the leader ends lap 7 at 9:50 and lap
// 8 at 11:05, so the race runs to lap 10.
TEST_F(RaceTest, TimeLimitBecomesALapLimit) {
  race.time_limit = 10 * 60 * 128;
  race.laps = 2;
  race.lap_limit = race.halfway_lap = OPEN_LAP_LIMIT;
  int at[8];
  for (int i = 0; i < 7; i++) at[i] = (590 * 128) * (i + 1) / 7;
  ride_laps(0, {at[0], at[1], at[2]});
  race.clock = 300 * 128;  // half time: the leader is on lap 4
  running_order_update();
  time_limit_rules();
  EXPECT_EQ(race.halfway_lap, 4);
  EXPECT_EQ(race.lap_limit, OPEN_LAP_LIMIT);
  race_record_clear(0);
  ride_laps(0, {at[0], at[1], at[2], at[3], at[4], at[5], at[6]});
  race.clock = 600 * 128;
  running_order_update();
  time_limit_rules();
  EXPECT_EQ(race.lap_limit, OPEN_LAP_LIMIT);  // no lap ended after the time yet
  race_record_clear(0);
  ride_laps(0, {at[0], at[1], at[2], at[3], at[4], at[5], at[6], 665 * 128});
  race.clock = 665 * 128;
  running_order_update();
  time_limit_rules();
  EXPECT_EQ(race.lap_limit, 10);
}

// Once the leader has finished, a rider crossing the line is finished at
// that lap end whatever his lap count; the results then become final.
TEST_F(RaceTest, RiderFinishingAfterTheLeader) {
  race.slots[0].entered = race.slots[1].entered = true;
  std::snprintf(race.slots[0].number, 8, "1");
  std::snprintf(race.slots[1].number, 8, "2");
  for (int g = 0; g < 5; g++) pass_gate(0, g, 100 * (g + 1));
  for (int g = 1; g < 5; g++) pass_gate(0, g, 1000 + 100 * g);
  EXPECT_TRUE(race_record(0)->finished);
  EXPECT_FALSE(race.results_written);  // rider 1 still riding
  for (int g = 0; g < 4; g++) pass_gate(1, g, 2000 + 100 * g);
  EXPECT_FALSE(race_record(1)->finished);
  pass_gate(1, 4, 3000);  // his first lap end, after the leader's finish
  EXPECT_EQ(lap_of(1), 1);
  EXPECT_TRUE(race_record(1)->finished);
  EXPECT_TRUE(race.results_written);
  EXPECT_TRUE(fs::exists(results_path()));
}

// 40 entrants on 32 gates: the first 32 on the gates' own row, the next 8
// in a second row 10 ft further back.
TEST_F(RaceTest, StartPlacementInRows) {
  ASSERT_TRUE(terrain_alloc(6, 4.0f));  // 512 ft square
  timing.start_count = 32;
  for (int i = 0; i < 32; i++) {
    timing.starts[i].position[0] = 150;
    timing.starts[i].position[2] = 200 + 3.25f * i;
    timing.starts[i].heading = (float)(-M_PI / 2);  // rows extend towards -x
  }
  float x, z, h;
  start_place(0, &x, &z, &h);
  EXPECT_NEAR(x, 150 - 0.625, 1e-4);
  EXPECT_NEAR(z, 200, 1e-4);
  EXPECT_NEAR(h, -M_PI / 2, 1e-6);
  start_place(31, &x, &z, &h);
  EXPECT_NEAR(z, 200 + 3.25 * 31, 1e-3);
  float x2, z2;
  start_place(32, &x2, &z2, &h);
  EXPECT_NEAR(x2, 150 - 10.625, 1e-4);
  EXPECT_NEAR(z2, 200, 1e-4);
  start_place(39, &x2, &z2, &h);
  EXPECT_NEAR(x2, 150 - 10.625, 1e-4);
  EXPECT_NEAR(z2, 200 + 3.25 * 7, 1e-3);
  terrain_free();
}

// Without starting gates every one of the 160 slots still lands on the map.
TEST_F(RaceTest, StartPlacementWithoutGatesStaysOnTheMap) {
  ASSERT_TRUE(terrain_alloc(4, 4.0f));  // 128 ft square
  timing.start_count = 0;
  for (int i = 0; i < RACE_SLOTS; i++) {
    float x, z, h;
    start_place(i, &x, &z, &h);
    EXPECT_TRUE(x >= 0 && x <= 128 && z >= 0 && z <= 128) << i << ": " << x << ", " << z;
  }
  float x0, z0, x1, z1, h;
  start_place(0, &x0, &z0, &h);
  start_place(1, &x1, &z1, &h);
  EXPECT_FALSE(x0 == x1 && z0 == z1);
  terrain_free();
}

// Two riders over two laps, the second cutting one gate, against a file
// written out by hand.
TEST_F(RaceTest, ResultsFileMatchesTheFormat) {
  track.folder = pool_string("tracks/test");
  race.gate_drop_tic = 1280;
  std::snprintf(race.slots[0].number, 8, "7");
  std::snprintf(race.slots[1].number, 8, "42");
  set_times(0, {1408, 1536, 1664, 1792, 1920, 2048, 2176, 2304, 2432});
  race_record(0)->finished = true;
  set_times(1, {1421, 1551, 1681, 1801, 1931, 2061, -1, 2201, 2501});
  race_results_check();
  ASSERT_TRUE(race.results_written);
  std::string got = read_file(results_path());
  size_t date = got.find("|Date=");
  ASSERT_NE(date, std::string::npos) << got;
  size_t eol = got.find("\r\n", date);
  std::string date_value = got.substr(date + 6, eol - date - 6);
  EXPECT_LT(std::abs(std::stol(date_value) - (long)std::time(nullptr)), 60);
  got.replace(date + 6, eol - date - 6, "D");
  const char* want =
      "Time=0.00|Laps=2|Track=tracks/test|Date=D\r\n"
      " No. |         Bike | Laps | Total Time | BLap |  Best Time\r\n"
      "   7 | yz250f(2017) |    2 |   0:09.000 |    2 |   0:04.000\r\n"
      "  42 | yz250f(2017) |    2 |   0:11.445 |    2 |   0:04.453\r\n"
      "\r\n"
      "9\r\n"
      "   1.000    2.000    3.000    4.000    5.000\r\n"
      "   6.000    7.000    8.000    9.000\r\n"
      "\r\n"
      "9\r\n"
      "   1.102    2.117    3.133    4.070    5.086\r\n"
      "   6.102       -1    7.195    9.539\r\n";
  EXPECT_EQ(got, want);
  track.folder = nullptr;
}

// A rider who has not finished is left out of the table and the times.
TEST_F(RaceTest, ResultsListOnlyFinishedRiders) {
  race.slots[0].entered = true;
  std::snprintf(race.slots[0].number, 8, "5");
  set_times(0, {128, 256, 384, 512, 640});
  race.lap_limit = 1;
  race_record(0)->finished = true;
  set_times(1, {130});
  race.results_count = 0;
  race_results_check();
  EXPECT_FALSE(race.results_written);  // rider 1 keeps the race open
  race_record(1)->finished = true;
  race_results_check();
  std::string got = read_file(results_path());
  EXPECT_NE(got.find("   5 | yz250f(2017) |    1 |   0:05.000 |    0 |   0:00.000\r\n"), std::string::npos) << got;
}

}  // namespace

namespace {

// Gates stand until the drop, then fall under gravity; a bike on a gate in
// the tic holds it for that tic.
TEST_F(RaceTest, StartingGatesFallAfterTheDrop) {
  race.gate_count = 2;
  for (int i = 0; i < 2; i++) {
    race.gates[i] = StartGate{};
    race.gates[i].heading = 0;
  }
  race.gate_drop_tic = 100;
  race.view_delay = 0;
  race.clock = 50;
  starting_gates_raise();
  starting_gates_tic();
  EXPECT_EQ(race.gates[0].lift, 1);
  // Raised: the panel's up axis tips 3 pi / 16 towards the rider (+z).
  EXPECT_NEAR(race.gates[0].rotation[7], std::sin(3 * M_PI / 16), 1e-6);  // z of the turned y axis
  race.clock = 100;
  race.gates[1].hit_tic = 100;
  starting_gates_tic();
  EXPECT_FLOAT_EQ(race.gates[0].lift_speed, 0.25f);
  EXPECT_FLOAT_EQ(race.gates[0].lift, 1 - 0.25f / 128);
  EXPECT_EQ(race.gates[1].lift, 1);  // held
  EXPECT_EQ(race.gates[1].lift_speed, 0);
  for (race.clock = 101; race.clock < 400; race.clock++) starting_gates_tic();
  EXPECT_EQ(race.gates[0].lift, 0);
  EXPECT_EQ(race.gates[1].lift, 0);
  EXPECT_LE(race.gates[0].lift_speed, 8);
  EXPECT_NEAR(race.gates[0].rotation[4], 1, 1e-6);  // down: the base orientation
  race.gate_count = 0;
}

// Robot identities by class and by number; a class that runs out reuses
// its identities under new numbers, never reading past the roster.
TEST_F(RaceTest, RobotIdentities) {
  random_seed(7);
  robot_identities_shuffle();
  char number[8];
  int by_number = robot_identity_take(ENTRANT_ROBOT_NUMBER + 42, number);
  ASSERT_GE(by_number, 0);
  EXPECT_STREQ(number, "42");
  std::vector<int> seen;
  int reused = 0;
  for (int i = 0; i < 30; i++) {
    int id = robot_identity_take(ENTRANT_ROBOT_125, number);
    ASSERT_GE(id, 0);
    ASSERT_LT(id, 80);
    EXPECT_NE(robot_roster(id)->model, nullptr);
    EXPECT_NE(std::string(robot_roster(id)->model).find("125"), std::string::npos);
    if (std::atoi(number) >= 100) reused++;
    else seen.push_back(id);
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());  // each 125 once
  EXPECT_EQ(seen.size(), 20u);  // the roster has 20 of them
  EXPECT_EQ(reused, 10);
  EXPECT_NE(robot_identity_take(ENTRANT_ROBOT_NUMBER + 42, number), by_number);  // taken: another one
}

}  // namespace
