// Transition tiles of the generated tracks: which surfaces blend into each
// other, the indices and texture names of their tiles, and the tile map
// made from the surfaces at the tile corners so that borders run through
// transition tiles instead of stepping along the cells.
#include <cstdio>
#include <vector>

#include "track/track.h"
#include "track_gen.h"

// Loam borders the turf all round the circuit, and the hard-pack line
// wears into the loam at the track's edges.
const GenTransitionPair kGenTransitionPairs[] = {{SURF_LOAM, SURF_GRASS}, {SURF_HARDPACK, SURF_LOAM}};
const int kGenTransitionPairCount = (int)(sizeof kGenTransitionPairs / sizeof kGenTransitionPairs[0]);

namespace {

const int kLayouts = 14;  // corner layouts 1..14 (0 and 15 are plain surfaces)

int popcount4(int bits) { return (bits & 1) + ((bits >> 1) & 1) + ((bits >> 2) & 1) + ((bits >> 3) & 1); }

}  // namespace

int gen_surface_count() { return SURF_COUNT + kLayouts * kGenTransitionPairCount; }

int gen_transition_surface(int a, int b, int bits) {
  for (int p = 0; p < kGenTransitionPairCount; p++) {
    const GenTransitionPair& pair = kGenTransitionPairs[p];
    int layout = -1;
    if (pair.first == a && pair.second == b) layout = bits;
    if (pair.first == b && pair.second == a) layout = 15 - bits;
    if (layout >= 1 && layout <= kLayouts) return SURF_COUNT + p * kLayouts + layout - 1;
  }
  return -1;
}

static bool transition_of(int surface, GenTransitionPair* pair, int* bits) {
  int t = surface - SURF_COUNT;
  if (t < 0 || t >= kLayouts * kGenTransitionPairCount) return false;
  *pair = kGenTransitionPairs[t / kLayouts];
  *bits = t % kLayouts + 1;
  return true;
}

std::string gen_transition_stem(int surface) {
  GenTransitionPair pair;
  int bits;
  if (!transition_of(surface, &pair, &bits)) return gen_surface_stem(surface);
  char text[64];
  std::snprintf(text, sizeof text, "%s-%s-%d%d%d%d", gen_surface_stem(pair.first), gen_surface_stem(pair.second),
                (bits >> 3) & 1, (bits >> 2) & 1, (bits >> 1) & 1, bits & 1);
  return text;
}

int gen_surface_look(int surface) {
  GenTransitionPair pair;
  int bits;
  if (!transition_of(surface, &pair, &bits)) return surface;
  return popcount4(bits) > 2 ? pair.second : pair.first;
}

void gen_tile_corners(int (*corner)(void* ctx, int i, int j), int (*centre)(void* ctx, int i, int j), void* ctx) {
  int n = terrain.tiles;
  // Corner (i, j) is the grid point shared by cells i - 1..i, j - 1..j.
  std::vector<int> at((size_t)(n + 1) * (n + 1));
  for (int j = 0; j <= n; j++)
    for (int i = 0; i <= n; i++) at[(size_t)i + (size_t)(n + 1) * j] = corner(ctx, i, j);
  for (int j = 0; j < n; j++) {
    for (int i = 0; i < n; i++) {
      const int* row0 = &at[(size_t)i + (size_t)(n + 1) * j];
      const int* row1 = row0 + (n + 1);
      int c[4] = {row0[0], row0[1], row1[0], row1[1]};  // bits 8, 4, 2, 1
      int a = c[0], b = -1, bits = 0;
      bool two = true;
      for (int k = 0; k < 4; k++) {
        if (c[k] == a) continue;
        if (b < 0) b = c[k];
        if (c[k] != b) two = false;
        bits |= 8 >> k;
      }
      int surface = b < 0 ? a : (two ? gen_transition_surface(a, b, bits) : -1);
      if (surface < 0) surface = centre(ctx, i, j);
      terrain.tilemap[i + (size_t)n * j] = (unsigned char)surface;
    }
  }
}
