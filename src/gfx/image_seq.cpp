// ".seq" animations: a header, the sequence of frame indices, then the
// frames, each in the predictive format or a PNG named on its own line.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/core.h"
#include "gfx/image.h"
#include "gfx/image_text.h"

// Every frame_count entry is released, including entries never read, which mem_calloc left zeroed.
// Then *seq is reset to empty.
void seq_free(SeqFile* seq) {
  for (int i = 0; seq->frames && i < seq->frame_count; i++) picture_free(&seq->frames[i]);
  mem_free(seq->frames);
  mem_free(seq->sequence);
  *seq = SeqFile{};
}

// Frames are kept small: whole levels are dropped until one is at most
// SEQ_MAX_FRAME_PIXELS.
static void shrink_frame(Picture* p) {
  // Halves both sides, never below 1, until the area fits; level counts the halvings. When the
  // frame already fits, it is kept as it is.
  int level = 0, w = p->width, h = p->height;
  while ((long long)w * h > SEQ_MAX_FRAME_PIXELS) level++, w = std::max(w / 2, 1), h = std::max(h / 2, 1);
  if (!level) return;
  size_t offset = mip_level_offset(p->width, p->height, p->depth, level);
  size_t bytes = mip_chain_bytes(w, h, p->depth);
  uint8_t* chain = (uint8_t*)alloc_or_die(bytes);
  // The levels from offset onward form a complete chain of the w x h picture, so copying that tail
  // gives the smaller frame its own mip chain.
  std::memcpy(chain, p->pixels + offset, bytes);
  mem_free(p->pixels);
  *p = Picture{w, h, p->depth, chain};
}

static const char* seq_header(ByteCursor* c, SeqFile* out) {
  char magic[16];
  int loop;
  // The header is the magic, then the length, the frame count, the tics per step and a loop flag;
  // any nonzero loop value means true.
  if (!cursor_token(c, magic, 15) || std::strcmp(magic, "ANIM1")) return "Not a .seq animation";
  if (!cursor_int(c, &out->length) || !cursor_int(c, &out->frame_count) || !cursor_int(c, &out->tics_per_step) ||
      !cursor_int(c, &loop))
    return "EOF while reading .seq";
  out->loop = loop != 0;
  if (out->length <= 0 || out->frame_count <= 0 || out->length > SEQ_MAX_LENGTH ||
      out->frame_count > SEQ_MAX_FRAMES || out->tics_per_step <= 0)
    return "Bad .seq header";
  // Each index takes a digit and a separator: a length the data can't hold
  // is refused before the table is made.
  if ((size_t)out->length > (cursor_left(c) + 1) / 2) return "EOF while reading .seq";
  out->sequence = (int*)alloc_or_die(sizeof(int) * out->length);
  for (int i = 0; i < out->length; i++) {
    if (!cursor_int(c, &out->sequence[i])) return "EOF while reading .seq";
    // Each index must name a frame that exists, from 0 to frame_count − 1.
    if (out->sequence[i] < 0 || out->sequence[i] >= out->frame_count) return "Bad frame index in .seq";
  }
  return nullptr;
}

static const char* seq_frame(ByteCursor* c, int index, bool (*load_png)(const char*, Picture*), Picture* frame) {
  static thread_local char message[1000];
  char token[16], name[1024];
  if (!cursor_token(c, token, 15)) return "EOF while reading .seq";
  // Q7 frames are decoded in place as RGBA, and the shared cursor is moved past their data.
  if (!std::strcmp(token, "Q7")) return read_q_at(c->data, c->size, &c->pos, 4, 4, frame);
  if (std::strcmp(token, "PNG")) {
    std::snprintf(message, sizeof message, "Error reading .seq frame %d", index);
    return message;
  }
  if (!cursor_line(c, name, sizeof name)) return "EOF while reading .seq";
  if (!load_png || !load_png(name, frame)) {
    // The width limit on the name keeps the message within the 1000-byte buffer.
    std::snprintf(message, sizeof message, "Can't read %.900s", name);
    return message;
  }
  return nullptr;
}

const char* read_seq(const uint8_t* data, size_t size, bool (*load_png)(const char* name, Picture* out),
                     SeqFile* out) {
  *out = SeqFile{};
  ByteCursor c = {data, size, 0};
  const char* error = seq_header(&c, out);
  if (!error) out->frames = (Picture*)mem_calloc(out->frame_count, sizeof(Picture));
  if (!error && !out->frames) fatal_out_of_memory();
  for (int i = 0; !error && i < out->frame_count; i++) {
    Picture* f = &out->frames[i];
    if ((error = seq_frame(&c, i, load_png, f))) break;
    shrink_frame(f);
    // Frames are compared with frame 0 after shrinking, so frames of different sizes can still
    // match once both are reduced.
    if (f->width != out->frames[0].width || f->height != out->frames[0].height)
      error = "Width/height mismatch reading .seq";
    else if (f->depth != out->frames[0].depth)
      error = "Depth mismatch reading .seq";
  }
  // On any error, everything read so far is freed and *out is left empty.
  if (error) seq_free(out);
  return error;
}
