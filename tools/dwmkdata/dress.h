// Rabbit Hill's scenery (dress_*.cpp): the lighting and sky, trees and
// bushes, hay bales, tuff blocks, the start tower and banners, flaggers, TV
// cameras and ground marks. Every file lands in the track's own folder and
// every name in the object files is that folder's "@" name, so the track
// carries its dressing with it.
//
// dress_rabbithill.cpp places the objects around the generated centre-line;
// the other files draw the pictures and build the models they use.
#pragma once

#include <string>
#include <vector>

#include "art.h"
#include "bikes_mesh.h"

// Folder of the dressed track below the data folder, and the "@" name of a
// file in it.
extern const char* const kDressFolder;
std::string dress_name(const std::string& file);

// The light the ground's shading was baked with: the sun stands in the
// direction (1, 1, 1), south-east and 35 degrees up. The sky draws its sun
// there and the lens flare points there.
extern const float kDressSun[3];
// The haze at the horizon; the fog has the same colour so distant ground
// fades into the sky.
extern const Rgba kDressHaze;

// Polygon fill with 4 x 4 samples a pixel (pixel coordinates, either
// winding), for the flat shapes of signs, flags and blocks.
struct Pt {
  float x, y;
};
void fill_polygon(Canvas* c, const std::vector<Pt>& outline, Rgba colour);

// Writers of the pictures and models; each writes into the track folder
// and returns false when a file could not be written.
// Sky cube, environment map and lens-flare pictures; the lighting text.
bool dress_sky(const std::string& outdir);
std::string dress_lighting_text();
// Tree and bush pictures for the billboards.
bool dress_plants(const std::string& outdir);
// Statue models, collision shapes and textures.
bool dress_props(const std::string& outdir);
// Flagger pictures.
bool dress_flagger_art(const std::string& outdir);
// Ground mark pictures for the decals.
bool dress_marks(const std::string& outdir);

// Billboard pictures: file name, the width-to-height ratio of the picture
// (the billboard's further scalar) and the size range in ft.
struct PlantKind {
  const char* file;
  float aspect;
  float size_min, size_max;  // ft, height of the billboard
  bool tree;                 // trees keep further from the track than bushes
};
extern const PlantKind kPlants[];
extern const int kPlantCount;

// Statue kinds: model, texture and shape files, and the radius of the
// footprint on the ground (ft) that placement keeps off the track.
struct PropKind {
  const char* model;
  const char* texture;
  const char* shape;  // "null" for none
  double footprint;   // ft
};
enum {
  PROP_HAY_BALE,
  PROP_TUFF_YELLOW,
  PROP_TUFF_BLUE,
  PROP_TOWER,
  PROP_BANNER_DIRTWAVE,
  PROP_BANNER_RABBITHILL,
  PROP_BANNER_ROOST,
  PROP_CAMERA_STAND,
  PROP_COUNT
};
extern const PropKind kProps[PROP_COUNT];

// Flagger picture files: the starter's five, the finish flagger's four and
// the corner flagger's normal and alert pictures.
extern const char* const kStarterArt[5];
extern const char* const kFinishArt[4];
extern const char* const kCornerArt[2];
const float kFlaggerSize = 7.0f;    // ft tall (a 5.5 ft figure and room for a raised flag)
const float kFlaggerAspect = 0.5f;  // pictures are twice as tall as wide

// Decal pictures.
extern const char* const kMarkArt[3];
