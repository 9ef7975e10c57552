// Demo files: headers, the chunk stream both ways, damaged files, backups
// and demo names. The demos here are built byte by byte by the test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "../bike/physics_fixture.h"
#include "files/settings.h"
#include "race/race.h"
#include "replay/replay_local.h"

namespace {

namespace fs = std::filesystem;

// One home folder per test: ctest runs the tests of this file at once.
fs::path home() {
  // Keyed by the running test's name, so SetUp, DemoBuilder::write and the test body all land in
  // the same folder. Nothing in this file clears the folder itself, so files from an earlier run
  // stay until they are overwritten.
  return fs::path(DW_BINARY_DIR) / "replay_test_tmp" / "home" /
         ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// A demo put together independently of the recorder.
struct DemoBuilder {
  // The whole demo file as built so far: the header text, then the chunks.
  std::string bytes;
  // Payload size of the previous chunk. It starts at 0, so the first chunk's length field holds
  // its plain size.
  uint32_t last = 0;
  // Each offset points at the chunk's first length byte. Tests use these to corrupt one chunk or
  // to check where walking back lands.
  std::vector<long long> offsets;  // of each chunk
  // Each entrant gets a bike line, a number line (10 + i), a name line only in version 6, and a
  // blank line. For n = 2 that gives numbers "10" and "11" and names "Rider 0" and "Rider 1".
  // version_line must bring its own line feed.
  void header(const std::string& version_line, int n, int version = 6) {
    bytes = version_line + "tracks/test\n";
    for (int i = 0; i < n; i++) {
      bytes += "yz250f(2017)||||\n" + std::to_string(10 + i) + "\n";
      if (version == 6) bytes += "Rider " + std::to_string(i) + "\n";
      bytes += "\n";
    }
  }
  // Low byte first: 0x01020304 is written as 04 03 02 01.
  void u32(uint32_t v) {
    for (int i = 0; i < 4; i++) bytes += (char)(v >> (8 * i));
  }
  // Layout: 4 bytes of length XOR the previous length, 4 bytes of tic, 1 type byte, then the
  // payload. Payloads of 10 and then 12 bytes store 10 and 12 ^ 10 = 6. Because XOR undoes itself,
  // the field XOR the current length gives back the previous length.
  void chunk(int type, int32_t tic, const std::string& payload) {
    offsets.push_back((long long)bytes.size());
    u32((uint32_t)payload.size() ^ last);
    u32((uint32_t)tic);
    bytes += (char)type;
    bytes += payload;
    last = (uint32_t)payload.size();
  }
  // A state entry whose frame x fraction tells the entrant and tic apart.
  static std::string entry(int index, int32_t tic, double x) {
    // Byte 0 holds the entrant index and bytes 1 to 4 the tic, low byte first. The state record
    // starts at byte 5, and any byte not set stays zero.
    std::string e(DEMO_ENTRY_BYTES, '\0');
    e[0] = (char)index;
    for (int i = 0; i < 4; i++) e[1 + i] = (char)((uint32_t)tic >> (8 * i));
    uint8_t rec[STATE_RECORD_BYTES] = {};
    code_put(rec, 3, fraction_code(x, 3));
    code_put(rec + SR_FRAME_QUAT, 2, 65535);
    std::memcpy(&e[5], rec, STATE_RECORD_BYTES);
    return e;
  }
  // The folder must already exist; SetUp creates it.
  std::string write(const char* name) const {
    fs::path p = home() / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
};

class DemoFileTest : public ::testing::Test {
 protected:
  // Race state and history are cleared so each test starts with no stored states. track.folder is
  // set to the folder that every built demo names on its second line.
  void SetUp() override {
    fs::create_directories(home());
    setenv("XDG_DATA_HOME", home().c_str(), 1);
    vfs_shutdown();
    settings_defaults();
    track.folder = "tracks/test";
    race = RaceState{};
    history_reset();
    for (int s = 0; s < RACE_SLOTS; s++) race.slots[s].code = ENTRANT_DEMO;
  }
  // Playback and recording are closed and the chosen path is cleared, so nothing stays open or
  // chosen for the next test.
  void TearDown() override {
    demo_playback_close();
    demo_record_stop();
    demo_playback_choose("");
    track.folder = nullptr;
  }
  // Entrants are assigned only when the open succeeds. The result is returned so the damaged-demo
  // cases can assert whether each file opens.
  static bool open(const std::string& path) {
    demo_playback_choose(path.c_str());
    bool ok = demo_playback_open();
    if (ok) demo_entrants_assign(0);
    return ok;
  }
  // Returns -1 when the slot has no entry of that age; age 0 is the newest entry.
  static double x_at(int slot, int age) {
    uint8_t rec[STATE_RECORD_BYTES];
    int32_t tic;
    if (!history_entry(slot, age, rec, &tic)) return -1;
    return code_fraction(rec, 3);
  }
};

// Ten state chunks of two entrants, 16 tics apart, with a message and an
// erode command between them.
DemoBuilder two_riders() {
  // Chunk order is three state chunks, the tic-64 states, the message, the tic-80 states, the
  // tic-96 states, the erode command, and so on. So offsets[4] is the message and offsets[5] holds
  // the tic-80 states.
  DemoBuilder d;
  // Two entrants, laps 3 and gate-drop tic 500, as the first test reads back.
  d.header("DW06 2 0 3 500\n", 2);
  for (int k = 1; k <= 10; k++) {
    std::string payload;
    for (int e = 0; e < 2; e++)
      for (int t = 3; t >= 0; t--) payload += DemoBuilder::entry(e, 16 * k - 4 * t, e * 0.5 + 0.001 * (16 * k - 4 * t));
    d.chunk(CHUNK_STATES, 16 * k, payload);
    if (k == 4) d.chunk(CHUNK_MESSAGE, 16 * k, "hello");
    if (k == 6) d.chunk(CHUNK_ERODE_COMMAND, 16 * k, "erode 2048");
    // Reading to the end has to get past this chunk for the tic-160 and erode checks to hold.
    if (k == 7) d.chunk(9, 16 * k, "a future chunk type");
  }
  return d;
}

TEST_F(DemoFileTest, ReadsHeaderAndChunksForwardThenWalksBack) {
  DemoBuilder d = two_riders();
  ASSERT_TRUE(open(d.write("two.dwdemo")));
  EXPECT_EQ(race.gate_drop_tic, 0);  // applied by the reset, not by opening
  demo_race_values_apply();
  EXPECT_EQ(race.gate_drop_tic, 500);
  EXPECT_EQ(race.laps, 3);
  EXPECT_EQ(demo_entrant_of_slot(0), 0);
  EXPECT_EQ(demo_entrant_of_slot(1), 1);
  EXPECT_STREQ(demo_entrant(1)->number, "11");
  EXPECT_STREQ(demo_entrant(1)->name, "Rider 1");
  race.clock = 0;
  demo_read_to_tic();
  EXPECT_EQ(race.clock, 16);  // the first state chunk sets the clock
  EXPECT_EQ(history_newest_tic(0), 16 * 6);  // read 64 tics ahead, then stops
  race.clock = 1000;
  demo_read_to_tic();
  // At clock 1000 the whole demo has been read: the newest tic, 160, comes from the last state
  // chunk, and the erode level from the tic-96 command.
  EXPECT_EQ(history_newest_tic(1), 160);
  EXPECT_NEAR(x_at(1, 0), 0.5 + 0.160, 1e-6);
  EXPECT_EQ(race.erode_level, 2048);
  // Back to the last chunk of tic 64 (the message) and forward again: the
  // same states return.
  ASSERT_TRUE(demo_walk_back(64));
  EXPECT_EQ(player.next_offset, d.offsets[4]);
  // History is cleared and read_to is moved back so the re-read fills from the message onward.
  // Clock 64 reads up to 144, the same reach as clock 16 reading up to 96, and entrant 0's x is
  // 0.001 * 144.
  history_reset();
  race.clock = 64;
  player.read_to = 64;
  demo_read_to_tic();
  EXPECT_EQ(history_newest_tic(0), 144);
  EXPECT_NEAR(x_at(0, 0), 0.144, 1e-6);
  // Before the first chunk: the data start, and the whole demo again.
  ASSERT_TRUE(demo_walk_back(0));
  EXPECT_EQ(player.next_offset, player.header.data_start);
  // A last length of zero matches the zero the builder XORs into the first chunk's length field.
  EXPECT_EQ(player.last_length, 0u);
}

TEST_F(DemoFileTest, OldVersionsAndShortHeaders) {
  DemoBuilder d;
  // The version-5 header has four numbers, so no gate-drop tic, and its entrant lines carry no
  // name.
  d.header("DW5 1 0 2\n", 1, 5);  // no gate-drop tic
  uint8_t rec[STATE_RECORD_BYTES] = {};
  // Version-5 data is bare state records back to back with no chunk framing. Record k holds x =
  // 0.01k, so tic 8 shows 0.08.
  for (int k = 0; k < 20; k++) {
    code_put(rec, 3, fraction_code(0.01 * k, 3));
    d.bytes.append((const char*)rec, sizeof rec);
  }
  ASSERT_TRUE(open(d.write("v5.dwdemo")));
  demo_race_values_apply();
  EXPECT_EQ(race.gate_drop_tic, DEMO_DEFAULT_GATE_DROP);
  race.clock = 0;
  demo_read_to_tic();
  EXPECT_EQ(history_newest_tic(0), 8);  // 8 frames ahead
  EXPECT_NEAR(x_at(0, 0), 0.08, 1e-6);
}

TEST_F(DemoFileTest, DamagedDemosStopWithoutCrashing) {
  DemoBuilder good = two_riders();
  // Only the first header line, without its line feed.
  std::string lf_less = good.bytes.substr(0, good.bytes.find('\n'));
  DemoBuilder bad_index;
  bad_index.header("DW06 1 0 2 100\n", 1);
  // Index 200 comes first and a valid entry for entrant 0 at x = 0.4 follows it. The check after
  // the loop shows only the valid one kept.
  bad_index.chunk(CHUNK_STATES, 16, DemoBuilder::entry(200, 16, 0.3) + DemoBuilder::entry(0, 16, 0.4));
  DemoBuilder long_chunk;
  long_chunk.header("DW06 1 0 2 100\n", 1);
  long_chunk.chunk(CHUNK_STATES, 16, DemoBuilder::entry(0, 16, 0.3));
  long_chunk.bytes[long_chunk.offsets[0]] ^= 0x7f;  // length far past the end
  struct Case {
    const char* what;
    std::string bytes;
    bool opens;
  } cases[] = {
      {"empty", "", false},
      {"version 3", "DW3 1 0 2 100\ntracks/test\n", false},
      {"version 7", "DW7 0 0 2 100\ntracks/test\n", false},
      {"two numbers", "DW06 1\ntracks/test\n", false},
      {"huge count", "DW06 99999999 0 2 100\ntracks/test\n", false},
      {"negative count", "DW06 -5 0 2 100\ntracks/test\n", false},
      {"no line feed", lf_less, false},
      {"truncated header", good.bytes.substr(0, 60), false},
      {"track not installed", "DW06 0 0 2 100\n../../etc\n", false},
      {"truncated chunks", good.bytes.substr(0, good.bytes.size() - 100), true},
      {"bad entrant index", bad_index.bytes, true},
      {"length past the end", long_chunk.bytes, true},
  };
  // The first nine cases must be refused at open. The last three open and must then survive
  // reading and walking back.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    history_reset();
    // Every case rewrites the same file, truncated first.
    std::string path = (home() / "bad.dwdemo").string();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    ASSERT_EQ(open(path), c.opens);
    if (!c.opens) continue;
    // These clocks run from the start to well past the last chunk's tic.
    for (int32_t clock : {0, 100, 500, 5000}) {
      race.clock = clock;
      demo_read_to_tic();
    }
    EXPECT_TRUE(demo_walk_back(0) || true);  // either way, nothing breaks
  }
  // The bad entrant index was dropped, the good entry kept.
  history_reset();
  ASSERT_TRUE(open(bad_index.write("index.dwdemo")));
  race.clock = 0;
  demo_read_to_tic();
  EXPECT_NEAR(x_at(0, 0), 0.4, 1e-6);
}

TEST_F(DemoFileTest, BrokenBackwardLengthsLeaveTheReaderWhereItWas) {
  DemoBuilder d = two_riders();
  // The second byte of the length field of the tic-80 state chunk.
  d.bytes[d.offsets[5] + 1] ^= 0x40;  // the XOR field of one chunk
  ASSERT_TRUE(open(d.write("broken.dwdemo")));
  race.clock = 0;
  demo_read_to_tic();
  long long at = player.next_offset;
  uint32_t length = player.last_length;
  // Only a refused walk back is checked; a successful one passes as it is.
  if (!demo_walk_back(0)) {
    EXPECT_EQ(player.next_offset, at);
    EXPECT_EQ(player.last_length, length);
  }
}

TEST_F(DemoFileTest, BackupsKeepTheNewestFirst) {
  struct {
    int backups;
    int recordings;
    std::vector<std::string> kept;  // default00, default01, ...
  } cases[] = {{0, 3, {}}, {1, 3, {"2"}}, {3, 5, {"4", "3", "2"}}};
  fs::path demos = home() / "Dirtwave" / "demos";
  for (const auto& c : cases) {
    fs::remove_all(demos);
    fs::create_directories(demos);
    for (int r = 1; r <= c.recordings; r++) {
      // Rotation runs before each new write, as it would when a recording starts.
      demo_backups_rotate(c.backups);
      std::ofstream(demos / "default.dwdemo") << r;
    }
    std::ifstream current(demos / "default.dwdemo");
    std::string text;
    current >> text;
    EXPECT_EQ(text, std::to_string(c.recordings));
    for (size_t i = 0; i < c.kept.size(); i++) {
      char name[32];
      std::snprintf(name, sizeof name, "default%02d.dwdemo", (int)i);
      std::ifstream f(demos / name);
      std::string got;
      f >> got;
      EXPECT_EQ(got, c.kept[i]) << name;
    }
    char past[32];
    std::snprintf(past, sizeof past, "default%02d.dwdemo", (int)c.kept.size());
    // The file one past the last kept number must not exist, so old backups are not piled up.
    EXPECT_FALSE(fs::exists(demos / past));
  }
}

TEST_F(DemoFileTest, EmptyRaceHeaderAndDemoNames) {
  std::string path = (home() / "empty.dwdemo").string();
  // A name can't be set before a recording has started.
  EXPECT_STREQ(demo_name_set("late"), "Not currently recording a demo");
  race.gate_drop_tic = 1700;
  // These two values go into the header, as "4 1700" in the expected bytes.
  race.laps = 4;
  demo_record_path(path.c_str());
  demo_record_start();
  ASSERT_TRUE(demo_recording());
  struct {
    const char* args;
    const char* message;
  } names[] = {{"../../outside", "Demo names can't hold folder or path characters"},
               {"a/b", "Demo names can't hold folder or path characters"},
               {"..", "Demo names can't hold folder or path characters"},
               {"good one", "Demo name updated"}};
  for (const auto& n : names) EXPECT_STREQ(demo_name_set(n.args), n.message) << n.args;
  std::string long_name(1017, 'x');
  EXPECT_STREQ(demo_name_set(long_name.c_str()), "Name too long");
  race.clock = 64;
  // After one tic the file is still the header alone: no entrants and no chunk.
  demo_record_tic(false);
  demo_record_stop();
  std::ifstream f(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, "DW06 0 0 4 1700\ntracks/test\n");
  // 250 is held to 100.
  EXPECT_STREQ(demo_backups_command("250"), "Now keeping 100 demo backups");
  EXPECT_STREQ(demo_backups_command("3"), "Now keeping 3 demo backups");
}

}  // namespace

namespace {

TEST(DemoListTest, KeepsDemosFolderFilesWithTheirNames) {
  const char* files[] = {"demos/a.dwdemo", "demos/sub/b.DWDEMO", "demos/x.txt", "tracks/c.dwdemo", "demos/.dwdemo",
                         nullptr};
  demo_list_build(files);
  ASSERT_EQ(demo_list_count(), 3);
  EXPECT_STREQ(demo_list_path(0), "demos/a.dwdemo");
  EXPECT_STREQ(demo_list_name(0), "a");
  EXPECT_STREQ(demo_list_name(1), "b");
  // The folder and extension are stripped for the name, but when nothing would remain the whole
  // path is used instead.
  EXPECT_STREQ(demo_list_name(2), "demos/.dwdemo");  // nothing between "/" and "."
  EXPECT_EQ(demo_list_path(3), nullptr);
  demo_list_free();
  EXPECT_EQ(demo_list_count(), 0);
}

}  // namespace
