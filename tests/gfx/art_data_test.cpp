// The default data set's pictures: every picture the catalogue, the robot
// roster, the surface tables, the fonts and the HUD name exists and decodes;
// the font sheets mark one glyph per character; and generating the data
// twice gives the same bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bike/bike.h"
#include "core/core.h"
#include "files/files.h"
#include "gfx/gfx.h"
#include "gfx/image.h"

namespace fs = std::filesystem;

namespace {

// Returns all of a file's bytes; a file that cannot be opened gives an empty string.
std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Points DW_HOME at the data set and XDG_DATA_HOME at a scratch folder, so the home folder is kept
// apart from the data, and skips every test when the data set has no font.png.
class ArtData : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    const char* data = std::getenv("DW_DATA_DIR");
    dir = data ? data : std::string(DW_BINARY_DIR) + "/data";
    if (!fs::exists(dir + "/font.png")) GTEST_SKIP() << "no default data set in " << dir;
    std::string home = std::string(DW_BINARY_DIR) + "/test_tmp/art_data_home";
    fs::create_directories(home);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("DW_HOME", dir.c_str(), 1);
    // Forgets the folders worked out before, so the new environment takes effect.
    vfs_shutdown();
  }
  void TearDown() override {
    delete_textures(true);
    vfs_shutdown();
  }
  // Passes when load_image returns pixels and a positive width; a missing or undecodable picture
  // fails with its name.
  void expect_loads(const std::string& name) {
    int w = 0, h = 0;
    EXPECT_NE(load_image(name.c_str(), &w, &h), nullptr) << name;
    EXPECT_GT(w, 0) << name;
  }
};

// The set removes names shared between bike models, leaving 59 distinct textures.
TEST_F(ArtData, EveryNamedPictureLoads) {
  std::set<std::string> names;
  for (int i = 0; i < BIKE_MODEL_COUNT; i++) {
    const BikeModel* m = bike_model(i);
    for (int f : {BIKE_FILE_BIKE_TEXTURE, BIKE_FILE_WHEEL_TEXTURE, BIKE_FILE_HEAD_TEXTURE, BIKE_FILE_BODY_TEXTURE})
      names.insert(m->files[f]);
  }
  EXPECT_EQ(names.size(), 59u);
  // The robot roster's alternatives.
  for (const char* alt : {"rider_body-alt1", "rider_body-alt2", "rider_body-alt3", "rider_head-alt1",
                          "rider_head-alt2", "rider_head-alt3", "cr125-alt1", "crf250-alt1", "crf250-alt2",
                          "kx125-alt1", "kx250f-alt1", "kx250f-alt2", "rm125-alt1", "rmz250-alt1", "rmz250-alt2",
                          "yz125-alt1", "yz250f-alt1", "yz250f-alt2", "wheels-alt1", "wheels-alt2"})
    names.insert(std::string("@") + alt + ".png");
  // Every texture of every track's surface table.
  for (const auto& track : fs::directory_iterator(dir + "/tracks")) {
    // tileinfo is read as whitespace-separated words, and the word after each "texture" is taken
    // as a picture name.
    std::istringstream tileinfo(slurp(track.path() / "tileinfo"));
    std::string key, value;
    while (tileinfo >> key)
      if (key == "texture" && tileinfo >> value) names.insert(value);
  }
  for (const char* other : {"@font.png", "@numbers.png", "@numbers-condensed.png", "@tach.png", "@shifter.png",
                            "@pitboard.png", "@title.png", "@roost.png", "@colors/white.png", "@sky-n.ppm",
                            "@sky-e.ppm", "@sky-s.ppm", "@sky-w.ppm", "@sky-u.ppm", "@sky-env.ppm"})
    names.insert(other);
  // 59 + 20 + 5 + 15 = 99, so at least five track textures must add names the set does not already
  // hold.
  EXPECT_GE(names.size(), 59u + 20 + 5 + 15);
  for (const std::string& n : names) expect_loads(n);
}

