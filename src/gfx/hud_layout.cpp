// The HUD's drawing helpers: the overlay projection, filled boxes, pictures,
// and text laid out as a list of items before it is drawn.
#include <GL/gl.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "gfx/gfx.h"
#include "gfx/hud_local.h"
#include "ui/ui.h"

// Maps the view's half extents to the window edges and resets the modelview; overlays that
// translate or scale reload the identity when done.
void overlay_begin(const HudView& v) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-v.x, v.x, -v.y, v.y, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glDisable(GL_FOG);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void overlay_box(float x0, float y0, float x1, float y1, float r, float g, float b, float a) {
  // Texturing off so the box takes the plain colour even when a texture is still bound.
  glDisable(GL_TEXTURE_2D);
  glColor4f(r, g, b, a);
  glBegin(GL_QUADS);
  glVertex2f(x0, y0);
  glVertex2f(x1, y0);
  glVertex2f(x1, y1);
  glVertex2f(x0, y1);
  glEnd();
}

// Texture rows run top down (t0 at the top edge y1).
void overlay_picture(unsigned texture, float x0, float y0, float x1, float y1, float s0, float t0, float s1, float t1,
                     float alpha) {
  // Texture 0, as from a failed load, draws nothing.
  if (!texture) return;
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Modulate multiplies the picture by the white colour, so alpha scales only its opacity.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glColor4f(1, 1, 1, alpha);
  glBegin(GL_QUADS);
  // The bottom edge y0 takes t1 and the top edge y1 takes t0, matching texture rows that run top
  // down.
  glTexCoord2f(s0, t1);
  glVertex2f(x0, y0);
  glTexCoord2f(s1, t1);
  glVertex2f(x1, y0);
  glTexCoord2f(s1, t0);
  glVertex2f(x1, y1);
  glTexCoord2f(s0, t0);
  glVertex2f(x0, y1);
  glEnd();
  // Left disabled so that later untextured drawing is not tinted by this texture.
  glDisable(GL_TEXTURE_2D);
}

void layout_clear(HudLayout* l) {
  l->count = 0;
  l->next_line = 0;
  l->right = 0;
}

static HudItem* layout_add(HudLayout* l) {
  // Once HUD_ITEMS_MAX items are stored, further items are dropped and callers get null.
  if (l->count >= HUD_ITEMS_MAX) return nullptr;
  HudItem* it = &l->items[l->count++];
  *it = HudItem{};
  return it;
}

HudItem* layout_text(HudLayout* l, float x, float y, float size, int align, const float rgba[4], bool shadow,
                     const char* format, ...) {
  HudItem* it = layout_add(l);
  if (!it) return nullptr;
  va_list args;
  va_start(args, format);
  // Text longer than HUD_TEXT_CHARS - 1 characters is cut off, and the result is always
  // terminated.
  std::vsnprintf(it->text, sizeof it->text, format, args);
  va_end(args);
  it->x = it->x2 = x;
  it->y = y;
  it->size = size;
  it->align = align;
  it->shadow = shadow;
  std::memcpy(it->rgba, rgba, sizeof it->rgba);
  // Only left-aligned text extends right by its measured width; right-aligned and centred items
  // count only their x.
  float right = align == ALIGN_LEFT ? x + text_width(it->text) * size : x;
  l->right = std::max(l->right, right);
  l->next_line = std::max(l->next_line, y + size);
  return it;
}

// Boxes leave right and next_line unchanged.
void layout_box(HudLayout* l, float x0, float x1, float y, float height, float r, float g, float b, float a) {
  HudItem* it = layout_add(l);
  if (!it) return;
  it->box = true;
  it->x = x0, it->x2 = x1, it->y = y, it->height = height;
  it->rgba[0] = r, it->rgba[1] = g, it->rgba[2] = b, it->rgba[3] = a;
}

void layout_draw(const HudLayout& l, float lines, float dx, float dy) {
  text_lines(lines);
  for (int i = 0; i < l.count; i++) {
    const HudItem& it = l.items[i];
    const float* c = it.rgba;
    if (it.box) {
      glMatrixMode(GL_MODELVIEW);
      // An identity modelview keeps a transform left by an earlier overlay from moving the box.
      glLoadIdentity();
      overlay_box(it.x + dx, it.y + dy, it.x2 + dx, it.y + it.height + dy, c[0], c[1], c[2], c[3]);
      continue;
    }
    text_at(it.x + dx, it.y + dy, it.size);
    if (it.align == ALIGN_RIGHT) draw_right_aligned(c[0], c[1], c[2], c[3], it.x + dx, it.text);
    else if (it.align == ALIGN_CENTRE) draw_centred(c[0], c[1], c[2], c[3], it.x + dx, it.x2 + dx, it.text, it.shadow);
    else draw_text(c[0], c[1], c[2], c[3], it.text, it.shadow ? TEXT_WITH_SHADOW : 0);
  }
}
