// Rabbit Hill's generated scenery: every object file is there and reads
// with the file formats' own scan patterns (checked here by a small reader
// of its own, independent of the game's), every file it names exists and
// decodes, nothing stands on the riding surface (checked against the track's
// tile map), the sky's sun sits where the light comes from, its horizon
// matches the fog, and the flat test track stays bare.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/core.h"
#include "gfx/gfx.h"
#include "gfx/image.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string, which
// the callers then report as empty or unparsable.
std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

struct Vec {
  double x, y, z;
};

// A footprint that must lie on grass: centre and radius (ft).
struct Footprint {
  std::string what;
  double x, z, r;
};

// Each test starts from the data folder and the Rabbit Hill track inside it; if the track's
// terrain.hf is missing, the ASSERT in SetUp ends the test before its body runs.
class RabbitHillDress : public ::testing::Test {
 protected:
  fs::path data, track;
  void SetUp() override {
    // DW_DATA_DIR overrides the build tree's own data folder.
    const char* d = std::getenv("DW_DATA_DIR");
    data = d ? d : std::string(DW_BINARY_DIR) + "/data";
    track = data / "tracks/rabbithill";
    ASSERT_TRUE(fs::exists(track / "terrain.hf")) << "run dwmkdata into " << data;
  }
  std::string text(const char* file) { return slurp(track / file); }
  // "@a/b" names a file below the data folder.
  fs::path file_of(const std::string& name) {
    // The check only records a failure; the first character is dropped either way, so
    // "@tracks/x.png" becomes data/"tracks/x.png".
    EXPECT_EQ(name[0], '@') << name;
    return data / name.substr(1);
  }
  void expect_picture(const std::string& name) {
    std::string bytes = slurp(file_of(name));
    ASSERT_FALSE(bytes.empty()) << name;
    Picture p{};
    char* info = nullptr;
    // The decoder is chosen by the last four characters: ".ppm" goes to the PPM reader, and any
    // other name is read as PNG, which alone fills info.
    const char* error = name.size() > 4 && name.substr(name.size() - 4) == ".ppm"
                            ? read_ppm((const uint8_t*)bytes.data(), bytes.size(), &p)
                            : read_png((const uint8_t*)bytes.data(), bytes.size(), &p, &info);
    EXPECT_EQ(error, nullptr) << name;
    EXPECT_GT(p.width, 0) << name;
    // Powers of two, or the game warns and resamples them.
    EXPECT_EQ(p.width & (p.width - 1), 0) << name;
    EXPECT_EQ(p.height & (p.height - 1), 0) << name;
    mem_free(info);
    picture_free(&p);
  }
};

// Scans records of one pattern off the front of s while they match; the
// pattern ends in %n so the consumed length is known.
template <typename... Args>
bool scan(const char** s, const char* pattern, Args... args) {
  // sscanf's count leaves out %n, so it must equal the number of Args. used stays -1 unless the
  // pattern was matched through to the final %n. At end of input sscanf returns EOF, so the loop
  // stops there.
  int used = -1;
  if (std::sscanf(*s, pattern, args..., &used) < (int)sizeof...(Args) || used < 0) return false;
  *s += used;
  return true;
}

// Lets a test confirm that its scan loop consumed the whole file; only trailing blanks and line
// ends may remain.
bool only_space(const char* s) {
  while (*s == ' ' || *s == '\n' || *s == '\t' || *s == '\r') s++;
  return *s == 0;
}

// A texture name may carry a colour: "#rrggbb#name".
std::string untinted(const std::string& name, bool* tinted) {
  // colour is read only so that the match can be checked; its value is not used.
  unsigned colour;
  int used = -1;
  *tinted = std::sscanf(name.c_str(), "#%6x#%n", &colour, &used) == 1 && used == 8;
  return *tinted ? name.substr(8) : name;
}

