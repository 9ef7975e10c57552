// The default data set's bike files: every model and shape the catalogue
// names loads cleanly through the file layer and fits the bodies it belongs
// to.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bike/bike.h"
#include "files/files.h"
#include "gfx/gfx.h"
#include "gfx_test_util.h"

namespace {

// The fixture points DW_HOME at the data set (DW_DATA_DIR, or else the build's data folder) and
// XDG_DATA_HOME at a folder under test_tmp; tests are skipped when generic_frame.shp is missing
// there.
class BikeData : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* data = std::getenv("DW_DATA_DIR");
    std::string dir = data ? data : std::string(DW_BINARY_DIR) + "/data";
    if (!std::filesystem::exists(dir + "/generic_frame.shp"))
      GTEST_SKIP() << "no default data set in " << dir << " (build the game_data target)";
    std::string home = std::string(DW_BINARY_DIR) + "/test_tmp/bike_data_home";
    std::filesystem::create_directories(home);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("DW_HOME", dir.c_str(), 1);
    // The file layer is shut down and all models deleted after the variables change, so this
    // test's loads start without models held from an earlier test.
    vfs_shutdown();
    delete_all_models();
  }
  // Models are deleted before the file layer shuts down, the reverse of how they were loaded.
  void TearDown() override {
    delete_all_models();
    vfs_shutdown();
  }
};

// A suffix longer than the string gives false without comparing; for "wheel.qm" and ".qm", n is 3
// and the compare starts at index 5.
bool ends_with(const std::string& s, const char* end) {
  size_t n = std::strlen(end);
  return s.size() >= n && s.compare(s.size() - n, n, end) == 0;
}

struct Box {
  // Bounds start inverted so the first vertex sets both ends; a model with no vertices keeps lo
  // above hi.
  double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
};

// Only the given level is measured: it walks that level's parts through next_part, with xyz packed
// at 3 * v + k, and never follows next_lod.
Box bounds(const Model* m) {
  Box b;
  for (const Model* p = m; p; p = p->next_part)
    for (int v = 0; v < p->vertex_count; v++)
      for (int k = 0; k < 3; k++) {
        b.lo[k] = std::fmin(b.lo[k], p->positions[3 * v + k]);
        b.hi[k] = std::fmax(b.hi[k], p->positions[3 * v + k]);
      }
  return b;
}

TEST_F(BikeData, EveryCatalogueModelAndShapeLoadsCleanly) {
  ConsoleWatch watch;
  int models = 0, shapes = 0;
  for (int i = 0; i < BIKE_MODEL_COUNT; i++) {
    const BikeModel* b = bike_model(i);
    for (const auto& file : b->files) {
      std::string name = file;
      // Files ending in neither .qm nor .shp are skipped and not counted.
      if (ends_with(name, ".qm")) {
        EXPECT_NE(get_model(file), nullptr) << b->name << ": " << name;
        models++;
      } else if (ends_with(name, ".shp")) {
        EXPECT_NE(get_shape(file), nullptr) << b->name << ": " << name;
        shapes++;
      }
    }
  }
  // These are totals across the whole catalogue (960 model files and 560 shape files), not
  // per-entry counts.
  EXPECT_EQ(models, 80 * 12);
  EXPECT_EQ(shapes, 80 * 7);
  // Any console message during all these loads fails the test.
  EXPECT_EQ(watch.count(), 0) << "first message: " << watch.last();
}

TEST_F(BikeData, WheelsFitTheirTyresAndHaveADistantVersion) {
  const BikeModel* d = bike_model(BIKE_DEFAULT_MODEL);
  for (const WheelBlock* w : {&d->front_wheel, &d->rear_wheel}) {
    const char* path = w == &d->front_wheel ? d->files[BIKE_FILE_FRONT_WHEEL_MODEL] : d->files[BIKE_FILE_REAR_WHEEL_MODEL];
    SCOPED_TRACE(path);
    Model* m = get_model(path);
    ASSERT_NE(m, nullptr);
    Box b = bounds(m);
    // The rolling radius is ring plus section; a ring of 1.0 and a section of 0.3 give 1.3, with a
    // tolerance of 0.065. Both the top (+y) and the front (-z) must reach it.
    double rolling = w->tire_ring_radius + w->tire_section_radius;
    EXPECT_NEAR(b.hi[1], rolling, rolling * 0.05);  // the tread at the rolling radius
    EXPECT_NEAR(-b.lo[2], rolling, rolling * 0.05);
    EXPECT_LT(b.hi[0] - b.lo[0], 1.0);               // narrower than a foot across the axle
    const Model* far = m->next_lod;
    while (far && far->lod_distance < 32) far = far->next_lod;
    ASSERT_NE(far, nullptr);
    EXPECT_FLOAT_EQ(far->lod_distance, 32);
    // At 40 the pick is still the 32 level, so no further level starts between 32 and 40.
    EXPECT_EQ(model_pick_lod(m, 40, 0, 1), far);
    int near_triangles = 0, far_triangles = 0;
    for (const Model* p = m; p; p = p->next_part) near_triangles += p->triangle_count;
    for (const Model* p = far; p; p = p->next_part) far_triangles += p->triangle_count;
    EXPECT_LT(far_triangles * 2, near_triangles);
  }
}

