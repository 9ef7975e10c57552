// Shared by the benchmarks that run on the default track: points the file
// system at the generated data (or DW_DATA_DIR) and loads Rabbit Hill once
// per program, with a throw-away home folder of the given name.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/files.h"
#include "track/track.h"

inline bool bench_default_track(const char* home_name) {
  static bool tried, ok;
  if (tried) return ok;
  tried = true;
  const char* dir = std::getenv("DW_DATA_DIR");
  std::string data = dir ? dir : std::string(DW_BINARY_DIR) + "/data";
  std::string home = std::string(DW_BINARY_DIR) + "/" + home_name;
  setenv("DW_HOME", data.c_str(), 1);
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  vfs_shutdown();
  ok = track_select_and_load("tracks/rabbithill", false);
  if (!ok) std::fprintf(stderr, "tracks/rabbithill did not load from %s\n", data.c_str());
  return ok;
}