// Each billboard record is a bracketed x, height, z, then size, aspect and a picture name that may
// be tinted. The set means each distinct picture is decoded only once.
TEST_F(RabbitHillDress, BillboardsReadToTheEndAndNameTheirPictures) {
  std::string all = text("billboards");
  const char* s = all.c_str();
  float x, h, z, size, aspect;
  char name[1024];
  std::set<std::string> pictures;
  int count = 0, tinted_count = 0;
  // %1023s leaves room in the 1024-byte buffer for the terminator. The trailing " %n" also
  // swallows the whitespace, so the next record starts at its '['.
  while (scan(&s, "[ %f %f %f ] %f %f %1023s %n", &x, &h, &z, &size, &aspect, name)) {
    count++;
    bool tinted;
    pictures.insert(untinted(name, &tinted));
    tinted_count += tinted;
    EXPECT_GT(size, 2.0f);
    EXPECT_GT(aspect, 0.1f);
  }
  // When a record fails to match, s still points at it, and its first 80 characters show where
  // reading stopped.
  EXPECT_TRUE(only_space(s)) << "stopped at: " << std::string(s).substr(0, 80);
  EXPECT_GE(count, 250) << "trees and bushes";
  EXPECT_GT(tinted_count, 0);
  EXPECT_GE(pictures.size(), 4u);
  for (const std::string& p : pictures) expect_picture(p);
}

// A statue record holds a position, a heading, and then the model, texture and collision shape
// names; the shape name "null" stands for none.
TEST_F(RabbitHillDress, StatuesNameModelsShapesAndTexturesThatLoad) {
  std::string all = text("statues");
  const char* s = all.c_str();
  float x, h, z, heading;
  char model[1024], texture[1024], shape[1024];
  std::map<std::string, int> models;
  std::set<std::string> textures, shapes;
  while (scan(&s, "[ %f %f %f ] %f %1023s %1023s %1023s %n", &x, &h, &z, &heading, model, texture, shape)) {
    models[model]++;
    textures.insert(texture);
    if (std::strcmp(shape, "null")) shapes.insert(shape);
    // Headings must stay just beyond ±π, so they are radians within a single turn.
    EXPECT_LT(heading, 3.25f) << "a turned statue, not one that faces the camera";
    EXPECT_GT(heading, -3.25f);
  }
  EXPECT_TRUE(only_space(s)) << "stopped at: " << std::string(s).substr(0, 80);
  // The keys carry the full "@tracks/rabbithill/" prefix, because that is how the file names them.
  for (const char* m : {"hay-bale.qm", "tuff-block.qm", "start-tower.qm", "banner.qm", "camera-stand.qm"})
    EXPECT_GT(models["@tracks/rabbithill/" + std::string(m)], 0) << m;
  EXPECT_GE(models["@tracks/rabbithill/tuff-block.qm"], 30) << "every turn lined";
  EXPECT_EQ(models["@tracks/rabbithill/start-tower.qm"], 1);
  // Reads each model twice: once through the game's parser, and once here by skipping numbers, so
  // that the two triangle totals can be compared.
  for (const auto& [name, n] : models) {
    std::string bytes = slurp(file_of(name));
    Model* m = model_parse(bytes.data(), bytes.size(), name.c_str());
    ASSERT_NE(m, nullptr) << name;
    // No degenerate triangles: the reader keeps every one the file lists.
    int listed = 0, parts = 0;
    std::istringstream in(bytes);
    std::string magic;
    in >> magic;
    float shininess, factor, r, g, b;
    int vertices, triangles;
    // Each part opens with a seven-number header. It is followed by vertices*8 numbers and
    // triangles*3 numbers, which are skipped by reading them into r. The loop ends when no further
    // header can be read.
    while (in >> shininess >> factor >> r >> g >> b >> vertices >> triangles) {
      listed += triangles, parts++;
      for (int k = 0; k < vertices * 8 + triangles * 3; k++) in >> r;
    }
    int kept = 0;
    // Parts are chained through next_part, and every part's count adds to the total.
    for (Model* p = m; p; p = p->next_part) kept += p->triangle_count;
    EXPECT_EQ(kept, listed) << name;
    EXPECT_GT(parts, 0) << name;
    model_free(m);
  }
  for (const std::string& name : shapes) {
    std::string bytes = slurp(file_of(name));
    Shape* sh = shape_parse(bytes.data(), bytes.size(), name.c_str());
    ASSERT_NE(sh, nullptr) << name;
    EXPECT_GT(sh->sphere_count, 0) << name;
    // A sphere's bottom (centre minus radius) may reach at most 0.6 below the model origin. A
    // sphere of radius 2 passes with its centre at 1.5 and fails at 1.3.
    for (int i = 0; i < sh->sphere_count; i++) EXPECT_GE(sh->spheres[i].center[1], sh->spheres[i].radius - 0.6f) << name;
    shape_free(sh);
  }
  for (const std::string& t : textures) expect_picture(t);
}

