// The ground height the cameras keep above: the terrain smoothed over a disc,
// so that a camera glides over bumps instead of following every one.
#include <cmath>

#include "core/game.h"
#include "track/track.h"

static const double kDiscRadius = 10;  // ft

static float sample(int column, int row) {
  int last = terrain.dim - 1;
  column = column < 0 ? 0 : column > last ? last : column;
  row = row < 0 ? 0 : row > last ? last : row;
  return terrain.heights[(size_t)row * terrain.dim + column];
}

double camera_ground_height(double x, double z) {
  if (!terrain.heights || terrain.dim <= 0 || !(terrain.spacing > 0)) return 0;
  const double R = kDiscRadius, s = terrain.spacing;
  int r0 = (int)std::floor((z - R) / s), r1 = (int)std::ceil((z + R) / s);
  int c0 = (int)std::floor((x - R) / s), c1 = (int)std::ceil((x + R) / s);
  double sum = 0, weights = 0;
  for (int r = r0; r <= r1; r++)
    for (int c = c0; c <= c1; c++) {
      double dx = c * s - x, dz = r * s - z, d2 = dx * dx + dz * dz;
      double w = d2 < R * R ? 1 : d2 < (R + s) * (R + s) ? (R + s - std::sqrt(d2)) / s : 0;
      if (w <= 0) continue;
      sum += w * sample(c, r);
      weights += w;
    }
  return weights > 0 ? sum / weights : sample(c0, r0);
}
