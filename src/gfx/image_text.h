// Private to the picture readers: a cursor over a file's bytes with the few
// text conversions the headers use (tokens, decimal numbers, "#" comments).
#pragma once

#include <cstddef>
#include <cstdint>

struct ByteCursor {
  const uint8_t* data;  // the whole file
  size_t size;          // bytes in data
  size_t pos;           // next byte to read
};

// Skips white space and "#" comment lines (each up to, not past, its line
// feed), as many as there are.
void cursor_skip_comments(ByteCursor* c);
// White space, then up to max_chars non-space characters; false when none.
bool cursor_token(ByteCursor* c, char* out, int max_chars);
// White space, an optional sign and decimal digits; false when there are no
// digits or the number leaves -999999999..999999999.
bool cursor_int(ByteCursor* c, int* out);
// Consumes one byte; false at the end.
bool cursor_byte(ByteCursor* c);
// The rest of the current line (white space around it trimmed) into out of
// out_size bytes; false at the end of the data.
bool cursor_line(ByteCursor* c, char* out, size_t out_size);
inline size_t cursor_left(const ByteCursor* c) { return c->size - c->pos; }
