// Track folders through the file system: listing, loading, the track hash,
// bad files, saving, the reset's reload rule and the default tracks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <zlib.h>

#include "core/core.h"
#include "files/files.h"
#include "track/track.h"

namespace fs = std::filesystem;

namespace {

// Creates any missing parent folders first, so one call can put a file deep inside a track folder;
// the truncate mode lets the hash test put back a file's earlier bytes exactly.
void write(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << bytes;
}

// Returns the whole file as raw bytes, NULs included; a file that can't be opened reads as an
// empty string.
std::string read(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Inline heights of exponent 1 (5 x 5): q = 1000 * (c + 2 r).
std::string heights_file(int n = 1, const char* header_tail = ":") {
  // The side is 2^(n+1) + 1 points: n = 1 gives 5, n = 9 gives 1025.
  int dim = (1 << (n + 1)) + 1;
  // The two height numbers span 65.535 ft over 65535 sample steps, so a stored q of 1000 is 1 ft;
  // the default tail ':' puts the raw samples right after the header.
  std::string s = std::to_string(n) + " 2.0 0.0 65.535 " + header_tail;
  for (int r = 0; r < dim; r++)
    for (int c = 0; c < dim; c++) {
      // Largest value at c = r = 4 is 12000, well inside 16 bits; as height this is c + 2r ft, so
      // grid point (2, 1), at x 4 ft and z 2 ft with spacing 2, is 4 ft.
      int q = 1000 * (c + 2 * r);
      // Each sample is two bytes, low byte first.
      s += (char)(q & 255);
      s += (char)(q >> 8);
    }
  return s;
}

// Every sample byte is 100; magic "P5" with one channel gives a grey PGM instead of a colour PPM.
std::string ppm(int w, int h, const char* magic = "P6", int channels = 3) {
  std::string s = std::string(magic) + "\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  s.append((size_t)w * h * channels, (char)100);
  return s;
}

// The signature and header chunk of a 16-bit grey PNG of w x h, no data.
std::string png_header(uint32_t w, uint32_t h) {
  // PNG stores lengths and sizes as big-endian 32-bit numbers.
  auto be32 = [](uint32_t v) {
    return std::string{(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
  };
  // The 13 data bytes after width and height are bit depth 16, grey colour type, and zero
  // compression, filter and interlace.
  std::string chunk = "IHDR" + be32(w) + be32(h) + std::string("\x10\0\0\0\0", 5);
  // The CRC covers the chunk type and its data, not the length field.
  uLong crc = crc32(0, (const Bytef*)chunk.data(), (uInt)chunk.size());
  // Signature, length, chunk and CRC form a well-formed header with no image data after it.
  return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + chunk + be32((uint32_t)crc);
}

// Isolated home folder and data folder for each test.
struct TrackFiles : ::testing::Test {
  // Data is where tracks are read from (DW_HOME); home, inside the XDG folder, is where saves are
  // expected to land.
  fs::path root, data, home;

  void SetUp() override {
    // The test's own name in the path keeps tests from seeing each other's files.
    root = fs::path(DW_BINARY_DIR) / "track_test_tmp" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Clears files left by an earlier run of the same test.
    fs::remove_all(root);
    data = root / "data";
    home = root / "xdg" / "Dirtwave";
    fs::create_directories(data);
    // Both variables are set before vfs_shutdown, so the next file access runs with this test's
    // folders.
    setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
    setenv("DW_HOME", data.c_str(), 1);
    vfs_shutdown();
    // Emptied so console_has only finds lines written by this test.
    console_clear();
  }
  void TearDown() override {
    // The track and terrain are globals shared by every test, so each is emptied here, and
    // force_reload is cleared so it can't carry into the next test.
    if (track.loaded) track_unload();
    track_list_free();
    terrain_free();
    track.force_reload = false;
    vfs_shutdown();
  }

  // A complete small track: sloped heights, shading, two surfaces, tile map.
  fs::path make_track(const std::string& name) {
    // The 5 x 5 heights at 2 ft spacing give an 8 ft world; the shading image matches the grid's 5
    // x 5, and the 4-byte tile map is 2 x 2 tiles of surfaces 0, 1, 1, 0.
    fs::path t = data / "tracks" / name;
    write(t / "terrain.hf", heights_file());
    write(t / "shading.ppm", ppm(5, 5));
    write(t / "tileinfo", "name dirt\nfriction 1 0\naddtile\nname grass\naddtile\n");
    write(t / "tilemap", std::string("\0\1\1\0", 4));
    write(t / "timing_gates", "checkpoints:\n4 [1 0 1] [1 0 0]\n");
    write(t / "desc", name + " track\n");
    return t;
  }

  bool load(const std::string& name, bool multiplayer = false) {
    return track_select_and_load(("tracks/" + name).c_str(), multiplayer);
  }

  // Looks back through the 50 most recent console lines, newest first by age.
  bool console_has(const std::string& text) {
    for (int age = 0; age < 50; age++)
      if (std::string(console_line(age)).find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(TrackFiles, ListIsSortedByLongNameIgnoringCase) {
  write(data / "tracks/a/terrain.hf", "x");
  // Only the first line names the track and its carriage return is dropped, giving "beta".
  write(data / "tracks/a/desc", "beta\r\nsecond line");
  write(data / "tracks/b/terrain.hf.gz", "x");
  write(data / "tracks/b/desc", "Alpha");
  write(data / "tracks/c/terrain.hf", "x");  // no desc: the folder is the name
  write(data / "tracks/d/terrain.hf", "x");
  write(data / "tracks/d/terrain.hf.gz", "x");  // listed once
  // The name stops at the NUL byte, giving "alphabet".
  write(data / "tracks/d/desc", std::string("alphabet\0junk", 13));
  write(data / "tracks/e/terrain.hfx", "x");  // not a terrain file
  ASSERT_TRUE(track_list_scan());
  std::vector<std::string> names;
  for (int i = 0; i < track.count; i++) names.push_back(track.list[i].long_name);
  // Case is ignored, so "Alpha" comes before its extension "alphabet" and "beta" follows both;
  // folder c, without a desc, sorts by its folder path.
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "alphabet", "beta", "tracks/c"}));
  EXPECT_STREQ(track.list[0].folder, "tracks/b");
}

TEST_F(TrackFiles, NoTerrainMeansNoTracks) {
  write(data / "readme.txt", "x");
  // A data folder with no track folder at all makes the scan fail and leaves an empty list.
  EXPECT_FALSE(track_list_scan());
  EXPECT_EQ(track.count, 0);
}

TEST_F(TrackFiles, LoadReadsEveryPart) {
  make_track("slope");
  ASSERT_TRUE(load("slope"));
  EXPECT_TRUE(track.loaded);
  EXPECT_EQ(terrain.dim, 5);
  EXPECT_FLOAT_EQ(terrain.spacing, 2.0f);
  // q = 1000 (c + 2 r) with a range of 65.535 over 65535: 1 ft per 1000.
  EXPECT_NEAR(terrain_height(4.0f, 2.0f), 2.0f + 2.0f, 1e-4f);
  EXPECT_NEAR(terrain_height(3.0f, 1.0f), 1.5f + 1.0f, 1e-4f);
  EXPECT_EQ(terrain.surface_count, 2);
  EXPECT_STREQ(terrain.surfaces[1].name, "grass");
  EXPECT_EQ(surface_at(0.5f, 0.5f), 0);
  EXPECT_EQ(surface_at(5.0f, 0.5f), 1);
  EXPECT_EQ(terrain.shading[0], 50);  // shading.ppm is halved
  EXPECT_EQ(terrain.shadow[0], 0);    // no shadows.pgm: all lit
  EXPECT_STREQ(track.long_name, "tracks/slope");  // not in the (unscanned) list
  // Loading leaves the terrain file on disk.
  EXPECT_NE(read(data / "tracks/slope/terrain.hf").size(), 0u);
}

TEST_F(TrackFiles, HashFollowsExactlyTheDefiningFiles) {
  fs::path t = make_track("h");
  write(t / "statues", "statue list\n");
  write(t / "lighting", "sun 1 1 1\n");
  // force_reload is needed before each load, because loading the track already loaded otherwise
  // keeps it as it is.
  auto hash = [&]() {
    track.force_reload = true;
    EXPECT_TRUE(load("h"));
    // The hash is 20 raw bytes.
    return std::string((const char*)track.hash, 20);
  };
  std::string base = hash();
  struct Case {
    const char* file;
    std::string bytes;
    bool changes;
  } cases[] = {
      {"tileinfo", "name dirt\nfriction 1 0\naddtile\nname grass \naddtile\n", true},
      {"tilemap", std::string("\0\1\1\1", 4), true},
      {"timing_gates", "checkpoints:\n5 [1 0 1] [1 0 0]\n", true},
      {"statues", "statue list!\n", true},
      {"texturelist", "dirt.png\n", true},
      {"terrain.png", "not really a png", true},
      {"lighting", "sun 1 2 1\n", false},
      {"billboards", "tree\n", false},
      {"cameras", "camera\n", false},
      {"desc", "renamed\n", false},
  };
  for (const Case& k : cases) {
    // The earlier bytes are kept so the file can be restored; files that didn't exist, texturelist
    // and terrain.png, are removed again instead.
    std::string before = fs::exists(t / k.file) ? read(t / k.file) : std::string();
    bool existed = fs::exists(t / k.file);
    write(t / k.file, k.bytes);
    EXPECT_EQ(hash() != base, k.changes) << k.file;
    if (existed)
      write(t / k.file, before);
    else
      fs::remove(t / k.file);
    // With the bytes restored the hash returns to the base value, even though the file was
    // rewritten.
    EXPECT_EQ(hash(), base) << k.file;
  }
}

TEST_F(TrackFiles, BadFilesFailCleanly) {
  struct Case {
    const char* file;
    std::string bytes;  // "" removes the file
    const char* message;
  } cases[] = {
      {"terrain.hf", "", "Can't open '@tracks/bad/terrain.hf'"},
      {"terrain.hf", "1 2.0\n", "Bad height field parameters"},
      {"terrain.hf", "1 2.0 0 1 :\x01\x02", "Error reading heights"},
      {"terrain.hf", "40 2.0 0 1 :", "Bad height field parameters"},
      {"terrain.hf", "1 -2.0 0 1 :", "Bad height field parameters"},
      // Numbers that are finite but make the ground queries overflow.
      {"terrain.hf", "1 1e38 0 1 :", "Bad height field parameters: spacing"},
      {"terrain.hf", "1 1e-30 0 1 :", "Bad height field parameters: spacing"},
      {"terrain.hf", "1 2.0 -3e38 3e38 :", "Bad height field parameters: heights"},
      {"terrain.hf", "1 2.0 0 1e30 :", "Bad height field parameters: heights"},
      {"terrain.hf", "1 2.0 nan 1 :", "Bad height field parameters"},
      // The largest grid in a few bytes is refused before it is allocated.
      {"terrain.hf", "12 2.0 0 1 :\x01\x02", "Height field shorter than its samples"},
      // Heights from terrain.png: a missing or damaged image fails the load.
      {"terrain.hf", "1 2.0 0 1\n", "Can't read '@tracks/bad/terrain.png'"},
      {"terrain.png", "not a png", "Can't read '@tracks/bad/terrain.png'"},
      {"terrain.png", png_header(65536, 65536), "Can't read '@tracks/bad/terrain.png'"},
      {"shading.ppm", "P6\n16000 16000\n255\nxx", "Error reading shading"},
      {"tileinfo", "friction 1 0\n", "No surfaces in '@tracks/bad/tileinfo'"},
      {"shading.ppm", "", "Error reading shading"},
      {"shading.ppm", ppm(3, 3), "Bad shading dimensions (3x3)"},
      {"shading.ppm", "P6\n5 5\n255\nshort", "Error reading shading"},
      {"shadows.pgm", ppm(4, 5, "P5", 1), ""},
      {"shadows.pgm", "P5\n5 5\n255\n", "Error reading shadows"},
      {"tilemap", "", "Can't open '@tracks/bad/tilemap'"},
      {"tilemap", std::string("\0\1\1", 3), "Bad tilemap size"},
      {"tilemap", std::string("\0\1\1\0\0", 5), "Bad tilemap size"},
      {"tileinfo", "", "Can't open '@tracks/bad/texturelist'"},
  };
  for (const Case& k : cases) {
    // Each case starts from a complete track and breaks exactly one file.
    fs::path t = make_track("bad");
    if (k.bytes.empty())
      fs::remove(t / k.file);
    else
      write(t / k.file, k.bytes);
    // An image of heights is read only when terrain.hf has no samples.
    if (std::string(k.file) == "terrain.png") write(t / "terrain.hf", "1 2.0 0 1\n");
    console_clear();
    // A failed load must leave nothing behind: no track, no folder, no terrain.
    EXPECT_FALSE(load("bad")) << k.file << " " << k.message;
    EXPECT_FALSE(track.loaded);
    EXPECT_EQ(track.folder, nullptr);
    EXPECT_FALSE(terrain_loaded());
    // An empty message, as for the shadows of the wrong size, checks only that loading fails.
    if (k.message[0]) {
      EXPECT_TRUE(console_has(k.message)) << k.message;
    }
    // Removes the whole folder because make_track rewrites only its own files, and a shadows.pgm
    // or terrain.png from one case would otherwise stay for the next.
    fs::remove_all(t);
  }
}

// Erode values that would divide by zero are named once, when the track
// loads, with how many surfaces have them.
TEST_F(TrackFiles, ErodeValuesDividingByZeroWarnOnceAtLoad) {
  fs::path t = make_track("spin");
  // Dirt's equal on and off speeds and mud's zero radius make the two surfaces counted in the
  // warning.
  write(t / "tileinfo", "name dirt\nerode_on_speed 10\nerode_off_speed 10\naddtile\nname mud\nerode_radius 0\naddtile\n");
  ASSERT_TRUE(load("spin"));
  int warnings = 0;
  // Scans every console line and counts only lines that begin with dirt's warning, so a repeat
  // would make the count 2.
  for (int age = 0; age < CONSOLE_LINES; age++)
    if (std::string(console_line(age)).find("tileinfo warning: surface 'dirt' has erode_on_speed") == 0) warnings++;
  EXPECT_EQ(warnings, 1);
  EXPECT_TRUE(console_has("(2 surfaces)"));
}

TEST_F(TrackFiles, TexturelistStandsInForTileinfo) {
  fs::path t = make_track("old");
  fs::remove(t / "tileinfo");
  // The first line gives three numbers before its picture name and the second gives none; two
  // surfaces are expected either way.
  write(t / "texturelist", "0.5 1 2 dirt.png\ngrass.png\n");
  ASSERT_TRUE(load("old"));
  EXPECT_EQ(terrain.surface_count, 2);
  EXPECT_FLOAT_EQ(surface_friction(surface_get(0), 0, 100.0f), 0.5f);
}

TEST_F(TrackFiles, OutOfRangeTilesUseTheLastSurface) {
  fs::path t = make_track("tiles");
  // With only surfaces 0 and 1 defined, bytes 7 and 255 are both expected to become 1.
  write(t / "tilemap", std::string("\0\7\1\xff", 4));
  ASSERT_TRUE(load("tiles"));
  EXPECT_EQ(terrain.tilemap[1], 1);
  EXPECT_EQ(terrain.tilemap[3], 1);
}

TEST_F(TrackFiles, SaveAndReloadKeepsHeights) {
  make_track("edit");
  ASSERT_TRUE(load("edit"));
  terrain_set_height(2, 2, 9.25f);
  terrain_set_height(0, 4, -3.5f);
  // All 25 points of the 5 x 5 grid.
  std::vector<float> before(terrain.heights, terrain.heights + 25);
  // Saved heights come back within one step of the height range split into 65535, plus a little
  // slack.
  float tolerance = (terrain.max_height - terrain.min_height) / 65535.0f + 1e-5f;
  ASSERT_TRUE(terrain_save(track.folder));
  // The save lands in the home folder, which takes priority over the data.
  EXPECT_TRUE(fs::exists(home / "tracks/edit/terrain.png"));
  EXPECT_TRUE(fs::exists(home / "tracks/edit/shadingx2.ppm"));
  EXPECT_EQ(read(home / "tracks/edit/tilemap"), std::string("\0\1\1\0", 4));
  // Without this, loading the same track keeps the edited heights in memory and the file is never
  // read.
  track_force_reload();
  ASSERT_TRUE(load("edit"));
  for (int i = 0; i < 25; i++) EXPECT_NEAR(terrain.heights[i], before[i], tolerance) << i;
  // A fresh load clears the edit marks.
  EXPECT_EQ(terrain.modified, 0u);
}

TEST_F(TrackFiles, ResetReloadsOnlyWhenItMust) {
  make_track("one");
  make_track("two");
  ASSERT_TRUE(load("one"));
  terrain_set_height(1, 1, 5.0f);  // marks the loaded terrain
  // Reloading the same track keeps the loaded terrain, edits included.
  ASSERT_TRUE(load("one"));
  EXPECT_NE(terrain.modified, 0u) << "same track reloaded";
  // A different track is always read from its files.
  ASSERT_TRUE(load("two"));
  EXPECT_EQ(terrain.modified, 0u);
  terrain_set_height(1, 1, 5.0f);
  track_force_reload();
  EXPECT_TRUE(console_has("Track will be reloaded on next restart"));
  // A forced reload reads the same track again and clears the request.
  ASSERT_TRUE(load("two"));
  EXPECT_EQ(terrain.modified, 0u);
  EXPECT_FALSE(track.force_reload);
  terrain_set_height(1, 1, 5.0f);
  // A multiplayer load reloads the same track anyway and locks editing; the next single-player
  // load unlocks it.
  ASSERT_TRUE(load("two", true));  // a multiplayer race always reloads, locked
  EXPECT_EQ(terrain.modified, 0u);
  EXPECT_TRUE(terrain.edit_lock);
  ASSERT_TRUE(load("two"));
  EXPECT_FALSE(terrain.edit_lock);
}

TEST_F(TrackFiles, TrackinfoFile) {
  // Nothing is written, not even the home tracks folder, while no track is loaded.
  EXPECT_FALSE(trackinfo_save());  // no track loaded: nothing written
  EXPECT_FALSE(fs::exists(home / "tracks"));
  make_track("info");
  write(data / "tracks/info/desc", "Info Track\n");
  // Scanning first gives the long name from desc; an unlisted track is named by its folder path.
  ASSERT_TRUE(track_list_scan());
  ASSERT_TRUE(load("info"));
  ASSERT_TRUE(trackinfo_save());
  std::string text = read(home / "tracks/info.trackinfo");
  std::string hex;
  // The hash is written as 40 lowercase hex digits.
  for (int i = 0; i < 20; i++) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", track.hash[i]);
    hex += two;
  }
  EXPECT_EQ(text, "dir=tracks/info\nlongname=Info Track\nfirstlap=0\nnormallap=0\ngatecount=0\nhash=" + hex + "\n");
  EXPECT_TRUE(console_has("Track info saved to tracks/info.trackinfo"));
}

// ---------------------------------------------------------------------------
// The generated default tracks
// ---------------------------------------------------------------------------

struct DefaultTracks : ::testing::Test {
  void SetUp() override {
    const char* dir = std::getenv("DW_DATA_DIR");
    // DW_DATA_DIR, when set, overrides the data folder in the build tree.
    std::string data = dir ? dir : std::string(DW_BINARY_DIR) + "/data";
    ASSERT_TRUE(fs::exists(fs::path(data) / "tracks/rabbithill/terrain.hf")) << "run dwmkdata into " << data;
    // One home folder per test: ctest runs the tests of this file at once.
    fs::path xdg = fs::path(DW_BINARY_DIR) / "track_test_tmp" / "default_home" /
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // A fresh home for each test because the tests of this file run side by side.
    fs::remove_all(xdg);
    setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    setenv("DW_HOME", data.c_str(), 1);
    vfs_shutdown();
  }
  void TearDown() override {
    if (track.loaded) track_unload();
    track_list_free();
    vfs_shutdown();
  }
};

TEST_F(DefaultTracks, RabbitHillIsARideableCircuit) {
  ASSERT_TRUE(track_list_scan());
  bool listed = false;
  for (int i = 0; i < track.count; i++) listed = listed || std::string(track.list[i].long_name) == "Rabbit Hill";
  EXPECT_TRUE(listed);
  ASSERT_TRUE(track_select_and_load("tracks/rabbithill", false));
  // 1025 points is the height-field side for exponent 9.
  EXPECT_EQ(terrain.dim, 1025);
  // Five surfaces, then 14 transition tiles each from loam to grass and
  // from hard-pack to loam.
  ASSERT_EQ(terrain.surface_count, 5 + 2 * 14);
  // Tile bytes are 0 to 255, so 256 counters cover every possible surface index.
  int used[256] = {};
  for (int i = 0; i < terrain.tiles * terrain.tiles; i++) used[terrain.tilemap[i]]++;
  for (int s = 0; s < 5; s++) EXPECT_GT(used[s], 0) << terrain.surfaces[s].name;
  int transitions = 0;
  for (int s = 5; s < terrain.surface_count; s++) transitions += used[s];
  EXPECT_GT(transitions, 1000);
  // Borders run through the transition tiles: where one meets a neighbour,
  // the corners they share show the same surface (the rare cell where three
  // surfaces meet keeps a plain surface, hence the small allowance).
  int edges = 0, seams = 0;
  // Corner bits place the corners: 8 is low i and low j, 4 high i and low j, 2 low i and high j, 1
  // high i and high j, which is why the right neighbour's 8 and 2 face this tile's 4 and 1.
  auto corner = [](int i, int j, int bit) {
    return transition_corner(terrain.surfaces[terrain.tilemap[i + terrain.tiles * j]].transition, bit);
  };
  for (int j = 0; j + 1 < terrain.tiles; j++)
    for (int i = 0; i + 1 < terrain.tiles; i++) {
      // Surfaces from index 5 up are the transition tiles; a pair is checked when either tile of
      // it is one.
      bool here = terrain.tilemap[i + terrain.tiles * j] >= 5;
      if (here || terrain.tilemap[i + 1 + terrain.tiles * j] >= 5) {
        edges++;
        seams += corner(i, j, 4) != corner(i + 1, j, 8) || corner(i, j, 1) != corner(i + 1, j, 2);
      }
      if (here || terrain.tilemap[i + terrain.tiles * (j + 1)] >= 5) {
        edges++;
        seams += corner(i, j, 2) != corner(i, j + 1, 8) || corner(i, j, 1) != corner(i, j + 1, 4);
      }
    }
  // Fewer than 1 in 100 checked pairs may disagree at a shared corner.
  EXPECT_LT(seams, edges / 100) << seams << " of " << edges;
  // Track tiles (no grass corner): no step between neighbouring points
  // steeper than a berm's face.
  int steep = 0;
  for (int r = 0; r + 1 < terrain.dim; r++)
    for (int c = 0; c + 1 < terrain.dim; c++) {
      // Each grid point takes the surface of the tile it lies in; a corner value of 3 is treated
      // as grass.
      int32_t code = terrain.surfaces[surface_at(c * terrain.spacing, r * terrain.spacing)].transition;
      bool grass = false;
      for (int bit : {8, 4, 2, 1}) grass = grass || transition_corner(code, bit) == 3;
      if (grass) continue;
      float h = terrain.heights[c + terrain.dim * r];
      // Only the steps to the next point along x and along z are checked, against 1.2 ft.
      if (std::fabs(terrain.heights[c + 1 + terrain.dim * r] - h) > 1.2f ||
          std::fabs(terrain.heights[c + terrain.dim * (r + 1)] - h) > 1.2f)
        steep++;
    }
  EXPECT_EQ(steep, 0);
  // Distinct grip: sand gives less than hard-pack at the same slip.
  EXPECT_LT(surface_friction(surface_get(2), 2, 10.0f), surface_friction(surface_get(0), 2, 10.0f));
}

TEST_F(DefaultTracks, FlatTestTrackUsesInlineHeights) {
  ASSERT_TRUE(track_select_and_load("tracks/flattest", false));
  // 33 points is the height-field side for exponent 4.
  EXPECT_EQ(terrain.dim, 33);
  EXPECT_EQ(terrain_height(10.0f, 10.0f), 0.0f);
  EXPECT_EQ(surface_at(10.0f, 10.0f), 0);
  EXPECT_EQ(surface_at(50.0f, 10.0f), 3);
}

}  // namespace
