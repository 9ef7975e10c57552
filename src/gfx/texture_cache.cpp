// The texture cache: names to GL textures, with aliases, generations and the
// texture-memory counter.
#include <strings.h>

#include <cstddef>
#include <cstring>

#include "core/launch.h"
#include "files/files.h"
#include "gfx/gfx.h"
#include "gfx/image_text.h"
#include "gfx/texture_local.h"
#include "platform/platform.h"

GrowArray g_textures, g_images, g_animations, g_aliases;
// Bytes of uploaded textures in use. load_file takes a new texture's share as the growth of this
// counter, and adopt adds back the bytes of a record revived from an older generation.
uint32_t texture_memory;

char* text_copy(const char* text) {
  size_t n = std::strlen(text) + 1;
  char* copy = (char*)alloc_or_die(n);
  std::memcpy(copy, text, n);
  return copy;
}

void first_token(const uint8_t* data, size_t size, char token[16]) {
  ByteCursor c = {data, size, 0};
  // Reads at most 15 characters. When there is no token the result is empty, so no magic format
  // matches.
  if (!cursor_token(&c, token, 15)) token[0] = 0;
}

void texture_lists_init() {
  // An item_size of 0 marks a list not yet made; delete_textures(true) resets it to 0 so the next
  // use makes the list again.
  if (!g_textures.item_size) array_init(&g_textures, sizeof(TextureRecord));
  if (!g_images.item_size) array_init(&g_images, sizeof(ImageRecord));
  if (!g_animations.item_size) array_init(&g_animations, sizeof(AnimationRecord));
  if (!g_aliases.item_size) array_init(&g_aliases, sizeof(AliasRecord));
}

static AliasRecord* alias_of(const char* name) {
  for (int i = 0; i < g_aliases.count; i++) {
    AliasRecord* a = (AliasRecord*)array_at(&g_aliases, i);
    if (!std::strcmp(a->link, name)) return a;
  }
  return nullptr;
}

static TextureRecord* record_of(unsigned gl_name) {
  // gl_name 0 never matches, because the loop condition stops at once.
  for (int i = 0; gl_name && i < g_textures.count; i++) {
    TextureRecord* r = (TextureRecord*)array_at(&g_textures, i);
    if (r->gl_name == gl_name) return r;
  }
  return nullptr;
}

int record_by_name(GrowArray* list, size_t name_offset, const char* name) {
  // name_offset lets this one search serve every record type.
  auto name_of = [&](int i) { return *(char**)((char*)array_at(list, i) + name_offset); };
  // Every record is checked for an exact match before any case-blind match is accepted, so with
  // both "Sky.png" and "sky.png" stored, "sky.png" finds its own record.
  for (int i = 0; i < list->count; i++)
    if (!std::strcmp(name_of(i), name)) return i;
  for (int i = 0; i < list->count; i++) {
    if (strcasecmp(name_of(i), name)) continue;
    console_printf("Warning: case mismatch on '%.900s'", name);
    return i;
  }
  return -1;
}

static TextureRecord* cached(const char* name) {
  int i = record_by_name(&g_textures, offsetof(TextureRecord, name), name);
  return i < 0 ? nullptr : (TextureRecord*)array_at(&g_textures, i);
}

static int flags_from_name(const char* name) {
  int flags = 0;
  // The checks are independent: "rail-hrepeat.png" does not contain "-repeat.", so it gets only
  // TEX_REPEAT_H.
  if (std::strstr(name, "-hrepeat.")) flags |= TEX_REPEAT_H;
  if (std::strstr(name, "-vrepeat.")) flags |= TEX_REPEAT_V;
  if (std::strstr(name, "-repeat.")) flags |= TEX_REPEAT_H | TEX_REPEAT_V;
  return flags;
}

unsigned load_texture(const char* name);

