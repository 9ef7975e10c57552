// Custom frames: a track script composes its own picture on an animated
// texture from pieces of the animation's frames. The automatic advance
// overwrites it when the frame index changes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gfx/gfx.h"
#include "gfx/texture_local.h"

static AnimationRecord* find_animation(unsigned gl_name) {
  for (int i = 0; i < g_animations.count; i++) {
    AnimationRecord* a = (AnimationRecord*)array_at(&g_animations, i);
    if (a->gl_name == gl_name) return a;
  }
  return nullptr;
}

// The buffer is sized for a full mip chain of frame 0 and allocated once, then reused. Only the
// base level is cleared, to transparent black.
bool begin_custom_frame(unsigned gl_name) {
  AnimationRecord* a = find_animation(gl_name);
  if (!a) return false;
  const Picture& f = a->seq.frames[0];
  if (!a->custom) a->custom = (uint8_t*)alloc_or_die(mip_chain_bytes(f.width, f.height, 4));
  std::memset(a->custom, 0, (size_t)f.width * f.height * 4);
  return true;
}

// Rounds to the nearest pixel, with halves going down: 2.5 gives 2 and 2.6 gives 3.
static int to_pixels(double v) { return (int)std::ceil(v - 0.5); }

// Source over destination, straight alpha, in integers.
static void combine(const uint8_t* s, int depth, uint8_t* d) {
  // A transparent source keeps the destination unless the destination is empty too. An opaque
  // source, or an empty destination, is replaced. An opaque destination blends: at a = 128, d =
  // (d·127 + s·128)/255. Anything else is the full straight-alpha over formula.
  int a = depth == 4 ? s[3] : 255, b = d[3];
  if (a == 0) {
    if (b == 0) std::memcpy(d, s, 4);
  } else if (a == 255 || b == 0) {
    std::memcpy(d, s, 3);
    d[3] = (uint8_t)a;
  } else if (b == 255) {
    for (int c = 0; c < 3; c++) d[c] = (uint8_t)((d[c] * (255 - a) + s[c] * a) / 255);
  } else {
    int den = a * 255 + (255 - a) * b;
    for (int c = 0; c < 3; c++) d[c] = (uint8_t)((d[c] * b * (255 - a) + s[c] * a * 255) / den);
    d[3] = (uint8_t)(a + (255 - a) * b / 255);
  }
}

// Positions and sizes are fractions of the source frame: with W = 64, sx = 0.5 gives x0 = 32.
bool paste_custom_frame(unsigned gl_name, int frame, double sx, double sy, double dx, double dy, double w, double h) {
  AnimationRecord* a = find_animation(gl_name);
  if (!a || !a->custom || frame < 0 || frame >= a->seq.frame_count) return false;
  const Picture& f = a->seq.frames[frame];
  int W = f.width, H = f.height;
  int x0 = to_pixels(sx * W), y0 = to_pixels(sy * H), x1 = to_pixels(dx * W), y1 = to_pixels(dy * H);
  int cw = to_pixels(w * W), ch = to_pixels(h * H);
  // A negative corner shortens the rectangle and moves the other corner.
  int cut = std::max(-x0, -x1);
  if (cut > 0) x0 += cut, x1 += cut, cw -= cut;
  cut = std::max(-y0, -y1);
  if (cut > 0) y0 += cut, y1 += cut, ch -= cut;
  // Width and height are clipped against the right and bottom edges of both rectangles.
  cw = std::min(cw, std::min(W - x0, W - x1));
  ch = std::min(ch, std::min(H - y0, H - y1));
  if (cw <= 0 || ch <= 0) return false;
  for (int y = 0; y < ch; y++)
    for (int x = 0; x < cw; x++) {
      const uint8_t* s = f.pixels + ((size_t)(y0 + y) * W + x0 + x) * f.depth;
      uint8_t* d = a->custom + ((size_t)(y1 + y) * W + x1 + x) * 4;
      // Three-byte pixels have no alpha channel, so they are copied as opaque.
      if (f.depth == 3) std::memcpy(d, s, 3), d[3] = 255;
      else combine(s, 4, d);
    }
  return true;
}

// Fills the rest of the buffer with mipmaps and uploads every level.
bool end_custom_frame(unsigned gl_name) {
  AnimationRecord* a = find_animation(gl_name);
  if (!a || !a->custom) return false;
  Picture custom = {a->seq.frames[0].width, a->seq.frames[0].height, 4, a->custom};
  mip_build(custom.pixels, custom.width, custom.height, 4, 0);
  texture_replace_levels(a->gl_name, &custom);
  return true;
}
