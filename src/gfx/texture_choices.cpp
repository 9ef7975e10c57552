// The texture choices a rider can pick (riding gear, helmet, bike graphics,
// wheels): every picture of the file list whose name starts with a prefix.
#include <cstring>
#include <string>

#include "core/core.h"
#include "files/files.h"
#include "gfx/gfx.h"
#include "gfx/texture_local.h"

static bool ends_with(const std::string& s, const char* tail) {
  size_t n = std::strlen(tail);
  return s.size() >= n && !strcasecmp(s.c_str() + s.size() - n, tail);
}

static void choice_add(TextureChoices* out, char* path, char* name) {
  out->paths = (char**)mem_realloc(out->paths, sizeof(char*) * (out->count + 1));
  out->names = (char**)mem_realloc(out->names, sizeof(char*) * (out->count + 1));
  if (!out->paths || !out->names) fatal_out_of_memory();
  out->paths[out->count] = path;
  out->names[out->count] = name;
  out->count++;
}

// A listed name as a choice: ".png" (also scrambled), not a normal or
// specular map, its last part starting with the prefix.
static void consider(const char* listed, const char* prefix, TextureChoices* out) {
  std::string name = listed;
  if (ends_with(name, ".scram")) name.resize(name.size() - 6);
  if (!ends_with(name, ".png") || ends_with(name, "_norm.png") || ends_with(name, "_spec.png")) return;
  size_t slash = name.rfind('/');
  std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
  size_t n = std::strlen(prefix);
  if (last.compare(0, n, prefix)) return;
  std::string display = last.substr(n, last.size() - n - 4);
  choice_add(out, text_copy(("@" + name).c_str()), text_copy(display.c_str()));
}

void build_texture_choice_list(const char* prefix, TextureChoices* out) {
  *out = TextureChoices{};
  choice_add(out, nullptr, text_copy("default"));
  const char* const* files = vfs_build_file_index();
  for (int i = 0; files && files[i]; i++) consider(files[i], prefix, out);
}

void texture_choices_free(TextureChoices* choices) {
  for (int i = 0; i < choices->count; i++) mem_free(choices->paths[i]), mem_free(choices->names[i]);
  mem_free(choices->paths);
  mem_free(choices->names);
  *choices = TextureChoices{};
}
