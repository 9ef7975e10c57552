// Shared by the in-process race tests: a fresh home folder of this test's
// own (ctest runs the tests of a file at once) over the build's data set,
// and the settings, bike and launch options back at their defaults.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/launch.h"
#include "core/startup.h"
#include "files/files.h"
#include "files/settings.h"

inline std::filesystem::path race_test_home(const char* folder) {
  std::filesystem::path home = std::filesystem::path(DW_BINARY_DIR) / folder /
                               ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  const char* data = std::getenv("DW_DATA_DIR");
  setenv("DW_HOME", data ? data : DW_BINARY_DIR "/data", 1);
  vfs_shutdown();
  settings_defaults();
  startup_default_bike();
  launch_defaults();
  return home;
}
