// dwrace end to end: a two-lap race of the lap script on the default track
// with its results file, repeatability, and the refusals.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../tool_run.h"

namespace fs = std::filesystem;

namespace {

struct RaceRun : ToolRun {
  std::string results;  // the results file, "" when none was written
};

RaceRun dwrace(const std::string& args, const std::string& name) {
  fs::path tmp = fs::path(DW_BINARY_DIR) / "race_test_tmp" / ("dwrace_" + name);
  fs::remove_all(tmp);
  fs::create_directories(tmp);
  std::string cmd = "XDG_DATA_HOME='" + tmp.string() + "' DW_HOME='" + build_data() + "' '" DW_BINARY_DIR
                    "/tools/dwrace' " + args;
  RaceRun run;
  static_cast<ToolRun&>(run) = tool_run(cmd, (tmp / "stderr.txt").string());
  std::ifstream r(tmp / "Dirtwave" / "results.txt", std::ios::binary);
  std::stringstream rs;
  rs << r.rdbuf();
  run.results = rs.str();
  return run;
}

std::vector<std::string> crlf_lines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0, eol;
  while ((eol = text.find("\r\n", at)) != std::string::npos) {
    out.push_back(text.substr(at, eol - at));
    at = eol + 2;
  }
  if (at < text.size()) out.push_back(text.substr(at));
  return out;
}

TEST(Dwrace, LapScriptFinishesATwoLapRace) {
  ASSERT_TRUE(fs::exists(DW_BINARY_DIR "/tools/dwrace")) << "build the dwrace target";
  RaceRun a = dwrace("--track rabbithill --player lap --laps 2", "a");
  ASSERT_EQ(a.status, 0) << a.errors;
  ASSERT_GE(a.lines.size(), 3u);
  auto per_second = fields(a.lines[0]);
  for (const char* k : {"t", "x", "speed", "crashed", "lap", "progress", "position"})
    EXPECT_TRUE(per_second.count(k)) << k << " in " << a.lines[0];
  auto rider = fields(a.lines[a.lines.size() - 2]);
  EXPECT_EQ(rider["slot"], "0");
  EXPECT_EQ(rider["laps"], "2");
  EXPECT_EQ(rider["finished"], "1");
  EXPECT_GT(std::stod(rider["best_lap"]), 10);
  EXPECT_TRUE(fields(a.lines.back()).count("tics_per_second"));
  std::printf("[figure] dwrace lap script: 2 laps of rabbithill in %s s, best lap %s s\n", rider["time"].c_str(),
              rider["best_lap"].c_str());

  // Header, table and one gate-time block (the progress, then one line per
  // lap: rabbithill's first lap has 21 gates, the normal lap 20).
  std::vector<std::string> r = crlf_lines(a.results);
  ASSERT_EQ(r.size(), 7u) << a.results;
  EXPECT_EQ(r[0].rfind("Time=0.00|Laps=2|Track=tracks/rabbithill|Date=", 0), 0u) << r[0];
  EXPECT_EQ(r[1], " No. |         Bike | Laps | Total Time | BLap |  Best Time");
  EXPECT_EQ(r[2].substr(4, 25), " | yz250f(2017) |    2 | ") << r[2];
  EXPECT_EQ(r[2].size(), 59u) << r[2];
  EXPECT_EQ(r[3], "");
  EXPECT_EQ(r[4], "41");
  EXPECT_EQ(r[5].size(), 21 * 9 - 1u) << r[5];
  EXPECT_EQ(r[6].size(), 20 * 9 - 1u) << r[6];

  RaceRun b = dwrace("--track rabbithill --player lap --laps 2", "b");
  ASSERT_EQ(b.status, 0) << b.errors;
  auto without_date = [](std::string s) { return s.substr(s.find("\r\n")); };
  EXPECT_EQ(without_date(a.results), without_date(b.results));
  EXPECT_EQ(a.lines.size(), b.lines.size());
}

TEST(Dwrace, HelpAndRefusals) {
  RaceRun help = dwrace("--help", "help");
  EXPECT_EQ(help.status, 0);
  ASSERT_FALSE(help.lines.empty());
  EXPECT_NE(help.lines[0].find("usage: dwrace"), std::string::npos);
  const char* bad[] = {"--player lap", "--track rabbithill", "--track rabbithill --player fly",
                       "--track rabbithill --robots 160", "--track rabbithill --player lap --laps -1",
                       "--track rabbithill --player lap --seconds 0", "--track nowhere --player lap",
                       "--track rabbithill --player lap --colour red", "--track rabbithill --player"};
  for (const char* args : bad) {
    RaceRun r = dwrace(args, "bad");
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_NE(r.errors.find("dwrace:"), std::string::npos) << args << ": " << r.errors;
  }
}

// Robots on the shipped expert lines leave the grid after the gate drop
// and pass gates; the numbers stay finite and nobody has finished in 30 s.
TEST(Dwrace, RobotsRaceOnTheShippedLines) {
  RaceRun r = dwrace("--track rabbithill --robots 5 --skill expert --seconds 30", "robots");
  ASSERT_EQ(r.status, 0) << r.errors;
  int riders = 0;
  for (const std::string& line : r.lines)
    if (line.rfind("slot=", 0) == 0) {
      riders++;
      auto f = fields(line);
      EXPECT_EQ(f["finished"], "0");
      EXPECT_GE(std::stoi(f["progress"]), 1) << line;
    }
  EXPECT_EQ(riders, 5);
  EXPECT_EQ(r.results, "");
  RaceRun bad = dwrace("--track rabbithill --robots 5 --skill master", "skill");
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.errors.find("--skill"), std::string::npos) << bad.errors;
}

}  // namespace

namespace {

// A one-minute race with one extra lap: the first lap ends after the
// minute, so the race runs one lap more, to lap 2.
TEST(Dwrace, TimedRaceRunsOneLapPastTheTime) {
  RaceRun r = dwrace("--track rabbithill --player lap --minutes 1 --laps 1", "timed");
  ASSERT_EQ(r.status, 0) << r.errors;
  ASSERT_GE(r.lines.size(), 2u);
  auto rider = fields(r.lines[r.lines.size() - 2]);
  EXPECT_EQ(rider["laps"], "2");
  EXPECT_EQ(rider["finished"], "1");
  EXPECT_EQ(r.results.rfind("Time=60.00|Laps=1|Track=tracks/rabbithill|Date=", 0), 0u) << r.results;
}

}  // namespace
