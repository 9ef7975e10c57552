// The program table: building the seven GLSL programs (all or none),
// switching between them and setting their uniforms.
#include <cstring>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/gl_entry.h"
#include "platform/platform.h"

// Each slot index names one program; slot 0 is never built, so its record stays all zero and
// selecting it binds program 0.
struct ProgramSlotRecord {
  GLhandleARB program, vertex, fragment;  // 0 when not built
  GLint envmat, nbones, bone_c, bone_t, bone_r;  // uniform locations, -1 until looked up
};

static ProgramSlotRecord g_programs[PROGRAM_SLOTS];
// Per-slot replacement fragment source; null means kFragmentText is used. Only the pointer is
// stored, so the text must stay alive until the next build_programs reads it.
static const char* g_fragment_override[PROGRAM_SLOTS];

void shader_override_fragment_for_test(int slot, const char* text) {
  // Slot 0 and out-of-range slots are ignored; the override has no effect until build_programs
  // runs again.
  if (slot > 0 && slot < PROGRAM_SLOTS) g_fragment_override[slot] = text;
}

static void log_info(GLhandleARB object, const char* what, const char* name) {
  GLint length = 0;
  gl_fn.GetObjectParameteriv(object, GL_OBJECT_INFO_LOG_LENGTH_ARB, &length);
  // The reported length counts the terminating null, so a length of 0 or 1 means there is nothing
  // to print.
  if (length <= 1) return;
  // The vector is zero-filled and one byte longer than asked for, so the text is terminated even
  // if the driver writes less.
  std::vector<char> text((size_t)length + 1);
  gl_fn.GetInfoLog(object, length, nullptr, text.data());
  if (text[0]) log_printf("%s for %s:\n%s\n", what, name, text.data());
}

static GLhandleARB compile(GLenum kind, const char* text, const char* what, const char* name) {
  GLhandleARB shader = gl_fn.CreateShaderObject(kind);
  gl_fn.ShaderSource(shader, 1, &text, nullptr);
  gl_fn.CompileShader(shader);
  // The log is printed before the status is checked, so warnings from a successful compile are
  // shown too.
  log_info(shader, what, name);
  GLint ok = 0;
  gl_fn.GetObjectParameteriv(shader, GL_OBJECT_COMPILE_STATUS_ARB, &ok);
  if (ok) return shader;
  // A failed shader is released here and 0 is returned, which build_one treats as failure.
  gl_fn.DeleteObject(shader);
  return 0;
}

static bool build_one(int slot) {
  ProgramSlotRecord* p = &g_programs[slot];
  const char* name = kProgramName[slot];
  const char* fragment = g_fragment_override[slot] ? g_fragment_override[slot] : kFragmentText[slot];
  p->vertex = compile(GL_VERTEX_SHADER_ARB, kVertexText[slot], "vertex shader status", name);
  // The fragment shader is compiled only after the vertex shader succeeds; otherwise p->fragment
  // keeps the 0 that the preceding delete_programs left.
  if (p->vertex) p->fragment = compile(GL_FRAGMENT_SHADER_ARB, fragment, "fragment shader status", name);
  // Any shader already compiled stays in the record; build_programs releases it through
  // delete_programs.
  if (!p->vertex || !p->fragment) return false;
  p->program = gl_fn.CreateProgramObject();
  gl_fn.AttachObject(p->program, p->vertex);
  gl_fn.AttachObject(p->program, p->fragment);
  gl_fn.LinkProgram(p->program);
  log_info(p->program, "link status", name);
  GLint ok = 0;
  gl_fn.GetObjectParameteriv(p->program, GL_OBJECT_LINK_STATUS_ARB, &ok);
  // Locations are reset to -1 even when linking failed, so uniform() looks each one up again
  // against this new program.
  p->envmat = p->nbones = p->bone_c = p->bone_t = p->bone_r = -1;
  return ok != 0;
}

// Samplers to their texture units, as the table of programs gives them.
static void bind_samplers() {
  // Each row is a slot and each column a texture unit, with null ending a row. For example, slot 5
  // binds tex to 0, nmap to 1 and smap to 2. Row 0 is empty because slot 0 has no program.
  static const char* const kSamplers[PROGRAM_SLOTS][3] = {
      {}, {"tex"}, {"tex"}, {"tex", "nmap"}, {"tex", "nmap"}, {"tex", "nmap", "smap"}, {"tex", "base"},
      {"tex", "nmap", "smap"}};
  for (int slot = 1; slot < PROGRAM_SLOTS; slot++) {
    // Uniform1i sets values on the program in use, so each program is bound before its samplers
    // are set.
    gl_fn.UseProgramObject(g_programs[slot].program);
    for (int unit = 0; unit < 3 && kSamplers[slot][unit]; unit++)
      gl_fn.Uniform1i(gl_fn.GetUniformLocation(g_programs[slot].program, kSamplers[slot][unit]), unit);
  }
  // Leaves no program bound, which matches gl_caps.program, reset to 0 by delete_programs earlier
  // in build_programs.
  gl_fn.UseProgramObject(0);
}

