// Uploading mip chains to GL, replacing animation frames in place and
// deleting textures. The only texture code that talks to GL.
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>

#include "gfx/gfx.h"
#include "gfx/texture_local.h"

// The most frequent colour of the edge texels of level 0, in an 8 x 8 x 8
// histogram: shows only where clamp-to-edge is missing.
static void border_colour(const uint8_t* pixels, int w, int h, int depth, float out[4]) {
  // The colour stays all zero for any depth but 3, and alpha is always 0.
  out[0] = out[1] = out[2] = out[3] = 0;
  if (depth != 3) return;
  int counts[512] = {};
  auto count = [&](int x, int y) {
    const uint8_t* p = pixels + ((size_t)y * w + x) * 3;
    // Each channel is cut to 0..7 by c*7/255, so 200 becomes 5. The bin is r*64 + g*8 + b.
    counts[(p[0] * 7 / 255) * 64 + (p[1] * 7 / 255) * 8 + p[2] * 7 / 255]++;
  };
  // The second loop visits the corners again, so each corner counts twice.
  for (int x = 0; x < w; x++) count(x, 0), count(x, h - 1);
  for (int y = 0; y < h; y++) count(0, y), count(w - 1, y);
  // On a tie, max_element gives the lowest bin.
  int best = (int)(std::max_element(counts, counts + 512) - counts);
  // Bin 300 decodes to 4, 5, 4, each divided by 7.
  out[0] = (best / 64) / 7.0f, out[1] = (best / 8 % 8) / 7.0f, out[2] = (best % 8) / 7.0f;
}

static void set_wrap_and_filter(int flags) {
  bool mipmaps = !(flags & TEX_NO_MIPMAPS);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, (flags & TEX_REPEAT_H) ? GL_REPEAT : GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, (flags & TEX_REPEAT_V) ? GL_REPEAT : GL_CLAMP);
  // Clears older GL errors so the check below sees only the clamp-to-edge calls.
  while (glGetError() != GL_NO_ERROR) {
  }
  // GL_CLAMP was set first so that it stays in force if GL_CLAMP_TO_EDGE is rejected.
  if (!(flags & TEX_REPEAT_H)) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  if (!(flags & TEX_REPEAT_V)) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  bool edge = glGetError() == GL_NO_ERROR;
  // Linear filtering is used only when clamp-to-edge was accepted, otherwise nearest. Mipmaps
  // always pick the nearest level.
  GLint min = edge ? (mipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR) : (mipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // With a single level, the texture is complete with only level 0.
  if (!mipmaps) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
}

unsigned texture_upload(const uint8_t* chain, int width, int height, int depth, int flags) {
  // 0 means no texture, so callers can treat it as a failed upload.
  if (!gl_caps.probed || (depth != 3 && depth != 4)) return 0;
  // Compression is requested only on a GL major version above 1.
  bool compress = (flags & TEX_COMPRESS) && gl_caps.version_major > 1;
  GLenum format = depth == 4 ? GL_RGBA : GL_RGB;
  GLint internal = compress ? (depth == 4 ? GL_COMPRESSED_RGBA_ARB : GL_COMPRESSED_RGB_ARB) : (GLint)format;
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  set_wrap_and_filter(flags);
  float border[4];
  border_colour(chain, width, height, depth, border);
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
  // Rows are tightly packed; RGB rows need not be a multiple of 4 bytes.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  int levels = (flags & TEX_NO_MIPMAPS) ? 1 : mip_level_count(width, height);
  int w = width, h = height;
  for (int level = 0; level < levels; level++) {
    glTexImage2D(GL_TEXTURE_2D, level, internal, w, h, 0, format, GL_UNSIGNED_BYTE,
                 chain + mip_level_offset(width, height, depth, level));
    GLint bytes = w * h * depth;
    // For compressed levels, the driver's stored size is counted instead of w*h*depth.
    if (compress) glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_COMPRESSED_IMAGE_SIZE_ARB, &bytes);
    texture_memory += (uint32_t)bytes;
    // Each step halves with a floor of 1: 8x2 becomes 4x1, then 2x1, then 1x1.
    w = std::max(w / 2, 1), h = std::max(h / 2, 1);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  return name;
}

void texture_replace_levels(unsigned gl_name, const Picture* frame) {
  if (!gl_caps.probed) return;
  GLenum format = frame->depth == 4 ? GL_RGBA : GL_RGB;
  glBindTexture(GL_TEXTURE_2D, gl_name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // The frame's pixels must hold this many levels at the texture's size and depth.
  int levels = mip_level_count(frame->width, frame->height);
  int w = frame->width, h = frame->height;
  for (int level = 0; level < levels; level++) {
    glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, w, h, format, GL_UNSIGNED_BYTE,
                    frame->pixels + mip_level_offset(frame->width, frame->height, frame->depth, level));
    w = std::max(w / 2, 1), h = std::max(h / 2, 1);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
}

void texture_delete_gl(unsigned gl_name) {
  // A zero name, or GL not yet probed, makes this a no-op.
  if (!gl_caps.probed || !gl_name) return;
  GLuint name = gl_name;
  glDeleteTextures(1, &name);
}