// "LINK": the rest of the file names the target. While the target loads,
// the link stands for white, so a chain that comes back to itself ends.
static unsigned load_alias(const char* name, const uint8_t* data, size_t size) {
  char target[1024];
  const char* p = (const char*)data + 4;
  // The copy is bounded by the buffer, so a longer target is cut to 1023 bytes.
  size_t n = size - 4 < sizeof target - 1 ? size - 4 : sizeof target - 1;
  std::memcpy(target, p, n);
  target[n] = 0;
  char* start = target;
  while (*start && std::strchr(" \t\r\n\f\v", *start)) start++;
  size_t len = std::strlen(start);
  while (len && std::strchr(" \t\r\n\f\v", start[len - 1])) start[--len] = 0;
  AliasRecord a = {text_copy(name), text_copy("@colors/white.png")};
  // The entry is found again by index rather than kept as a pointer, because the nested load may
  // append to g_aliases.
  int index = g_aliases.count;
  if (!array_append(&g_aliases, &a)) {
    mem_free(a.link), mem_free(a.target);
    return 0;
  }
  unsigned gl_name = load_texture(start);
  // Only a target that ended in a texture record replaces white; otherwise the link keeps pointing
  // at white.
  if (TextureRecord* r = record_of(gl_name)) {
    AliasRecord* entry = (AliasRecord*)array_at(&g_aliases, index);
    mem_free(entry->target);
    // The stored name is the record's name, so later lookups through this link go straight to the
    // cache.
    entry->target = text_copy(r->name);
  }
  return gl_name;
}

// The formats with a magic token; 0 when the data is none of them (or its
// reader failed), and the caller tries PNG. *alias is set for "LINK".
static unsigned load_by_token(const char* name, const uint8_t* data, size_t size, int drop, int flags,
                              bool* alias) {
  char token[16];
  first_token(data, size, token);
  Picture p;
  // error starts non-null, so an unknown token returns 0; a reader returns null on success.
  const char* error = "";
  if (!std::strcmp(token, "Q7")) error = read_q(data, size, 4, &p);
  else if (!std::strcmp(token, "Q6")) error = read_q(data, size, 3, &p);
  else if (!std::strcmp(token, "P3") || !std::strcmp(token, "P6")) error = read_ppm(data, size, &p);
  else if (!std::strcmp(token, "ANIM1")) return animation_create(data, size, flags);
  else if (!std::strcmp(token, "LINK")) return *alias = true, load_alias(name, data, size);
  if (error) return 0;
  return make_texture(&p, drop, flags, name);
}

static unsigned load_png_texture(const char* name, int drop, int flags, char** info) {
  Picture p;
  if (!png_load_named(name, &p, info)) return 0;
  // A "[compress]" hint turns compression on, a setting of 0 forces it off and 2 forces it on;
  // other settings keep the flags from the name and the hint.
  if (*info && std::strstr(*info, "[compress]")) flags |= TEX_COMPRESS;
  if (render_params.texture_compression == 0) flags &= ~TEX_COMPRESS;
  if (render_params.texture_compression == 2) flags |= TEX_COMPRESS;
  return make_texture(&p, drop, flags, name);
}

static unsigned adopt(TextureRecord* r) {
  // Permanent records (generation 0) and records already in this generation are never counted
  // twice.
  if (r->generation != 0 && r->generation != cache_generation) {
    r->generation = cache_generation;
    texture_memory += r->memory;
  }
  return r->gl_name;
}

