// The results table of a finished race, as the HUD lays it out at the end
// of a dwrace race, against the results file the race wrote (a second,
// independent account of the same race).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../tool_run.h"

namespace fs = std::filesystem;

namespace {

struct TableText {
  std::string text;
  double x, y, size;
};

std::vector<TableText> table_of(const std::vector<std::string>& lines) {
  std::vector<TableText> out;
  for (const std::string& l : lines) {
    if (l.rfind("hud_text=", 0) != 0) continue;
    size_t bar = l.find("|x=");
    TableText t;
    t.text = l.substr(9, bar - 9);
    std::sscanf(l.c_str() + bar, "|x=%lf|y=%lf|size=%lf", &t.x, &t.y, &t.size);
    out.push_back(t);
  }
  return out;
}

std::vector<std::string> split(const std::string& line, char sep) {
  std::vector<std::string> out;
  std::stringstream s(line);
  std::string field;
  while (std::getline(s, field, sep)) {
    size_t a = field.find_first_not_of(' '), b = field.find_last_not_of(" \r");
    out.push_back(a == std::string::npos ? "" : field.substr(a, b - a + 1));
  }
  return out;
}

TEST(HudResults, TableOfAFinishedDwraceRace) {
  fs::path tmp = fs::path(DW_BINARY_DIR) / "hud_test_tmp" / "results";
  fs::remove_all(tmp);
  fs::create_directories(tmp);
  std::string cmd = "XDG_DATA_HOME='" + tmp.string() + "' DW_HOME='" + build_data() + "' '" DW_BINARY_DIR
                    "/tools/dwrace' --track rabbithill --player lap --laps 2 --hud-results";
  ToolRun run = tool_run(cmd, (tmp / "stderr.txt").string());
  ASSERT_EQ(run.status, 0) << run.errors;
  std::ifstream f(tmp / "Dirtwave" / "results.txt");
  std::string header, columns, row;
  ASSERT_TRUE(std::getline(f, header) && std::getline(f, columns) && std::getline(f, row)) << "no results file";
  // " No. | Bike | Laps | Total Time | BLap | Best Time"
  std::vector<std::string> file = split(row, '|');
  ASSERT_EQ(file.size(), 6u) << row;

  std::vector<TableText> t = table_of(run.lines);
  char number[16];
  std::snprintf(number, sizeof number, "%3s", file[0].c_str());
  std::vector<std::string> want = {"Final Results", "Pos.", "No.", "Lap", "Gap", "Best Time", "BLap",
                                   "1", number, "L" + file[2], "  0.000", file[5], "(" + file[4] + ")",
                                   "Total Race Time: " + file[3]};
  ASSERT_EQ(t.size(), want.size());
  for (size_t i = 0; i < want.size(); i++) EXPECT_EQ(t[i].text, want[i]) << i;
  // Headings at half size between title and row; the row's columns end at
  // their right edges, left to right; the total two lines below the row.
  for (size_t i = 1; i <= 6; i++) EXPECT_EQ(t[i].size, 0.5) << t[i].text;
  const double right_edges[6] = {1.5, 4, 6.25, 11, 16.5, 19};
  for (size_t i = 0; i < 6; i++) {
    EXPECT_EQ(t[7 + i].x, right_edges[i]) << t[7 + i].text;
    EXPECT_EQ(t[7 + i].y, 1.5) << t[7 + i].text;
  }
  EXPECT_EQ(t[13].y, 3.5);
}

}  // namespace
