// dwrace and the ground: a lap without ruts leaves every height as loaded;
// with ruts the heights change while their sum stays (dug dirt is put back
// beside the rut); the same race twice ends on the same ground.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>

#include "../tool_run.h"

namespace fs = std::filesystem;

namespace {

// The fields of dwrace's last line after a one-lap race with these options.
std::map<std::string, std::string> lap_ground(const std::string& options, const std::string& name) {
  fs::path tmp = fs::path(DW_BINARY_DIR) / "tools_test_tmp" / ("dwrace_" + name);
  fs::remove_all(tmp);
  fs::create_directories(tmp);
  std::string cmd = "XDG_DATA_HOME='" + tmp.string() + "' DW_HOME='" + build_data() + "' '" DW_BINARY_DIR
                    "/tools/dwrace' --track rabbithill --player lap --laps 1 " + options;
  ToolRun run = tool_run(cmd, (tmp / "stderr.txt").string());
  EXPECT_EQ(run.status, 0) << options << ": " << run.errors;
  if (run.lines.empty()) return {};
  return fields(run.lines.back());
}

TEST(DwraceGround, RutsMoveDirtButKeepItsSum) {
  ASSERT_TRUE(fs::exists(DW_BINARY_DIR "/tools/dwrace")) << "build the dwrace target";
  auto still = lap_ground("--erode 0", "erode0");
  ASSERT_TRUE(still.count("height_digest") && still.count("height_sum")) << "no ground fields";
  EXPECT_EQ(still["height_digest"], still["loaded_height_digest"]);
  EXPECT_EQ(still["height_sum"], still["loaded_height_sum"]);

  auto rutted = lap_ground("", "erode1");
  EXPECT_EQ(rutted["loaded_height_digest"], still["loaded_height_digest"]);
  EXPECT_NE(rutted["height_digest"], rutted["loaded_height_digest"]);
  double sum = std::stod(rutted["height_sum"]), loaded = std::stod(rutted["loaded_height_sum"]);
  EXPECT_LT(std::fabs(sum - loaded), 1e-4 * std::fabs(loaded));
  std::printf("[figure] one lap of rabbithill: height_sum %s -> %s\n", rutted["loaded_height_sum"].c_str(),
              rutted["height_sum"].c_str());

  auto again = lap_ground("", "erode1_again");
  EXPECT_EQ(again["height_digest"], rutted["height_digest"]);
  EXPECT_EQ(again["height_sum"], rutted["height_sum"]);
}

TEST(DwraceGround, BadErodeValuesAreRefused) {
  for (const char* value : {"-1", "101", "lots", "nan"}) {
    fs::path tmp = fs::path(DW_BINARY_DIR) / "tools_test_tmp" / "dwrace_bad_erode";
    fs::create_directories(tmp);
    ToolRun run = tool_run(std::string("'" DW_BINARY_DIR "/tools/dwrace' --track rabbithill --player lap --erode ") +
                               value, (tmp / "stderr.txt").string());
    EXPECT_EQ(run.status, 1) << value;
    EXPECT_NE(run.errors.find("dwrace: --erode"), std::string::npos) << value << ": " << run.errors;
  }
}

}  // namespace
