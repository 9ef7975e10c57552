// A recorded race played back: dwrace records a two-lap race of the lap
// script and plays the demo back; the same riders finish in the same order
// with gate times within two tics of the recorded race.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../tool_run.h"

namespace fs = std::filesystem;

namespace {

// A tool run plus the text of the results file it left.
struct DemoRun : ToolRun {
  std::string results;
};

fs::path tmp_dir() { return fs::path(DW_BINARY_DIR) / "replay_test_tmp" / "dwrace"; }

DemoRun dwrace(const std::string& args, const std::string& name) {
  // The home folder is removed first, so a stale results.txt from an earlier run can't pass for
  // this one.
  fs::path home = tmp_dir() / name;
  fs::remove_all(home);
  fs::create_directories(home);
  // The environment variables are set inline for the shell, and every path is quoted in single
  // quotes.
  std::string cmd = "XDG_DATA_HOME='" + home.string() + "' DW_HOME='" + build_data() + "' '" DW_BINARY_DIR
                    "/tools/dwrace' " + args;
  DemoRun run;
  static_cast<ToolRun&>(run) = tool_run(cmd, (home / "stderr.txt").string());
  std::ifstream r(home / "Dirtwave" / "results.txt", std::ios::binary);
  std::stringstream rs;
  rs << r.rdbuf();
  // results stays empty when no results file was written, which the tests read as a race that did
  // not finish.
  run.results = rs.str();
  return run;
}

// The final running order lines: "slot=... progress=... finished=...".
std::vector<std::string> order(const DemoRun& r) {
  std::vector<std::string> out;
  for (const std::string& l : r.lines)
    if (l.rfind("slot=", 0) == 0) out.push_back(l);
  return out;
}

// Every gate time of the results file (seconds since the gate drop), in order.
std::vector<double> gate_times(const std::string& results) {
  std::vector<double> out;
  // Everything before the first CRLF CRLF is skipped. A line of only "\r" splits into no words, so
  // it counts as blank and starts a new rider block.
  size_t blank = results.find("\r\n\r\n");
  if (blank == std::string::npos) return out;
  std::istringstream in(results.substr(blank));
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    // The first single-word line of a block is skipped; every word on the other lines is parsed as
    // a number.
    if (w.size() == 1 && first) {  // a rider's progress line
      first = false;
      continue;
    }
    if (w.empty()) {
      first = true;
      continue;
    }
    for (const std::string& x : w) out.push_back(std::atof(x.c_str()));
  }
  return out;
}

TEST(DemoPlayback, RecordedRaceReplaysWithTheSameFinish) {
  ASSERT_TRUE(fs::exists(DW_BINARY_DIR "/tools/dwrace")) << "build the dwrace target";
  fs::create_directories(tmp_dir());
  std::string demo = (tmp_dir() / "race.dwdemo").string();
  DemoRun rec = dwrace("--track rabbithill --player lap --laps 2 --record '" + demo + "'", "record");
  ASSERT_EQ(rec.status, 0) << rec.errors;
  ASSERT_FALSE(rec.results.empty()) << "the recorded race did not finish";
  ASSERT_TRUE(fs::exists(demo));
  DemoRun play = dwrace("--play '" + demo + "'", "play");
  ASSERT_EQ(play.status, 0) << play.errors;
  ASSERT_FALSE(play.results.empty()) << "the replayed race did not finish";
  std::vector<std::string> a = order(rec), b = order(play);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); i++) {
    auto fa = fields(a[i]), fb = fields(b[i]);
    EXPECT_EQ(fa["slot"], fb["slot"]);
    EXPECT_EQ(fa["progress"], fb["progress"]);
    EXPECT_EQ(fa["finished"], fb["finished"]);
    // The tolerance is two tics of 1/128 s, plus a little slack.
    EXPECT_NEAR(std::atof(fa["time"].c_str()), std::atof(fb["time"].c_str()), 2.0 / 128 + 1e-3);
  }
  std::vector<double> ta = gate_times(rec.results), tb = gate_times(play.results);
  ASSERT_EQ(ta.size(), tb.size());
  ASSERT_FALSE(ta.empty());
  for (size_t i = 0; i < ta.size(); i++) {
    // A negative time marks a skipped gate, which must be skipped in both races.
    if (ta[i] < 0 || tb[i] < 0) {
      EXPECT_EQ(ta[i], tb[i]) << "gate " << i;  // skipped in both
      continue;
    }
    EXPECT_NEAR(ta[i], tb[i], 2.0 / 128 + 1e-3) << "gate " << i;
  }
}

TEST(DemoPlayback, BadDemoIsRefusedWithAMessage) {
  fs::create_directories(tmp_dir());
  std::string bad = (tmp_dir() / "bad.dwdemo").string();
  // The header promises five entrants, but only "short" follows the track line.
  std::ofstream(bad, std::ios::binary) << "DW06 5 0 2 100\ntracks/rabbithill\nshort";
  DemoRun r = dwrace("--play '" + bad + "'", "bad");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors.find("can't play"), std::string::npos) << r.errors;
  // A demo file that does not exist must fail with status 1 too.
  DemoRun missing = dwrace("--play '" + (tmp_dir() / "none.dwdemo").string() + "'", "missing");
  EXPECT_EQ(missing.status, 1);
}

}  // namespace
