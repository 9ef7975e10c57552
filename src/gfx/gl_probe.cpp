// What the GL offers: strings, version, extensions and texture units, the
// extension entry points, and the capability flags the renderer obeys.
#include <cstdio>
#include <cstring>

#include "files/settings.h"
#include "gfx/gfx.h"
#include "gfx/gl_entry.h"
#include "platform/platform.h"

// Filled by probe_gl and then by derive_capabilities; the renderer reads its flags from here.
GlCaps gl_caps;
// Each member stays null until fetch_entry_points runs, and can still be null afterwards when the
// driver returns nothing for that name.
GlEntryPoints gl_fn;

// Whole-word search of a space-separated list: a hit counts only when it is bounded by the list's
// start or a space, and by the list's end or a space. For "GL_ARB_multitexture" in
// "GL_ARB_multitexture_x GL_ARB_multitexture", the first hit fails the end test, p skips past it,
// and the second hit succeeds. A null list or an empty name gives false.
bool extension_listed(const char* list, const char* name) {
  size_t n = std::strlen(name);
  if (!list || !n) return false;
  for (const char* p = list; (p = std::strstr(p, name)); p += n) {
    bool starts = p == list || p[-1] == ' ';
    bool ends = p[n] == 0 || p[n] == ' ';
    if (starts && ends) return true;
  }
  return false;
}

// glGetString may return null; "NULL" keeps the later strstr and sscanf calls working on a real
// string, and its failed version parse leaves probed false.
static const char* gl_text(GLenum which) {
  const char* s = (const char*)glGetString(which);
  return s ? s : "NULL";
}

// The slot receives whatever gl_proc_address gives for the name, null included, cast to the slot's
// own pointer type.
template <typename T>
static void fetch(T* slot, const char* name) {
  *slot = (T)gl_proc_address(name);
}

// Every name is fetched whatever the extension flags say, so a non-null pointer does not prove
// that the extension is listed; callers check gl_caps too.
static void fetch_entry_points() {
  fetch(&gl_fn.ActiveTexture, "glActiveTextureARB");
  fetch(&gl_fn.ClientActiveTexture, "glClientActiveTextureARB");
  fetch(&gl_fn.MultiTexCoord4f, "glMultiTexCoord4fARB");
  fetch(&gl_fn.GenFramebuffers, "glGenFramebuffersEXT");
  fetch(&gl_fn.BindFramebuffer, "glBindFramebufferEXT");
  fetch(&gl_fn.FramebufferTexture2D, "glFramebufferTexture2DEXT");
  fetch(&gl_fn.CheckFramebufferStatus, "glCheckFramebufferStatusEXT");
  fetch(&gl_fn.DeleteFramebuffers, "glDeleteFramebuffersEXT");
  fetch(&gl_fn.CreateShaderObject, "glCreateShaderObjectARB");
  fetch(&gl_fn.ShaderSource, "glShaderSourceARB");
  fetch(&gl_fn.CompileShader, "glCompileShaderARB");
  fetch(&gl_fn.GetObjectParameteriv, "glGetObjectParameterivARB");
  fetch(&gl_fn.GetInfoLog, "glGetInfoLogARB");
  fetch(&gl_fn.CreateProgramObject, "glCreateProgramObjectARB");
  fetch(&gl_fn.AttachObject, "glAttachObjectARB");
  fetch(&gl_fn.DetachObject, "glDetachObjectARB");
  fetch(&gl_fn.LinkProgram, "glLinkProgramARB");
  fetch(&gl_fn.UseProgramObject, "glUseProgramObjectARB");
  fetch(&gl_fn.DeleteObject, "glDeleteObjectARB");
  fetch(&gl_fn.GetUniformLocation, "glGetUniformLocationARB");
  fetch(&gl_fn.Uniform1i, "glUniform1iARB");
  fetch(&gl_fn.Uniform3fv, "glUniform3fvARB");
  fetch(&gl_fn.UniformMatrix3fv, "glUniformMatrix3fvARB");
  fetch(&gl_fn.VertexAttribPointer, "glVertexAttribPointerARB");
  fetch(&gl_fn.EnableVertexAttribArray, "glEnableVertexAttribArrayARB");
  fetch(&gl_fn.DisableVertexAttribArray, "glDisableVertexAttribArrayARB");
  fetch(&gl_fn.GenBuffers, "glGenBuffersARB");
  fetch(&gl_fn.BindBuffer, "glBindBufferARB");
  fetch(&gl_fn.BufferData, "glBufferDataARB");
  fetch(&gl_fn.BufferSubData, "glBufferSubDataARB");
  fetch(&gl_fn.DeleteBuffers, "glDeleteBuffersARB");
}

void probe_gl() {
  // Resetting first clears flags from an earlier probe; texture_units stays 0 unless multitexture
  // is found.
  gl_caps = GlCaps{};
  gl_caps.vendor = gl_text(GL_VENDOR);
  gl_caps.renderer = gl_text(GL_RENDERER);
  gl_caps.version = gl_text(GL_VERSION);
  gl_caps.extensions = gl_text(GL_EXTENSIONS);
  // "2.1.2" gives 2 and 1; any text without both numbers, such as "NULL", gives 0 and 0.
  if (std::sscanf(gl_caps.version, "%d.%d", &gl_caps.version_major, &gl_caps.version_minor) != 2)
    gl_caps.version_major = gl_caps.version_minor = 0;
  gl_caps.generate_mipmap = extension_listed(gl_caps.extensions, "GL_SGIS_generate_mipmap");
  gl_caps.framebuffer_object = extension_listed(gl_caps.extensions, "GL_EXT_framebuffer_object");
  gl_caps.multitexture = extension_listed(gl_caps.extensions, "GL_ARB_multitexture");
  gl_caps.fragment_shader = extension_listed(gl_caps.extensions, "GL_ARB_fragment_shader");
  gl_caps.vertex_shader = extension_listed(gl_caps.extensions, "GL_ARB_vertex_shader");
  if (gl_caps.multitexture) {
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    gl_caps.texture_units = units;
    log_printf("%d texture units\n", units);
  }
  fetch_entry_points();
  gl_caps.probed = gl_caps.version_major > 0;
}

// The flags that follow from the probe and the settings alone.
static void capabilities_from(bool use_shader, const char* terrain_method, bool ground_mipmaps) {
  gl_caps.fbo = gl_caps.framebuffer_object;
  // Shaders need four or more texture units; without multitexture texture_units is 0, which also
  // rules them out.
  gl_caps.shaders_possible = gl_caps.fragment_shader && gl_caps.texture_units >= 4;
  gl_caps.ground_mipmaps = ground_mipmaps;
  // && stops at the first false term, so build_programs runs only when the setting and all three
  // GL requirements hold, and its failure turns shaders off.
  gl_caps.shaders = use_shader && gl_caps.shaders_possible && gl_caps.vertex_shader && build_programs();
  // Only the two shader terrain methods enable it, and only when shaders are on.
  gl_caps.shader_terrain =
      gl_caps.shaders && (!std::strcmp(terrain_method, "Shaders/Copy") || !std::strcmp(terrain_method, "Shaders/Direct"));
}

void derive_capabilities() {
  // Shaders are wanted only for the choice "Yes"; ground mipmaps are on for every choice except
  // "No".
  capabilities_from(!std::strcmp(choice_name(&settings.use_shader), "Yes"), choice_name(&settings.render_texture),
                    std::strcmp(choice_name(&settings.ground_mipmaps), "No") != 0);
}
