// Animated textures: ".seq" frames swapped into their texture as the race
// clock moves.
#include <algorithm>
#include <cstring>

#include "core/launch.h"
#include "gfx/gfx.h"
#include "gfx/texture_local.h"
#include "platform/platform.h"

// The loader read_seq uses to decode each frame by name.
static bool seq_png(const char* name, Picture* out) { return png_load_named(name, out, nullptr); }

// Returns the GL name, which is also the record's key, or 0 on failure. On failure the sequence
// and the texture are freed.
unsigned animation_create(const uint8_t* data, size_t size, int flags) {
  AnimationRecord a = {};
  if (const char* error = read_seq(data, size, seq_png, &a.seq)) {
    console_printf("%s", error);
    return 0;
  }
  // The first frame shown is sequence[0], which need not be frames[0].
  const Picture* first = &a.seq.frames[a.seq.sequence[0]];
  a.gl_name = texture_upload(first->pixels, first->width, first->height, first->depth, flags);
  a.frame_now = a.seq.sequence[0];
  if (!a.gl_name || !array_append(&g_animations, &a)) {
    texture_delete_gl(a.gl_name);
    seq_free(&a.seq);
    return 0;
  }
  return a.gl_name;
}

static AnimationRecord* animation_of(unsigned gl_name) {
  for (int i = 0; i < g_animations.count; i++) {
    AnimationRecord* a = (AnimationRecord*)array_at(&g_animations, i);
    if (a->gl_name == gl_name) return a;
  }
  return nullptr;
}

void advance_animations(int tic) {
  if (tic < 0) return;
  for (int i = 0; i < g_animations.count; i++) {
    AnimationRecord* a = (AnimationRecord*)array_at(&g_animations, i);
    if (a->frozen) continue;
    // Tics before start_tic count as zero. For example, start 100, tic 130 and 10 tics per step
    // give step 3. With a length of 2, looping gives step 1 and not looping holds the last step,
    // also 1.
    int step = std::max(tic - a->start_tic, 0) / a->seq.tics_per_step;
    step = a->seq.loop ? step % a->seq.length : std::min(step, a->seq.length - 1);
    int frame = a->seq.sequence[step];
    // The texture is uploaded again only when the frame actually changes.
    if (frame == a->frame_now) continue;
    texture_replace_levels(a->gl_name, &a->seq.frames[frame]);
    a->frame_now = frame;
  }
}

void restart_animation(unsigned gl_name, int tic) {
  if (AnimationRecord* a = animation_of(gl_name)) a->start_tic = tic, a->frozen = false;
}

void freeze_animation(unsigned gl_name) {
  if (AnimationRecord* a = animation_of(gl_name)) a->frozen = true;
}

static bool has_texture_record(unsigned gl_name) {
  for (int i = 0; i < g_textures.count; i++)
    if (((TextureRecord*)array_at(&g_textures, i))->gl_name == gl_name) return true;
  return false;
}

// The loop runs backwards because removing a record shifts the later ones down. With all set,
// every animation is dropped.
void animations_drop_orphans(bool all) {
  for (int i = g_animations.count - 1; i >= 0; i--) {
    AnimationRecord* a = (AnimationRecord*)array_at(&g_animations, i);
    if (!all && has_texture_record(a->gl_name)) continue;
    if (launch.debug) log_printf("deleting anim %d for tid %d\n", i, (int)a->gl_name);
    seq_free(&a->seq);
    mem_free(a->custom);
    std::memmove(a, a + 1, (size_t)(g_animations.count - i - 1) * sizeof *a);
    g_animations.count--;
  }
}
