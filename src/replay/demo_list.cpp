// The demo list: every "demos/*.dwdemo" of the file index, with the name the
// playback menu shows. Built once at start-up.
#include <cstring>
#include <string>
#include <strings.h>

#include "core/core.h"
#include "core/launch.h"
#include "platform/platform.h"
#include "replay/replay.h"

struct DemoEntry {
  const char* path;  // pooled file-index path
  const char* name;  // pooled display name
};
static GrowArray demos;
static bool demos_made;

// "demos/<name>.dwdemo" -> "<name>": the text between the last "/" and the
// last "."; the whole path when that is empty.
const char* demo_display_name(const char* path) {
  const char* slash = std::strrchr(path, '/');
  const char* start = slash ? slash + 1 : path;
  const char* dot = std::strrchr(path, '.');
  if (!dot || dot <= start) return pool_string(path);
  std::string name(start, (size_t)(dot - start));
  return pool_string(name.c_str());
}

static bool has_suffix(const char* s, const char* suffix) {
  size_t n = std::strlen(s), m = std::strlen(suffix);
  return n >= m && !strcasecmp(s + n - m, suffix);
}

void demo_list_build(const char* const* files) {
  demo_list_free();
  array_init(&demos, sizeof(DemoEntry));
  demos_made = true;
  for (int i = 0; files && files[i]; i++) {
    if (strncasecmp(files[i], "demos/", 6) || !has_suffix(files[i], ".dwdemo")) continue;
    DemoEntry d{pool_string(files[i]), demo_display_name(files[i])};
    if (!array_append(&demos, &d)) fatal_out_of_memory();
    if (launch.debug) log_printf("%s -> %s\n", d.path, d.name);
  }
}

int demo_list_count() { return demos_made ? demos.count : 0; }

static const DemoEntry* entry(int i) {
  return i >= 0 && i < demo_list_count() ? (const DemoEntry*)array_at(&demos, i) : nullptr;
}

const char* demo_list_path(int i) { return entry(i) ? entry(i)->path : nullptr; }
const char* demo_list_name(int i) { return entry(i) ? entry(i)->name : nullptr; }

void demo_list_free() {
  if (demos_made) array_free(&demos);
  demos_made = false;
}
