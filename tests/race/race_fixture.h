// A small course for race tests: five gates along +x, a first lap over all
// five and a normal lap over the last four, a throw-away home folder so
// results files land there, and a clean race record.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/core.h"
#include "files/files.h"
#include "race/race.h"
#include "track/track.h"

namespace fs = std::filesystem;

// Gate g (0..4) stands at x = 100 (g + 1), radius 20, left by +x.
inline const char* kCourse =
    "startinggate:\n"
    "[10 0 50] -1.5707963\n"
    "[10 0 54] -1.5707963\n"
    "checkpoints:\n"
    "20 [100 0 0] [1 0 0]\n"
    "20 [200 0 0] [1 0 0]\n"
    "20 [300 0 0] [1 0 0]\n"
    "20 [400 0 0] [1 0 0]\n"
    "20 [500 0 0] [1 0 0]\n"
    "firstlap:\n"
    "0 1 2 3 4\n"
    "normallap:\n"
    "1 2 3 4\n";

inline std::string read_file(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

struct RaceTest : ::testing::Test {
  fs::path home_root;

  void SetUp() override {
    home_root = fs::path(DW_BINARY_DIR) / "race_test_tmp" /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(home_root);
    fs::create_directories(home_root);
    setenv("XDG_DATA_HOME", home_root.c_str(), 1);
    vfs_shutdown();
    ASSERT_TRUE(timing_gates_parse(kCourse, std::strlen(kCourse), "course", &timing));
    race.clock = 0;
    race.gate_drop_tic = 0;
    race.time_limit = 0;
    race.laps = race.lap_limit = 2;
    race.results_written = false;
    race.order_count = race.results_count = 0;
    for (int s = 0; s < RACE_SLOTS; s++) {
      race_record_clear(s);
      race.slots[s].entered = false;
      race.slots[s].model = 49;
      race.slots[s].number[0] = 0;
    }
  }
  void TearDown() override { vfs_shutdown(); }

  // The front wheel 5 ft past gate g's centre at race clock tic.
  void pass_gate(int slot, int gate, int tic) {
    race.clock = tic;
    timing_check_at(slot, 100.0f * (gate + 1) + 5, 0);
  }
  // Gate times set directly, progress following the last.
  void set_times(int slot, std::initializer_list<int> tics) {
    int k = 0;
    for (int t : tics) timing_set_gate_time(slot, k++, t);
    race_record(slot)->progress = k;
    race.slots[slot].entered = true;
  }
  fs::path results_path() const { return home_root / "Dirtwave" / "results.txt"; }
};
