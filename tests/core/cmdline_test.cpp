// Command-line parsing: option matching, values, messages and exit status;
// the start-up steps that read what it gives and the stock shapes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/launch.h"
#include "core/startup.h"
#include "files/files.h"
#include "track/track.h"
#include "files/settings.h"

namespace {

// Holds what cmdline_parse returned together with everything it wrote to stderr during that one
// call.
struct Parsed {
  int status;          // -1 = go on
  std::string stderr_text;
};

// Resets settings, the compatibility preset, launch values and derived render parameters before
// every call, so no case sees values left by an earlier one. The argv pointers point into the
// by-value args, which live until parse returns.
Parsed parse(std::vector<std::string> args) {
  settings_defaults();
  settings_apply_preset(PRESET_COMPATIBILITY);
  launch_defaults();
  render_params_derive();
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  // Capture starts before parsing so every message the parser prints lands in stderr_text.
  testing::internal::CaptureStderr();
  int status = cmdline_parse((int)argv.size(), argv.data());
  return Parsed{status, testing::internal::GetCapturedStderr()};
}

struct ErrorCase {
  std::vector<std::string> args;
  const char* message;
};

// Each bad argument must give status 1 and exactly its one-line message, with nothing else
// printed.
TEST(CommandLine, MalformedArgumentsFailWithTheirMessageAndStatus1) {
  const ErrorCase cases[] = {
      {{"--nonsense"}, "bad option '--nonsense'\n"},
      {{"--fugly=1"}, "bad option '--fugly=1'\n"},
      {{"-"}, "bad option '-'\n"},
      {{"a.dwdemo", "b.dwdemo"}, "Too many files!\n"},
      {{"--texture-detail", "high"}, "Bad arg for --texture-detail\n"},
      {{"--ground-texture-detail=x"}, "Bad arg for --ground-texture-detail\n"},
      {{"--roostfrequency", ""}, "Bad arg for --roostfrequency\n"},
      {{"--erode", "lots"}, "Bad arg for --erode\n"},
      {{"--detail", "?"}, "Bad arg for --detail\n"},
      {{"--max-detail-distance", "far"}, "Bad arg for --max-detail-distance\n"},
      {{"--lod-scale", "big"}, "Bad arg for --lod-scale\n"},
      {{"--lod-bias=-"}, "Bad arg for --lod-bias\n"},
      {{"--lock-fps", "fast"}, "Bad arg for --lock-fps\n"},
      {{"--fake-lag", "ms"}, "Bad arg for --fake-lag\n"},
      {{"--fake-loss", "%"}, "Bad arg for --fake-loss\n"},
      {{"--chase-center", "1,2"}, "Bad arg for --chase-center\n"},
      {{"--lock-fps"}, "Bad arg for --lock-fps\n"},  // value missing at the end
      // Infinity and NaN have no meaning as an option's number.
      {{"--erode", "nan"}, "Bad arg for --erode\n"},
      {{"--erode=-inf"}, "Bad arg for --erode\n"},
      {{"--lock-fps", "inf"}, "Bad arg for --lock-fps\n"},
      {{"--lock-fps", "1e39"}, "Bad arg for --lock-fps\n"},  // beyond a float: infinite
      {{"--detail", "NaN"}, "Bad arg for --detail\n"},
      {{"--\xc3\xa9t\xc3\xa9"}, "bad option '--\xc3\xa9t\xc3\xa9'\n"},
  };
  // The first argument is streamed into each failure so the failing case can be told apart.
  for (const ErrorCase& c : cases) {
    Parsed p = parse(c.args);
    EXPECT_EQ(p.status, 1) << c.args[0];
    EXPECT_EQ(p.stderr_text, c.message) << c.args[0];
  }
}

// Worked clamps: texture detail 9 becomes 4 and -3 becomes 0, and the one value sets both model
// and ground levels. Roost frequency 5000 is held at 1000, and a lod scale of 0 is raised to
// 0.000001.
TEST(CommandLine, ValuesAreClampedAsDocumented) {
  EXPECT_EQ(parse({"--texture-detail", "9"}).status, -1);
  EXPECT_EQ(render_params.model_texture_level, 4);
  EXPECT_EQ(render_params.ground_texture_level, 4);
  parse({"--texture-detail=-3"});
  EXPECT_EQ(render_params.model_texture_level, 0);
  EXPECT_EQ(render_params.ground_texture_level, 0);
  parse({"--erode", "0.5"});
  // The erode value is scaled by 1024: 0.5 * 1024 = 512. For 250 the scaled value is capped at 100
  // * 1024.
  EXPECT_EQ(launch.erode_scale, 512);
  parse({"--erode", "250"});
  EXPECT_EQ(launch.erode_scale, 100 * 1024);
  parse({"--fake-lag", "2500", "--fake-loss", "150"});
  // A lag of 2500 is capped at 1.0, and a loss of 150 is capped at 100.
  EXPECT_DOUBLE_EQ(launch.fake_lag, 1.0);
  EXPECT_EQ(launch.fake_loss, 100);
  parse({"--lod-scale", "0"});
  EXPECT_DOUBLE_EQ(render_params.model_lod_scale, 0.000001);
  parse({"--roostfrequency", "5000", "--ground-texture-detail", "2"});
  EXPECT_EQ(render_params.roost_frequency, 1000);
  EXPECT_EQ(render_params.ground_texture_level, 2);
  // The frame lock stays where the loop keeps answering; 0 or less: no lock.
  const std::pair<const char*, double> locks[] = {
      {"1e30", LOCK_FPS_MAX}, {"1e6", LOCK_FPS_MAX}, {"60", 60}, {"0.001", LOCK_FPS_MIN},
      {"1e-30", LOCK_FPS_MIN}, {"0", 0}, {"-5", 0}};
  // Each lock value is parsed on its own, because parse resets launch first.
  for (const auto& [text, want] : locks) {
    EXPECT_EQ(parse({"--lock-fps", text}).status, -1) << text;
    EXPECT_DOUBLE_EQ(launch.lock_fps, want) << text;
  }
  // The three comma-separated numbers fill chase_center in order. Only the first and third are
  // checked.
  parse({"--chase-center=1.5,2,-3"});
  EXPECT_FLOAT_EQ(launch.chase_center[0], 1.5f);
  EXPECT_FLOAT_EQ(launch.chase_center[2], -3.0f);
}

TEST(CommandLine, NextArgumentAndEqualsValuesAreTheSame) {
  parse({"--track", "rabbithill"});
  // The track name is copied out before the second parse overwrites launch.track.
  std::string separate = launch.track;
  parse({"--track=rabbithill"});
  EXPECT_EQ(separate, launch.track);
  EXPECT_EQ(separate, "rabbithill");
  EXPECT_TRUE(launch.have_track);
}

TEST(CommandLine, DoubleDashEndsOptions) {
  // After "--", an argument that starts with a dash is taken as the demo file. A trailing "--"
  // leaves no file, so have_demo stays false.
  Parsed p = parse({"--", "-weird.dwdemo"});
  EXPECT_EQ(p.status, -1);
  EXPECT_TRUE(launch.have_demo);
  EXPECT_STREQ(launch.demo_file, "-weird.dwdemo");
  p = parse({"--warp", "--"});
  EXPECT_EQ(p.status, -1);
  EXPECT_FALSE(launch.have_demo);
  EXPECT_TRUE(launch.warp);
}

TEST(CommandLine, PlainScansLeaveValuesOnNonNumbers) {
  // The height "abc" leaves yres at 480, its value before parsing. The depth "x" sets colour_bits
  // to 0, because a non-number converts to zero.
  parse({"--width", "800", "--height=abc", "--depth", "x", "--draw-fps", "1"});
  EXPECT_EQ(settings.xres, 800);
  EXPECT_EQ(settings.yres, 480);   // unchanged
  EXPECT_EQ(launch.colour_bits, 0);  // decimal conversion of a non-number
  EXPECT_EQ(settings.draw_fps, 1);
}

TEST(CommandLine, BikesIsAcceptedWithANote) {
  // The option still consumes its value, so "8" is not taken as a demo file.
  Parsed p = parse({"--bikes", "8"});
  EXPECT_EQ(p.status, -1);
  EXPECT_EQ(p.stderr_text, "--bikes doesn't do anything anymore\n");
  EXPECT_FALSE(launch.have_demo);  // the value was taken by the option
}

TEST(CommandLine, ConnectStripsTheSchemeAndKeepsHistoryDistinct) {
  parse({"--connect", "dirtwave:race.example.org"});
  EXPECT_STREQ(settings.server_name.text, "race.example.org");
  EXPECT_STREQ(settings.server_history[0], "race.example.org");
  // The same name again does not duplicate; a new name pushes it down.
  std::vector<std::string> again = {"--connect", "race.example.org", "--connect", "other.example.org"};
  std::vector<char*> argv;
  for (auto& a : again) argv.push_back(a.data());
  // cmdline_parse is called directly, not through parse, so the history from the first connect is
  // not reset. Repeating a name leaves it single, and the new name moves it to slot 1.
  EXPECT_EQ(cmdline_parse((int)argv.size(), argv.data()), -1);
  EXPECT_STREQ(settings.server_history[0], "other.example.org");
  EXPECT_STREQ(settings.server_history[1], "race.example.org");
  EXPECT_STREQ(settings.server_history[2], "");
}

TEST(CommandLine, HugeArgumentsAreCutNotOverflowed) {
  std::string huge(100000, 'a');
  // The track is cut to LAUNCH_PATH_MAX - 1 characters, one short of the buffer, while the server
  // name keeps SERVER_HISTORY_CHARS characters.
  Parsed p = parse({"--track", huge});
  EXPECT_EQ(p.status, -1);
  EXPECT_EQ(std::string(launch.track).size(), (size_t)LAUNCH_PATH_MAX - 1);
  p = parse({"--connect", huge});
  EXPECT_EQ(std::string(settings.server_name.text).size(), (size_t)SERVER_HISTORY_CHARS);
  // An empty string counts as a demo name, so parsing goes on with status -1.
  p = parse({""});  // an empty argument is a (bad) demo name, not a crash
  EXPECT_EQ(p.status, -1);
}

struct DeriveCase {
  double model_detail;
  double lod_scale, lod_bias;
};

// The scales fit (2 - detail/50) cubed: 20 gives 1.6^3 = 4.096, and 0 gives 8. Each case starts
// from fresh defaults with only model_detail changed.
TEST(RenderParams, ModelDetailGivesLodScaleAndBias) {
  const DeriveCase cases[] = {{50, 1.0, 0.0}, {0, 8.0, 50.0}, {100, 0.0, 0.0}, {20, 4.096, 25.0}};
  for (const DeriveCase& c : cases) {
    settings_defaults();
    settings.model_detail.value = c.model_detail;
    render_params_derive();
    EXPECT_NEAR(render_params.model_lod_scale, c.lod_scale, 1e-9) << c.model_detail;
    EXPECT_NEAR(render_params.model_lod_bias, c.lod_bias, 1e-9) << c.model_detail;
  }
  // Compatibility preset values as they come out of render_params_derive.
  settings_defaults();
  settings_apply_preset(PRESET_COMPATIBILITY);
  render_params_derive();
  EXPECT_DOUBLE_EQ(render_params.terrain_detail, 0.125 / 70);
  EXPECT_EQ(render_params.ground_texture_level, 1);
  EXPECT_EQ(render_params.ground_texture_size, 64);
  EXPECT_EQ(render_params.roost_frequency, 1000);
}

}  // namespace