// Any line containing ':' starts a new section, and only a line that is exactly "checkpoints:"
// turns counting on. Non-empty lines in that section are counted, so "checkpoints:\n1 2\n3
// 4\nfinish:\n5" gives 2.
int timing_gate_count(const std::string& gates) {
  std::istringstream in(gates);
  std::string line;
  bool checkpoints = false;
  int n = 0;
  while (std::getline(in, line)) {
    if (line.find(':') != std::string::npos) checkpoints = line == "checkpoints:";
    else if (checkpoints && !line.empty()) n++;
  }
  return n;
}

// The file has a fixed order: one starter record (start and end positions, size, aspect, walk
// time, five pictures), one finish-flagger record (four pictures), and then any number of marshal
// records, each holding four gate indices and two pictures.
TEST_F(RabbitHillDress, FlaggersAreStarterFinishAndMarshalsAtTheJumps) {
  std::string all = text("flaggers");
  int gates = timing_gate_count(text("timing_gates"));
  // The marshals' gate indices below are checked against this count.
  ASSERT_EQ(gates, 21);
  const char* s = all.c_str();
  float p1[3], p2[3], size, aspect, walk;
  char t[5][1024];
  ASSERT_TRUE(scan(&s, " [ %f %f %f ] [ %f %f %f ] %f %f %f %1023s %1023s %1023s %1023s %1023s %n", &p1[0], &p1[1],
                   &p1[2], &p2[0], &p2[1], &p2[2], &size, &aspect, &walk, t[0], t[1], t[2], t[3], t[4]));
  // He must be off the start before the gate can drop (13 s at the earliest).
  EXPECT_GT(walk, 0.0f);
  EXPECT_LT(6.0f + walk, 13.0f);
  // Both this loop and the loop below check all five names, because the starter record fills t[0]
  // through t[4].
  for (auto& name : t) expect_picture(name);
  float f[3];
  ASSERT_TRUE(scan(&s, " [ %f %f %f ] %f %f %1023s %1023s %1023s %1023s %n", &f[0], &f[1], &f[2], &size, &aspect, t[0],
                   t[1], t[2], t[3]));
  for (int i = 0; i < 4; i++) expect_picture(t[i]);
  // Each marshal record needs a real gate in its first slot, two different gates in its first two
  // slots, and every index in the range -1 to gates-1.
  int corners = 0, g[4];
  float c[3];
  while (scan(&s, " [ %f %f %f ] %f %f %d %d %d %d %1023s %1023s %n", &c[0], &c[1], &c[2], &size, &aspect, &g[0], &g[1],
              &g[2], &g[3], t[0], t[1])) {
    corners++;
    EXPECT_NE(g[0], -1);
    EXPECT_NE(g[0], g[1]) << "watches the gates either side of the jump";
    for (int k : g) EXPECT_TRUE(k >= -1 && k < gates) << k;
    // Only the first marshal's two pictures are decoded.
    if (corners == 1) expect_picture(t[0]), expect_picture(t[1]);
  }
  EXPECT_TRUE(only_space(s)) << "stopped at: " << std::string(s).substr(0, 80);
  EXPECT_GE(corners, 10) << "one at each jump";
}

