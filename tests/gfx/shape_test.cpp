// Collision shapes: reading, bounding radius, the cache and private copies.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gfx/gfx.h"
#include "gfx_test_util.h"

namespace {

// Parses from memory under a fixed name, so a test can check that the name given becomes the
// shape's path without any file on disk.
Shape* parse_shape(const std::string& text) { return shape_parse(text.data(), text.size(), "fixture.shp"); }

// One sphere per line after the count: centre x y z, radius, friction, spring, damping, in the
// order the first test reads sphere 1 back.
const char* kTwoSpheres =
    "2\n"
    "0 1 0   0.5 0.8 2500 250\n"
    "3 0 -4  1   0.6 10000 100\n";

TEST(ShapeRead, SpheresAndBoundingRadius) {
  Shape* s = parse_shape(kTwoSpheres);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->sphere_count, 2);
  const ShapeSphere& b = s->spheres[1];
  EXPECT_FLOAT_EQ(b.center[0], 3);
  EXPECT_FLOAT_EQ(b.center[2], -4);
  EXPECT_FLOAT_EQ(b.radius, 1);
  EXPECT_FLOAT_EQ(b.friction, 0.6f);
  EXPECT_FLOAT_EQ(b.spring, 10000);
  EXPECT_FLOAT_EQ(b.damping, 100);
  // Sphere 0 reaches |(0, 1, 0)| + 0.5 = 1.5 and sphere 1 reaches 5 + 1 = 6, so the larger reach,
  // 6, is kept.
  EXPECT_FLOAT_EQ(s->bounding_radius, 6);  // |(3, 0, -4)| + 1
  EXPECT_STREQ(s->path, "fixture.shp");
  shape_free(s);
}

// A count of zero is valid input and gives a shape with no spheres, whose bounding radius stays 0.
TEST(ShapeRead, EmptyShapeHasNoReach) {
  Shape* s = parse_shape("0\n");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->sphere_count, 0);
  EXPECT_FLOAT_EQ(s->bounding_radius, 0);
  shape_free(s);
}

// Every bad input must give null and exactly one console message, not silence and not one message
// per bad field.
TEST(ShapeRead, MalformedFilesGiveNoShapeAndAMessage) {
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"no count", "spheres"},
      {"negative count", "-1\n0 0 0 1 1 1 1\n"},
      {"short", "2\n0 1 0 0.5 0.8 2500 250\n3 0 -4 1 0.6\n"},
      {"absurd count", "2147483647\n0 1 0 0.5 0.8 2500 250\n"},
      {"count past int", "9999999999\n"},
      {"word inside", "1\n0 1 zero 0.5 0.8 2500 250\n"},
      // Numbers the physics can't take (a huge sphere scans the whole ground).
      {"huge radius", "1\n0 0 0 1e5 1 1 1\n"},
      {"radius -2^31", "1\n0 0 0 -2147483648 1 1 1\n"},
      {"zero radius", "1\n0 0 0 0 1 1 1\n"},
      {"nan radius", "1\n0 0 0 nan 1 1 1\n"},
      {"infinite centre", "1\n0 inf 0 1 1 1 1\n"},
      {"centre far away", "1\n1e6 0 0 1 1 1 1\n"},
      {"negative friction", "1\n0 0 0 1 -1 1 1\n"},
      {"infinite spring", "1\n0 0 0 1 1 1e39 1\n"},
      {"nan damping", "1\n0 0 0 1 1 1 nan\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    // The watch is made inside the loop, so each case's messages are counted from zero.
    ConsoleWatch watch;
    EXPECT_EQ(parse_shape(c.second), nullptr);
    EXPECT_EQ(watch.count(), 1);
  }
}

// Writes the bytes unchanged, in binary mode, under the build directory, creates the directory on
// first use and returns the full path.
std::string write_shape(const std::string& name, const std::string& text) {
  std::string dir = std::string(DW_BINARY_DIR) + "/test_tmp/gfx_shape";
  std::filesystem::create_directories(dir);
  std::string path = dir + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(ShapeCache, CachedByExactPathAndCopiesArePrivate) {
  std::string path = write_shape("two.shp", kTwoSpheres);
  Shape* a = get_shape(path.c_str());
  ASSERT_NE(a, nullptr);
  // A second lookup of the same path returns the same pointer, not a fresh parse.
  EXPECT_EQ(get_shape(path.c_str()), a);
  Shape* copy = copy_shape(path.c_str());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, a);
  // The copy owns its own sphere array, so an edit to it leaves the cached shape as it was read
  // from the file.
  EXPECT_NE(copy->spheres, a->spheres);
  EXPECT_FLOAT_EQ(copy->bounding_radius, a->bounding_radius);
  copy->spheres[0].center[1] = 42;  // an object moving its copy
  EXPECT_FLOAT_EQ(a->spheres[0].center[1], 1);
  // Only the copy is freed here; the cached shape stays with the cache until delete_all_shapes.
  shape_free(copy);
  // A missing file gives null from both the cache lookup and the copy.
  EXPECT_EQ(get_shape((std::string(DW_BINARY_DIR) + "/test_tmp/gfx_shape/none.shp").c_str()), nullptr);
  EXPECT_EQ(copy_shape((std::string(DW_BINARY_DIR) + "/test_tmp/gfx_shape/none.shp").c_str()), nullptr);
  delete_all_shapes();
}

}  // namespace