TEST(TrackChoice, UnknownNameSaysWhichTrackIsUsedInstead) {
  // The list is null-terminated. An exact name prints nothing, and a name not in the list reports
  // the track path used instead.
  const char* names[] = {"tracks/alpha/terrain.hf", "tracks/rabbithill/terrain.hf", nullptr};
  ASSERT_TRUE(track_list_build(names));
  testing::internal::CaptureStderr();
  startup_select_track("rabbithill");  // found: nothing to say
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  testing::internal::CaptureStderr();
  startup_select_track("rabbithil");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Track 'rabbithil' not found; using 'tracks/rabbithill'\n");
  track_list_free();
}

TEST(StockShapes, ADeviceInPlaceOfAShapeIsNotReadForever) {
  namespace fs = std::filesystem;
  // The folder name carries the process id so runs at the same time do not share it. remove_all
  // clears anything left from an earlier run.
  fs::path root = fs::path(DW_BINARY_DIR) / ("core_test_tmp_" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "xdg/Dirtwave");
  fs::create_directories(root / "data");
  // The stock shape file is a link to an endless device. startup_stock_shapes must return with its
  // read capped and leave stock_shapes empty.
  fs::create_symlink("/dev/zero", root / "xdg/Dirtwave/generic_frame.shp");
  setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
  setenv("DW_HOME", (root / "data").c_str(), 1);
  vfs_shutdown();
  startup_stock_shapes();  // returns: the read stops at the cap
  EXPECT_FALSE(stock_shapes);
  // The file system layer is shut down again before the temporary folders are deleted.
  vfs_shutdown();
  fs::remove_all(root);
}