// A decal record is a ground position without height, then an angle, size, aspect and picture
// name.
TEST_F(RabbitHillDress, DecalsReadToTheEnd) {
  std::string all = text("decals");
  const char* s = all.c_str();
  float x, z, angle, size, aspect;
  char name[1024];
  int count = 0;
  std::set<std::string> pictures;
  while (scan(&s, "[ %f %f ] %f %f %f %1023s %n", &x, &z, &angle, &size, &aspect, name)) {
    count++;
    pictures.insert(name);
    EXPECT_GT(size, 0.0f);
    EXPECT_GT(aspect, 0.0f);
  }
  EXPECT_TRUE(only_space(s));
  EXPECT_GE(count, 6);
  for (const std::string& p : pictures) expect_picture(p);
}

// Lighting: every key known, every value scans with its pattern.
struct Lighting {
  std::map<std::string, std::vector<float>> values;
  std::map<std::string, std::string> names;
  int flares = 0, elements = 0;
};

// Each line splits at its first blank or tab into a key and the rest, and trailing whitespace is
// trimmed. Blank lines are skipped. Every key has its own sscanf pattern, and a mismatch is
// reported against the whole line.
Lighting read_lighting(const std::string& all, std::vector<std::string>* texture_names) {
  Lighting l;
  std::istringstream in(all);
  std::string line;
  // flare_element lines accumulate in pending until a flare_point or flare_vector line closes them
  // as one flare. For example, three element lines followed by flare_point give flares 1 and
  // pending 0.
  int pending = 0;
  while (std::getline(in, line)) {
    size_t k = line.find_first_of(" \t");
    std::string key = line.substr(0, k), value = k == std::string::npos ? "" : line.substr(k);
    while (!value.empty() && std::isspace((unsigned char)value.back())) value.pop_back();
    if (key.empty()) continue;
    float v[6];
    char name[1024];
    if (key == "sun_vector" || key == "sun_color" || key == "ambient" || key == "global_ambient" ||
        key == "flare_point" || key == "flare_vector") {
      EXPECT_EQ(std::sscanf(value.c_str(), " [ %f %f %f ] ", &v[0], &v[1], &v[2]), 3) << line;
      l.values[key] = {v[0], v[1], v[2]};
      // Each closing line must own between 1 and 8 elements; any elements left over at the end are
      // caught after the loop.
      if (key.rfind("flare_", 0) == 0) {
        EXPECT_GT(pending, 0) << "a flare with elements";
        EXPECT_LE(pending, 8);
        l.flares++, pending = 0;
      }
    } else if (key == "fog") {
      EXPECT_EQ(std::sscanf(value.c_str(), " [ %f %f %f ] %f ", &v[0], &v[1], &v[2], &v[3]), 4) << line;
      l.values[key] = {v[0], v[1], v[2], v[3]};
    } else if (key == "near_plane" || key == "far_plane" || key == "dynamic_lighting") {
      EXPECT_EQ(std::sscanf(value.c_str(), "%f", &v[0]), 1) << line;
      l.values[key] = {v[0]};
    } else if (key == "flare_element") {
      EXPECT_EQ(std::sscanf(value.c_str(), " [ %f %f ] [ %f %f %f ] %f %1023s", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                            name),
                7)
          << line;
      // Flare and sky picture names are collected in file order, so duplicates are possible; the
      // caller deduplicates them.
      texture_names->push_back(name);
      pending++, l.elements++;
    } else if (key.rfind("sky_", 0) == 0 && key.size() <= 7) {
      EXPECT_EQ(std::sscanf(value.c_str(), " %1023s", name), 1) << line;
      l.names[key] = name;
      texture_names->push_back(name);
    } else {
      ADD_FAILURE() << "unknown key ends the reading: " << line;
    }
  }
  EXPECT_EQ(pending, 0) << "flare elements after the last flare";
  return l;
}