static unsigned load_file(const char* name, int drop, uint32_t memory_before) {
  size_t size = 0;
  uint8_t* data = (uint8_t*)file_to_string(name, &size);
  if (!data) {
    if (launch.debug) console_printf("Can't open texture \"%.900s\"", name);
    return 0;
  }
  int flags = flags_from_name(name);
  bool alias = false;
  char* info = nullptr;
  unsigned gl_name = load_by_token(name, data, size, drop, flags, &alias);
  // PNG is tried only when no token format produced a texture and the file was not a link.
  if (!gl_name && !alias) gl_name = load_png_texture(name, drop, flags, &info);
  mem_free(data);
  // Failures and links get no record of their own; a link's target was recorded by its own load.
  if (!gl_name || alias) {
    mem_free(info);
    return gl_name;
  }
  // memory is the counter's growth since load_texture began, for example 1,262,144 - 1,000,000 =
  // 262,144 bytes. The record takes ownership of info.
  TextureRecord r = {gl_name, cache_generation, texture_memory - memory_before, info, text_copy(name)};
  // If the append fails, the texture stays uploaded but is not cached.
  if (!array_append(&g_textures, &r)) mem_free(r.info), mem_free(r.name);
  return gl_name;
}

unsigned load_texture(const char* name) {
  if (!gl_caps.probed) return 0;  // no GL context to hold it (tools, tests)
  texture_lists_init();
  uint32_t memory_before = texture_memory;
  int drop = render_params.model_texture_level;
  // "!" forces a level drop of 0 and is removed before lookup, so "!a.png" and "a.png" share one
  // record.
  if (name[0] == '!') drop = 0, name++;
  if (AliasRecord* a = alias_of(name)) name = a->target;
  if (TextureRecord* r = cached(name)) return adopt(r);
  return load_file(name, drop, memory_before);
}

const char* texture_name_of(unsigned gl_name) {
  TextureRecord* r = record_of(gl_name);
  return r ? r->name : nullptr;
}

const char* texture_info_of(unsigned gl_name) {
  TextureRecord* r = record_of(gl_name);
  return r ? r->info : nullptr;
}

unsigned create_texture(const uint8_t* chain, int width, int height, int depth) {
  return texture_upload(chain, width, height, depth, 0);
}

unsigned create_single_level_texture(const uint8_t* chain, int width, int height, int depth) {
  return texture_upload(chain, width, height, depth, TEX_NO_MIPMAPS);
}

int texture_count() { return g_textures.count; }
int image_count() { return g_images.count; }
int animation_count() { return g_animations.count; }

static bool stale(int generation) { return generation != 0 && generation != cache_generation; }

static void delete_texture_records(bool all) {
  // Walking backwards means the memmove shifts only records already visited, so none is skipped.
  for (int i = g_textures.count - 1; i >= 0; i--) {
    TextureRecord* r = (TextureRecord*)array_at(&g_textures, i);
    if (!all && !stale(r->generation)) continue;
    if (launch.debug) log_printf("deleting tid %d (%.900s)\n", (int)r->gl_name, r->name);
    texture_delete_gl(r->gl_name);
    mem_free(r->info), mem_free(r->name);
    std::memmove(r, r + 1, (size_t)(g_textures.count - i - 1) * sizeof *r);
    g_textures.count--;
  }
}

static void delete_image_records(bool all) {
  for (int i = g_images.count - 1; i >= 0; i--) {
    ImageRecord* r = (ImageRecord*)array_at(&g_images, i);
    if (!all && !stale(r->generation)) continue;
    if (launch.debug) log_printf("deleting image %.900s\n", r->name);
    mem_free(r->pixels), mem_free(r->name);
    std::memmove(r, r + 1, (size_t)(g_images.count - i - 1) * sizeof *r);
    g_images.count--;
  }
}

void delete_textures(bool all) {
  texture_lists_init();
  delete_texture_records(all);
  delete_image_records(all);
  animations_drop_orphans(all);
  // A partial delete keeps the aliases and the lists themselves.
  if (!all) return;
  for (int i = 0; i < g_aliases.count; i++) {
    AliasRecord* a = (AliasRecord*)array_at(&g_aliases, i);
    mem_free(a->link), mem_free(a->target);
  }
  for (GrowArray* list : {&g_textures, &g_images, &g_animations, &g_aliases}) {
    array_free(list);
    list->item_size = 0;
  }
}
