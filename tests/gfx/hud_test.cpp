// The HUD's figures: the tachometer needle, the gear cell, the lean ring,
// the race length, the pit board's texts and gaps, and the blue bar of
// riders about to lap the watched one (on the race tests' small course:
// a first lap of 5 positions, a normal lap of 4).
#include <gtest/gtest.h>

#include <string>

#include "../race/race_fixture.h"
#include "gfx/hud_local.h"

namespace {

TEST(HudDial, NeedleAngleFollowsTheRpm) {
  // 270 degrees of travel over 16,000 rpm, straight up at 8,000.
  struct Case {
    float rpm, degrees;
  } cases[] = {{0, -135}, {4000, -67.5f}, {8000, 0}, {13000, 84.375f}, {16000, 135}};
  for (const Case& c : cases) EXPECT_NEAR(tach_needle_degrees(c.rpm), c.degrees, 1e-3) << c.rpm;
}

TEST(HudDial, GearCellsRunAcrossThenDown) {
  struct Case {
    int gear, column, row;
  } cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 0, 1}, {4, 1, 1}, {5, 2, 1}, {8, 2, 2}, {9, 0, 0}, {-1, 0, 0}};
  for (const Case& c : cases) {
    int column = -1, row = -1;
    gear_cell(c.gear, &column, &row);
    EXPECT_EQ(column, c.column) << c.gear;
    EXPECT_EQ(row, c.row) << c.gear;
  }
}

TEST(HudDial, LeanRingGrowsFromTheSideTheGroundFalls) {
  struct Case {
    float a;
    float from, to;
    int pieces;
    bool red;
  } cases[] = {
      {0, -90, -90, 1, false},
      {0.5f, -90, 28.64789f - 90, 5, false},  // 0.5 x 31 / pi = 4.93
      {-0.5f, 90, 90 - 28.64789f, 5, false},
      {0.63f, -90, 36.09634f - 90, 7, true},  // past 36 degrees
      {-1.0f, 90, 90 - 57.29578f, 10, true},
  };
  for (const Case& c : cases) {
    LeanSegment s = lean_segment(c.a);
    EXPECT_NEAR(s.from, c.from, 1e-3) << c.a;
    EXPECT_NEAR(s.to, c.to, 1e-3) << c.a;
    EXPECT_EQ(s.pieces, c.pieces) << c.a;
    EXPECT_EQ(s.red, c.red) << c.a;
  }
}

using HudRace = RaceTest;

TEST_F(HudRace, RaceLengthText) {
  struct Case {
    int time_limit_tics, laps;
    const char* text;
  } cases[] = {
      {0, 3, "3 laps"},
      {5 * 60 * 128, 2, "5 minutes + 2 laps"},
      {5 * 60 * 128, 0, "5 minutes"},
      {150 * 128, 0, "3 minutes"},  // 2.5 minutes round up
      {89 * 128, 1, "1 minutes + 1 laps"},
  };
  for (const Case& c : cases) {
    race.time_limit = c.time_limit_tics;
    race.laps = c.laps;
    char text[64];
    race_length_text(text, sizeof text);
    EXPECT_STREQ(text, c.text);
  }
}

TEST_F(HudRace, PitBoardOfALoneRider) {
  set_times(0, {100, 200});
  std::strcpy(race.slots[0].number, "12");
  running_order_update();
  PitBoardText t;
  pitboard_text(0, &t);
  EXPECT_STREQ(t.number, "12");
  EXPECT_STREQ(t.place, "L1 P1");
  EXPECT_STREQ(t.gap, "+0.0 ");
  EXPECT_STREQ(t.laps, "");
  char bar[1024];
  lapping_text(0, bar, sizeof bar);
  EXPECT_STREQ(bar, "");
}

TEST_F(HudRace, PitBoardGapsAtTheLastCommonGate) {
  // Equal progress: the last times; the leader's gap is to the second.
  set_times(0, {100, 200, 300});
  set_times(1, {110, 230, 350});
  running_order_update();
  PitBoardText t;
  pitboard_text(0, &t);
  EXPECT_STREQ(t.place, "L1 P1");
  EXPECT_STREQ(t.gap, "+0.4 ");  // 50 tics
  pitboard_text(1, &t);
  EXPECT_STREQ(t.place, "L1 P2");
  EXPECT_STREQ(t.gap, "-0.4 ");
  // The second one gate behind: compared where both were last, position 1.
  race_record_clear(1);
  set_times(1, {110, 230});
  running_order_update();
  pitboard_text(0, &t);
  EXPECT_STREQ(t.gap, "+0.2 ");  // 230 - 200 = 30 tics
}

TEST_F(HudRace, PitBoardLapTimes) {
  // Laps end at positions 4, 8 and 12: a 60 s second lap, a 61.25 s third.
  const int t4 = 1280, t8 = t4 + 60 * 128, t12 = t8 + 7840;
  set_times(0, {100, 200, 300, 400, t4, 2000, 3000, 4000, t8, 9000, 10000, 11000, t12});
  running_order_update();
  PitBoardText t;
  pitboard_text(0, &t);
  EXPECT_STREQ(t.place, "L4 P1");
  EXPECT_STREQ(t.laps, "Last - 1:01.2 Best - 1:00.0");
}

// The watched rider (slot 1) has done the first lap and one gate; slot 0,
// one lap ahead, reaches that gate `gap` seconds after the watched rider.
struct Lapping : RaceTest {
  std::string bar(double gap) {
    set_times(1, {100, 200, 300, 400, 500, 1000});
    int f = 1000 + (int)(gap * 128);
    set_times(0, {90, 180, 270, 360, 450, 540, 630, 720, 810, f});
    std::strcpy(race.slots[0].number, "7");
    running_order_update();
    char text[1024];
    lapping_text(1, text, sizeof text);
    return text;
  }
};

TEST_F(Lapping, RidersCloseBehindAtTheGateAreListed) {
  EXPECT_EQ(bar(2.5), " 7 (2.5) ");
  EXPECT_EQ(bar(3.5), "");
  EXPECT_EQ(bar(-0.5), "") << "passed the gate before the watched rider";
}

TEST_F(Lapping, ATrackWithoutANormalLapShowsNoBar) {
  timing.normal_count = 0;
  EXPECT_EQ(bar(2.5), "");
}

TEST_F(Lapping, TheBarTextStopsAtItsSize) {
  // Many riders a lap ahead, a small buffer: whole entries only.
  set_times(1, {100, 200, 300, 400, 500, 1000});
  for (int s = 2; s < 40; s++) {
    set_times(s, {90, 180, 270, 360, 450, 540, 630, 720, 810, 1100});
    std::snprintf(race.slots[s].number, sizeof race.slots[s].number, "%d", s);
  }
  running_order_update();
  char text[40];
  lapping_text(1, text, sizeof text);
  EXPECT_EQ(std::string(text), " 2 (0.8)  3 (0.8)  4 (0.8)  5 (0.8) ");
}

}  // namespace
