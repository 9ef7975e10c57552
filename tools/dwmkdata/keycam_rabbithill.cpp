// A fly-through of Rabbit Hill for the keycam mode: one slow circle round
// the track high above it, looking down at the middle of the course, over
// the first minute of a race (the keyframe file "keycam/rabbithill").
#include <cmath>
#include <string>

#include "core/game.h"
#include "mkdata.h"

bool mk_keycam_rabbithill(const std::string& outdir) {
  const double centre_x = 512, centre_z = 512, radius = 520, height = 180, look_height = 20;
  const int keys = 13, seconds = 60;
  std::string text;
  for (int i = 0; i < keys; i++) {
    double a = 2 * M_PI * i / (keys - 1);
    float p[3] = {(float)(centre_x + radius * std::sin(a)), (float)height, (float)(centre_z + radius * std::cos(a))};
    double yaw = std::atan2(centre_x - p[0], centre_z - p[2]);
    double pitch = std::atan2(look_height - height, radius);
    int tic = (int)std::lround(seconds / SECONDS_PER_TIC * i / (keys - 1));
    CameraKey k = keycam_key_from_angles(p, yaw, pitch, 70, tic);
    char line[KEYCAM_LINE_MAX];
    if (!keycam_key_format(k, line, sizeof line)) return false;
    text += line;
  }
  return mk_write_text(outdir, "keycam/rabbithill", text);
}