TEST_F(RabbitHillDress, LightingKeysAndPicturesAreAllThere) {
  std::vector<std::string> names;
  Lighting l = read_lighting(text("lighting"), &names);
  for (const char* key : {"sun_vector", "sun_color", "ambient", "global_ambient", "fog", "near_plane", "far_plane"})
    EXPECT_EQ(l.values.count(key), 1u) << key;
  for (const char* key : {"sky_n", "sky_e", "sky_s", "sky_w", "sky_u", "sky_env"}) EXPECT_EQ(l.names.count(key), 1u) << key;
  EXPECT_EQ(l.flares, 1);
  // The far plane is read without its count being checked first; if the key were missing, indexing
  // [0] would have no element to read.
  float near = l.values["near_plane"][0], far = l.values["far_plane"][0];
  EXPECT_GE(near, 1.0f / 1024);
  EXPECT_LE(near, 0.875f);
  // The far plane must reach past the track's far corner from any corner.
  EXPECT_GT(far, 1024 * std::sqrt(2.0f));
  float density = l.values["fog"][3];
  EXPECT_GT(density, 0.0f);
  // The far side of the track still shows through the haze.
  EXPECT_GT(std::exp(-density * 1024), 0.4f);
  std::set<std::string> unique(names.begin(), names.end());
  for (const std::string& n : unique) expect_picture(n);
}

// Gate lines collect in pending, and the next addcamera line claims them. For example, "gate 3 4"
// followed by "addcamera 10 20 30" sets table[3] and table[4] to camera 0. If a gate is listed
// again later, the later camera wins.
TEST_F(RabbitHillDress, CamerasShowEveryGate) {
  std::istringstream in(text("cameras"));
  std::string line;
  int cameras = 0, gates = timing_gate_count(text("timing_gates"));
  // table covers gate numbers 0 to 255, which is the range the gate lines accept.
  std::vector<int> table(256, -1), pending;
  while (std::getline(in, line)) {
    float x, h, z, v;
    if (std::sscanf(line.c_str(), "addcamera %f %f %f", &x, &h, &z) == 3) {
      EXPECT_GT(h, 4.0f) << "looking down on the riders";
      for (int g : pending) table[g] = cameras;
      pending.clear();
      cameras++;
    } else if (std::sscanf(line.c_str(), "fov %f", &v) == 1) {
      EXPECT_TRUE(v > 10 && v < 120) << v;
    } else if (std::sscanf(line.c_str(), "autofovsize %f", &v) == 1) {
      EXPECT_GE(v, 0);
    } else if (line.rfind("gate", 0) == 0 && (line.size() == 4 || std::isspace((unsigned char)line[4]))) {
      std::istringstream list(line.substr(4));
      int g;
      while (list >> g && g >= 0 && g <= 255) pending.push_back(g);
      // A non-numeric or negative token stops the list before the end of the line, and the eof
      // check reports that.
      EXPECT_TRUE(list.eof()) << line;
    } else {
      EXPECT_TRUE(line.empty()) << "unknown line: " << line;
    }
  }
  EXPECT_TRUE(pending.empty()) << "gates after the last camera";
  EXPECT_GE(cameras, 6);
  for (int g = 0; g < gates; g++) EXPECT_GE(table[g], 0) << "gate " << g << " has no camera";
}

