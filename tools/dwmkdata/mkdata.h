// dwmkdata: writes the game's default data set from source.
//
// Each kind of data has its own generator file in this folder; main.cpp calls
// them in order. Generators write below the output folder with mk_write_file
// and must produce byte-identical output on every run (no clocks, no
// unseeded randomness), so the data set is reproducible.
#pragma once

#include <cstddef>
#include <string>

// Writes OUTDIR/relpath (creating folders); false with a message on failure.
bool mk_write_file(const std::string& outdir, const std::string& relpath, const void* data, size_t size);
bool mk_write_text(const std::string& outdir, const std::string& relpath, const std::string& text);

// Generators, one per kind of data, in the order main() calls them.

// zzzz.saf, the archive the game recognises its data folder by.
bool mk_marker_archive(const std::string& outdir);

// tracks/rabbithill (the default track) and tracks/flattest (for tests).
bool mk_track_rabbithill(const std::string& outdir);
bool mk_track_flattest(const std::string& outdir);
// Rabbit Hill's scenery, lighting and sky (dress_*.cpp); after the track.
bool mk_dress_rabbithill(const std::string& outdir);
// A keycam fly-through of Rabbit Hill: keycam/rabbithill.
bool mk_keycam_rabbithill(const std::string& outdir);

// Bike, wheel and rider models and the stock collision shapes of every
// catalogue model (bikes.cpp).
bool mk_bikes(const std::string& outdir);

// The starting gate statue's model, shape and texture (startgate.cpp).
bool mk_startgate(const std::string& outdir);

// Pictures (art_*.cpp): ground and roost, sky, bike and rider textures,
// font sheets, dashboard and title pictures.
bool mk_art_ground(const std::string& outdir);
bool mk_art_sky(const std::string& outdir);
bool mk_art_bikes(const std::string& outdir);
bool mk_art_font(const std::string& outdir);
bool mk_art_hud(const std::string& outdir);
// Lays out every picture written so far, with its name, into one PNG.
bool mk_contact_sheet(const std::string& path);
