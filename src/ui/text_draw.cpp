// Drawing text with GL: the text-lines projection, the pen, and glyph quads
// sent in batches from client arrays.
#include <GL/gl.h>

#include <cstring>

#include "ui/ui.h"

// Summed by batch_flush over every pass, so a shadowed text counts its glyphs twice.
long long text_quads_drawn;

namespace {

// The pen: where text_at put the next text (text units) and its size.
struct Pen {
  float x, y, size;
};
// Same as text_lines leaves it; draw_centred and draw_right_aligned reuse its y and size.
Pen g_pen = {0, 0, 1};

// Client arrays with four vertices per quad: two floats each for position and texture coordinates,
// four for colour.
struct Batch {
  float xy[TEXT_BATCH_QUADS * 4 * 2];
  float st[TEXT_BATCH_QUADS * 4 * 2];
  float rgba[TEXT_BATCH_QUADS * 4 * 4];
  int quads;
};
Batch g_batch;

// Needs the vertex, texture-coordinate and colour client states that draw_text enables; it empties
// the batch after drawing.
void batch_flush(Batch* b) {
  if (b->quads == 0) return;
  glVertexPointer(2, GL_FLOAT, 0, b->xy);
  glTexCoordPointer(2, GL_FLOAT, 0, b->st);
  glColorPointer(4, GL_FLOAT, 0, b->rgba);
  glDrawArrays(GL_QUADS, 0, b->quads * 4);
  text_quads_drawn += b->quads;
  b->quads = 0;
}

void batch_add(void* context, const TextQuad& q) {
  Batch* b = (Batch*)context;
  // A full batch is drawn before the new quad is stored, so glyph 257 starts a fresh batch at
  // index 0.
  if (b->quads == TEXT_BATCH_QUADS) batch_flush(b);
  // Top-left, bottom-left, bottom-right, top-right, each with its matching texture coordinates.
  const float corners[4][4] = {
      {q.x0, q.y0, q.s0, q.t0}, {q.x0, q.y1, q.s0, q.t1}, {q.x1, q.y1, q.s1, q.t1}, {q.x1, q.y0, q.s1, q.t0}};
  int v = b->quads * 4;
  for (int i = 0; i < 4; i++, v++) {
    b->xy[2 * v] = corners[i][0];
    b->xy[2 * v + 1] = corners[i][1];
    b->st[2 * v] = corners[i][2];
    b->st[2 * v + 1] = corners[i][3];
    std::memcpy(&b->rgba[4 * v], q.rgba, sizeof q.rgba);
  }
  b->quads++;
}

// Lets draw_text return before touching any GL state when there is nothing visible to draw.
bool blank(const char* text) {
  for (const char* p = text; *p; p++)
    if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return false;
  return true;
}

// One pass at the pen, offset by (dx, dy) text units.
void text_pass(float dx, float dy, const float rgba[4], const char* text, int flags) {
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glTranslatef(dx * g_pen.size, dy * g_pen.size, 0);
  text_layout(&font_text, text, rgba, flags, batch_add, &g_batch);
  // Flushing before the pop draws this pass's quads under its own offset, not the next pass's.
  batch_flush(&g_batch);
  glPopMatrix();
}

}  // namespace

void text_lines(float n) {
  GLint vp[4];
  glGetIntegerv(GL_VIEWPORT, vp);
  // A zero-height viewport falls back to aspect 1 rather than dividing by zero.
  float aspect = vp[3] > 0 ? (float)vp[2] / (float)vp[3] : 1;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Top is 0 and bottom is n, so y grows downwards; an 800x600 viewport with n = 30 spans x from 0
  // to 40.
  glOrtho(0, n * aspect, n, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  g_pen = Pen{0, 0, 1};
}

void text_at(float x, float y, float size) {
  g_pen = Pen{x, y, size};
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Translate then scale: layout quads in text units are sized by size and placed at the pen.
  glTranslatef(x, y, 0);
  glScalef(size, size, 1);
}

void draw_text(float r, float g, float b, float a, const char* text, int flags) {
  if (!font_text.texture || !text || blank(text)) return;
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, font_text.texture);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  const float rgba[4] = {r, g, b, a};
  if (flags & TEXT_WITH_SHADOW) {
    // Drawn first, so the main pass lands on top; TEXT_SHADOW_PASS makes escape codes 40-47 choose
    // its colour.
    const float shadow[4] = {0, 0, 0, a * 0.5f};
    text_pass(1 / 16.0f, 1 / 16.0f, shadow, text, TEXT_SHADOW_PASS);
  }
  text_pass(0, 0, rgba, text, 0);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisable(GL_TEXTURE_2D);
}

void draw_text_shadowed(float r, float g, float b, float a, const char* text) {
  draw_text(r, g, b, a, text, TEXT_WITH_SHADOW);
}

void draw_centred(float r, float g, float b, float a, float left, float right, const char* text, bool shadow) {
  // Width at size 1, scaled: width 4 at size 0.5 between 0 and 10 puts the pen at x = 4.
  float w = text_width(text) * g_pen.size;
  text_at(left + (right - left - w) / 2, g_pen.y, g_pen.size);
  draw_text(r, g, b, a, text, shadow ? TEXT_WITH_SHADOW : 0);
}

void draw_right_aligned(float r, float g, float b, float a, float right, const char* text) {
  text_at(right - text_width(text) * g_pen.size, g_pen.y, g_pen.size);
  draw_text_shadowed(r, g, b, a, text);
}
