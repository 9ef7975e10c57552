// Writes the binary seeds of the fuzz corpora (gzip and scrambled files, a
// small PNG, an archive, tile maps, inline heights) into OUTDIR/<target>/,
// made with the game's own writers so nothing binary is kept in the tree.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <zlib.h>

#include "files/files.h"
#include "track/terrain_local.h"

namespace fs = std::filesystem;

namespace {

void write(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), (std::streamsize)bytes.size());
}

std::string read(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The bytes zlib's gzip file writer makes of plain.
std::string gzip(const fs::path& temp, const std::string& plain) {
  gzFile f = gzopen(temp.c_str(), "wb9");
  gzwrite(f, plain.data(), (unsigned)plain.size());
  gzclose(f);
  std::string bytes = read(temp);
  fs::remove(temp);
  return bytes;
}

std::string scrambled(const fs::path& temp, const std::string& plain) {
  scramble_write_file(temp.c_str(), plain.data(), plain.size());
  std::string bytes = read(temp);
  fs::remove(temp);
  return bytes;
}

// Inline heights of exponent n: a slope.
std::string heights(int n) {
  int dim = (1 << (n + 1)) + 1;
  std::string s = std::to_string(n) + " 2.0 0.0 65.535 :";
  for (int i = 0; i < dim * dim; i++) {
    s += (char)(i * 37 & 255);
    s += (char)(i >> 2 & 255);
  }
  return s;
}

// A demo of n entrants on the track "tracks/test" with k state chunks (and
// a message chunk), its chunk lengths linked by XOR as the recorder does.
std::string demo(int version, int n, int k) {
  std::string d = "DW0" + std::to_string(version) + " " + std::to_string(n) + " 0 2 100\ntracks/test\n";
  for (int i = 0; i < n; i++) d += "yz250f(2017)|a|b|c|d\n" + std::to_string(i) + (version == 6 ? "\nName\n\n" : "\n\n");
  uint32_t last = 0;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; i++) d += (char)(v >> (8 * i));
  };
  for (int c = 1; c <= k; c++) {
    if (version != 6) {
      d += std::string((size_t)n * (version == 4 ? 26 : 39), (char)(c * 7));
      continue;
    }
    std::string payload = c == 2 ? std::string("chat line") : std::string();
    int type = c == 2 ? 2 : 1;
    for (int e = 0; c != 2 && e < n; e++) {
      payload += (char)e;
      uint32_t tic = (uint32_t)(16 * c);
      for (int i = 0; i < 4; i++) payload += (char)(tic >> (8 * i));
      payload += std::string(39, (char)(c * 13 + e));
    }
    u32((uint32_t)payload.size() ^ last);
    u32((uint32_t)(16 * c));
    d += (char)type;
    d += payload;
    last = (uint32_t)payload.size();
  }
  return d;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: dwfuzzseeds OUTDIR\n", stderr);
    return 1;
  }
  fs::path out = argv[1];
  fs::create_directories(out);
  const std::string text = "name dirt\nfriction 1 0\nroll_resist 3 10 1\naddtile\n";
  write(out / "gzip/tileinfo.gz", gzip(out / "tmp.gz", text));
  write(out / "gzip/empty.gz", gzip(out / "tmp.gz", ""));
  write(out / "scrambled/plain", "\0" + scrambled(out / "tmp", text));
  write(out / "scrambled/gzip", "\1" + scrambled(out / "tmp", gzip(out / "tmp.gz", text)));
  write(out / "terrain_hf/inline1", heights(1));
  write(out / "terrain_hf/inline3", heights(3));
  write(out / "tilemap/n1", std::string("\x09\0\1\1\0", 5));
  write(out / "tilemap/n2", "\x0e" + std::string(16, '\2'));
  uint16_t pixels[5 * 5];
  for (int i = 0; i < 25; i++) pixels[i] = (uint16_t)(i * 2600);
  fs::create_directories(out / "terrain_image");
  if (!png_write_grey16((out / "terrain_image/small.png").c_str(), pixels, 5, 5)) return 1;
  write(out / "terrain_image/small.ppm", "P6\n2 2\n255\n" + std::string(12, '\x64'));
  write(out / "terrain_image/small.pgm", "P5\n# comment\n3 1\n255\n" + std::string(3, '\x10'));
  write(out / "demo/v6", demo(6, 2, 6));
  write(out / "demo/v6_empty", demo(6, 0, 0));
  write(out / "demo/v5", demo(5, 2, 4));
  write(out / "demo/v4", demo(4, 1, 4));
  const SafInput members[] = {{"tracks/a/desc", nullptr, "A track\n", 8}, {"b.txt", nullptr, "bb", 2}};
  fs::create_directories(out / "archive_index");
  if (!saf_write((out / "archive_index/two.saf").c_str(), members, 2)) return 1;
  return 0;
}
