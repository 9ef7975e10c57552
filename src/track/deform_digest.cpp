// The ground as it stands, in two numbers a tool can print: a digest that
// changes with any height, and the sum of all heights, which the erode step
// keeps (dug material is put back beside the rut).
#include <cstring>

#include <nettle/ripemd160.h>

#include "track/track.h"

void terrain_heights_digest(const float* heights, uint8_t out[20]) {
  ripemd160_ctx ctx;
  ripemd160_init(&ctx);
  size_t points = heights ? (size_t)terrain.dim * terrain.dim : 0;
  uint8_t block[4096];
  size_t used = 0;
  for (size_t i = 0; i < points; i++) {
    uint32_t bits;
    std::memcpy(&bits, &heights[i], sizeof bits);
    for (int k = 0; k < 4; k++) block[used++] = (uint8_t)(bits >> (8 * k));
    if (used == sizeof block || i + 1 == points) {
      ripemd160_update(&ctx, used, block);
      used = 0;
    }
  }
  ripemd160_digest(&ctx, RIPEMD160_DIGEST_SIZE, out);
}

double terrain_heights_sum(const float* heights) {
  double sum = 0;
  size_t points = heights ? (size_t)terrain.dim * terrain.dim : 0;
  for (size_t i = 0; i < points; i++) sum += heights[i];
  return sum;
}
