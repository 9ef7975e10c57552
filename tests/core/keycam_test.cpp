// The keycam camera: the path through the keyframes (exact at keyframes,
// Hermite between them, the quaternion's sign, equal tics, clamping), the
// keyframes of the free camera, the keyframe files and the console
// operations on the list.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../race_home.h"
#include "core/core.h"
#include "core/game.h"
#include "core/view_local.h"
#include "gfx/gfx.h"

namespace {

CameraKey key_at(double x, double y, double z, double yaw, double fov, int tic) {
  const float p[3] = {(float)x, (float)y, (float)z};
  return keycam_key_from_angles(p, yaw, 0, fov, tic);
}

struct Pose {
  double eye[3], axes[9], fov;
};

Pose pose(const std::vector<CameraKey>& keys, double c) {
  Pose p;
  EXPECT_TRUE(keycam_pose(keys.data(), (int)keys.size(), c, p.eye, p.axes, &p.fov));
  return p;
}

void expect_axes_near(const double* a, const double* b, double tolerance) {
  for (int i = 0; i < 9; i++) EXPECT_NEAR(a[i], b[i], tolerance) << "axes component " << i;
}

// Four keys whose x runs 0, 10, 30, 30 at tics 0, 10, 30, 40.
std::vector<CameraKey> four_keys() {
  return {key_at(0, 5, 0, 0, 60, 0), key_at(10, 6, 1, 0.5, 70, 10), key_at(30, 2, 2, 1.0, 90, 30),
          key_at(30, 8, 3, 1.5, 50, 40)};
}

TEST(KeycamPath, KeyframesAreMetExactly) {
  std::vector<CameraKey> keys = four_keys();
  for (const CameraKey& k : keys) {
    SCOPED_TRACE(k.tic);
    Pose at = pose(keys, k.tic), alone = pose({k}, 0);
    for (int i = 0; i < 3; i++) EXPECT_DOUBLE_EQ(at.eye[i], k.position[i]);
    EXPECT_DOUBLE_EQ(at.fov, k.fov);
    expect_axes_near(at.axes, alone.axes, 1e-12);
  }
}

// Hermite values worked out by hand with the basis h00 = 2u^3 - 3u^2 + 1,
// h10 = u^3 - 2u^2 + u, h01 = -2u^3 + 3u^2, h11 = u^3 - u^2, the tangents
// being the mean of this interval's slope and the neighbour's scaled to
// this interval's length (nothing beyond the first and last keyframe).
TEST(KeycamPath, PositionsFollowTheHermiteCurve) {
  struct Case {
    double c, x;
  } cases[] = {
      {5, 4.375},    // first interval, m1 = 5, m2 = 10, u = 0.5
      {20, 21.25},   // middle interval, m1 = 20, m2 = 10, u = 0.5
      {15, 15.46875},  // u = 0.25: 10 h00 + 20 h10 + 30 h01 + 10 h11 (0.25: 0.84375, 0.140625, 0.15625, -0.046875)
      {35, 30.625},  // last interval, m1 = 5, m2 = 0, u = 0.5
  };
  std::vector<CameraKey> keys = four_keys();
  for (const Case& c : cases) EXPECT_NEAR(pose(keys, c.c).eye[0], c.x, 1e-9) << "clock " << c.c;
  EXPECT_NEAR(pose(keys, 20).fov, 80, 1e-12);  // halfway from 70 to 90
  EXPECT_NEAR(pose(keys, 15).fov, 75, 1e-12);
}

TEST(KeycamPath, OutsideTheKeyframesTheEndsHold) {
  std::vector<CameraKey> keys = four_keys();
  for (auto [c, index] : {std::pair{-100.0, 0}, {-0.5, 0}, {40.5, 3}, {1e9, 3}}) {
    Pose p = pose(keys, c);
    EXPECT_DOUBLE_EQ(p.eye[0], keys[index].position[0]) << "clock " << c;
    EXPECT_DOUBLE_EQ(p.fov, keys[index].fov) << "clock " << c;
  }
  CameraKey only = key_at(1, 2, 3, 0.3, 45, 500);
  for (double c : {0.0, 500.0, 900.0}) {
    Pose p = pose({only}, c);
    EXPECT_DOUBLE_EQ(p.eye[1], 2);
    EXPECT_DOUBLE_EQ(p.fov, 45);
  }
  double eye[3], axes[9], fov;
  EXPECT_FALSE(keycam_pose(nullptr, 0, 0, eye, axes, &fov));
}

// Two keyframes at one tic: the camera passes them without a division by
// zero, and from that tic on flies from the later of them.
TEST(KeycamPath, EqualTicsStayFinite) {
  std::vector<CameraKey> keys = {key_at(0, 0, 0, 0, 60, 0), key_at(10, 0, 0, 0, 60, 100),
                                 key_at(20, 0, 0, 0, 60, 100), key_at(30, 0, 0, 0, 60, 200)};
  for (double c = -10; c <= 210; c += 2.5) {
    Pose p = pose(keys, c);
    for (double v : p.eye) ASSERT_TRUE(std::isfinite(v)) << "clock " << c;
    for (double v : p.axes) ASSERT_TRUE(std::isfinite(v)) << "clock " << c;
  }
  EXPECT_DOUBLE_EQ(pose(keys, 100).eye[0], 20);
  EXPECT_NEAR(pose(keys, 99.999).eye[0], 10, 1e-3);
}

// q and -q are one rotation: whichever keyframes carry the negated
// quaternion, the camera never swings through another orientation.
TEST(KeycamPath, NegatedQuaternionsTurnTheShortWay) {
  for (int flipped = 0; flipped < 16; flipped++) {
    SCOPED_TRACE(flipped);
    std::vector<CameraKey> keys = four_keys();
    for (int k = 0; k < 4; k++) {
      keys[k] = keycam_key_from_angles(std::vector<float>{0, 0, 0}.data(), 0.4, 0.2, 60, k * 10);
      if (flipped & (1 << k))
        for (double& q : keys[k].rotation) q = -q;
    }
    Pose expected = pose({keys[0]}, 0);
    for (double c : {2.5, 12.5, 15.0, 27.5}) expect_axes_near(pose(keys, c).axes, expected.axes, 1e-12);
  }
}

double view_yaw(const Pose& p) { return std::atan2(-p.axes[6], -p.axes[8]); }

// A keyframe added from the free camera shows what the free camera shows,
// and between a keyframe looking one way and one looking 90 degrees round
// the camera turns through the halfway direction.
TEST(KeycamPath, KeyframesLookWhereTheFreeCameraLooked) {
  struct Case {
    double yaw, pitch;
  } cases[] = {{0, 0}, {0.7, 0}, {0, 0.5}, {0, -0.5}, {-2.5, 0.3}, {3.0, -1.2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " pitch " << c.pitch);
    const float origin[3] = {0, 0, 0};
    Pose p = pose({keycam_key_from_angles(origin, c.yaw, c.pitch, 60, 0)}, 0);
    double free_axes[9];
    axes_from_angles(c.yaw, c.pitch, free_axes);
    expect_axes_near(p.axes, free_axes, 1e-9);
  }
  std::vector<CameraKey> turn = {key_at(0, 0, 0, 0, 60, 0), key_at(0, 0, 0, M_PI / 2, 60, 64)};
  EXPECT_NEAR(view_yaw(pose(turn, 32)), M_PI / 4, 1e-9);
}

// The keyframe list and its files, in a home folder of the test's own.
class KeycamFiles : public testing::Test {
 protected:
  std::filesystem::path home;
  void SetUp() override {
    race_test_home("keycam_test_home");
    home = vfs_home_folder();
    keycam_clearkeys();
    loop_hooks = LoopHooks{};
  }
  void TearDown() override {
    keycam_clearkeys();
    loop_hooks = LoopHooks{};
  }
  void write_home(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(home / "keycam");
    std::ofstream(home / "keycam" / name, std::ios::binary) << text;
  }
  std::string read_home(const std::string& name) {
    std::ifstream f(home / "keycam" / name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  std::vector<CameraKey> keys() {
    int n;
    const CameraKey* k = keycam_keys(&n);
    return std::vector<CameraKey>(k, k + n);
  }
  static std::string last_message() { return console.lines[(console.write_index + CONSOLE_LINES - 1) % CONSOLE_LINES]; }
};

TEST_F(KeycamFiles, WrittenKeysReadBackInOrder) {
  CameraKey a = {{1.5, -2.25, 3}, {0.1, 0.2, -0.3, 0.9}, 75.5, 300};
  CameraKey b = {{-100.125, 20, 0.0625}, {0, 0.7071, 0, 0.7071}, 60, 12};
  keycam_insert(a);
  keycam_insert(b);
  ASSERT_TRUE(keycam_writekeys("  flyby \t"));
  EXPECT_EQ(last_message(), "Camera keys saved");
  EXPECT_EQ(read_home("flyby"),
            "-100.1250 20.0000 0.0625 0.0000 0.7071 0.0000 0.7071 60.00 12\n"
            "1.5000 -2.2500 3.0000 0.1000 0.2000 -0.3000 0.9000 75.50 300\n");
  keycam_clearkeys();
  ASSERT_TRUE(keycam_readkeys("flyby"));
  EXPECT_EQ(last_message(), "Camera keys updated");
  std::vector<CameraKey> back = keys();
  ASSERT_EQ(back.size(), 2u);
  for (int i = 0; i < 2; i++) {
    const CameraKey& want = i == 0 ? b : a;
    for (int c = 0; c < 3; c++) EXPECT_DOUBLE_EQ(back[i].position[c], want.position[c]);
    for (int c = 0; c < 4; c++) EXPECT_DOUBLE_EQ(back[i].rotation[c], want.rotation[c]);
    EXPECT_DOUBLE_EQ(back[i].fov, want.fov);
    EXPECT_EQ(back[i].tic, want.tic);
  }
}

TEST_F(KeycamFiles, ReadingStopsAtTheFirstBadLine) {
  const std::string k1 = "1 0 0 0 0 0 1 60 10\n", k2 = "2 0 0 0 0 0 1 60 20\n";
  struct Case {
    const char* name;
    std::string text;
    bool ok;
    std::vector<int> tics;  // the keyframes kept, by tic
  } cases[] = {
      {"two keys, no final line feed", k1 + "2 0 0 0 0 0 1 60 20", true, {10, 20}},
      {"line ends with carriage returns", "1 0 0 0 0 0 1 60 10\r\n2 0 0 0 0 0 1 60 20\r\n", true, {10, 20}},
      {"keys out of order are sorted", k2 + k1, true, {10, 20}},
      {"empty file", "", true, {}},
      {"short line after two keys", k1 + k2 + "3 0 0 0 0 0 1 60\n" + k1, false, {10, 20}},
      {"short line joins no following line", k1 + "3 0 0 0 0\n0 0 1 60 30\n", false, {10}},
      {"words", "camera keys\n" + k1, false, {}},
      {"blank line between keys", k1 + "\n" + k2, false, {10}},
      {"not a number", k1 + "nan 0 0 0 0 0 1 60 30\n", false, {10}},
      {"infinite", k1 + "1e999 0 0 0 0 0 1 60 30\n", false, {10}},
      {"tic beyond an int", "1 0 0 0 0 0 1 60 99999999999\n", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keycam_insert(key_at(9, 9, 9, 0, 60, 999));  // replaced by what is read
    write_home("case", c.text);
    EXPECT_EQ(keycam_readkeys("case"), c.ok);
    EXPECT_EQ(last_message(), c.ok ? "Camera keys updated" : "Error reading camera keys");
    std::vector<int> tics;
    for (const CameraKey& k : keys()) tics.push_back(k.tic);
    EXPECT_EQ(tics, c.tics);
  }
}

TEST_F(KeycamFiles, NamesThatCannotBeUsed) {
  keycam_insert(key_at(1, 2, 3, 0, 60, 5));
  for (const char* name : {"", "   ", "\t\n", "missing"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(keycam_readkeys(name));
    EXPECT_EQ(last_message(), "Error reading camera keys");
    EXPECT_EQ(keys().size(), 1u);  // nothing read, nothing lost
  }
  for (const char* name : {"", "  ", "../../outside"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(keycam_writekeys(name));
    EXPECT_EQ(last_message(), "Error saving camera keys");
  }
  EXPECT_FALSE(std::filesystem::exists(home / "keycam"));
}

int g_tic;

TEST_F(KeycamFiles, AddAndDeleteAtTheRaceClock) {
  loop_hooks.race_tic_count = [] { return g_tic; };
  CameraRecord& free_camera = view_state.free_camera;
  free_camera = CameraRecord{{4, 5, 6}, 0.25f, -0.5f, 0, 0, 72, 0};
  for (int tic : {100, 300, 200, 200}) {
    g_tic = tic;
    free_camera.position[0] = (float)tic;
    keycam_addkey();
  }
  EXPECT_EQ(last_message(), "Keyframe added");
  std::vector<CameraKey> k = keys();
  ASSERT_EQ(k.size(), 4u);
  CameraKey want = keycam_key_from_angles(free_camera.position, 0.25f, -0.5f, 72, 300);
  for (int c = 0; c < 4; c++) EXPECT_DOUBLE_EQ(k[3].rotation[c], want.rotation[c]);
  EXPECT_DOUBLE_EQ(k[3].fov, 72);
  EXPECT_DOUBLE_EQ(k[1].position[1], 5);

  // Keys now at 100, 200, 200, 300: which one goes for a clock.
  struct Case {
    int clock;
    std::vector<int> left;
  } cases[] = {
      {0, {200, 200, 300}},    // before all: the first
      {140, {200, 200, 300}},  // nearer the one before
      {160, {100, 200, 300}},  // nearer the one after
      {280, {100, 200, 200}},  // nearer the one after
      {999, {100, 200, 200}},  // after all: the last
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clock);
    keycam_clearkeys();
    for (int tic : {100, 200, 200, 300}) keycam_insert(key_at(0, 0, 0, 0, 60, tic));
    g_tic = c.clock;
    keycam_deletekey();
    std::vector<int> tics;
    for (const CameraKey& key : keys()) tics.push_back(key.tic);
    EXPECT_EQ(tics, c.left);
  }
  EXPECT_EQ(last_message(), "Keyframe deleted");
  keycam_clearkeys();
  keycam_insert(key_at(0, 0, 0, 0, 60, 50));
  keycam_deletekey();
  EXPECT_TRUE(keys().empty());
}

TEST_F(KeycamFiles, ToggleReportsTheNewState) {
  bool was = keycam_mode();
  EXPECT_EQ(keycam_toggle(), !was);
  EXPECT_EQ(last_message(), was ? "Keycam mode OFF" : "Keycam mode ON");
  EXPECT_EQ(keycam_toggle(), was);
  EXPECT_EQ(last_message(), was ? "Keycam mode ON" : "Keycam mode OFF");
}

// The track-camera view flies the keyframes only in keycam mode, and only
// when there are keyframes; otherwise it shows the free camera.
TEST_F(KeycamFiles, TrackCameraViewFliesTheKeysInKeycamMode) {
  loop_hooks.track_loaded = [] { return true; };
  loop_hooks.race_tic_count = [] { return 50; };
  game.view = VIEW_TRACK_CAMERA;
  view_state.selected_camera = -1;
  view_state.free_camera = CameraRecord{{7, 8, 9}, 0, 0, 0, 0, 90, 0};
  if (keycam_mode()) keycam_toggle();
  keycam_insert(key_at(100, 40, 100, 1.0, 35, 0));
  keycam_insert(key_at(200, 40, 100, 1.0, 45, 100));
  struct Case {
    bool mode, keys;
    double x, fov;
  } cases[] = {{false, true, 7, 90}, {true, true, 150, 40}, {true, false, 7, 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " keys " << c.keys);
    if (keycam_mode() != c.mode) keycam_toggle();
    if (!c.keys) keycam_clearkeys();
    SceneCamera camera;
    ASSERT_TRUE(view_camera(&camera));
    EXPECT_NEAR(camera.eye[0], c.x, 1e-9);
    EXPECT_NEAR(camera.fov, c.fov, 1e-5);
  }
  keycam_toggle();
}

}  // namespace