// read_png returns null on success and hands back the picture's text; both number plate tags must
// hold three comma-separated reals.
TEST_F(ArtData, BikeGraphicsCarryNumberPlateColours) {
  for (const char* name : {"yz250fv2014.png", "crf250-alt1.png", "450sxfv2016.png"}) {
    std::string bytes = slurp(fs::path(dir) / name);
    Picture p{};
    char* info = nullptr;
    ASSERT_EQ(read_png((const uint8_t*)bytes.data(), bytes.size(), &p, &info), nullptr) << name;
    ASSERT_NE(info, nullptr) << name;
    float r, g, b;
    const char* bg = std::strstr(info, "[numberbackground:");
    const char* fg = std::strstr(info, "[numberforeground:");
    ASSERT_TRUE(bg && fg) << info;
    // 18 is the length of "[numberbackground:", and of "[numberforeground:", so the scan starts at
    // the first number.
    EXPECT_EQ(std::sscanf(bg + 18, "%f,%f,%f", &r, &g, &b), 3) << info;
    EXPECT_EQ(std::sscanf(fg + 18, "%f,%f,%f", &r, &g, &b), 3) << info;
    mem_free(info);
    picture_free(&p);
  }
}

// Counts glyphs the way the text renderer finds them: bands start at
// separator pixels in column 0; in a band's top row each glyph runs to the
// next separator pixel, and the row is used up when none follows.
int count_glyphs(const Picture& p, int* bands) {
  // A separator is any pixel whose four bytes equal the top-left pixel. Example: a top row S a a S
  // b S a gives a glyph from 0 to 3, one from 3 to 5, then no separator follows 5 and the row ends
  // with 2 glyphs.
  auto sep = [&](int x, int y) { return !std::memcmp(p.pixels + ((size_t)y * p.width + x) * 4, p.pixels, 4); };
  int glyphs = 0;
  *bands = 0;
  for (int top = 0; top < p.height;) {
    (*bands)++;
    for (int x = 0;;) {
      int next = x + 1;
      while (next < p.width && !sep(next, top)) next++;
      if (next >= p.width) break;
      glyphs++;
      x = next;
    }
    int bottom = top + 1;
    while (bottom < p.height && !sep(0, bottom)) bottom++;
    top = bottom;
  }
  return glyphs;
}

// Checks the glyph count of each sheet and that the height divides evenly by the band count.
TEST_F(ArtData, FontSheetsMarkOneGlyphPerCharacter) {
  struct {
    const char* name;
    int glyphs;
  } fonts[] = {{"font.png", 94}, {"numbers.png", 10}, {"numbers-condensed.png", 10}};
  for (auto& f : fonts) {
    std::string bytes = slurp(fs::path(dir) / f.name);
    Picture p{};
    char* info = nullptr;
    ASSERT_EQ(read_png((const uint8_t*)bytes.data(), bytes.size(), &p, &info), nullptr) << f.name;
    ASSERT_EQ(p.depth, 4);
    int bands = 0;
    EXPECT_EQ(count_glyphs(p, &bands), f.glyphs) << f.name;
    EXPECT_EQ(p.height % bands, 0) << f.name << ": bands of equal height";
    mem_free(info);
    picture_free(&p);
  }
}

// Runs dwmkdata twice into separate folders, compares every regular file byte for byte and expects
// at least 100 pictures; the root is removed before and after, so files from earlier runs never
// count.
TEST(ArtGeneration, TwoRunsWriteTheSameBytes) {
  std::string tool = std::string(DW_BINARY_DIR) + "/tools/dwmkdata";
  if (!fs::exists(tool)) GTEST_SKIP() << "dwmkdata is not built";
  fs::path root = fs::path(DW_BINARY_DIR) / "test_tmp" / "art_twice";
  fs::remove_all(root);
  for (const char* run : {"a", "b"})
    ASSERT_EQ(std::system((tool + " " + (root / run).string() + " > /dev/null").c_str()), 0);
  int pictures = 0;
  for (const auto& e : fs::recursive_directory_iterator(root / "a")) {
    if (!e.is_regular_file()) continue;
    fs::path other = root / "b" / fs::relative(e.path(), root / "a");
    EXPECT_EQ(slurp(e.path()), slurp(other)) << e.path();
    std::string ext = e.path().extension().string();
    pictures += ext == ".png" || ext == ".ppm";
  }
  EXPECT_GE(pictures, 100);
  fs::remove_all(root);
}

}  // namespace
