// The dwride harness end to end: its report lines, its scripts and its
// refusals.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../tool_run.h"

namespace {

using RideRun = ToolRun;

// Runs the built dwride tool through the shell with XDG_DATA_HOME and DW_HOME set on the command,
// so each run sees only the data folder passed in (build_data() unless a test gives its own) and a
// home folder under the build tree; tool_run gathers the exit status, output lines and error text
// that the tests check.
RideRun dwride(const std::string& args, std::string data = build_data()) {
  std::filesystem::path tmp = std::filesystem::path(DW_BINARY_DIR) / "bike_test_tmp";
  std::filesystem::create_directories(tmp / "home");
  // Tests run side by side in separate processes: each its own file.
  static int calls = 0;
  // The process id plus a per-process counter keeps names apart across parallel test processes and
  // repeated calls: the third call in process 4211 writes dwride_stderr_4211_2.txt.
  std::string err_file =
      (tmp / ("dwride_stderr_" + std::to_string(getpid()) + "_" + std::to_string(calls++) + ".txt")).string();
  // Paths are wrapped in single quotes but args is pasted as is, so callers quote what the shell
  // would split, as the model name with parentheses in the realistic-steering test.
  std::string cmd = "XDG_DATA_HOME='" + (tmp / "home").string() + "' DW_HOME='" + data + "' '" DW_BINARY_DIR
                    "/tools/dwride' " + args;
  RideRun run = tool_run(cmd, err_file);
  // Deleted once the run returns, so the temporary folder doesn't gain a file per call.
  std::remove(err_file.c_str());
  return run;
}

TEST(Dwride, RestPrintsOneLinePerSecondAndTheSpeed) {
  // Asserted only here, so running this test alone reports a missing build target with a hint
  // instead of a shell failure.
  ASSERT_TRUE(std::filesystem::exists(DW_BINARY_DIR "/tools/dwride")) << "build the dwride target";
  RideRun r = dwride("--track flattest --bikes 2 --seconds 3 --script rest");
  ASSERT_EQ(r.status, 0) << r.errors;
  // Three seconds give three per-second lines plus one closing summary line, which carries bikes
  // and tics_per_second instead of the per-bike keys.
  ASSERT_EQ(r.lines.size(), 4u);
  const char* keys[] = {"t",     "x",   "y",    "z",     "speed",       "heading",    "gear",
                        "rpm",   "fork", "shock", "front_depth", "rear_depth", "crashed"};
  for (int i = 0; i < 3; i++) {
    auto f = fields(r.lines[i]);
    for (const char* k : keys) EXPECT_TRUE(f.count(k)) << k << " in " << r.lines[i];
    // t counts finished seconds from 1, so line i reports second i + 1.
    EXPECT_EQ(std::stod(f["t"]), i + 1);
    EXPECT_LT(std::stod(f["speed"]), 0.5);
    EXPECT_GT(std::stod(f["front_depth"]), 0);
    EXPECT_EQ(f["crashed"], "0");
  }
  auto last = fields(r.lines[3]);
  EXPECT_EQ(last["bikes"], "2");
  EXPECT_GT(std::stod(last["tics_per_second"]), 0);
}

TEST(Dwride, RollStartsAtThirtyFeetPerSecond) {
  RideRun r = dwride("--track flattest --bikes 1 --seconds 1 --script roll");
  ASSERT_EQ(r.status, 0) << r.errors;
  ASSERT_GE(r.lines.size(), 1u);
  double speed = std::stod(fields(r.lines[0])["speed"]);
  // The roll script starts the bike at 30 ft/s and nothing drives it, so after one second the
  // speed has only dropped, and by no more than 3 ft/s.
  EXPECT_GT(speed, 27);
  EXPECT_LT(speed, 30);
}

TEST(Dwride, RandomShovesOnTheDefaultTrackFinishFinite) {
  RideRun r = dwride("--track rabbithill --bikes 3 --seconds 20 --script random --model cr125");
  EXPECT_EQ(r.status, 0) << r.errors;
  // Twenty seconds give twenty report lines and the summary; status 0 means the run finished
  // without a non-finite value stopping it.
  EXPECT_EQ(r.lines.size(), 21u);
}

TEST(Dwride, ThrottleAcceleratesAndShiftsUp) {
  RideRun r = dwride("--track flattest --bikes 1 --seconds 2 --script throttle");
  ASSERT_EQ(r.status, 0) << r.errors;
  ASSERT_EQ(r.lines.size(), 3u);
  EXPECT_GT(std::stod(fields(r.lines[1])["speed"]), 30);
  RideRun far = dwride("--track rabbithill --bikes 1 --seconds 6 --script throttle");
  ASSERT_EQ(far.status, 0) << far.errors;
  EXPECT_GE(std::stoi(fields(far.lines[5])["gear"]), 3);
  EXPECT_EQ(fields(far.lines[5])["crashed"], "0");
}

TEST(Dwride, BrakeStopsFrom60) {
  RideRun r = dwride("--track rabbithill --bikes 1 --seconds 8 --script brake");
  ASSERT_EQ(r.status, 0) << r.errors;
  ASSERT_EQ(r.lines.size(), 9u);
  double top = 0;
  for (int i = 0; i < 8; i++) top = std::max(top, std::stod(fields(r.lines[i])["speed"]));
  EXPECT_GT(top, 45);
  EXPECT_LT(std::stod(fields(r.lines[7])["speed"]), 0.5);
  EXPECT_EQ(fields(r.lines[7])["crashed"], "0");
}

// Heading turns one way for turn-left and the other for turn-right, by the
// same amount.
TEST(Dwride, TurnScriptsMirrorEachOther) {
  RideRun left = dwride("--track rabbithill --bikes 1 --seconds 4 --script turn-left");
  RideRun right = dwride("--track rabbithill --bikes 1 --seconds 4 --script turn-right");
  ASSERT_EQ(left.status, 0) << left.errors;
  ASSERT_EQ(right.status, 0) << right.errors;
  double h0 = std::stod(fields(left.lines[1])["heading"]), h1 = std::stod(fields(left.lines[3])["heading"]);
  double g0 = std::stod(fields(right.lines[1])["heading"]), g1 = std::stod(fields(right.lines[3])["heading"]);
  // std::remainder wraps each change into [-pi, pi], so a heading going from 3.0 to -3.0 counts as
  // about +0.28 rad and not -6.0.
  double turned_left = std::remainder(h1 - h0, 2 * M_PI), turned_right = std::remainder(g1 - g0, 2 * M_PI);
  EXPECT_GT(turned_left, 0.5);  // heading grows turning left
  // Mirror check: the right turn must match the left one's size within 15% of it.
  EXPECT_NEAR(turned_left, -turned_right, 0.15 * turned_left);
}

// Our simple rider goes round the default track gate by gate; the harness
// never touches the bike after placing it.
TEST(Dwride, LapScriptCompletesALapOfTheDefaultTrack) {
  RideRun r = dwride("--track rabbithill --bikes 1 --seconds 150 --script lap");
  ASSERT_EQ(r.status, 0) << r.errors;
  ASSERT_EQ(r.lines.size(), 151u);
  std::string gates = fields(r.lines[149])["gates"];
  size_t slash = gates.find('/');
  ASSERT_NE(slash, std::string::npos) << r.lines[149];
  EXPECT_EQ(gates.substr(0, slash), gates.substr(slash + 1)) << r.lines[149];
  EXPECT_GE(std::stoi(gates.substr(slash + 1)), 20);
  int first_full = -1;
  // first_full ends as the first second whose gate count already matches the final one, printed as
  // the lap time.
  for (int i = 0; i < 150 && first_full < 0; i++)
    if (fields(r.lines[i])["gates"] == gates) first_full = i + 1;
  std::printf("[figure] lap script: full lap of rabbithill (%s gates) after %d s\n", gates.c_str(), first_full);
}

TEST(Dwride, HelpPrintsUsage) {
  RideRun r = dwride("--help");
  EXPECT_EQ(r.status, 0);
  ASSERT_FALSE(r.lines.empty());
  EXPECT_NE(r.lines[0].find("usage: dwride"), std::string::npos);
}

// Without arcade physics the steering input is a torque on the bars; the
// lap script's rider works it like an analog stick (small, modulated
// inputs) and rides the whole lap without once coming off.
TEST(Dwride, LapScriptRidesTheDefaultTrackWithRealisticSteering) {
  // The second run of the loop uses a different model to check that the controller is not tuned to
  // one bike only.
  for (const char* model : {"yz250f(2017)", "cr125"}) {
    SCOPED_TRACE(model);
    RideRun r = dwride(std::string("--track rabbithill --bikes 1 --seconds 260 --script lap --arcade no --model '") + model + "'");
    ASSERT_EQ(r.status, 0) << r.errors;
    ASSERT_EQ(r.lines.size(), 261u);
    int first_full = -1, total = 0;
    for (int i = 0; i < 260; i++) {
      auto f = fields(r.lines[i]);
      EXPECT_EQ(f["crashed"], "0") << r.lines[i];
      std::string gates = f["gates"];
      size_t slash = gates.find('/');
      ASSERT_NE(slash, std::string::npos) << r.lines[i];
      total = std::stoi(gates.substr(slash + 1));
      // Recorded once, at the first second where passed equals total; total is reread each line,
      // and the value kept is the last line's.
      if (first_full < 0 && gates.substr(0, slash) == gates.substr(slash + 1)) first_full = i + 1;
    }
    EXPECT_GT(first_full, 0) << r.lines[259];
    EXPECT_GE(total, 20);
    std::printf("[figure] lap script, realistic steering, %s: full lap of rabbithill (%d gates) after %d s, no crash\n",
                model, total, first_full);
  }
}

TEST(Dwride, RefusesBadArguments) {
  // One bad value each: too many bikes, zero bikes, negative seconds, unknown script, no script, a
  // flag with no value, unknown track, unknown option, and a yes/no option given neither.
  const char* bad[] = {
      "--track flattest --bikes 161 --seconds 1 --script rest", "--track flattest --bikes 0 --seconds 1 --script rest",
      "--track flattest --bikes 1 --seconds -2 --script rest",  "--track flattest --bikes 1 --seconds 1 --script fly",
      "--track flattest --bikes 1 --seconds 1",                  "--track flattest --bikes",
      "--track nowhere --bikes 1 --seconds 1 --script rest",    "--colour red --track flattest --seconds 1 --script rest",
      "--track flattest --bikes 1 --seconds 1 --script rest --arcade maybe",
  };
  for (const char* args : bad) {
    RideRun r = dwride(args);
    EXPECT_EQ(r.status, 1) << args;
    // A refusal writes no report lines and exits 1, with its reason prefixed by the tool's name on
    // the error stream.
    EXPECT_TRUE(r.lines.empty()) << args;
    EXPECT_NE(r.errors.find("dwride:"), std::string::npos) << args << ": " << r.errors;
  }
}

TEST(Dwride, TracksInsideArchivesLoadAndFailuresSayWhy) {
  namespace fs = std::filesystem;
  // Named by process id so parallel runs don't share it; cleared first in case an earlier run
  // stopped before its own cleanup.
  fs::path tmp = fs::path(DW_BINARY_DIR) / "bike_test_tmp" / ("archived_" + std::to_string(getpid()));
  fs::remove_all(tmp);
  // The whole data set inside one archive: the track exists nowhere else.
  fs::create_directories(tmp / "packed");
  std::string pack = "'" DW_BINARY_DIR "/tools/dwsaf' pack '" + build_data() + "' '" + (tmp / "packed/all.saf").string() +
                     "' >/dev/null";
  // dwsaf packs the whole build data into one archive; its output is discarded and only its exit
  // status is checked.
  ASSERT_EQ(std::system(pack.c_str()), 0);
  RideRun packed = dwride("--track flattest --bikes 1 --seconds 1 --script rest", (tmp / "packed").string());
  EXPECT_EQ(packed.status, 0) << packed.errors;
  // A damaged track: the message gives the cause, not only the file name.
  fs::create_directories(tmp / "broken/tracks/flattest");
  // A height field whose parameters are rejected; the test only requires that the error names the
  // spacing as the cause.
  std::ofstream(tmp / "broken/tracks/flattest/terrain.hf") << "1 1e38 0 1 :";
  RideRun broken = dwride("--track flattest --bikes 1 --seconds 1 --script rest", (tmp / "broken").string());
  EXPECT_EQ(broken.status, 1);
  EXPECT_NE(broken.errors.find("Bad height field parameters: spacing"), std::string::npos) << broken.errors;
  // Reached only if no ASSERT above stopped the test; the remove_all at the start covers a
  // leftover folder.
  fs::remove_all(tmp);
}

}  // namespace
