// The HUD on a real GL context over a race on the default track: it draws
// only in its corners and columns, nothing under --hidden-hud, the ticker
// in the track-camera view instead of the dashboard, the results table once
// the leader is in, and "Paused" as a caption. The frames are also written
// as PNG pictures into the build folder (hud_gl_tmp/) to be looked at.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../tool_run.h"
#include "bike/bike.h"
#include "core/core.h"
#include "core/game.h"
#include "core/launch.h"
#include "core/startup.h"
#include "files/files.h"
#include "files/settings.h"
#include "gfx/gfx.h"
#include "platform/platform.h"
#include "race/race.h"
#include "track/track.h"
#include "ui/ui.h"

namespace fs = std::filesystem;

// These are weak declarations, so they are null when the leak sanitizer is not linked; every call
// checks for that first. Allocations made between disable and enable are not reported as leaks.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace {

// lit() indexes pixels with kW and kH, so draw must read the full kW by kH frame.
const int kW = 640, kH = 360;
// A pixel counts as lit when any channel differs from this colour.
const uint8_t kClear[3] = {51, 153, 204};  // the game's sky-blue clear colour

struct Frame {
  std::vector<uint8_t> rgb;  // rows bottom first, as GL reads them
  // Pixels in the rectangle (x, y from the top-left) that the HUD changed
  // from the clear colour.
  int lit(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++) {
        // Flips y, because rows are stored bottom first: y = 0 at the top reads row kH - 1, which
        // is 359.
        const uint8_t* p = &rgb[3 * ((size_t)(kH - 1 - y) * kW + x)];
        n += p[0] != kClear[0] || p[1] != kClear[1] || p[2] != kClear[2];
      }
    return n;
  }
};

// One window and one race are shared by all tests in the suite; SetUp resets the globals that each
// test changes.
class HudGl : public testing::Test {
 protected:
  static GameWindow* window;
  static bool ready;

  // The environment is set before the file layer and the defaults are reset. The window is made
  // before probing GL, the file index is built before the default bike, and the track is chosen
  // before race_reset.
  static void SetUpTestSuite() {
    fs::path home = fs::path(DW_BINARY_DIR) / "hud_gl_tmp";
    fs::create_directories(home);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("DW_HOME", build_data().c_str(), 1);
    if (!std::getenv("SDL_VIDEODRIVER"))
      setenv("SDL_VIDEODRIVER", std::getenv("DISPLAY") ? "x11,offscreen" : "offscreen", 1);
    vfs_shutdown();
    settings_defaults();
    launch_defaults();
    game_reset();
    window = window_create("Dirtwave HUD test", kW, kH, 24, 8, 16, 0, 0);
    // Without a window, ready stays false and SetUp skips every test.
    if (!window) return;
    if (__lsan_disable) __lsan_disable();
    probe_gl();
    vfs_find_game_data();
    vfs_build_file_index();
    startup_default_bike();
    static int32_t entrants[RACE_SLOTS];
    // Slot 0 is the local rider and slots 1 to 3 are robots; the remaining slots keep their zero
    // initial value.
    for (int s = 0; s < 4; s++) entrants[s] = s == 0 ? ENTRANT_LOCAL : ENTRANT_ROBOT;
    race_select_track("tracks/rabbithill");
    // race_reset runs only if the physics world was created; fonts are loaded only when both
    // succeed.
    ready = physics_world_create() && race_reset(entrants, false, false, 0, 2, 0);
    if (ready) startup_fonts();
    if (__lsan_enable) __lsan_enable();
  }
  static void TearDownTestSuite() {
    if (!window) return;
    bike_destroy_all();
    race_records_free();
    track_unload();
    physics_world_destroy();
    fonts_free();
    delete_textures(true);
    window_destroy(window);
    // gl_caps goes back to its default-constructed state for later suites.
    gl_caps = GlCaps{};
    vfs_shutdown();
  }
  void SetUp() override {
    if (!window) GTEST_SKIP() << "no GL window could be made";
    ASSERT_TRUE(ready) << "no race on rabbithill (build the data set)";
    launch.hidden_hud = false;
    game.view = VIEW_CHASE;
    game.paused = false;
    game.watched_slot = 0;
    settings.draw_fps = 1;
    // At 128 tics a second this is 640 tics, or 5 seconds.
    race.clock = 5 * 128;  // past the intro
    console_clear();
  }

