// dwmkdata [--contact-sheet FILE.png] OUTDIR: writes the default data set
// into OUTDIR (and a contact sheet of its pictures into FILE.png).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "mkdata.h"

bool mk_write_file(const std::string& outdir, const std::string& relpath, const void* data, size_t size) {
  std::filesystem::path p = std::filesystem::path(outdir) / relpath;
  std::error_code ec;
  // Folder-creation errors are held in ec rather than reported; if the folder is missing, the open
  // below fails and prints the message.
  std::filesystem::create_directories(p.parent_path(), ec);
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  if (!f) {
    std::fprintf(stderr, "dwmkdata: can't write %s\n", p.c_str());
    return false;
  }
  f.write(static_cast<const char*>(data), (std::streamsize)size);
  // The stream's state after writing decides the result, so a failed write returns false without
  // printing anything.
  return (bool)f;
}

bool mk_write_text(const std::string& outdir, const std::string& relpath, const std::string& text) {
  return mk_write_file(outdir, relpath, text.data(), text.size());
}

int main(int argc, char** argv) {
  std::string sheet;
  // The option is recognised only as the first argument with exactly one folder after it; shifting
  // argv leaves the folder at argv[1].
  if (argc == 4 && !std::strcmp(argv[1], "--contact-sheet")) sheet = argv[2], argv += 2, argc -= 2;
  if (argc != 2) {
    std::fprintf(stderr, "usage: dwmkdata [--contact-sheet FILE.png] OUTDIR\n");
    return 2;
  }
  std::string out = argv[1];
  bool ok = true;
  // Generators, in order (each adds one kind of data):
  ok = mk_marker_archive(out) && ok;
  // The generator is called before && ok, so every generator still runs after an earlier one
  // fails. The track also fills gen_rabbithill_path for the scenery generator below.
  ok = mk_track_rabbithill(out) && ok;
  ok = mk_dress_rabbithill(out) && ok;
  ok = mk_keycam_rabbithill(out) && ok;
  ok = mk_track_flattest(out) && ok;
  ok = mk_bikes(out) && ok;
  ok = mk_startgate(out) && ok;
  ok = mk_art_ground(out) && ok;
  ok = mk_art_sky(out) && ok;
  ok = mk_art_bikes(out) && ok;
  ok = mk_art_font(out) && ok;
  ok = mk_art_hud(out) && ok;
  // Runs last, since it lays out only the pictures already written.
  if (!sheet.empty()) ok = mk_contact_sheet(sheet) && ok;
  // Exit status: 0 if every step succeeded, 1 if any failed, 2 for bad usage.
  return ok ? 0 : 1;
}