// The tile map says where the riding surface is: everything but grass
// (the fourth surface of the table) is track, shoulder or pad.
class Tiles {
 public:
  // The tile map holds one byte per tile in a square grid, so its side is the square root of its
  // size: 262144 bytes gives 512. Each "name" line in tileinfo adds one name, in order, so a tile
  // byte indexes names_.
  explicit Tiles(const fs::path& track) {
    map_ = slurp(track / "tilemap");
    side_ = (int)std::lround(std::sqrt((double)map_.size()));
    std::istringstream info(slurp(track / "tileinfo"));
    std::string key, value;
    // getline takes the rest of the line after the key, including its leading space, which
    // substr(1) then drops.
    while (info >> key && std::getline(info, value))
      if (key == "name") names_.push_back(value.substr(1));
  }
  int side() const { return side_; }
  // The surface under a point; tiles are 2 ft square from the origin.
  const std::string& name(double x, double z) const {
    static const std::string outside = "outside";
    // floor keeps negative coordinates out of the map: x = -0.1 gives i = -1, which is outside,
    // while x = 3.9 gives i = 1.
    int i = (int)std::floor(x / 2), j = (int)std::floor(z / 2);
    if (i < 0 || j < 0 || i >= side_ || j >= side_) return outside;
    // Rows run along z. at() throws if a tile byte is beyond the list of names.
    return names_.at((unsigned char)map_[(size_t)i + (size_t)side_ * j]);
  }
  // The first non-grass place in a disc, or "".
  std::string off_grass(double x, double z, double r) const {
    // Samples the disc on a 0.5 ft grid, starting at -r. For r = 1 that gives 13 points. "outside"
    // also counts as off grass.
    for (double dz = -r; dz <= r; dz += 0.5)
      for (double dx = -r; dx <= r; dx += 0.5)
        if (dx * dx + dz * dz <= r * r) {
          const std::string& n = name(x + dx, z + dz);
          if (n != "grass") return n + " at " + std::to_string(x + dx) + ", " + std::to_string(z + dz);
        }
    return "";
  }

 private:
  std::string map_;
  int side_;
  std::vector<std::string> names_;
};

// Largest horizontal distance of a model's vertices from its origin.
double model_reach(const std::string& bytes) {
  Model* m = model_parse(bytes.data(), bytes.size(), "reach");
  double reach = 0;
  for (Model* p = m; p; p = p->next_part)
    for (int v = 0; v < p->vertex_count; v++)
      reach = std::max(reach, std::hypot((double)p->positions[3 * v], (double)p->positions[3 * v + 2]));
  model_free(m);
  return reach;
}

