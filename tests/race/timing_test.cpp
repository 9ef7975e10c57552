// Timing gates: the file, the crossing test, laps, running order and the
// cut penalty.
#include <cmath>
#include <cstring>
#include <string>

#include "race_fixture.h"

namespace {

Timing parse(const std::string& text, bool* valid = nullptr) {
  Timing t;
  bool v = timing_gates_parse(text.data(), text.size(), "timing_gates", &t);
  if (valid) *valid = v;
  return t;
}

std::string gates_text(int n) {
  std::string s = "checkpoints:\n";
  for (int i = 0; i < n; i++) s += "10 [" + std::to_string(i * 50) + " 0 0] [1 0 0]\n";
  return s;
}

TEST(TimingFile, ReadsSectionsEntriesAndStatueNames) {
  bool valid;
  Timing t = parse(
      "startinggate:\n[1 2 3] 7.0\n[4 5 6] 0.5 gate.qm gate.ppm gate.shp\n" + gates_text(8) +
          "firstlap:\n5 100005 -4 250 3\nnormallap:\n1 2 3 100006 7\n",
      &valid);
  ASSERT_TRUE(valid);
  EXPECT_EQ(t.start_count, 2);
  EXPECT_NEAR(t.starts[0].heading, 7.0 - 2 * M_PI, 1e-5);  // normalised into [-pi, pi]
  EXPECT_STREQ(t.starts[0].model, "@startgate.qm");
  EXPECT_STREQ(t.starts[0].shape, "@startgate.shp");
  EXPECT_STREQ(t.starts[1].texture, "gate.ppm");
  EXPECT_EQ(t.gate_count, 8);
  EXPECT_EQ(t.first_count, 5);
  EXPECT_EQ(t.normal_count, 5);
  const int32_t want[] = {5, 100005, 0, 7, 3, 1, 2, 3, 100006, 7};  // -4 -> 0, 250 -> last gate
  for (int i = 0; i < 10; i++) EXPECT_EQ(t.sequence[i], want[i]) << i;
  EXPECT_EQ(t.first_counted, 4);
  EXPECT_EQ(t.normal_counted, 4);
}

// Each case leaves no timing; starting gates stay.
TEST(TimingFile, InvalidTimingCases) {
  const char* cases[] = {
      "firstlap:\n0 1 2\nnormallap:\n0 1\n",                  // two gates in the normal lap
      "firstlap:\n0 1 100002\nnormallap:\n0 1 2\n",           // two counted in the first lap
      "firstlap:\n0 1 2\n",                                    // no normal lap
  };
  for (const char* lists : cases) {
    bool valid = true;
    Timing t = parse("startinggate:\n[1 2 3] 0\n" + gates_text(4) + lists, &valid);
    EXPECT_FALSE(valid) << lists;
    EXPECT_EQ(t.gate_count, 0) << lists;
    EXPECT_EQ(t.first_count + t.normal_count + t.first_counted + t.normal_counted, 0) << lists;
    EXPECT_EQ(t.start_count, 1) << lists;
  }
  bool valid = true;
  parse("firstlap:\n0 1 2\nnormallap:\n0 1 2\n", &valid);
  EXPECT_FALSE(valid) << "no gates";
}

// Numbers that are not finite or far outside any map never reach the race.
TEST(TimingFile, HostileNumbers) {
  std::string lists = "firstlap:\n0 1 2\nnormallap:\n0 1 2\n";
  bool valid = true;
  Timing t = parse("startinggate:\n[nan 0 0] 0\n[1 inf 0] 0\n[1 2 3] 1e30\n[5 0 5] 0\n" + gates_text(3) + lists,
                   &valid);
  EXPECT_TRUE(valid);
  ASSERT_EQ(t.start_count, 1);
  EXPECT_EQ(t.starts[0].position[0], 5);
  for (const char* gate : {"nan [0 0 0] [1 0 0]\n", "10 [1e300 0 0] [1 0 0]\n", "-5 [0 0 0] [1 0 0]\n",
                           "10 [0 0 0] [inf 0 0]\n"}) {
    parse(gates_text(3) + gate + lists, &valid);
    EXPECT_FALSE(valid) << gate;
  }
}

// Lists that together exceed the sequence storage are refused, not
// written past it.
TEST(TimingFile, LapListsLongerThanTheStorage) {
  std::string first = "firstlap:\n", normal = "normallap:\n";
  for (int i = 0; i < 200; i++) first += std::to_string(i % 3) + " ";
  for (int i = 0; i < 100; i++) normal += std::to_string(i % 3) + " ";
  bool valid = true;
  Timing t = parse(gates_text(3) + first + "\n" + normal + "\n", &valid);
  EXPECT_FALSE(valid);
  EXPECT_EQ(t.normal_count, 0);
}

// Garbage, cut-off text and NUL bytes: no crash, no timing.
TEST(TimingFile, TruncatedAndBinaryInput) {
  std::string good = std::string("startinggate:\n[1 2 3] 0\n") + gates_text(3) + "firstlap:\n0 1 2\nnormallap:\n0 1 2\n";
  for (size_t n = 0; n < good.size(); n += 7) parse(good.substr(0, n));
  std::string binary = good;
  for (size_t i = 3; i < binary.size(); i += 11) binary[i] = (char)(i * 37);
  binary[20] = 0;
  parse(binary);
}

TEST_F(RaceTest, WriteThenReadGivesTheSameTiming) {
  timing.starts[1].model = pool_string("other.qm");
  fs::path file = home_root / "timing_gates";
  ASSERT_TRUE(timing_gates_write(file.c_str()));
  std::string text = read_file(file);
  EXPECT_NE(text.find("[10.000000 0.000000 54.000000] -1.570796 other.qm @startgate.ppm @startgate.shp\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("firstlap:\n0 1 2 3 4 \nnormallap:\n1 2 3 4 \n"), std::string::npos) << text;
  Timing back = parse(text);
  EXPECT_EQ(back.gate_count, timing.gate_count);
  EXPECT_EQ(back.start_count, 2);
  EXPECT_STREQ(back.starts[1].model, "other.qm");
  EXPECT_EQ(std::memcmp(back.sequence, timing.sequence, sizeof back.sequence), 0);
  EXPECT_EQ(back.gates[4].centre[0], 500);
}

TEST_F(RaceTest, LapArithmetic) {
  // F = 5, L = 4: lap 1 ends at position 4, lap 2 at 8, lap 3 at 12.
  EXPECT_EQ(lap_to_index(0), 0);
  EXPECT_EQ(lap_to_index(1), 4);
  EXPECT_EQ(lap_to_index(3), 12);
  EXPECT_EQ(index_to_lap(4), 0);
  EXPECT_EQ(index_to_lap(5), 1);
  EXPECT_EQ(index_to_lap(9), 2);
  EXPECT_EQ(timing_gate_of(5), 1);   // lap 2 starts at gate 1
  EXPECT_EQ(timing_gate_of(12), 4);
  race_record(0)->progress = 7;
  EXPECT_EQ(position_in_lap(0), 3);
}

// The gate counts only when left on the side its direction points to; a
// gate facing the other way takes riders going the other way.
TEST_F(RaceTest, CrossingInBothDirections) {
  race.clock = 10;
  timing_check_at(0, 95, 0);  // before the centre
  EXPECT_EQ(race_record(0)->progress, 0);
  timing_check_at(0, 105, 25);  // beyond the radius
  EXPECT_EQ(race_record(0)->progress, 0);
  timing_check_at(0, 100, 0);  // on the line
  EXPECT_EQ(race_record(0)->progress, 1);
  EXPECT_EQ(gate_time(0, 0), 10);

  timing.gates[0].direction[0] = -1;
  timing_check_at(1, 105, 0);
  EXPECT_EQ(race_record(1)->progress, 0);
  timing_check_at(1, 95, 0);
  EXPECT_EQ(race_record(1)->progress, 1);
}

TEST_F(RaceTest, SkippedGateIsCreditedAheadAndPickedUpLater) {
  pass_gate(0, 0, 100);
  pass_gate(0, 0, 110);  // lingering in the last gate passed changes nothing
  EXPECT_EQ(race_record(0)->progress, 1);
  EXPECT_EQ(gate_time(0, 0), 100);
  pass_gate(0, 2, 200);  // gate 1 missed
  EXPECT_EQ(race_record(0)->progress, 3);
  EXPECT_EQ(gate_time(0, 1), -1);
  EXPECT_EQ(gate_time(0, 2), 200);
  pass_gate(0, 1, 250);  // back through the missed one (offset -2)
  EXPECT_EQ(gate_time(0, 1), 250);
  EXPECT_EQ(race_record(0)->progress, 2);
  pass_gate(0, 0, 260);  // an older gate already passed (offset -3) does not count
  EXPECT_EQ(gate_time(0, 0), 100);
  EXPECT_EQ(race_record(0)->progress, 2);
}

// Nobody is credited beyond a lap end he did not pass.
TEST_F(RaceTest, NoGateBeyondAnUnpassedLapEnd) {
  for (int g = 0; g < 4; g++) pass_gate(0, g, 100 * (g + 1));
  EXPECT_EQ(race_record(0)->progress, 4);
  pass_gate(0, 1, 600);  // position 5, the second lap's first gate
  EXPECT_EQ(race_record(0)->progress, 4);
  pass_gate(0, 4, 700);
  EXPECT_EQ(race_record(0)->progress, 5);
  EXPECT_EQ(lap_of(0), 1);
}

TEST_F(RaceTest, LapTimesAndBestLap) {
  race.gate_drop_tic = 100;
  // Lap 1 ends at 740, lap 2 (512 tics) at 1252, lap 3 (384) at 1636, lap 4 (384) at 2020.
  set_times(0, {200, 300, 400, 500, 740, 900, 1000, 1100, 1252, 1300, 1400, 1500, 1636, 1700, 1800, 1900, 2020});
  EXPECT_DOUBLE_EQ(lap_time(0, 1), 5.0);
  EXPECT_DOUBLE_EQ(lap_time(0, 2), 4.0);
  EXPECT_DOUBLE_EQ(lap_time(0, -1), 3.0);
  EXPECT_DOUBLE_EQ(lap_time(0, 5), 0.0);
  double best;
  EXPECT_EQ(best_lap(0, &best), 3);  // equal times: the earlier lap
  EXPECT_DOUBLE_EQ(best, 3.0);
  set_times(1, {200, 300, 400, 500, 600});
  EXPECT_EQ(best_lap(1, &best), 0);  // one lap: no best lap
  EXPECT_EQ(best, 0);
}

TEST_F(RaceTest, RunningOrder) {
  set_times(3, {100, 200});
  set_times(1, {100, 210, 300});
  set_times(2, {90, 190});
  set_times(0, {});
  running_order_update();
  ASSERT_EQ(race.order_count, 4);
  const int want[] = {1, 2, 3, 0};  // most progress; then who got there first
  for (int i = 0; i < 4; i++) EXPECT_EQ(race.order[i].slot, want[i]);
  EXPECT_EQ(race.order[3].time, 0);
}

// Rider 1 skips position 1 and reaches position 2 50 tics after position
// 0; rider 0 took 200 over the same stretch, so rider 1 owes
// 200 + 128 - 50 tics.
TEST_F(RaceTest, CutGateCostsTheExpectedStretchTime) {
  set_times(0, {1000, 1100, 1200, 1300, 1400});
  set_times(1, {1000, -1, 1050});
  running_order_update();
  EXPECT_EQ(expected_stretch_time(0, 2), 200);
  int32_t progress;
  EXPECT_EQ(cut_penalty(0, &progress), 0);
  EXPECT_EQ(cut_penalty(1, &progress), 278);
  EXPECT_EQ(progress, 3);
  EXPECT_EQ(expected_stretch_time(30, 40), 60 * 128);  // nobody rode it
}

// A penalty longer than the last lap takes that lap instead.
TEST_F(RaceTest, LargePenaltyCostsALap) {
  // Rider 0: clean, 100 tics a gate. Rider 1 cuts from position 1 to 7 in
  // 10 tics, then rides laps of 400 tics.
  set_times(0, {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200, 1300});
  set_times(1, {100, -1, -1, -1, -1, -1, -1, 110, 200, 300, 400, 500, 610});
  running_order_update();
  // Expected 0..7 is 700 tics (rider 0), allowed 828, took 10: 818 owed.
  // The last lap (positions 8 to 12) took 410 tics: one lap goes, and the
  // 408 left are less than a lap.
  int32_t progress;
  EXPECT_EQ(cut_penalty(1, &progress), 408);
  EXPECT_EQ(progress, 9);
}

}  // namespace