TEST_F(BikeData, ChassisModelsSpanTheirBodies) {
  // Five sample catalogue entries, ranging from index 0 to 79.
  for (int i : {0, 22, 49, 64, 79}) {
    const BikeModel* b = bike_model(i);
    SCOPED_TRACE(b->name);
    // the swingarm reaches from the pivot to the rear axle
    Model* arm = get_model(b->files[BIKE_FILE_SWINGARM_MODEL]);
    ASSERT_NE(arm, nullptr);
    Box s = bounds(arm);
    // The arm's bounds are in its own space, so the pivot and the rear axle are shifted by
    // swingarm_position. The mesh must reach past the pivot on one side and past the axle on the
    // other.
    EXPECT_LT(s.lo[2], b->swingarm_pivot[2] - b->swingarm_position[2]);
    EXPECT_GT(s.hi[2], b->rear_wheel.center[2] - b->swingarm_position[2]);
    // the frame sits between the wheels, above the ground
    Model* frame = get_model(b->files[BIKE_FILE_FRAME_MODEL]);
    ASSERT_NE(frame, nullptr);
    Box f = bounds(frame);
    // Adding frame_position moves the frame's local bounds into bike space before they are
    // compared with the wheel centre and the ground.
    EXPECT_GT(f.lo[2] + b->frame_position[2], b->front_wheel.center[2]);
    EXPECT_GT(f.lo[1] + b->frame_position[1], 0.5);
    EXPECT_GT(f.hi[1] + b->frame_position[1], 3.0);  // seat height
    // the handlebar's ends are at the rider's grips
    Model* fork = get_model(b->files[BIKE_FILE_FORK_UPPER_MODEL]);
    ASSERT_NE(fork, nullptr);
    Box u = bounds(fork);
    EXPECT_NEAR(u.hi[0], b->rider_pose[18] + 0.15, 0.08);
  }
}

// Counts the triangles of one level only, summed over its parts.
int triangles(const Model* m) {
  int n = 0;
  for (const Model* p = m; p; p = p->next_part) n += p->triangle_count;
  return n;
}

// Far away the chassis parts get lighter, but not smaller: a bike must not
// shrink or lose its frame as it rides off.
TEST_F(BikeData, ChassisPartsHaveLighterFarVersionsOfTheSameSize) {
  const int parts[] = {BIKE_FILE_FRAME_MODEL, BIKE_FILE_FORK_UPPER_MODEL, BIKE_FILE_FORK_LOWER_MODEL,
                       BIKE_FILE_SWINGARM_MODEL};
  for (int i : {0, 49, 79})
    for (int f : parts) {
      const char* path = bike_model(i)->files[f];
      SCOPED_TRACE(path);
      Model* m = get_model(path);
      ASSERT_NE(m, nullptr);
      Box near = bounds(m);
      const Model* level = m;
      for (float distance : {32.0f, 128.0f}) {
        // A distance just past each threshold (32.32, then 129.28) must pick a new level that
        // starts exactly at that threshold.
        const Model* far = model_pick_lod(m, distance * 1.01, 0, 1);
        ASSERT_NE(far, level) << "no far version from " << distance << " ft";
        EXPECT_FLOAT_EQ(far->lod_distance, distance);
        // Here "lighter" means under three quarters of the previous level: a 1000-triangle level
        // allows at most 749.
        EXPECT_LT(triangles(far) * 4, triangles(level) * 3);  // at least a quarter lighter
        Box b = bounds(far);
        for (int k = 0; k < 3; k++) {
          EXPECT_NEAR(b.lo[k], near.lo[k], 0.1) << "axis " << k;
          EXPECT_NEAR(b.hi[k], near.hi[k], 0.1) << "axis " << k;
        }
        // Each step is compared with the level before it, so the 128 level is checked against the
        // 32 level, not the base.
        level = far;
      }
    }
}

TEST_F(BikeData, RiderIsSkinnedToNineBones) {
  const BikeModel* d = bike_model(BIKE_DEFAULT_MODEL);
  for (int f : {BIKE_FILE_BODY_MODEL, BIKE_FILE_BODY_FP_MODEL, BIKE_FILE_RIDER_PLATE_MODEL}) {
    Model* m = get_model(d->files[f]);
    ASSERT_NE(m, nullptr);
    // Counts, per bone, the weighted influences; bone_indices and bone_weights hold four per
    // vertex.
    int used[9] = {0};
    for (const Model* p = m; p; p = p->next_part) {
      ASSERT_EQ(p->bone_count, 9) << d->files[f];
      for (int k = 0; k < 4 * p->vertex_count; k++)
        if (p->bone_weights[k] > 0) used[p->bone_indices[k]]++;
    }
    // The plate only needs nine bones declared; it need not use each one.
    if (f == BIKE_FILE_RIDER_PLATE_MODEL) continue;
    for (int bone = 0; bone < 9; bone++) EXPECT_GT(used[bone], 0) << d->files[f] << " bone " << bone;
  }
  // the first-person body stops below the chest
  EXPECT_LT(bounds(get_model(d->files[BIKE_FILE_BODY_FP_MODEL])).hi[1],
            bounds(get_model(d->files[BIKE_FILE_BODY_MODEL])).hi[1]);
}

TEST_F(BikeData, WheelShapesRingTheTyre) {
  const BikeModel* d = bike_model(BIKE_DEFAULT_MODEL);
  Shape* s = get_shape(d->files[BIKE_FILE_FRONT_WHEEL_SHAPE]);
  ASSERT_NE(s, nullptr);
  // The shape's bounding radius must equal the rolling radius from the wheel block within 1e-3.
  EXPECT_NEAR(s->bounding_radius, d->front_wheel.tire_ring_radius + d->front_wheel.tire_section_radius, 1e-3);
  Shape* rider = get_shape(d->files[BIKE_FILE_RIDER_SHAPE]);
  ASSERT_NE(rider, nullptr);
  EXPECT_GT(rider->sphere_count, 3);
}

}  // namespace
