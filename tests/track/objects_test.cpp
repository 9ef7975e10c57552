// Track objects without a window: the billboards, statues, flaggers and
// lighting readers on small fixtures, the statue grid against a brute-force
// search, statue orientation on a slope, and the roost particle pool.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/core.h"
#include "files/files.h"
#include "track/track.h"

namespace {

// Wraps the text in a memory stream with an explicit byte count, runs the given reader on it and
// closes the stream before returning the reader's count of accepted records.
int read_text(int (*reader)(Stream*), const std::string& text) {
  Stream* s = stream_open_memory(text.data(), text.size(), "fixture");
  int n = reader(s);
  stream_close(s);
  return n;
}

// Same wrapping for the lighting reader, which returns nothing, so callers check its results
// through the global lighting record.
void read_lighting(const std::string& text) {
  Stream* s = stream_open_memory(text.data(), text.size(), "lighting");
  lighting_read_stream(s);
  stream_close(s);
}

// Searches the newest lines first, ages 0 to lines - 1, for a substring; strstr needs console_line
// to give a string for every age searched.
bool console_saw(const char* text, int lines = 20) {
  for (int age = 0; age < lines; age++)
    if (std::strstr(console_line(age), text)) return true;
  return false;
}

// A flat 17 x 17 ground (n = 3, 2 ft spacing: 32 ft a side), fresh stores.
struct Objects : ::testing::Test {
  // Clearing the console first means console_saw only finds messages from this test; if the ground
  // cannot be allocated the ASSERT stops setup before any objects are created.
  void SetUp() override {
    console_clear();
    ASSERT_TRUE(terrain_alloc(3, 2.0f));
    objects_create();
  }
  // Frees objects before the ground, the reverse of SetUp's order.
  void TearDown() override {
    objects_free();
    terrain_free();
  }
};

// A '#rrggbb#' prefix tints the record and is stripped from the name; without the closing '#' or
// with non-hex digits the whole word stays the name and the colour stays untinted white.
TEST_F(Objects, BillboardsFileRecordsTintsAndBadLines) {
  struct Case {
    const char* text;
    int read;                 // records accepted
    const char* texture;      // texture name of the first one
    uint8_t colour[4];
  } cases[] = {
      {"[ 1 2 3 ] 4 0.5 tree.png", 1, "tree.png", {255, 255, 255, 255}},
      {"[1 2 3] 4 0.5 #ff0000#flag.png\n[5 0 5] 1 1 bush.png", 2, "flag.png", {255, 0, 0, 255}},
      {"[1 2 3] 4 0.5 #ff0000flag.png", 1, "#ff0000flag.png", {255, 255, 255, 255}},  // no second '#'
      {"[1 2 3] 4 0.5 #gg0000#flag.png", 1, "#gg0000#flag.png", {255, 255, 255, 255}},  // not hex
      {"[1 2 3] 4 0.5 a.png\n1 2 3 4 5 b.png\n[1 2 3] 4 0.5 c.png", 1, "a.png", {255, 255, 255, 255}},
      {"[1 2] 4 0.5 a.png", 0, nullptr, {}},          // short position ends the file
      {"[1 2 3] 4 a.png", 0, nullptr, {}},            // missing number
      {"[1 2 3] 4 0.5", 0, nullptr, {}},              // missing texture
      {"[nan 2 3] 4 0.5 a.png\n[1 2 3] 4 0.5 b.png", 0, nullptr, {}},  // not a number: the end
      {"[1 2 3] 4 0.5 a.png\n[1 1e30 3] 4 0.5 b.png\n[1 2 3] 4 0.5 c.png", 2, "a.png", {255, 255, 255, 255}},
      {"[1 2 3] 1e30 0.5 a.png", 0, nullptr, {}},     // size no track could mean
      {"", 0, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Recreates the stores so each case's counts start from nothing.
    objects_create();
    EXPECT_EQ(read_text(billboards_read_stream, c.text), c.read);
    // Counting from billboard_file_first leaves out billboards made before the file; ASSERT is
    // needed because the first record is read next.
    ASSERT_EQ(billboard_count() - billboard_file_first(), c.read);
    if (!c.read) continue;
    const Billboard* b = billboard_at(billboard_file_first());
    EXPECT_STREQ(b->texture_name, c.texture);
    EXPECT_EQ(0, std::memcmp(b->colour, c.colour, 4));
  }
}

// The particle pool's billboards come before the file's, so the writer has to skip them as well as
// the hidden one.
TEST_F(Objects, WritersGiveBackTheTracksOwnObjects) {
  std::string dir = std::string(DW_BINARY_DIR) + "/objects_test_tmp";
  std::filesystem::create_directories(dir);
  roost_particles_create(4);  // particles and flaggers are never written
  read_text(billboards_read_stream, "[1 2 3] 4 0.5 #ff8000#flag.png\n[5 0 6] 2 1 tree.png\n");
  // Clearing the name of the last billboard, tree.png, leaves only the tinted flag in the expected
  // output.
  billboard_at(billboard_count() - 1)->texture_name = nullptr;  // hidden by a script: not written
  read_text(statues_read_stream, "[1 0.5 2] 0.25 bale.qm bale.png null\n[3 0 4] 4 null null null\n");
  ASSERT_TRUE(billboards_write((dir + "/billboards").c_str()));
  ASSERT_TRUE(statues_write((dir + "/statues").c_str()));
  auto text = [](const std::string& path) {
    std::ifstream f(path);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  };
  // The writer turns the stored colour back into the '#ff8000#' prefix and writes every number
  // with six decimals.
  EXPECT_EQ(text(dir + "/billboards"), "[1.000000 2.000000 3.000000] 4.000000 0.500000 #ff8000#flag.png\n");
  EXPECT_EQ(text(dir + "/statues"),
            "[1.000000 0.500000 2.000000] 0.250000 bale.qm bale.png null\n"
            "[3.000000 0.000000 4.000000] 4.000000 null null null\n");
  // The statues file written above sits where a directory is needed, so opening fails and the
  // message names 'billboards' rather than the full path.
  EXPECT_FALSE(billboards_write((dir + "/statues/under-a-file").c_str()));  // a file is in the way
  EXPECT_TRUE(console_saw("Can't open 'billboards'"));
}

// Heights rise 0.5 ft per column; x = 4 at 2 ft spacing is column 2, ground 1, so the y of 2 puts
// the base at 3.
TEST_F(Objects, BillboardStandsOnTheGround) {
  for (int r = 0; r < terrain.dim; r++)
    for (int col = 0; col < terrain.dim; col++) terrain_set_height(col, r, 0.5f * col);  // rises along x
  int i = billboard_create(4, 2, 6, 3, 0.5f, "tree.png");
  const Billboard* b = billboard_at(i);
  EXPECT_FLOAT_EQ(b->position[1], 0.5f * 2 + 2);  // x = 4 ft is grid column 2
  EXPECT_FLOAT_EQ(b->height, 2);
  EXPECT_EQ(b->texture, 0u);  // no GL here: hidden, but the name is kept for saving
}

// Headings past 64 are capped, 1e39 reads as infinity and is capped too, and a huge negative
// heading skips only its own line.
TEST_F(Objects, StatuesFileRecordsAndBadLines) {
  struct Case {
    const char* text;
    int read;
    float heading;            // of the first statue
    const char* model;        // null for "null"
  } cases[] = {
      {"[1 0 1] 0.5 null null null", 1, 0.5f, nullptr},
      {"[1 0 1] 0.5 bale.qm bale.png NULL\n[2 0 2] 0 a b c", 2, 0.5f, "bale.qm"},
      {"[1 0 1] 4.0 tower.qm tower.png null", 1, 4.0f, "tower.qm"},
      {"[1 0 1] 1e30 tower.qm tower.png null", 1, 64.0f, "tower.qm"},  // capped, with a warning
      {"[1 0 1] 1e39 tower.qm tower.png null", 1, 64.0f, "tower.qm"},    // beyond float: infinite
      {"[1 0 1] -1e30 a b c\n[1 0 1] 0 d e f", 1, 0.0f, "d"},            // skipped
      {"[1 0 1] 0.5 a b", 0, 0, nullptr},                                 // two names only
      {"[1 0] 0.5 a b c", 0, 0, nullptr},
      {"[1 0 1] 0.5 a b c\n[junk] 1 a b c\n[1 0 1] 0.5 a b c", 1, 0.5f, "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    objects_create();
    EXPECT_EQ(read_text(statues_read_stream, c.text), c.read);
    ASSERT_EQ(statue_count() - statue_file_first(), c.read);
    if (!c.read) continue;
    const Statue* s = statue_at(statue_file_first());
    EXPECT_FLOAT_EQ(s->heading, c.heading);
    EXPECT_STREQ(s->model_file, c.model);
    // Even capped headings must leave the orientation matrix and facing size finite.
    for (float v : s->orientation) EXPECT_TRUE(std::isfinite(v));
    EXPECT_TRUE(std::isfinite(s->facing_size));
  }
  // The console is not cleared between cases, so this finds the cap warning from any of them.
  EXPECT_TRUE(console_saw("heading"));
}

// A missing shape file only warns: the statue is still created at index 0, with no shape.
TEST_F(Objects, MissingShapeWarns) {
  statue_create(1, 0, 1, 0, nullptr, nullptr, "@nowhere.shp");
  EXPECT_TRUE(console_saw("Warning: missing shape file @nowhere.shp"));
  EXPECT_EQ(statue_at(0)->shape, nullptr);
}

// Height equals the column number, and columns are 2 ft apart, so the ground climbs 1 ft per 2 ft
// of x.
TEST_F(Objects, StatueOrientation) {
  // Ground rising 1 ft per 2 ft along x: slope normal (-1, 2, 0)/sqrt(5).
  for (int r = 0; r < terrain.dim; r++)
    for (int col = 0; col < terrain.dim; col++) terrain_set_height(col, r, 0.5f * col * 2);
  float m[9];
  // A heading of 4 returns 16 and leaves m exactly the identity, with no slope tilt applied.
  EXPECT_FLOAT_EQ(statue_orient(m, 8, 8, 4.0f), 16.0f);  // faces the camera, unrotated
  const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int k = 0; k < 9; k++) EXPECT_EQ(m[k], identity[k]);

  // Heading 0 returns 0 and tilts the statue: row 1 becomes the normal, row 0 (2, 1, 0)/sqrt(5)
  // stays at right angles to it, and the z row is untouched.
  EXPECT_EQ(statue_orient(m, 8, 8, 0), 0.0f);
  float s5 = std::sqrt(5.0f);
  EXPECT_NEAR(m[3], -1 / s5, 1e-5);  // second row: the ground normal
  EXPECT_NEAR(m[4], 2 / s5, 1e-5);
  EXPECT_NEAR(m[5], 0, 1e-5);
  EXPECT_NEAR(m[0], 2 / s5, 1e-5);   // first row leans with it, still across z
  EXPECT_NEAR(m[1], 1 / s5, 1e-5);
  EXPECT_NEAR(m[8], 1, 1e-5);

  // -7 is below -2 pi (about -6.283), so the second row stays straight up.
  statue_orient(m, 8, 8, -7.0f);  // -2 pi and below: upright whatever the slope
  EXPECT_NEAR(m[4], 1, 1e-6);
  float h = (float)M_PI / 2;      // a quarter turn on the slope: x axis along -z
  statue_orient(m, 8, 8, h);
  EXPECT_NEAR(m[0], 0, 1e-5);
  EXPECT_NEAR(m[2], -1, 1e-5);
}

// For w = 1024 the middle three quarters run from 128 to 896, split into 8 cells of 96: 224 is
// cell 1, 512 is (512 - 128) / 96 = 4, and anything past either end clamps.
TEST(StatueGrid, CellsSpanTheMiddleThreeQuarters) {
  const float w = 1024;
  struct Case {
    float coordinate;
    int cell;
  } cases[] = {
      {-50, 0}, {0, 0}, {128, 0}, {128 + 95.9f, 0}, {128 + 96, 1}, {512, 4}, {896 - 0.1f, 7}, {896, 7},
      {1024, 7}, {5000, 7}, {NAN, 0}, {INFINITY, 7}, {-INFINITY, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(statue_grid_cell(c.coordinate, w), c.cell) << c.coordinate;
  // A zero world width puts everything in cell 0.
  EXPECT_EQ(statue_grid_cell(5, 0), 0);  // no world
}

// The fixed seed makes failures repeatable; positions from -4 to 36 ft fall off both sides of the
// 32 ft ground to exercise the clamped edge cells.
TEST_F(Objects, NearStatuesMatchABruteForceSearch) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> place(-4, 36), size(0, 5);
  for (int i = 0; i < 300; i++) {
    statue_create(place(rng), 0, place(rng), 0, nullptr, nullptr, nullptr);
    // Radii are set before statue_grid_fill so the grid sees them.
    statue_at(i)->radius = size(rng);
  }
  statue_grid_fill();
  for (int q = 0; q < 200; q++) {
    float p[3] = {place(rng), 0, place(rng)};
    // Every third query uses no margin, so a statue is reached by its radius alone.
    float margin = q % 3 == 0 ? 0 : 6;
    // 400 slots exceed the 300 statues, so results can never be cut short.
    int found[400];
    int n = statues_near(p, margin, found, 400);
    std::vector<int> got(found, found + n), want;
    for (int i = 0; i < statue_count(); i++) {
      const Statue* s = statue_at(i);
      float dx = s->position[0] - p[0], dz = s->position[2] - p[2], reach = s->radius + margin;
      // Only x and z count, and touching at exactly radius plus margin is inside.
      if (dx * dx + dz * dz <= reach * reach) want.push_back(i);
    }
    // Sorting lets the order of statues_near differ while duplicates still fail the comparison
    // against the ascending brute-force list.
    std::sort(got.begin(), got.end());
    ASSERT_EQ(got, want) << "query " << q;  // each statue once, none missed
  }
}

// A starter takes two positions, three numbers and five textures; a finish one position, two
// numbers and four; a corner one position, six numbers and two textures.
TEST_F(Objects, FlaggersReadWhatMatches) {
  const char* starter = "[1 0 1] [3 0 1] 2 0.5 1.5 s1.png s2.png s3.png s4.png s5.png\n";
  const char* finish = "[5 0 5] 2 0.5 f1.png f2.png f3.png f4.png\n";
  const char* corner = "[7 0 7] 2 0.5 0 1 -5 400 n.png a.png\n";
  struct Case {
    std::string text;
    int flaggers;
  } cases[] = {
      {std::string(starter) + finish + corner + corner, 4},
      {std::string(starter) + finish, 2},
      {std::string(starter) + "[5 0 5] 2 0.5 f1.png f2.png\n", 1},  // finish short of textures
      {std::string(starter) + finish + "[7 0 7] 2 0.5 0 1 n.png a.png\n", 2},
      {"[1 0 1] [3 0 1] 2 0.5 1.5 s1.png\n", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    objects_create();
    // A short finish stops reading after the starter, while a corner short of numbers leaves the
    // two before it counted.
    EXPECT_EQ(read_text(flaggers_read_stream, c.text), c.flaggers);
    // Billboards of the track's own file come after the flaggers'.
    EXPECT_EQ(billboard_file_first(), billboard_count());
  }
}

// An empty file gives the defaults, with the sun (1, 1, 1) normalised to 1/sqrt(3) on each axis.
TEST(Lighting, KeysDefaultsAndStops) {
  console_clear();
  read_lighting("");
  EXPECT_NEAR(lighting.sun[0], 1 / std::sqrt(3.0f), 1e-6);
  EXPECT_FLOAT_EQ(lighting.ambient[1], 0.5f);
  EXPECT_FLOAT_EQ(lighting.global_ambient[2], 0.2f);
  EXPECT_FLOAT_EQ(lighting.near_plane, 0.25f);
  EXPECT_FLOAT_EQ(lighting.far_plane, 5000);
  EXPECT_EQ(lighting.fog_density, 0);

  // Blank lines and surrounding spaces are accepted; the unknown key ends reading, so the ambient
  // line after it keeps its default.
  read_lighting(
      "sun_vector [ 0 2 0 ]\n"
      "\n"
      "  sun_color [0.9 0.8 0.7]   \n"
      "fog [0.5 0.6 0.7] 0.002\n"
      "sky_n @north.png\n"
      "dynamic_lighting 1\n"
      "near_plane 0.5\n"
      "far_plane 3000\n"
      "colour_of_sky [1 1 1]\n"  // unknown: stops here
      "ambient [0.1 0.1 0.1]\n");
  EXPECT_FLOAT_EQ(lighting.sun[1], 1);
  EXPECT_FLOAT_EQ(lighting.sun_colour[2], 0.7f);
  EXPECT_FLOAT_EQ(lighting.fog_colour[1], 0.6f);
  EXPECT_FLOAT_EQ(lighting.fog_density, 0.002f);
  EXPECT_STREQ(lighting.sky_names[SKY_NORTH], "@north.png");
  EXPECT_TRUE(lighting.dynamic);
  EXPECT_FLOAT_EQ(lighting.near_plane, 0.5f);
  EXPECT_FLOAT_EQ(lighting.far_plane, 3000);
  EXPECT_FLOAT_EQ(lighting.ambient[0], 0.5f);  // after the unknown key: not read
  EXPECT_TRUE(console_saw("Error reading lighting: Unknown identifier 'colour_of_sky'"));
}

// Each read starts from the defaults, so fields a case does not set are expected at their default
// values.
TEST(Lighting, UnsafeValuesStayFinite) {
  struct Case {
    const char* text;
    float sun_y, near_plane, far_plane, fog_density;
    const char* warning;
  } cases[] = {
      {"sun_vector [0 0 0]", 0.57735f, 0.25f, 5000, 0, "zero sun_vector"},
      {"sun_vector [0 1e30 0]", 1, 0.25f, 5000, 0, nullptr},   // squares overflow: still unit
      {"sun_vector [nan 1 0]", 0.57735f, 0.25f, 5000, 0, "bad sun_vector"},
      {"near_plane 0", 0.57735f, 1.0f / 1024, 5000, 0, nullptr},
      {"near_plane 5\nfar_plane 0.1", 0.57735f, 0.875f, 0.875f, 0, nullptr},
      {"far_plane 1e12", 0.57735f, 0.25f, 1048576, 0, nullptr},
      {"far_plane nan", 0.57735f, 0.25f, 5000, 0, nullptr},
      {"fog [1 1 1] -3", 0.57735f, 0.25f, 5000, 0, nullptr},
      {"fog [1 1 1]", 0.57735f, 0.25f, 5000, 0, "bad fog"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    console_clear();
    read_lighting(c.text);
    EXPECT_NEAR(lighting.sun[1], c.sun_y, 1e-5);
    // Whatever the input, the sun must stay a unit vector, including 1e30, whose squares overflow.
    EXPECT_NEAR(std::hypot(lighting.sun[0], lighting.sun[1], lighting.sun[2]), 1, 1e-5);
    EXPECT_FLOAT_EQ(lighting.near_plane, c.near_plane);
    EXPECT_FLOAT_EQ(lighting.far_plane, c.far_plane);
    EXPECT_FLOAT_EQ(lighting.fog_density, c.fog_density);
    if (c.warning) {
      EXPECT_TRUE(console_saw(c.warning));
    }
  }
}

// Elements gather until a flare_vector or flare_point closes them into a flare; a zero vector with
// no elements adds nothing.
TEST(Lighting, FlaresCollectTheirElements) {
  std::string text;
  for (int i = 0; i < 9; i++) text += "flare_element [0 " + std::to_string(i) + "] [1 1 1] 0.1 @flare.png\n";
  text += "flare_vector [1 1 1]\n";
  text += "flare_element [0 1] [1 0 0] 0.2 @flare.png\nflare_point [10 5 10]\n";
  text += "flare_vector [0 0 0]\n";  // a direction of nothing: no flare
  read_lighting(text);
  ASSERT_EQ(lighting.flares.count, 2);
  const LensFlare* sun = (const LensFlare*)array_at(&lighting.flares, 0);
  EXPECT_TRUE(sun->directional);
  EXPECT_EQ(sun->element_count, FLARE_ELEMENTS);  // the ninth is ignored
  EXPECT_FLOAT_EQ(sun->elements[7].place[1], 7);
  EXPECT_NEAR(sun->where[0], 1 / std::sqrt(3.0f), 1e-6);
  const LensFlare* lamp = (const LensFlare*)array_at(&lighting.flares, 1);
  EXPECT_FALSE(lamp->directional);
  EXPECT_EQ(lamp->element_count, 1);
  EXPECT_FLOAT_EQ(lamp->where[2], 10);
}

// The pool takes ROOST_PARTICLES billboards up front; spawning fills free slots and is refused
// once all are flying.
TEST_F(Objects, RoostPoolFillsFliesAndLands) {
  roost_particles_create(ROOST_PARTICLES);
  ASSERT_EQ(billboard_count(), ROOST_PARTICLES);
  RoostType type;
  std::memset(&type, 0, sizeof type);
  type.type = ROOST_ROOST, type.texture = 7, type.size = 0.25f, type.grow = 4, type.drag = 0.5f;
  std::memset(type.colour, 200, 4);
  type.fade[3] = -2;
  float at[3] = {16, 1, 16}, up[3] = {0, 10, 0};
  for (int i = 0; i < ROOST_PARTICLES; i++) ASSERT_TRUE(roost_spawn(at, up, &type));
  EXPECT_FALSE(roost_spawn(at, up, &type));  // all 2000 flying: ignored
  EXPECT_EQ(roost_active_count(), ROOST_PARTICLES);
  float bad[3] = {NAN, 0, 0};
  // Reset hides every particle (texture 0) and frees its slot; a NaN start position is then
  // refused.
  roost_particles_reset();
  EXPECT_EQ(billboard_at(0)->texture, 0u);
  EXPECT_FALSE(roost_spawn(bad, up, &type));  // a bike gone wrong throws nothing

  // The one particle in flight is the only billboard carrying texture 7.
  ASSERT_TRUE(roost_spawn(at, up, &type));
  int b = 0;
  for (int i = 0; i < ROOST_PARTICLES; i++)
    if (billboard_at(i)->texture == 7) b = i;
  // One tic by hand: position, velocity with drag, then gravity.
  roost_update();
  const Billboard* bb = billboard_at(b);
  // One tic is 1/128 s: y = 1 + 10/128, size grows 4/128, and alpha drops the whole fade of 2 per
  // tic, 200 to 198.
  EXPECT_NEAR(bb->position[1], 1 + 10 / 128.0, 1e-5);
  EXPECT_NEAR(bb->size, 0.25 + 4 / 128.0, 1e-6);
  EXPECT_EQ(bb->colour[3], 198);
  // Up and down again (about 0.6 s of flight): landed, hidden, free.
  for (int t = 0; t < 200 && roost_active_count(); t++) roost_update();
  EXPECT_EQ(roost_active_count(), 0);
  EXPECT_EQ(bb->texture, 0u);
  // A landed particle's slot can be used again.
  EXPECT_TRUE(roost_spawn(at, up, &type));
}

}  // namespace