TEST_F(RabbitHillDress, NothingStandsOnTheRidingSurface) {
  Tiles tiles(track);
  // 512 tiles of 2 ft is 1024 ft a side, the size the lighting checks assume.
  ASSERT_EQ(tiles.side(), 512);
  std::vector<Footprint> feet;
  {
    std::string all = text("billboards");
    const char* s = all.c_str();
    float x, h, z, size, aspect;
    char name[1024];
    while (scan(&s, "[ %f %f %f ] %f %f %1023s %n", &x, &h, &z, &size, &aspect, name))
      feet.push_back({std::string("billboard ") + name, x, z, 1.0});
  }
  {
    std::string all = text("statues");
    const char* s = all.c_str();
    float x, h, z, heading;
    char model[1024], texture[1024], shape[1024];
    std::map<std::string, double> reach;
    while (scan(&s, "[ %f %f %f ] %f %1023s %1023s %1023s %n", &x, &h, &z, &heading, model, texture, shape)) {
      // Each model is read once and then cached by name.
      if (!reach.count(model)) reach[model] = model_reach(slurp(file_of(model)));
      feet.push_back({std::string("statue ") + model, x, z, reach[model]});
    }
  }
  {
    std::string all = text("flaggers");
    const char* s = all.c_str();
    float p1[3], p2[3], size, aspect, walk, c[3];
    int g[4];
    char t[5][1024];
    ASSERT_TRUE(scan(&s, " [ %f %f %f ] [ %f %f %f ] %f %f %f %1023s %1023s %1023s %1023s %1023s %n", &p1[0], &p1[1],
                     &p1[2], &p2[0], &p2[1], &p2[2], &size, &aspect, &walk, t[0], t[1], t[2], t[3], t[4]));
    // The starter holds his board in front of the gate before the start
    // and walks off it; only where he ends up must be clear.
    EXPECT_NE(tiles.name(p1[0], p1[2]), "grass");
    feet.push_back({"starter after his walk", p2[0], p2[2], 1.0});
    ASSERT_TRUE(scan(&s, " [ %f %f %f ] %f %f %1023s %1023s %1023s %1023s %n", &c[0], &c[1], &c[2], &size, &aspect, t[0],
                     t[1], t[2], t[3]));
    feet.push_back({"finish flagger", c[0], c[2], 1.0});
    while (scan(&s, " [ %f %f %f ] %f %f %d %d %d %d %1023s %1023s %n", &c[0], &c[1], &c[2], &size, &aspect, &g[0], &g[1],
                &g[2], &g[3], t[0], t[1]))
      feet.push_back({"marshal", c[0], c[2], 1.0});
  }
  {
    std::istringstream in(text("cameras"));
    std::string line;
    float x, h, z;
    while (std::getline(in, line))
      if (std::sscanf(line.c_str(), "addcamera %f %f %f", &x, &h, &z) == 3) feet.push_back({"camera", x, z, 1.0});
  }
  EXPECT_GT(feet.size(), 400u);
  int bad = 0;
  for (const Footprint& f : feet) {
    std::string hit = tiles.off_grass(f.x, f.z, f.r);
    // Every failure is counted in bad, but only the first 20 are printed.
    if (!hit.empty() && bad++ < 20) ADD_FAILURE() << f.what << " (radius " << f.r << ") stands on " << hit;
  }
  EXPECT_EQ(bad, 0);
}

// Directions through the pixels of a face, as the sky cube is laid out:
// north looks along -z with east on its right; up has north at its top.
Vec face_direction(int face, double u, double v) {
  switch (face) {
    case 0: return {u, -v, -1};
    case 1: return {1, -v, u};
    case 2: return {-u, -v, 1};
    case 3: return {-1, -v, -u};
    default: return {u, 1, v};
  }
}

// Averages the unit directions of the sun pixels across five faces and compares the result with
// sun_vector. It also compares the mean colour of a thin band just below the horizon with the fog
// colour.
TEST_F(RabbitHillDress, SkySunIsWhereTheLightComesFromAndTheHorizonIsTheFog) {
  std::vector<std::string> names;
  Lighting l = read_lighting(text("lighting"), &names);
  const char* keys[5] = {"sky_n", "sky_e", "sky_s", "sky_w", "sky_u"};
  Vec sun{0, 0, 0};
  double horizon[3] = {0, 0, 0};
  int bright = 0, haze = 0;
  for (int f = 0; f < 5; f++) {
    std::string bytes = slurp(file_of(l.names[keys[f]]));
    Picture p{};
    // Only the PPM reader is used here, so the sky faces must be PPM files.
    ASSERT_EQ(read_ppm((const uint8_t*)bytes.data(), bytes.size(), &p), nullptr) << keys[f];
    ASSERT_EQ(p.width, p.height);
    for (int j = 0; j < p.height; j++)
      for (int i = 0; i < p.width; i++) {
        // depth is the number of bytes per pixel, and rows are stored one after another.
        const uint8_t* px = p.pixels + ((size_t)j * p.width + i) * p.depth;
        // Maps pixel centres into (-1, 1): on a 256-pixel face, i = 0 gives 0.5/256·2 − 1 ≈
        // −0.996.
        Vec d = face_direction(f, (i + 0.5) / p.width * 2 - 1, (j + 0.5) / p.height * 2 - 1);
        double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // The sun disc is the only near-white sky (lit clouds stay below
        // 253); the lens flare needs 224 or more in every channel there.
        if (px[0] >= 254 && px[1] >= 254 && px[2] >= 224) sun = {sun.x + d.x / len, sun.y + d.y / len, sun.z + d.z / len}, bright++;
        // Just below the horizon, where the farthest ground meets the sky.
        double elevation = std::asin(d.y / len);
        // The band runs from -0.01 to -0.002 rad (about -0.57° to -0.11°), on the four side faces
        // only.
        if (f < 4 && elevation < -0.002 && elevation > -0.01)
          horizon[0] += px[0], horizon[1] += px[1], horizon[2] += px[2], haze++;
      }
    picture_free(&p);
  }
  ASSERT_GT(bright, 10) << "a sun disc";
  const std::vector<float>& light = l.values["sun_vector"];
  double ll = std::sqrt(light[0] * light[0] + light[1] * light[1] + light[2] * light[2]);
  double sl = std::sqrt(sun.x * sun.x + sun.y * sun.y + sun.z * sun.z);
  double cosine = (sun.x * light[0] + sun.y * light[1] + sun.z * light[2]) / (ll * sl);
  // cos 2° ≈ 0.99939. Summing the unit vectors weights every sun pixel equally.
  EXPECT_GT(cosine, std::cos(2.0 * M_PI / 180)) << "the sun stands within 2 degrees of the light";
  ASSERT_GT(haze, 100);
  // The fog colour is in 0 to 1, so each mean channel is scaled by 1/255, and the tolerance is 12
  // levels.
  for (int k = 0; k < 3; k++) EXPECT_NEAR(horizon[k] / haze / 255, l.values["fog"][k], 12.0 / 255) << "channel " << k;
}

