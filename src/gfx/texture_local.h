// Private to the texture code: the records of loaded textures, images,
// animations and aliases, and the steps between reading and upload.
#pragma once

#include <cstdint>

#include "core/core.h"
#include "gfx/image.h"

struct TextureRecord {
  unsigned gl_name;     // GL texture object
  int generation;       // track generation that last used it, 0 = permanent
  uint32_t memory;      // bytes counted in texture_memory when it was loaded
  char* info;           // PNG text chunks and ".info" content, or null
  char* name;           // as loaded (no "!", aliases resolved)
};

struct ImageRecord {
  int width, height;    // level 0, pixels
  int depth;            // always 4
  uint8_t* pixels;      // RGBA mip chain
  int generation;       // as for textures
  size_t bytes;         // level 0: width x height x 4
  char* name;
};

struct AnimationRecord {
  unsigned gl_name;     // shared with the texture record of the ".seq" file
  int frame_now;        // frame index now on the texture
  int start_tic;        // race clock of the restart, 0 when created
  bool frozen;          // stops the automatic advance
  SeqFile seq;          // sequence, frames, timing
  uint8_t* custom;      // script-made frame: RGBA mip chain of the frame size, or null
};

struct AliasRecord {
  char* link;           // the name of the "LINK" file
  char* target;         // what it stands for
};

extern GrowArray g_textures;    // TextureRecord
extern GrowArray g_images;      // ImageRecord
extern GrowArray g_animations;  // AnimationRecord
extern GrowArray g_aliases;     // AliasRecord

// Makes the four lists on first use (and again after delete_textures(true)).
void texture_lists_init();
// Index of the record of a list whose name (the char* at name_offset in
// each record) equals name; failing that, one that differs only in letter
// case, after "Warning: case mismatch on '%.900s'". -1 when none.
int record_by_name(GrowArray* list, size_t name_offset, const char* name);
// A mem_alloc'd copy of a text.
char* text_copy(const char* text);
// The first token of a file ("%15s"), or "" when there is none.
void first_token(const uint8_t* data, size_t size, char token[16]);

// Reads a PNG by name with its hints: text chunks plus the ".info" file,
// "[mip_max_alpha]" and "[mip_custom]" applied; the whole chain built.
// *info (may be null) receives the hint text or null.
bool png_load_named(const char* name, Picture* out, char** info);

// Shrinks (power of two, level drop, lossless reduction) and uploads.
unsigned make_texture(Picture* p, int drop, int flags, const char* name);
// Uploads a chain of w x h as it is; adds to texture_memory. 0 without GL.
unsigned texture_upload(const uint8_t* chain, int width, int height, int depth, int flags);
// Replaces every level of a texture's image in place (animation frames).
void texture_replace_levels(unsigned gl_name, const Picture* frame);
void texture_delete_gl(unsigned gl_name);

// A ".seq" file's texture: the animation record appended; 0 on failure.
unsigned animation_create(const uint8_t* data, size_t size, int flags);
void animations_drop_orphans(bool all);
