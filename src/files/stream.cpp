// Streams: opening names ("@" names through the search folders and the file
// index, ordinary paths with their gzip and scrambled variants), numbered
// backups, and the byte-level reading and writing every parser builds on.
#include <cstdarg>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/core.h"
#include "files/vfs_local.h"
#include "platform/platform.h"

namespace {

// BACKUP_PATH_MAX bounds paths that get a numbered backup, BACKUP_MAX is the highest backup number
// tried, and COPY_BLOCK is the copy buffer size in bytes.
enum { BACKUP_PATH_MAX = 1000, BACKUP_MAX = 9999, COPY_BLOCK = 65536 };

// What a name's bytes are wrapped in.
enum Variant { VARIANT_PLAIN, VARIANT_GZIP, VARIANT_SCRAM, VARIANT_GZIP_SCRAM, VARIANT_COUNT };
// Indexed by Variant. ".gz.scram" is scrambled on the outside with gzip inside: stream_start
// deciphers first and inflates second.
const char* const kVariantSuffix[VARIANT_COUNT] = {"", ".gz", ".scram", ".gz.scram"};

// True for any kind of entry, folders included.
bool path_exists(const char* path) {
  struct stat st;
  return stat(path, &st) == 0;
}

bool is_folder(FILE* f) {
  struct stat st;
  return fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode);
}

// Wraps an open file; starts the deciphering and gzip layers the variant
// asks for. Null (file closed) when a layer can't start.
Stream* stream_start(FILE* f, long long base, long long limit, bool writing, Variant variant, const char* name) {
  // pushback -1 means no byte is held back, and the name is cut to 255 characters. Scrambling
  // starts first because it consumes the header. If either layer fails, stream_close also closes
  // f, so the caller must not close f again.
  Stream* s = (Stream*)alloc_or_die(sizeof(Stream));
  *s = Stream{};
  s->file = f;
  s->base = base;
  s->limit = limit;
  s->pushback = -1;
  s->writing = writing;
  std::snprintf(s->name, sizeof s->name, "%s", name);
  bool ok = true;
  if (variant == VARIANT_SCRAM || variant == VARIANT_GZIP_SCRAM) ok = scramble_start(s);
  if (ok && (variant == VARIANT_GZIP || variant == VARIANT_GZIP_SCRAM)) ok = gzip_start(s);
  if (!ok) {
    stream_close(s);
    return nullptr;
  }
  return s;
}

// An empty source gives an empty copy. On any read, write or close failure the partial copy is
// removed.
bool copy_file(const char* from, const char* to) {
  FILE* in = std::fopen(from, "rb");
  if (!in) return false;
  FILE* out = std::fopen(to, "wb");
  if (!out) {
    std::fclose(in);
    return false;
  }
  std::vector<char> block(COPY_BLOCK);
  bool ok = true;
  size_t n;
  while ((n = std::fread(block.data(), 1, block.size(), in)) > 0)
    if (std::fwrite(block.data(), 1, n, out) != n) ok = false;
  if (std::ferror(in)) ok = false;
  std::fclose(in);
  if (std::fclose(out) != 0) ok = false;
  if (!ok) std::remove(to);
  return ok;
}

// Copies an existing file to its first free "<path>.~<n>~". False when the
// copy failed or every number is taken.
bool backup_make(const char* path) {
  // With nothing to back up, the open goes ahead.
  if (!path_exists(path)) return true;
  char backup[BACKUP_PATH_MAX + 16];
  // The first free number wins: with "a.~1~" and "a.~2~" present, "a" is copied to "a.~3~". An
  // existing backup is never overwritten.
  for (int n = 1; n <= BACKUP_MAX; n++) {
    std::snprintf(backup, sizeof backup, "%s.~%d~", path, n);
    if (path_exists(backup)) continue;
    return copy_file(path, backup);
  }
  return false;
}

// The file is read from its start to its end: base is 0 and limit is -1.
Stream* open_variant(const char* path, const char* mode, Variant variant) {
  FILE* f = std::fopen(path, mode);
  if (!f) return nullptr;
  if (is_folder(f)) {  // a folder opens for reading here, but has no bytes
    std::fclose(f);
    return nullptr;
  }
  return stream_start(f, 0, -1, !mode_is_reading(mode), variant, path);
}

