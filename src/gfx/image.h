// Private to the graphics subsystem (and its tests and tools): decoded
// pictures, mip chains and the picture-file readers. Nothing here talks to
// GL; the readers work on bytes in memory so they can be fed anything.
#pragma once

#include <cstddef>
#include <cstdint>

// A decoded picture. pixels holds a mip chain: level 0 (rows top to bottom,
// channels R, G, B[, A], no padding) followed by each halved level down to
// 1 x 1. Grey pictures (depth 1) hold level 0 only.
struct Picture {
  int width;        // level 0, pixels
  int height;       // level 0, pixels
  int depth;        // bytes per pixel: 1, 3 or 4
  uint8_t* pixels;  // mem_alloc'd; null when empty
};

void picture_free(Picture* p);

// Largest side a picture file may declare. Sizes are also checked against
// the bytes the file holds before anything is allocated.
enum { PICTURE_MAX_SIDE = 16384 };

// ---------------------------------------------------------------------------
// Mip chains
// ---------------------------------------------------------------------------

enum MipFlags {
  MIP_MAX_ALPHA = 1,  // alpha of a reduced texel is the maximum of its block
  MIP_CUSTOM = 2,     // the picture carries its own levels ("[mip_custom]")
};

int mip_level_count(int width, int height);  // down to 1 x 1 inclusive
// Bytes of a whole chain, and where level `level` starts in it.
size_t mip_chain_bytes(int width, int height, int depth);
size_t mip_level_offset(int width, int height, int depth, int level);
// One halving step: src is width x height, dst receives the next level.
void mip_halve(const uint8_t* src, int width, int height, int depth, int mip_flags, uint8_t* dst);
// Fills levels 1.. of a chain from its level 0.
void mip_build(uint8_t* chain, int width, int height, int depth, int mip_flags);
// A new chain whose level 0 is src's level 0 resampled by nearest neighbour
// to new_w x new_h, its lower levels built by halving.
uint8_t* mip_resample(const uint8_t* src, int width, int height, int depth, int new_w, int new_h, int mip_flags);
// Takes the levels of a "[mip_custom]" picture (W x 3T/2, level 0 on top,
// level 1 below it on the left, smaller levels stacked in the right column
// below level 0) into a regular chain of W x T. False when the height does
// not fit that layout (the picture is then left as it was).
bool mip_take_custom(Picture* p);

// ---------------------------------------------------------------------------
// Shrinking before upload
// ---------------------------------------------------------------------------

// The largest power of two strictly below a side (1 for 1 or 2), used to
// bring a non-power-of-two texture to a power of two.
int pow2_below(int side);
bool is_pow2(int side);
// Level 0 of a texture after dropping up to `drop` levels while both sides
// exceed 128, then dropping each level whose next one, upsampled 2x, comes
// back within +-4 of it in every channel while a side exceeds 16.
int texture_reduce_levels(const uint8_t* chain, int width, int height, int depth, int drop, int* dropped_plain);
// 2x bilinear upsampling with clamped edges (weights 3:1), the test of the
// lossless reduction.
void upsample2x(const uint8_t* src, int width, int height, int depth, uint8_t* dst);

// ---------------------------------------------------------------------------
// Readers. Each takes the file's bytes and returns null on success or a
// message (a static text) on failure; on failure *out is left empty.
// ---------------------------------------------------------------------------

// "P6" / "P3" -> RGB chain (maxval above 255: two bytes per sample).
const char* read_ppm(const uint8_t* data, size_t size, Picture* out);
// "P5" / "P2" -> grey level 0, no chain.
const char* read_pgm(const uint8_t* data, size_t size, Picture* out);
// "Q6" (RGB) / "Q7" (RGBA) predictive format, read as `depth` 3 or 4.
const char* read_q(const uint8_t* data, size_t size, int depth, Picture* out);
// PNG -> RGB or RGBA level 0 in a buffer sized for the whole chain (the
// caller builds or takes the chain); *info gets the text chunks (before and
// after the image data, in that order), mem_alloc'd, or null when none.
const char* read_png(const uint8_t* data, size_t size, Picture* out, char** info);

// The predictive format from just after its magic token at *pos, stored with
// 3 or 4 channels; *pos moves past the data (the ".seq" reader's frames).
const char* read_q_at(const uint8_t* data, size_t size, size_t* pos, int stored, int depth, Picture* out);

// ".seq" animations ("ANIM1"): frames in the predictive format or named PNG
// files fetched by load_png.
struct SeqFile {
  int length;          // L, entries of the sequence
  int frame_count;     // F
  int tics_per_step;
  bool loop;
  int* sequence;       // L frame indices, each 0..F-1
  Picture* frames;     // F frames, same size and depth, mip chains
};
enum { SEQ_MAX_LENGTH = 65536, SEQ_MAX_FRAMES = 1024, SEQ_MAX_FRAME_PIXELS = 65536 };
const char* read_seq(const uint8_t* data, size_t size, bool (*load_png)(const char* name, Picture* out),
                     SeqFile* out);
void seq_free(SeqFile* seq);

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

// PNG of 8-bit grey (1), RGB (3) or RGBA (4) rows top to bottom, with
// optional text chunks ("key", "text" pairs); false on failure. *out is
// mem_alloc'd.
bool png_encode(const uint8_t* pixels, int width, int height, int depth, const char* const* texts, int text_count,
                uint8_t** out, size_t* out_size);
