// Shared pieces of the track generators: the surface table text, timing
// gates, shadows and writing a generated terrain into a track folder.
#pragma once

#include <string>
#include <vector>

// Surface indices of the standard surface table (tileinfo order).
enum { SURF_HARDPACK, SURF_LOAM, SURF_SAND, SURF_GRASS, SURF_CONCRETE, SURF_COUNT };

// tileinfo text describing the standard surfaces and their transition tiles.
std::string gen_tileinfo();

// Texture file stem of a plain surface ("loam" for @ground/loam.png).
const char* gen_surface_stem(int surface);

// Transition tiles: where two surfaces of a pair meet, a tile cell whose
// corners lie on both gets the transition surface for its corner layout
// (bit 8 low x low z, 4 high x low z, 2 low x high z, 1 high x high z; a
// set bit shows the pair's second surface). Their surface indices follow
// the plain ones, 14 per pair (layouts 1 to 14).
struct GenTransitionPair {
  int first, second;  // SURF_ indices: the base and the surface laid over it
};
extern const GenTransitionPair kGenTransitionPairs[];
extern const int kGenTransitionPairCount;
int gen_surface_count();  // plain surfaces plus transition tiles
// Transition surface for a cell whose corners show only a and b (bits: a set
// bit shows b), or -1 when the pair has no transition tiles.
int gen_transition_surface(int a, int b, int bits);
// Texture stem of a transition surface, e.g. "loam-grass-0011".
std::string gen_transition_stem(int surface);
// The plain surface that covers most of a surface's corners (itself for a
// plain surface; the base on a tie).
int gen_surface_look(int surface);
// Fills the tile map from the surface at every tile corner (grid point
// (2i, 2j)) and at every cell centre: cells whose corners agree get that
// surface, cells on the border of a pair get its transition tile, and any
// other cell the surface at its centre.
void gen_tile_corners(int (*corner)(void* ctx, int i, int j), int (*centre)(void* ctx, int i, int j), void* ctx);

struct GenGate {
  float centre[3];     // ft
  float direction[2];  // x, z: the side a rider passes to
  float radius;        // ft
};

struct GenStart {
  float position[3];   // rider start position (ft)
  float heading;       // radians; the rider faces -(sin a, cos a)
};

// timing_gates text in the track file format.
std::string gen_timing_gates(const std::vector<GenStart>& starts, const std::vector<GenGate>& gates,
                             const std::vector<int>& first_lap, const std::vector<int>& normal_lap);

// Shadow darkness of every grid point of the current terrain from the light's
// sun direction (soft-edged by how far the ground rises above the sun ray).
void gen_bake_shadows();

// Writes the current terrain (heights as terrain.png, shading baked from the
// sun, shadows, tile map) plus tileinfo, desc and timing_gates into
// outdir/folder. Frees the terrain afterwards.
bool gen_write_track(const std::string& outdir, const std::string& folder, const std::string& long_name,
                     const std::string& timing_gates);

// The HUD's overview map of the current terrain: folder + "/map.png".
bool mk_track_map(const std::string& outdir, const std::string& folder);

// PGM bytes of a dim x dim grey image.
std::string gen_pgm(const unsigned char* pixels, int width, int height);

// A centre-line sample of a generated track, kept for the scenery
// generator so it can keep its objects off the riding surface.
struct GenPathSample {
  double x, z;        // position (ft)
  double tx, tz;      // unit direction of travel
  double s;           // ft along its path
  double half_width;  // ft from the centre-line to the track's edge
  double jump;        // ft the jump profile raises the track here
  bool lap;           // on the lap (false: the start straight)
};

// Rabbit Hill's lap samples, then its start straight; filled by
// mk_track_rabbithill.
const std::vector<GenPathSample>& gen_rabbithill_path();