// Writing first creates the parent folders: "home/setups/x" creates "home/setups/". A leading '~'
// in the mode asks for a backup before opening and is then stripped.
Stream* open_path(const char* path, const char* mode) {
  bool reading = mode_is_reading(mode);
  if (!reading && std::strlen(path) < VFS_PATH_MAX) {
    std::string folders(path);
    folders.erase(folders.find_last_of('/') == std::string::npos ? 0 : folders.find_last_of('/') + 1);
    if (!folders.empty()) vfs_make_folders(folders.c_str());
  }
  if (mode[0] == '~' && std::strlen(path) <= BACKUP_PATH_MAX) {
    if (!backup_make(path)) return nullptr;
    mode++;
  }
  // The plain name is tried first, so a plain file hides its ".gz" and ".scram" forms in the same
  // folder. Writes only ever use the plain name.
  if (Stream* s = open_variant(path, mode, VARIANT_PLAIN)) return s;
  if (!reading) return nullptr;
  for (int v = VARIANT_GZIP; v < VARIANT_COUNT; v++) {
    std::string variant = std::string(path) + kVariantSuffix[v];
    if (variant.size() >= VFS_PATH_MAX) continue;
    if (Stream* s = open_variant(variant.c_str(), mode, (Variant)v)) return s;
  }
  return nullptr;
}

// An archive member (or a file listed at start-up) found through the index:
// of the four variants of the name, the one of the highest priority.
Stream* open_indexed(const char* rest) {
  // The lower source wins. On a tie the earlier variant stays, because the test is strict: plain
  // beats ".gz", and so on.
  const FileEntry* best = nullptr;
  Variant best_variant = VARIANT_PLAIN;
  for (int v = VARIANT_PLAIN; v < VARIANT_COUNT; v++) {
    std::string name = std::string(rest) + kVariantSuffix[v];
    const FileEntry* e = file_index_find(name.c_str());
    if (e && (!best || e->source < best->source)) {
      best = e;
      best_variant = (Variant)v;
    }
  }
  if (!best) return nullptr;
  FILE* f = std::fopen(best->path, "rb");
  if (!f) return nullptr;
  if (std::fseek(f, (long)best->offset, SEEK_SET) != 0) {
    std::fclose(f);
    return nullptr;
  }
  // base and limit confine the stream to the member, so seeks and sizes are relative to it.
  return stream_start(f, best->offset, best->size, false, best_variant, best->name);
}

// Content bytes, through the gzip layer when there is one.
size_t content_read(Stream* s, void* buffer, size_t size) {
  // position counts content bytes after inflating, not file bytes.
  size_t n = s->gz ? gzip_read(s, buffer, size) : stream_raw_read(s, buffer, size);
  s->position += (long long)n;
  return n;
}

}  // namespace

// A null name or mode gives null. Names without '@' are opened as they are. Modes such as "r+"
// count as writing and go to the home folder.
Stream* stream_open(const char* name, const char* mode) {
  if (!name || !mode) return nullptr;
  if (name[0] != '@') return open_path(name, mode);
  const char* rest = name + 1;
  if (!mode_is_reading(mode)) {
    // The game writes into the home folder and nowhere else: never into
    // the game data, never above the home folder.
    if (!vfs_home_exists() || vfs_name_escapes(rest)) return nullptr;
    std::string path = std::string(vfs_home_folder()) + rest;
    return path.size() < VFS_PATH_MAX ? open_path(path.c_str(), mode) : nullptr;
  }
  if (vfs_name_escapes(rest)) return nullptr;
  // Search folders are tried in order until vfs_search_folder returns null. The first one that
  // opens wins, and the index is tried only after all of them.
  for (int i = 0; const char* folder = vfs_search_folder(i); i++) {
    std::string path = std::string(folder) + rest;
    if (path.size() >= VFS_PATH_MAX) continue;
    if (Stream* s = open_path(path.c_str(), mode)) return s;
  }
  if (mode_is_reading(mode)) return open_indexed(rest);
  return nullptr;
}

// fmemopen reads the caller's buffer in place, so data must outlive the stream. The limit equal to
// size makes an empty stream end at once.
Stream* stream_open_memory(const void* data, size_t size, const char* name) {
  // fmemopen refuses an empty buffer; an empty stream reads from a one-byte
  // buffer limited to nothing.
  static const char kEmpty[1] = {0};
  FILE* f = fmemopen(size ? (void*)data : (void*)kEmpty, size ? size : 1, "rb");
  if (!f) return nullptr;
  Variant variant = VARIANT_PLAIN;
  // Later suffixes override earlier matches: "x.gz.scram" matches ".scram", then ".gz.scram", and
  // ends as VARIANT_GZIP_SCRAM. name must not be null.
  for (int v = VARIANT_GZIP; v < VARIANT_COUNT; v++) {
    size_t n = std::strlen(name), k = std::strlen(kVariantSuffix[v]);
    if (n >= k && !std::strcmp(name + n - k, kVariantSuffix[v])) variant = (Variant)v;
  }
  return stream_start(f, 0, (long long)size, false, variant, name);
}