  // Only the HUD and the captions are drawn over the clear colour, so any lit pixel comes from
  // them; the frame is read back and then saved as a picture.
  Frame draw(const char* picture) {
    if (__lsan_disable) __lsan_disable();
    glViewport(0, 0, kW, kH);
    glClearColor(kClear[0] / 255.0f, kClear[1] / 255.0f, kClear[2] / 255.0f, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    hud_draw(kW, kH);
    hud_captions_draw(kW, kH);
    Frame f;
    f.rgb.resize((size_t)kW * kH * 3);
    // Reads rows tightly packed, so the data is exactly kW * kH * 3 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kW, kH, GL_RGB, GL_UNSIGNED_BYTE, f.rgb.data());
    if (__lsan_enable) __lsan_enable();
    write_png_rgb(picture, f.rgb.data(), kW, kH);
    return f;
  }
};
GameWindow* HudGl::window;
bool HudGl::ready;

TEST_F(HudGl, DashboardInTheCornersAndNothingWhenHidden) {
  console_printf("\033[31mRed\033[0m and plain");
  Frame f = draw("@hud_chase.png");
  // Each corner box is 110 by 110 pixels (12100); more than 3000 of them must be lit.
  EXPECT_GT(f.lit(kW - 110, kH - 110, kW, kH), 3000) << "tachometer";
  EXPECT_GT(f.lit(0, kH - 110, 110, kH), 3000) << "pit board";
  EXPECT_GT(f.lit(kW - 90, 0, kW, 90), 3000) << "map";
  EXPECT_GT(f.lit(0, 0, 100, 20), 50) << "FPS and console lines";
  EXPECT_EQ(f.lit(150, 100, kW - 150, kH - 100), 0) << "the middle of the view stays clear";

  launch.hidden_hud = true;
  Frame hidden = draw("@hud_hidden.png");
  EXPECT_EQ(hidden.lit(0, 0, kW, kH), 0);
}

TEST_F(HudGl, TrackCameraShowsTheTickerInsteadOfTheDashboard) {
  game.view = VIEW_TRACK_CAMERA;
  Frame f = draw("@hud_track_camera.png");
  // strip = 360 * 4 / 40 = 36 rows; over a third of its 640 * 36 pixels (7680) must be lit.
  int strip = kH * 4 / 40;  // the ticker's three lines and a quarter
  EXPECT_GT(f.lit(0, 0, kW, strip), kW * strip / 3) << "ticker";
  EXPECT_EQ(f.lit(kW - 110, kH - 110, kW, kH), 0) << "no tachometer";
}

TEST_F(HudGl, ResultsTableOnceTheLeaderIsIn) {
  long long before = text_quads_drawn;
  // Slot 1 is made to look finished (flag, gate time and progress) so the table is drawn; the
  // state is undone after the frame.
  race.slots[1].record.finished = true;
  timing_set_gate_time(1, 0, 600);
  race_record(1)->progress = 1;
  Frame f = draw("@hud_results.png");
  EXPECT_GT(text_quads_drawn - before, 40) << "title, headings and a row";
  EXPECT_GT(f.lit(0, 0, 19 * kH / 50, 3 * kH / 50), 200) << "table";
  race.slots[1].record.finished = false;
  race_record_clear(1);
}

TEST_F(HudGl, SuspensionGraphsBesideTheTachometer) {
  // u = 0.23340251 * 180, truncated to 42; the fork box starts at x = 640 - 336 = 304 and the
  // shock box at 640 - 210 = 430. Each box is 2u (84 pixels) square at the bottom, measured 2
  // pixels inside its edges.
  int u = (int)(0.23340251 * kH / 2);  // graph box half-size, pixels
  int fork_box = kW - 8 * u, shock_box = kW - 5 * u;
  EXPECT_EQ(draw("@hud_no_graph.png").lit(fork_box + 2, kH - 2 * u + 2, shock_box + 2 * u - 2, kH - 2), 0);
  race.telemetry = true;
  race.telemetry_at = TELEMETRY_RING;
  // Fills the whole ring, one sample per slot, from slowly varying sines and cosines, with the
  // last channel alternating between 0 and 1.
  for (int i = 0; i < TELEMETRY_RING; i++) {
    float w = (float)i / 64;
    const float v[TELEMETRY_CHANNELS] = {0.5f + 0.4f * std::sin(w), 2 * std::cos(w), 0.5f, 0.3f, std::cos(w) / 2,
                                         i % 2 ? 1.0f : 0.0f};
    telemetry_record(v);
  }
  Frame f = draw("@hud_graph.png");
  // Telemetry is switched off before the checks so later tests draw no graphs.
  race.telemetry = false;
  EXPECT_GT(f.lit(fork_box + 2, kH - 2 * u + 2, fork_box + 2 * u - 2, kH - 2), 200) << "fork box";
  EXPECT_GT(f.lit(shock_box + 2, kH - 2 * u + 2, shock_box + 2 * u - 2, kH - 2), 200) << "shock box";
}

TEST_F(HudGl, PausedCaption) {
  game.paused = true;
  launch.hidden_hud = true;  // the caption alone
  Frame f = draw("@hud_paused.png");
  // The caption box is 80 pixels wide around the centre, from row 24 to row 36.
  EXPECT_GT(f.lit(kW / 2 - 40, kH * 2 / 30, kW / 2 + 40, kH * 3 / 30), 50);
  // Nothing may be lit from a quarter of the way down (row 90) to the bottom.
  EXPECT_EQ(f.lit(0, kH / 4, kW, kH), 0);
  launch.hidden_pause = true;
  EXPECT_EQ(draw("@hud_paused_hidden.png").lit(0, 0, kW, kH), 0);
  launch.hidden_pause = false;
}

}  // namespace