// Each of these pictures must be RGBA, with transparent top corners, more than two solid pixels in
// the middle half of the bottom row, and more than a twentieth of all pixels opaque.
TEST_F(RabbitHillDress, PlantsAndPeopleStandOnTheirPicturesFootAgainstClearSky) {
  std::vector<std::string> pictures;
  for (const char* t : {"tree-oak.png", "tree-fir.png", "tree-birch.png", "bush-round.png", "bush-broom.png",
                        "starter-board.png", "finish-chequered.png", "marshal-wave.png"})
    pictures.push_back(t);
  for (const std::string& name : pictures) {
    std::string bytes = slurp(track / name);
    Picture p{};
    char* info = nullptr;
    ASSERT_EQ(read_png((const uint8_t*)bytes.data(), bytes.size(), &p, &info), nullptr) << name;
    ASSERT_EQ(p.depth, 4) << name;
    auto alpha = [&](int x, int y) { return p.pixels[((size_t)y * p.width + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0) << name;
    EXPECT_EQ(alpha(p.width - 1, 0), 0) << name;
    // Something solid on the bottom row, near the middle: the billboard's
    // foot is the picture's bottom edge.
    int solid = 0;
    // For a 256-wide picture this scans columns 64 to 191, and alpha above 200 counts as solid.
    for (int x = p.width / 4; x < p.width * 3 / 4; x++) solid += alpha(x, p.height - 1) > 200;
    EXPECT_GT(solid, 2) << name;
    int opaque = 0;
    for (int i = 0; i < p.width * p.height; i++) opaque += p.pixels[i * 4 + 3] > 200;
    // For 256×256 that means more than 3276 opaque pixels.
    EXPECT_GT(opaque, p.width * p.height / 20) << name;
    mem_free(info);
    picture_free(&p);
  }
}

// The flat test track must have terrain but none of the six files that dress Rabbit Hill.
TEST_F(RabbitHillDress, FlatTestTrackStaysBare) {
  fs::path flat = data / "tracks/flattest";
  ASSERT_TRUE(fs::exists(flat / "terrain.hf"));
  for (const char* f : {"billboards", "statues", "flaggers", "cameras", "decals", "lighting"})
    EXPECT_FALSE(fs::exists(flat / f)) << f;
}

}  // namespace
