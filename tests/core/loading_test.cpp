// The loading screen: the words of progress ticks and finished steps, the
// longest gap between two updates, and a loading frame and a busy frame
// drawn on a real GL context (written as PNG pictures into the build
// folder, loading_tmp/, to be looked at).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/core.h"
#include "core/game.h"
#include "core/launch.h"
#include "core/startup.h"
#include "files/files.h"
#include "files/settings.h"
#include "gfx/gfx.h"
#include "platform/platform.h"
#include "track/track.h"
#include "ui/ui.h"

namespace fs = std::filesystem;

extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace {

double g_now;

class LoadingWords : public testing::Test {
 protected:
  void SetUp() override {
    loading_clock = [] { return g_now; };
    g_now = 1000;
  }
  void TearDown() override { loading_clock = clock_seconds; }
};

TEST_F(LoadingWords, TicksCycleThroughTheDotsAtMostEveryEighthSecond) {
  const std::string long_name(70, 'x'), cut(64, 'x');
  struct Step {
    double dt;          // s after the previous step
    const char* op;     // "show", "tick" or "done"
    std::string message;
    std::string shown;  // the text on screen afterwards
  } steps[] = {
      {0, "show", "Loading heights", "Loading heights"},
      {0.0625, "tick", "Loading heights", "Loading heights"},  // too soon: nothing changes
      {0.0625, "tick", "Loading heights", "Loading heights."},
      {0.2, "tick", "Loading heights", "Loading heights.."},
      {0.125, "tick", "Loading heights", "Loading heights..."},
      {0.125, "tick", "Loading heights", "Loading heights"},
      {0.125, "tick", "Loading heights", "Loading heights."},
      {0.01, "done", "Loading heights", "Loading heights...done"},
      {0.01, "show", "Loading bikes", "Loading bikes"},  // a new step starts with no dots
      {0.125, "tick", "Loading bikes", "Loading bikes."},
      {0.125, "tick", long_name, cut + ".."},
      {0.01, "done", long_name, cut + "...done"},
  };
  for (const Step& s : steps) {
    g_now += s.dt;
    if (std::string(s.op) == "show") loading_show(s.message.c_str(), false);
    else if (std::string(s.op) == "tick") loading_tick(s.message.c_str());
    else loading_done(s.message.c_str());
    EXPECT_EQ(loading_text(), s.shown) << s.op << " at " << g_now;
  }
}

TEST_F(LoadingWords, TheLongestGapAndWhatShowedDuringIt) {
  const std::string long_message(100, 'm');
  const char* during;
  loading_show("Resetting...", false);
  g_now += 3;  // the gap after the reset's own message counts
  loading_delay_reset();
  EXPECT_EQ(loading_max_delay(&during), 0);
  EXPECT_STREQ(during, "");
  loading_show("Remembering lines", false);
  EXPECT_NEAR(loading_max_delay(&during), 3, 1e-9);
  EXPECT_STREQ(during, "Resetting...");
  g_now += 1;
  loading_show("Cleaning up", false);
  g_now += 0.05;
  loading_tick("Cleaning up");  // not drawn: no update, the gap runs on
  g_now += 5;
  loading_show(long_message.c_str(), false);
  EXPECT_NEAR(loading_max_delay(&during), 5.05, 1e-9);
  EXPECT_STREQ(during, "Cleaning up");
  g_now += 7;
  loading_done("Loading bikes");
  EXPECT_NEAR(loading_max_delay(&during), 7, 1e-9);
  EXPECT_EQ(std::string(during), long_message.substr(0, 79));
  g_now += 2;  // shorter than the longest: kept
  loading_show("Analyzing lines", false);
  EXPECT_NEAR(loading_max_delay(&during), 7, 1e-9);
}

const int kW = 640, kH = 360;

// The loading screen and the busy indicator drawn off screen with the
// default data set's title picture and font.
class LoadingFrames : public testing::Test {
 protected:
  static GameWindow* window;

  static void SetUpTestSuite() {
    // The default data set, and pictures written below the build folder.
    setenv("XDG_DATA_HOME", (fs::path(DW_BINARY_DIR) / "loading_tmp").c_str(), 1);
    setenv("DW_HOME", std::getenv("DW_DATA_DIR") ? std::getenv("DW_DATA_DIR") : DW_BINARY_DIR "/data", 1);
    vfs_shutdown();
    settings_defaults();
    if (!std::getenv("SDL_VIDEODRIVER"))
      setenv("SDL_VIDEODRIVER", std::getenv("DISPLAY") ? "x11,offscreen" : "offscreen", 1);
    window = window_create("Dirtwave loading test", kW, kH, 24, 8, 16, 0, 0);
    if (!window) return;
    if (__lsan_disable) __lsan_disable();
    probe_gl();
    vfs_build_file_index();
    startup_fonts();
    if (__lsan_enable) __lsan_enable();
  }
  static void TearDownTestSuite() {
    if (!window) return;
    fonts_free();
    delete_textures(true);
    window_destroy(window);
    gl_caps = GlCaps{};
    vfs_shutdown();
  }
  // The GL driver keeps state of its own from the first drawings (the
  // leak checker cannot name it once the driver is unloaded).
  void SetUp() override {
    if (!window) GTEST_SKIP() << "no GL window could be made";
    if (__lsan_disable) __lsan_disable();
  }
  void TearDown() override {
    if (window && __lsan_enable) __lsan_enable();
  }

  // The back buffer, top row first.
  static std::vector<uint8_t> read(const char* picture) {
    std::vector<uint8_t> rgb((size_t)kW * kH * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kW, kH, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    write_png_rgb(picture, rgb.data(), kW, kH);
    std::vector<uint8_t> top_down(rgb.size());
    for (int y = 0; y < kH; y++)
      std::copy_n(&rgb[(size_t)(kH - 1 - y) * kW * 3], kW * 3, &top_down[(size_t)y * kW * 3]);
    return top_down;
  }
  // Pixels in the rectangle (from the top left) whose three channels all
  // lie within lo..hi.
  static int count(const std::vector<uint8_t>& rgb, int x0, int y0, int x1, int y1, int lo, int hi) {
    int n = 0;
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++) {
        const uint8_t* p = &rgb[3 * ((size_t)y * kW + x)];
        n += p[0] >= lo && p[0] <= hi && p[1] >= lo && p[1] <= hi && p[2] >= lo && p[2] <= hi;
      }
    return n;
  }
};
GameWindow* LoadingFrames::window;

// Lit pixels of a rectangle and the brightest channel among them.
struct Ink {
  int lit = 0, brightest = 0;
  bool neutral = true;  // every lit pixel a grey (no colour cast)
};

Ink ink(const std::vector<uint8_t>& rgb, int x0, int y0, int x1, int y1) {
  Ink k;
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++) {
      const uint8_t* p = &rgb[3 * ((size_t)y * kW + x)];
      int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
      if (hi <= 24) continue;
      k.lit++;
      k.brightest = std::max(k.brightest, hi);
      k.neutral = k.neutral && hi - lo <= 6;
    }
  return k;
}

