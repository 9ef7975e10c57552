// Screenshots and --record-video frames, both read from the back buffer once
// the frame is finished and before it is swapped.
#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/core.h"
#include "files/files.h"
#include "gfx/gfx.h"
#include "gfx/image.h"

static long g_last_number = -1;  // highest screenshot number taken or found; -1 = not scanned
static bool g_requested;         // the Screenshot control was pressed

// The number of a "screenshot<digits>..." name, or -1. Only plain digits
// count and at most nine of them, so "-1" or a huge number can't wrap.
static long screenshot_number(const char* name) {
  const char* slash = std::strrchr(name, '/');
  if (slash) name = slash + 1;
  if (strncasecmp(name, "screenshot", 10)) return -1;
  long n = 0;
  int digits = 0;
  for (const char* p = name + 10; *p >= '0' && *p <= '9'; p++)
    if (++digits > 9) return -1;
    else n = n * 10 + (*p - '0');
  return digits ? n : -1;
}

static void scan_existing() {
  g_last_number = 0;
  const char* const* files = vfs_build_file_index();
  for (int i = 0; files && files[i]; i++) {
    long n = screenshot_number(files[i]);
    if (n > g_last_number) g_last_number = n;
  }
}

void screenshot_reset() { g_last_number = -1; }

bool write_png_rgb(const char* name, const uint8_t* pixels, int width, int height) {
  std::vector<uint8_t> top_first((size_t)width * height * 3);
  for (int y = 0; y < height; y++)
    std::memcpy(&top_first[(size_t)y * width * 3], pixels + (size_t)(height - 1 - y) * width * 3, (size_t)width * 3);
  uint8_t* png = nullptr;
  size_t size = 0;
  if (!png_encode(top_first.data(), width, height, 3, nullptr, 0, &png, &size)) return false;
  Stream* s = stream_open(name, "wb");
  bool ok = s && stream_write_block(s, png, size) == size;
  if (s && !stream_close(s)) ok = false;
  mem_free(png);
  return ok;
}

static bool read_back(int width, int height, std::vector<uint8_t>* rgb) {
  rgb->resize((size_t)width * height * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  while (glGetError() != GL_NO_ERROR) {
  }
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb->data());
  return glGetError() == GL_NO_ERROR;
}

bool save_screenshot(int width, int height) {
  if (g_last_number < 0) scan_existing();
  if (g_last_number >= 999999999 || width <= 0 || height <= 0) return false;
  long number = ++g_last_number;
  std::vector<uint8_t> rgb;
  if (!read_back(width, height, &rgb)) return false;
  char name[64];
  std::snprintf(name, sizeof name, "@screenshot%03ld.png", number);
  if (!write_png_rgb(name, rgb.data(), width, height)) {
    console_printf("Can't write \"%s\"", name + 1);
    return false;
  }
  console_printf("Saved \"screenshot%03ld.png\"", number);
  return true;
}

void screenshot_request() { g_requested = true; }

// The frame as a binary PPM on standard output, top row first.
static void record_video_frame(int width, int height) {
  std::vector<uint8_t> rgb;
  if (!read_back(width, height, &rgb)) return;  // skip this frame's image
  std::printf("P6\n%d %d\n255\n", width, height);
  for (int row = height - 1; row >= 0; row--) std::fwrite(&rgb[(size_t)row * width * 3], 1, (size_t)width * 3, stdout);
  std::fflush(stdout);
}

void frame_capture(int width, int height, bool record_video) {
  if (g_requested) {
    g_requested = false;
    save_screenshot(width, height);
  }
  if (record_video) record_video_frame(width, height);
}