static bool have_entry_points() {
  // Every entry point this file calls must be loaded, or build_programs builds nothing.
  return gl_fn.CreateShaderObject && gl_fn.ShaderSource && gl_fn.CompileShader && gl_fn.GetObjectParameteriv &&
         gl_fn.GetInfoLog && gl_fn.CreateProgramObject && gl_fn.AttachObject && gl_fn.DetachObject &&
         gl_fn.LinkProgram && gl_fn.UseProgramObject && gl_fn.DeleteObject && gl_fn.GetUniformLocation &&
         gl_fn.Uniform1i && gl_fn.Uniform3fv && gl_fn.UniformMatrix3fv;
}

bool build_programs() {
  // Starts from empty records, so a rebuild first releases the objects of the previous build.
  delete_programs();
  if (!gl_caps.vertex_shader || !gl_caps.fragment_shader || !have_entry_points()) return false;
  for (int slot = 1; slot < PROGRAM_SLOTS; slot++) {
    if (build_one(slot)) continue;
    // All or none: one failing slot releases every program built before it.
    delete_programs();
    return false;
  }
  bind_samplers();
  return true;
}

void delete_programs() {
  // delete_programs can run before the entry points exist, so the unbind is guarded; later calls
  // need a nonzero handle, which only exists once they are loaded.
  if (gl_caps.program && gl_fn.UseProgramObject) gl_fn.UseProgramObject(0);
  gl_caps.program = 0;
  for (int slot = 1; slot < PROGRAM_SLOTS; slot++) {
    ProgramSlotRecord* p = &g_programs[slot];
    if (p->program && p->vertex) gl_fn.DetachObject(p->program, p->vertex);
    if (p->program && p->fragment) gl_fn.DetachObject(p->program, p->fragment);
    if (p->vertex) gl_fn.DeleteObject(p->vertex);
    if (p->fragment) gl_fn.DeleteObject(p->fragment);
    if (p->program) gl_fn.DeleteObject(p->program);
    *p = ProgramSlotRecord{};
  }
}

void use_program(int slot) {
  // Reselecting the active slot returns early, so program_changes counts only real switches.
  if (slot < 0 || slot >= PROGRAM_SLOTS || slot == gl_caps.program) return;
  // Slot 0 is always accepted; an unbuilt slot is ignored and the current program stays.
  if (slot && !g_programs[slot].program) return;
  gl_fn.UseProgramObject(g_programs[slot].program);
  gl_caps.program = slot;
  gl_caps.program_changes++;
}

unsigned program_of(int slot) {
  // Gives 0 for slot 0, for an out-of-range slot and for an unbuilt slot.
  return slot > 0 && slot < PROGRAM_SLOTS ? (unsigned)g_programs[slot].program : 0;
}

static GLint uniform(int slot, GLint* cached, const char* name) {
  // The location is cached after its first lookup; a name the program lacks keeps -1 and is looked
  // up again on every call.
  if (*cached == -1) *cached = gl_fn.GetUniformLocation(g_programs[slot].program, name);
  return *cached;
}

void set_environment_matrix(const float m[9]) {
  for (int slot : {PROGRAM_ENV, PROGRAM_NORM_ENV}) {
    if (!g_programs[slot].program) continue;
    use_program(slot);
    // GL_TRUE transposes the matrix, so m is read in row-major order.
    gl_fn.UniformMatrix3fv(uniform(slot, &g_programs[slot].envmat, "envmat"), 1, GL_TRUE, m);
  }
  // Always leaves PROGRAM_FIXED selected, whatever was active before.
  use_program(PROGRAM_FIXED);
}

void set_bones(int n, const float* centres, const float* translations, const float* rotations) {
  int slot = gl_caps.program;
  // Applies to the program now in use and does nothing when slot 0 is active.
  if (slot < 1 || slot >= PROGRAM_SLOTS) return;
  if (n > MAX_BONES) n = MAX_BONES;
  ProgramSlotRecord* p = &g_programs[slot];
  gl_fn.Uniform1i(uniform(slot, &p->nbones, "nbones"), n);
  // With n of 0 or less only nbones is set, so the arrays are not read.
  if (n <= 0) return;
  // centres and translations hold 3n floats each, and rotations holds 9n floats in column-major
  // order, since GL_FALSE means no transpose.
  gl_fn.Uniform3fv(uniform(slot, &p->bone_c, "bone_c"), n, centres);
  gl_fn.Uniform3fv(uniform(slot, &p->bone_t, "bone_t"), n, translations);
  gl_fn.UniformMatrix3fv(uniform(slot, &p->bone_r, "bone_r"), n, GL_FALSE, rotations);
}
