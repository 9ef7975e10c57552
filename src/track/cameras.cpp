// The track's TV cameras: where they stand, their field of view and auto
// field-of-view size, and which camera shows a rider at each timing gate.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/core.h"
#include "core/launch.h"
#include "files/files.h"
#include "platform/platform.h"
#include "track/track.h"
#include "track/track_seams.h"

static TrackCameras g_cameras;
static GrowArray g_list;

const TrackCameras* track_cameras() { return &g_cameras; }

void cameras_free() {
  array_free(&g_list);
  g_cameras.list = nullptr;
  g_cameras.count = 0;
  for (int& c : g_cameras.gate_camera) c = -1;
}

// "gate 3 4 5": each gate shows the camera the next "addcamera" adds; the
// list stops at the first value that is no number in 0..255.
static void read_gates(const char* p) {
  for (;;) {
    char* end;
    long g = std::strtol(p, &end, 10);
    if (end == p || g < 0 || g >= CAMERA_GATES) return;
    g_cameras.gate_camera[g] = g_list.count;
    p = end;
  }
}

// One line of the cameras file; pending fov and auto size carry over to the
// next camera added.
static void read_line(const char* line, float* fov, float* auto_size) {
  float x, y, z, v;
  if (std::sscanf(line, "addcamera %f %f %f", &x, &y, &z) == 3) {
    CameraRecord c = {};
    c.position[0] = x, c.position[1] = terrain_height(x, z) + y, c.position[2] = z;
    c.fov = *fov, c.auto_size = *auto_size;
    array_append(&g_list, &c);
    *fov = 90, *auto_size = 0;
  } else if (std::sscanf(line, "fov %f", &v) == 1) {
    *fov = std::fabs(v);
  } else if (std::sscanf(line, "autofovsize %f", &v) == 1) {
    *auto_size = std::fabs(v);
  } else if (!std::strncmp(line, "gate", 4) && (!line[4] || std::isspace((unsigned char)line[4]))) {
    read_gates(line + 4);
  }
}

void cameras_read(const char* path) {
  cameras_free();
  array_init(&g_list, sizeof(CameraRecord));
  if (Stream* s = stream_open(path, "r")) {
    char line[1024];
    float fov = 90, auto_size = 0;
    while (stream_read_line(s, line, sizeof line)) read_line(line, &fov, &auto_size);
    stream_close(s);
  }
  g_cameras.list = (CameraRecord*)g_list.items;
  g_cameras.count = g_list.count;
  if (launch.debug) log_printf("%d cameras found\n", g_cameras.count);
}
