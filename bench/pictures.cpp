// Pictures: decoding every picture of the default data set with its mip
// chain, uploading them all as textures, one 512 x 512 mip chain, and the
// game's start-up time to its first finished frame.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/core.h"
#include "core/launch.h"
#include "files/files.h"
#include "files/settings.h"
#include "gfx/gfx.h"
#include "gfx/image.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

std::string data_dir() {
  const char* d = std::getenv("DW_DATA_DIR");
  return d ? d : std::string(DW_BINARY_DIR) + "/data";
}

// "@" names of every picture in the data folder, and its byte total.
std::vector<std::string> data_pictures(size_t* bytes) {
  std::vector<std::string> names;
  *bytes = 0;
  for (const auto& e : fs::recursive_directory_iterator(data_dir())) {
    std::string ext = e.path().extension().string();
    // Pictures under any "/tracks/" folder are skipped, and the byte total counts only the files
    // that are kept.
    if (!e.is_regular_file() || (ext != ".png" && ext != ".ppm") || e.path().string().find("/tracks/") != std::string::npos)
      continue;
    names.push_back("!@" + fs::relative(e.path(), data_dir()).string());
    *bytes += e.file_size();
  }
  return names;
}

void point_at_data() {
  std::string home = std::string(DW_BINARY_DIR) + "/test_tmp/bench_pictures_home";
  fs::create_directories(home);
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  setenv("DW_HOME", data_dir().c_str(), 1);
  vfs_shutdown();
}

void BM_DecodeDataSetPictures(benchmark::State& state) {
  point_at_data();
  size_t bytes = 0;
  std::vector<std::string> names = data_pictures(&bytes);
  if (names.empty()) return state.SkipWithError("no data set");
  for (auto _ : state) {
    for (const std::string& n : names) {
      int w, h;
      benchmark::DoNotOptimize(load_image(n.c_str(), &w, &h));
    }
    // Each pass ends by deleting the textures, so every pass starts with none loaded.
    delete_textures(true);
  }
  state.counters["pictures"] = (double)names.size();
  // Bytes processed are the files' bytes times the passes: 20 MB of pictures over 5 iterations
  // reports 100 MB.
  state.SetBytesProcessed((int64_t)(bytes * state.iterations()));
}
BENCHMARK(BM_DecodeDataSetPictures)->Unit(benchmark::kMillisecond);

void BM_UploadDataSetTextures(benchmark::State& state) {
  point_at_data();
  // A video driver that is already set is kept; otherwise x11 is tried before offscreen when
  // DISPLAY exists, and offscreen alone is used when it doesn't.
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", std::getenv("DISPLAY") ? "x11,offscreen" : "offscreen", 1);
  GameWindow* w = window_create("Dirtwave bench", 64, 64, 24, 8, 16, 0, 0);
  if (!w) return state.SkipWithError("no GL window");
  probe_gl();
  settings_defaults();
  // This is set after settings_defaults, so the defaults cannot overwrite it.
  render_params.model_texture_level = 0;
  size_t bytes = 0;
  std::vector<std::string> names = data_pictures(&bytes);
  uint32_t memory = 0;
  for (auto _ : state) {
    // Zeroed each pass, so memory ends up holding one pass's total; texture_MB divides it by
    // 1048576, so 52428800 bytes read as 50.
    texture_memory = 0;
    for (const std::string& n : names) benchmark::DoNotOptimize(load_texture(n.c_str()));
    memory = texture_memory;
    delete_textures(true);
  }
  state.counters["textures"] = (double)names.size();
  state.counters["texture_MB"] = memory / 1048576.0;
  window_destroy(w);
}
BENCHMARK(BM_UploadDataSetTextures)->Unit(benchmark::kMillisecond);

void BM_MipChain512(benchmark::State& state) {
  int depth = (int)state.range(0);
  std::vector<uint8_t> chain(mip_chain_bytes(512, 512, depth));
  // Only the top level's 512 * 512 * depth bytes are filled, 1048576 of them for depth 4; the rest
  // of the chain is left to mip_build.
  for (size_t i = 0; i < (size_t)512 * 512 * depth; i++) chain[i] = (uint8_t)(i * 2654435761u >> 24);
  for (auto _ : state) {
    mip_build(chain.data(), 512, 512, depth, 0);
    benchmark::DoNotOptimize(chain.data());
  }
  // Bytes processed count only the top level, not the smaller levels.
  state.SetBytesProcessed((int64_t)(512 * 512 * depth) * state.iterations());
}
BENCHMARK(BM_MipChain512)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

// Starts the game with --record-video and times it until the first frame
// arrives on its standard output; then ends that process.
void BM_StartupToFirstFrame(benchmark::State& state) {
  std::string game = std::string(DW_BINARY_DIR) + "/dirtwave";
  if (access(game.c_str(), X_OK) != 0) return state.SkipWithError("the game is not built");
  point_at_data();
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  for (auto _ : state) {
    int out[2];
    if (pipe(out) != 0) return state.SkipWithError("no pipe");
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
      // The child's standard output becomes the pipe's write end, and it closes the read end
      // before running the game; _exit(127) keeps a failed exec from returning into the benchmark
      // loop.
      dup2(out[1], 1);
      close(out[0]);
      execl(game.c_str(), game.c_str(), "--record-video", "--nosound", "--width", "320", "--height", "240",
            (char*)nullptr);
      _exit(127);
    }
    // Closing the parent's write end leaves the child as the pipe's only writer.
    close(out[1]);
    char first[2];
    // A frame counts only if the first two bytes arrive and are "P6", the binary PPM header; a
    // short read or any other bytes count as no frame.
    bool framed = read(out[0], first, 2) == 2 && first[0] == 'P' && first[1] == '6';
    auto end = std::chrono::steady_clock::now();
    // The game is killed as soon as the header is in, then reaped so no zombie is left.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(out[0]);
    if (!framed) return state.SkipWithError("the game showed no frame");
    // The time runs from just before fork to the header's arrival, so killing and reaping the game
    // are not counted.
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
}
BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
