// ".saf" archive headers: the member list of a whole archive held in memory.
#include <string>

#include "fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_quiet_log();
  return 0;
}

// Whether a "/" or "\\" separated name has a ".." part.
static bool has_parent_part(const char* name) {
  std::string part;
  for (const char* p = name;; p++) {
    if (*p == 0 || *p == '/' || *p == '\\') {
      if (part == "..") return true;
      if (*p == 0) return false;
      part.clear();
    } else {
      part += *p;
    }
  }
}

static void check_member(const SafMember* m, void* context) {
  // Every member handed out lies inside the archive and names no way out.
  long long total = *(const long long*)context;
  if (m->offset < 0 || m->size < 0 || m->offset > total || m->size > total - m->offset) std::abort();
  if (m->name[0] == '/' || has_parent_part(m->name)) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  long long total = (long long)size;
  saf_parse_header((const char*)data, size, total, "fuzz.saf", check_member, &total);
  return 0;
}