// Read errors are not reported, only write errors and close failures. s is freed, so it must not
// be used afterwards.
bool stream_close(Stream* s) {
  if (!s) return false;
  gzip_end(s);
  scramble_end(s);
  bool ok = true;
  if (s->file) {
    if (s->writing && std::ferror(s->file)) ok = false;
    if (std::fclose(s->file) != 0) ok = false;
  }
  mem_free(s);
  return ok;
}

// The count is clamped to what is left of the limit: with a limit of 100, 90 used and 50 asked, 10
// bytes are read. Deciphering advances the key stream by exactly the bytes read, which keeps it in
// step with the file.
size_t stream_raw_read(Stream* s, void* buffer, size_t size) {
  if (s->limit >= 0) {
    long long left = s->limit - s->raw_used;
    if (left <= 0) return 0;
    if ((long long)size > left) size = (size_t)left;
  }
  size_t n = std::fread(buffer, 1, size, s->file);
  s->raw_used += (long long)n;
  if (s->scram) scramble_apply(s->scram, (uint8_t*)buffer, n);
  return n;
}

// A pushed-back byte was already counted in position when it was peeked, so it is returned without
// another read.
int stream_read_char(Stream* s) {
  if (s->pushback >= 0) {
    int c = s->pushback;
    s->pushback = -1;
    return c;
  }
  unsigned char c;
  return content_read(s, &c, 1) == 1 ? (int)c : (int)STREAM_EOF;
}

// The peeked byte advances position, and stream_tell subtracts it back.
int stream_peek_char(Stream* s) {
  if (s->pushback < 0) {
    unsigned char c;
    if (content_read(s, &c, 1) != 1) return STREAM_EOF;
    s->pushback = c;
  }
  return s->pushback;
}

// The '\n' stays in the buffer, and at most size - 1 bytes are stored. The result is false only
// when nothing at all was read.
bool stream_read_line(Stream* s, char* buffer, int size) {
  if (size <= 0) return false;
  int n = 0;
  while (n < size - 1) {
    int c = stream_read_char(s);
    if (c == STREAM_EOF) break;
    buffer[n++] = (char)c;
    if (c == '\n') break;
  }
  buffer[n] = 0;
  return n > 0;
}

// The held-back byte comes first. The loop runs because the gzip layer may return fewer bytes than
// asked, and it stops at the first read that returns zero.
size_t stream_read_block(Stream* s, void* buffer, size_t size) {
  size_t n = 0;
  if (size > 0 && s->pushback >= 0) {
    ((unsigned char*)buffer)[n++] = (unsigned char)s->pushback;
    s->pushback = -1;
  }
  while (n < size) {
    size_t got = content_read(s, (char*)buffer + n, size - n);
    if (got == 0) break;
    n += got;
  }
  return n;
}

// Writes go straight to the file without any scrambling or gzip layer. On error vfprintf returns a
// negative count, which leaves position unchanged.
int stream_print(Stream* s, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = std::vfprintf(s->file, format, args);
  va_end(args);
  if (n > 0) s->position += n;
  return n;
}

bool stream_write_char(Stream* s, int c) {
  if (std::fputc(c, s->file) == EOF) return false;
  s->position++;
  return true;
}

bool stream_write_string(Stream* s, const char* text) {
  size_t n = std::strlen(text);
  return stream_write_block(s, text, n) == n;
}

// position grows by the bytes actually written, so a short write still counts.
size_t stream_write_block(Stream* s, const void* data, size_t size) {
  size_t n = std::fwrite(data, 1, size, s->file);
  s->position += (long long)n;
  return n;
}

bool stream_flush(Stream* s) { return std::fflush(s->file) == 0; }

// After a peek this gives the offset of the peeked byte.
long long stream_tell(Stream* s) { return s->position - (s->pushback >= 0 ? 1 : 0); }

// Only plain layers can seek, and the position is relative to base: with base 5000, seek(10) goes
// to file offset 5010. Seeking to exactly limit is allowed. The pushed-back byte is dropped.
bool stream_seek(Stream* s, long long position) {
  if (s->gz || s->scram || position < 0) return false;
  if (s->limit >= 0 && position > s->limit) return false;
  if (std::fseek(s->file, (long)(s->base + position), SEEK_SET) != 0) return false;
  s->raw_used = position;
  s->position = position;
  s->pushback = -1;
  return true;
}

// -1 with gzip or scrambling, because the content length differs from the file's byte count. An
// archive member reports its limit.
long long stream_size(Stream* s) {
  if (s->gz || s->scram) return -1;
  if (s->limit >= 0) return s->limit;
  struct stat st;
  return fstat(fileno(s->file), &st) == 0 ? (long long)st.st_size : -1;
}
