// Views and cameras: the chase camera never gives a NaN eye, the camera
// ground height smooths over its disc and clamps at the grid's edge, camera
// aiming keeps its rate limits, the cameras file and the digit keys choose
// cameras.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "../bike/physics_fixture.h"
#include "bike/bike.h"
#include "core/game.h"
#include "core/launch.h"
#include "core/view_local.h"
#include "files/settings.h"
#include "gfx/gfx.h"
#include "track/track.h"

using namespace bike_test;

namespace {

bool finite9(const double* v, int n) {
  for (int i = 0; i < n; i++)
    if (!std::isfinite(v[i])) return false;
  return true;
}

class ChaseCamera : public testing::Test {
 protected:
  Bike* bike = nullptr;
  void SetUp() override {
    use_data(data_dir());
    settings_defaults();
    launch_defaults();
    flat_ground(6, 4, 0);
    ASSERT_TRUE(physics_world_create());
    bike = bike_create("yz250f(2017)", 0, true, 7, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(bike, nullptr);
    bike_translate(bike, 200, 3, 200);
    view_state.chase_direction[0] = view_state.chase_direction[1] = view_state.chase_direction[2] = 0;
  }
  void TearDown() override {
    physics_world_destroy();
    terrain_free();
  }
  void set_velocity(double vx, double vz) {
    for (int i = 0; i < BIKE_BODIES; i++) dBodySetLinearVel(bike->bodies[i], vx, 0, vz);
  }
  // Eye, centre and axes of the riding chase camera.
  void shoot(double eye[3], double axes[9]) {
    double centre[3];
    chase_camera(bike, true, eye, centre);
    axes_looking_at(eye, centre, axes);
  }
};

// Still and upright, pointing straight up, sliding against its heading: no
// direction to follow, yet the camera stays a sound camera behind the bike.
TEST_F(ChaseCamera, NoDirectionGivesNoNaN) {
  struct Case {
    const char* name;
    double pitch;   // rotation about x (rad)
    double vx, vz;  // ft/s
  } cases[] = {
      {"upright and still", 0, 0, 0},
      {"nose straight up", M_PI / 2, 0, 0},
      {"nose straight down", -M_PI / 2, 0, 0},
      {"sliding backwards at 20 ft/s", 0, 0, 20},  // blend weight 0.5 of opposite directions
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bike_reset(bike);
    bike_translate(bike, 200, 3, 200);
    if (c.pitch != 0) bike_rotate(bike, 1, 0, 0, (float)c.pitch);
    set_velocity(c.vx, c.vz);
    double eye[3], axes[9];
    shoot(eye, axes);
    EXPECT_TRUE(finite9(eye, 3));
    EXPECT_TRUE(finite9(axes, 9));
    double centre[3];
    chase_camera(bike, true, eye, centre);
    double flat = std::hypot(eye[0] - centre[0], eye[2] - centre[2]);
    EXPECT_NEAR(flat, settings.third_person_distance.value, 1e-6);
  }
}

// Riding fast, the camera sits behind the bike along its velocity.
TEST_F(ChaseCamera, FollowsTheVelocityAtSpeed) {
  set_velocity(40, 0);
  double eye[3], centre[3];
  chase_camera(bike, true, eye, centre);
  EXPECT_NEAR(centre[0] - eye[0], settings.third_person_distance.value, 1e-6);
  EXPECT_NEAR(centre[2] - eye[2], 0, 1e-6);
  EXPECT_GE(eye[1], centre[1] + settings.third_person_height.value - 1e-9);
}

// The rider's eyes look along the bike, tilted down by first_person_angle,
// and the chase view looks at the bike from behind it.
TEST_F(ChaseCamera, ViewCameraOfEachView) {
  LoopHooks saved = loop_hooks;
  loop_hooks.track_loaded = [] { return true; };
  loop_hooks.slot_has_bike = [](int slot) { return slot == 0; };
  game.watched_slot = 0;
  struct Case {
    int view;
    double angle;       // first_person_angle (degrees)
    double pitch_sign;  // 0 level, -1 looking down
  } cases[] = {{VIEW_FIRST_PERSON, 0, 0}, {VIEW_FIRST_PERSON, 20, -1}, {VIEW_CHASE, 0, -1}};
  for (const Case& c : cases) {
    real_set(&settings.first_person_angle, c.angle);
    game.view = c.view;
    SceneCamera cam;
    ASSERT_TRUE(view_camera(&cam));
    double up = -cam.axes[7];  // the view direction is -z
    if (c.pitch_sign == 0) {
      EXPECT_NEAR(up, 0, 0.05);
    } else {
      EXPECT_LT(up, -0.05);
    }
    if (c.view == VIEW_FIRST_PERSON) {
      EXPECT_EQ(cam.first_person_slot, 0);
      if (c.angle > 0) EXPECT_NEAR(std::asin(-up), c.angle * M_PI / 180, 0.05);
    }
    EXPECT_TRUE(finite9(cam.eye, 3) && finite9(cam.axes, 9));
  }
  loop_hooks = saved;
}

class GroundHeight : public testing::Test {
 protected:
  void TearDown() override { terrain_free(); }
};

TEST_F(GroundHeight, FlatFieldEverywhereIncludingBeyondTheEdge) {
  flat_ground(4, 4, 7.5f);  // 33 x 33 points, 128 ft
  for (auto [x, z] : {std::pair{64.0, 64.0}, {0.0, 0.0}, {-50.0, 10.0}, {500.0, 128.0}, {3.3, 127.9}})
    EXPECT_NEAR(camera_ground_height(x, z), 7.5, 1e-9) << x << "," << z;
}

// A plane's average over a disc centred on a grid point is its value there
// (off the grid points the sampled disc is only nearly symmetric); next to
// the edge the clamped samples pull it towards the edge's height.
TEST_F(GroundHeight, SlopeIsAveragedSymmetrically) {
  sloped_ground(5, 4, 0.25f);  // height = z / 4
  EXPECT_NEAR(camera_ground_height(128, 128), 32, 1e-4);
  EXPECT_NEAR(camera_ground_height(101.7, 77.3), 77.3 / 4, 0.05);
  EXPECT_GT(camera_ground_height(128, 1), 0.25);  // rows below 0 read row 0
}

// One bump: a brute-force average over the samples of the disc.
TEST_F(GroundHeight, MatchesBruteForceWeights) {
  flat_ground(4, 4, 0);
  terrain.heights[16 * terrain.dim + 16] = 100;  // at (64, 64)
  double x = 60.5, z = 67, sum = 0, total = 0;
  for (int r = 0; r < terrain.dim; r++)
    for (int c = 0; c < terrain.dim; c++) {
      double d = std::hypot(c * 4 - x, r * 4 - z);
      double w = d < 10 ? 1 : d < 14 ? (14 - d) / 4 : 0;
      sum += w * terrain.heights[r * terrain.dim + c], total += w;
    }
  EXPECT_NEAR(camera_ground_height(x, z), sum / total, 1e-9);
}

CameraRecord camera_at(float x, float y, float z) {
  CameraRecord c = {};
  c.position[0] = x, c.position[1] = y, c.position[2] = z;
  c.fov = 90;
  return c;
}

void aim_tics(CameraRecord* c, const CameraAim& aim, int tics) {
  for (int i = 0; i < tics; i++) camera_aim(c, aim);
}

// Panning at full deflection ramps the rate up at pi rad/s^2 to 3 pi / 8
// rad/s, reached after 3/8 s (48 tics).
TEST(CameraAim, PanningRampsUpToItsRate) {
  CameraRecord c = camera_at(0, 0, 0);
  CameraAim aim = {};
  aim.pan_yaw = 1;
  aim_tics(&c, aim, 47);
  EXPECT_LT(c.yaw_rate, 3 * M_PI / 8 - 1e-3);
  aim_tics(&c, aim, 1);
  EXPECT_NEAR(c.yaw_rate, 3 * M_PI / 8, 1e-5);
  aim_tics(&c, aim, 10);
  EXPECT_NEAR(c.yaw_rate, 3 * M_PI / 8, 1e-5);
}

// Automatic: 3 rad away from a still target the desired rate is the clamped
// error, pi/2 rad/s, reached after half a second.
TEST(CameraAim, AutomaticTurnsAtTheClampedError) {
  CameraRecord c = camera_at(0, 0, 0);
  CameraAim aim = {};
  aim.automatic = true;
  aim.target[0] = 100 * std::sin(3.0), aim.target[2] = 100 * std::cos(3.0);
  aim_tics(&c, aim, 63);
  EXPECT_LT(c.yaw_rate, M_PI / 2 - 1e-3);
  aim_tics(&c, aim, 1);
  EXPECT_NEAR(c.yaw_rate, M_PI / 2, 1e-3);
  EXPECT_GT(c.yaw, 0);
}

TEST(CameraAim, PitchClampsAndYawWraps) {
  CameraRecord c = camera_at(0, 0, 0);
  c.yaw = (float)(M_PI - 0.001);
  c.pitch = (float)(M_PI / 2 - 0.001);
  CameraAim aim = {};
  aim.pan_yaw = 1, aim.pan_pitch = 1;
  aim_tics(&c, aim, 128);
  EXPECT_NEAR(c.pitch, M_PI / 2, 1e-6);
  EXPECT_LT(c.yaw, 0);  // wrapped to just above -pi
  EXPECT_GT(c.yaw, -M_PI);
}

// The auto field of view frames the size at the distance: taken at once on
// a switch, 2 atan(S / d) in degrees.
TEST(CameraAim, AutoFieldOfViewFramesTheSize) {
  CameraRecord c = camera_at(0, 0, 0);
  c.auto_size = 10;
  CameraAim aim = {};
  aim.automatic = true, aim.just_switched = true;
  aim.target[2] = 100;
  camera_aim(&c, aim);
  EXPECT_NEAR(c.fov, 2 * std::atan(0.1) * 180 / M_PI, 1e-4);
}

class CamerasFile : public testing::Test {
 protected:
  std::string path = std::string(DW_BINARY_DIR) + "/views_test_cameras";
  void SetUp() override {
    use_data(data_dir());
    flat_ground(4, 4, 2);
  }
  void TearDown() override {
    cameras_free();
    terrain_free();
    std::remove(path.c_str());
  }
  void read(const char* text) {
    std::ofstream(path) << text;
    cameras_read(path.c_str());
  }
};

TEST_F(CamerasFile, PendingValuesAndGates) {
  read("fov 60\nautofovsize -12\ngate 3 4 300 5\naddcamera 10 5 20\naddcamera 30 1 40\ngate 7\naddcamera 1 1 1\n");
  const TrackCameras* tv = track_cameras();
  ASSERT_EQ(tv->count, 3);
  EXPECT_FLOAT_EQ(tv->list[0].fov, 60);
  EXPECT_FLOAT_EQ(tv->list[0].auto_size, 12);
  EXPECT_FLOAT_EQ(tv->list[0].position[1], 7);  // 5 above ground at 2
  EXPECT_FLOAT_EQ(tv->list[1].fov, 90);
  EXPECT_FLOAT_EQ(tv->list[1].auto_size, 0);
  EXPECT_EQ(tv->gate_camera[3], 0);
  EXPECT_EQ(tv->gate_camera[4], 0);
  EXPECT_EQ(tv->gate_camera[5], -1);  // the list stopped at 300
  EXPECT_EQ(tv->gate_camera[7], 2);
}

TEST_F(CamerasFile, DigitsSelectCameras) {
  read("addcamera 1 1 1\naddcamera 2 1 2\naddcamera 3 1 3\n");
  struct {
    int digit, selected;
  } cases[] = {{5, 2}, {0, -1}, {1, 0}, {3, 2}};
  for (auto c : cases) {
    view_select_camera(c.digit);
    EXPECT_EQ(view_state.selected_camera, c.selected) << c.digit;
  }
  view_select_camera(0);
}

TEST_F(CamerasFile, MissingFileGivesNoCameras) {
  cameras_read((path + "-absent").c_str());
  EXPECT_EQ(track_cameras()->count, 0);
  view_select_camera(4);
  EXPECT_EQ(view_state.selected_camera, -1);
}

}  // namespace
