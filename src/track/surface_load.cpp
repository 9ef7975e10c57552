// Reading the surface table (tileinfo, or texturelist on old tracks) and
// the tile map of a track folder, and writing the tile map back.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/core.h"
#include "core/launch.h"
#include "files/files.h"
#include "gfx/gfx.h"
#include "platform/platform.h"
#include "track/terrain_local.h"
#include "track/track.h"

// Upper bound on the bytes read_all will buffer from one surface table file.
enum { SURFACE_FILE_MAX = 16 * 1024 * 1024 };

// The whole content of an open stream; false when it is unreasonably large.
static bool read_all(Stream* s, std::string* out) {
  char block[4096];
  size_t got;
  while ((got = stream_read_block(s, block, sizeof block)) > 0) {
    out->append(block, got);
    // The check follows the append, so a file of exactly SURFACE_FILE_MAX bytes is already
    // refused.
    if (out->size() >= SURFACE_FILE_MAX) return false;
  }
  return true;
}

// Calls line() for each line of text; stops when it returns false.
template <typename F>
static void for_each_line(const std::string& text, const char* progress, F line) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    // A last line without a newline is still passed on, and a text ending in '\n' yields no empty
    // final line; a trailing '\r' is kept.
    std::string one = text.substr(start, end - start);
    // The line is cut at its first NUL byte so the callback's C string matches the text it sees.
    if (one.find('\0') != std::string::npos) one.resize(one.find('\0'));
    // The progress tick comes only after a line the callback accepted.
    if (!line(one.c_str())) return;
    loading_tick(progress);
    start = end + 1;
  }
}

static bool read_surfaces(Stream* s, bool tileinfo, const char* progress, const char* file_name) {
  std::string text;
  bool ok = read_all(s, &text);
  // The stream is closed here on every path, so callers must not close it again.
  stream_close(s);
  if (!ok) return false;
  TileinfoBuilder* b = (TileinfoBuilder*)alloc_or_die(sizeof(TileinfoBuilder));
  tileinfo_begin(b, terrain.surfaces);
  for_each_line(text, progress, [&](const char* line) {
    return tileinfo ? tileinfo_line(b, line) : texturelist_line(b, line);
  });
  // The builder fills terrain.surfaces in place; its count becomes the table size.
  terrain.surface_count = b->count;
  mem_free(b);
  // With no surface every tile would read past the table.
  if (terrain.surface_count == 0) {
    console_printf("No surfaces in '%.900s'", file_name);
    return false;
  }
  // Transition and erosion checks run only once the table is known to be non-empty.
  surface_transitions(terrain.surfaces, terrain.surface_count);
  erode_params_check(terrain.surfaces, terrain.surface_count);
  return true;
}

bool surface_table_read(const char* folder) {
  char name[VFS_PATH_MAX];
  std::snprintf(name, sizeof name, "@%s/tileinfo", folder);
  Stream* s = stream_open(name, "rb");
  bool ok;
  if (s) {
    loading_show("Loading tileinfo", true);
    ok = read_surfaces(s, true, "Loading tileinfo", name);
    // This returns before loading_done, so the loading display shown above stays open on failure.
    if (!ok) {
      console_message("Error reading tileinfo");
      return false;
    }
    loading_done("Loading tileinfo");
  } else {
    // Texturelist is tried only when tileinfo can't be opened; a tileinfo that opens but fails to
    // parse gives no fallback.
    std::snprintf(name, sizeof name, "@%s/texturelist", folder);
    s = stream_open(name, "rb");
    if (!s) {
      console_printf("Can't open '%.950s'", name);
      return false;
    }
    if (!read_surfaces(s, false, "Loading texturelist", name)) {
      console_message("Error reading texturelist");
      return false;
    }
  }
  if (launch.debug >= 1)
    log_printf("%lu bytes texture memory used after ground tiles loaded\n", (unsigned long)texture_memory);
  return true;
}

bool tilemap_read_stream(Stream* s) {
  // One byte per tile cell, a surface index; for example, tiles 256 gives 65536 bytes.
  size_t size = (size_t)terrain.tiles * terrain.tiles;
  size_t got = stream_read_block(s, terrain.tilemap, size);
  // One extra read detects trailing data beyond the expected size.
  bool extra = stream_read_char(s) != STREAM_EOF;
  if (got != size || extra) {
    // A map of another size belongs to another grid: refuse it rather than
    // paint surfaces in the wrong places.
    console_printf("Bad tilemap size (expected %d x %d bytes)", terrain.tiles, terrain.tiles);
    return false;
  }
  // Out-of-range indices become the last surface; with 5 surfaces a byte 9 becomes 4. This relies
  // on surface_count being at least 1, which surface_table_read ensures.
  uint8_t last = (uint8_t)(terrain.surface_count - 1);
  for (size_t i = 0; i < size; i++)
    if (terrain.tilemap[i] >= terrain.surface_count) terrain.tilemap[i] = last;
  return true;
}

bool tilemap_read(const char* folder) {
  char name[VFS_PATH_MAX];
  std::snprintf(name, sizeof name, "@%s/tilemap", folder);
  loading_show("Loading tilemap", true);
  Stream* s = stream_open(name, "rb");
  if (!s) {
    console_printf("Can't open '%.950s'", name);
    return false;
  }
  bool ok = tilemap_read_stream(s);
  stream_close(s);
  // The stream is closed either way; the loading display is closed only on success.
  if (ok) loading_done("Loading tilemap");
  return ok;
}

bool tilemap_write(const char* prefix) {
  char name[VFS_PATH_MAX];
  // Unlike the readers, no '@' is put before the prefix; it is used as given.
  std::snprintf(name, sizeof name, "%s/tilemap", prefix);
  Stream* s = stream_open(name, "wb");
  if (!s) {
    console_message("Can't open 'tilemap'");
    return false;
  }
  size_t size = (size_t)terrain.tiles * terrain.tiles;
  bool ok = stream_write_block(s, terrain.tilemap, size) == size;
  // A failing close makes the write fail even when every byte was written.
  return stream_close(s) && ok;
}
