// Text conversions of picture headers over a byte cursor.
#include <cstring>

#include "gfx/image_text.h"

// These are the same six characters isspace accepts in the C locale.
static bool is_space(uint8_t b) { return b == ' ' || b == '\t' || b == '\n' || b == '\r' || b == '\f' || b == '\v'; }

static void skip_space(ByteCursor* c) {
  while (c->pos < c->size && is_space(c->data[c->pos])) c->pos++;
}

void cursor_skip_comments(ByteCursor* c) {
  for (;;) {
    skip_space(c);
    // The comment scan stops at the line feed, and the next skip_space consumes it.
    if (c->pos >= c->size || c->data[c->pos] != '#') return;
    while (c->pos < c->size && c->data[c->pos] != '\n') c->pos++;
  }
}

bool cursor_token(ByteCursor* c, char* out, int max_chars) {
  skip_space(c);
  int n = 0;
  while (c->pos < c->size && !is_space(c->data[c->pos]) && n < max_chars) out[n++] = (char)c->data[c->pos++];
  out[n] = 0;
  return n > 0;
}

bool cursor_int(ByteCursor* c, int* out) {
  skip_space(c);
  bool negative = false;
  if (c->pos < c->size && (c->data[c->pos] == '-' || c->data[c->pos] == '+')) negative = c->data[c->pos++] == '-';
  long long v = 0;
  int digits = 0;
  while (c->pos < c->size && c->data[c->pos] >= '0' && c->data[c->pos] <= '9') {
    v = v * 10 + (c->data[c->pos++] - '0');
    // Past nine digits this fails with the cursor left in the middle of the number, which keeps v
    // inside int range.
    if (v > 999999999) return false;
    digits++;
  }
  *out = (int)(negative ? -v : v);
  return digits > 0;
}

bool cursor_byte(ByteCursor* c) {
  if (c->pos >= c->size) return false;
  c->pos++;
  return true;
}

bool cursor_line(ByteCursor* c, char* out, size_t out_size) {
  skip_space(c);
  if (c->pos >= c->size) return false;
  size_t start = c->pos;
  while (c->pos < c->size && c->data[c->pos] != '\n') c->pos++;
  size_t end = c->pos;
  while (end > start && is_space(c->data[end - 1])) end--;
  // Longer lines are cut to fit; out_size must be at least 1. The cursor stops at the line feed
  // and does not pass it.
  size_t n = end - start < out_size - 1 ? end - start : out_size - 1;
  std::memcpy(out, c->data + start, n);
  out[n] = 0;
  return true;
}