// White words in the top left (25 lines: 14.4 px each) and the grey build
// label in the bottom right (32 lines: 11.25 px) over the black around the
// title picture; the same frame with no message has no words at the top.
TEST_F(LoadingFrames, MessageTopLeftAndBuildLabelBottomRight) {
  const int line = kH / 25 + 1, label = kH / 32 + 1;
  loading_frame_draw("Loading heights...", kW, kH);
  std::vector<uint8_t> f = read("@loading_frame.png");
  Ink message = ink(f, 0, 0, 200, line), build = ink(f, kW - 200, kH - label, kW, kH);
  EXPECT_GT(message.lit, 150);
  EXPECT_TRUE(message.neutral);
  EXPECT_GT(message.brightest, 240) << "white";
  EXPECT_EQ(ink(f, 200, 0, kW, line).lit, 0) << "one line of words from the left edge";
  EXPECT_GT(build.lit, 100);
  EXPECT_TRUE(build.neutral);
  EXPECT_LE(build.brightest, 192) << "grey 0.75";
  EXPECT_GT(build.brightest, 150);
  EXPECT_EQ(ink(f, 0, kH - label, 200, kH).lit, 0) << "the label is right-aligned";

  loading_frame_draw("", kW, kH);
  std::vector<uint8_t> empty = read("@loading_empty.png");
  EXPECT_EQ(ink(empty, 0, 0, kW, line).lit, 0);
  EXPECT_EQ(ink(empty, kW - 200, kH - label, kW, kH).lit, build.lit);
}

// The busy indicator's bars show the tick counter's bits (light for a set
// bit), and they fade in only after a quarter second.
TEST_F(LoadingFrames, BusyBarsShowTheTickCounter) {
  busy_ticks = 0x5;  // bits 0 and 2 set
  busy_frame_draw(kW, kH, 0.1);
  std::vector<uint8_t> early = read("@busy_early.png");
  busy_frame_draw(kW, kH, 2.0);
  std::vector<uint8_t> late = read("@busy_late.png");
  const int light = 223, plain = 191;  // 0.875 and 0.75 grey
  EXPECT_EQ(count(early, 0, 0, kW, kH, light - 2, light + 2), 0) << "no bars before the fade-in";
  EXPECT_EQ(count(early, 0, 0, kW, kH, plain - 2, plain + 2), 0);
  int lit = count(late, 0, 0, kW, kH, light - 2, light + 2), unlit = count(late, 0, 0, kW, kH, plain - 2, plain + 2);
  EXPECT_GT(lit, 20);
  // 2 of 32 bars light, of about the same area each (the heights ripple).
  EXPECT_GT(unlit, lit * 5);
  EXPECT_LT(unlit, lit * 30);
  busy_ticks = 0;
}

}  // namespace
