// Laying text out: the pen's moves (spaces, tabs, line breaks), the ANSI
// colour sequences the console messages carry, and each glyph's quad. The
// same walk measures and draws, so a width always matches what is drawn.
#include <algorithm>
#include <cmath>

#include "ui/ui.h"

static const int kEscape = 27;
static const int kTabSpaces = 8;

void text_palette(int index, float out[3]) {
  index &= 15;
  float on = index >= 8 ? 1.0f : 0.75f;
  int c = index & 7;
  out[0] = (c & 1) ? on : 0;
  out[1] = (c & 2) ? on : 0;
  out[2] = (c & 4) ? on : 0;
}

namespace {

// What the escape sequences have chosen so far.
struct TextStyle {
  bool bold;
  int foreground;  // palette 0..7, -1 for the caller's colour
  int shadow;      // palette 0..7 for the shadow pass, -1 for the caller's
};

void style_apply(TextStyle* st, int param) {
  if (param == 0) *st = TextStyle{false, -1, -1};
  else if (param == 1) st->bold = true;
  else if (param == 22) st->bold = false;
  else if (param >= 30 && param <= 37) st->foreground = param - 30;
  else if (param >= 40 && param <= 47) st->shadow = param - 40;
}

// Reads an escape sequence starting at the ESC; returns the first character
// after it. Parameters past the fixed limit are dropped, never stored. A
// sequence broken by a character that can't belong to it ends there, and
// that character is laid out as text.
const unsigned char* escape_read(const unsigned char* p, TextStyle* st) {
  p++;
  if (*p == '[') p++;
  int params[TEXT_MAX_PARAMS];
  int count = 0, value = 0;
  bool digits = false;
  for (;; p++) {
    unsigned char c = *p;
    if (c >= '0' && c <= '9') {
      value = std::min(value * 10 + (c - '0'), 1000000);
      digits = true;
    } else if (c == ';') {
      if (count < TEXT_MAX_PARAMS) params[count++] = value;
      value = 0, digits = false;
    } else if (c >= '@' && c <= '~') {
      if (c != 'm') return p + 1;
      if ((digits || count > 0) && count < TEXT_MAX_PARAMS) params[count++] = value;
      if (count == 0) style_apply(st, 0);
      for (int i = 0; i < count; i++) style_apply(st, params[i]);
      return p + 1;
    } else {
      return p;  // includes the terminating zero
    }
  }
}

void style_colour(const TextStyle& st, const float caller[4], int flags, float out[4]) {
  int chosen = (flags & TEXT_SHADOW_PASS) ? st.shadow : st.foreground;
  if (chosen < 0) {
    for (int i = 0; i < 3; i++) out[i] = st.bold ? std::min(caller[i] + 0.25f, 1.0f) : caller[i];
  } else {
    text_palette(chosen + (st.bold && chosen != 0 ? 8 : 0), out);
  }
  out[3] = caller[3];
}

}  // namespace

float text_layout(const Font* font, const char* text, const float rgba[4], int flags,
                  void (*emit)(void* context, const TextQuad& quad), void* context) {
  TextStyle st = {false, -1, -1};
  float x = 0, widest = 0;
  int line = 0;
  float tab = kTabSpaces * font->space;
  const unsigned char* p = (const unsigned char*)text;
  while (*p) {
    unsigned char c = *p;
    if (c == kEscape) {
      p = escape_read(p, &st);
      continue;
    }
    p++;
    if (c == ' ') x += font->space;
    else if (c == '\r') x = 0;
    else if (c == '\n') x = 0, line++;
    else if (c == '\t') x = tab > 0 ? (std::floor(x / tab + 1e-6f) + 1) * tab : x;
    else {
      const Glyph& g = font->glyphs[c];
      if (g.present && emit) {
        TextQuad q = {x, (float)line, x + g.advance, (float)line + 1, g.left, g.top, g.right, g.bottom, {}};
        style_colour(st, rgba, flags, q.rgba);
        emit(context, q);
      }
      x += g.advance;
    }
    widest = std::max(widest, x);
  }
  return widest;
}

float font_text_width(const Font* font, const char* text) {
  static const float kAny[4] = {1, 1, 1, 1};
  return text_layout(font, text, kAny, 0, nullptr, nullptr);
}

float text_width(const char* text) { return font_text_width(&font_text, text); }

int text_line_count(const char* text) {
  if (!*text) return 0;
  int n = 1;
  for (const char* p = text; *p; p++)
    if (*p == '\n') n++;
  return n;
}
