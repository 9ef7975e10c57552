// Private to the graphics subsystem: the GL extension entry points the probe
// fetches by name (multitexture, framebuffer objects, shader objects,
// uniforms, vertex attributes and vertex buffer objects). Null until probe_gl finds them.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

struct GlEntryPoints {
  PFNGLACTIVETEXTUREARBPROC ActiveTexture;
  PFNGLCLIENTACTIVETEXTUREARBPROC ClientActiveTexture;
  PFNGLMULTITEXCOORD4FARBPROC MultiTexCoord4f;
  PFNGLGENFRAMEBUFFERSEXTPROC GenFramebuffers;
  PFNGLBINDFRAMEBUFFEREXTPROC BindFramebuffer;
  PFNGLFRAMEBUFFERTEXTURE2DEXTPROC FramebufferTexture2D;
  PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC CheckFramebufferStatus;
  PFNGLDELETEFRAMEBUFFERSEXTPROC DeleteFramebuffers;
  PFNGLCREATESHADEROBJECTARBPROC CreateShaderObject;
  PFNGLSHADERSOURCEARBPROC ShaderSource;
  PFNGLCOMPILESHADERARBPROC CompileShader;
  PFNGLGETOBJECTPARAMETERIVARBPROC GetObjectParameteriv;
  PFNGLGETINFOLOGARBPROC GetInfoLog;
  PFNGLCREATEPROGRAMOBJECTARBPROC CreateProgramObject;
  PFNGLATTACHOBJECTARBPROC AttachObject;
  PFNGLDETACHOBJECTARBPROC DetachObject;
  PFNGLLINKPROGRAMARBPROC LinkProgram;
  PFNGLUSEPROGRAMOBJECTARBPROC UseProgramObject;
  PFNGLDELETEOBJECTARBPROC DeleteObject;
  PFNGLGETUNIFORMLOCATIONARBPROC GetUniformLocation;
  PFNGLUNIFORM1IARBPROC Uniform1i;
  PFNGLUNIFORM3FVARBPROC Uniform3fv;
  PFNGLUNIFORMMATRIX3FVARBPROC UniformMatrix3fv;
  PFNGLVERTEXATTRIBPOINTERARBPROC VertexAttribPointer;
  PFNGLENABLEVERTEXATTRIBARRAYARBPROC EnableVertexAttribArray;
  PFNGLDISABLEVERTEXATTRIBARRAYARBPROC DisableVertexAttribArray;
  PFNGLGENBUFFERSARBPROC GenBuffers;
  PFNGLBINDBUFFERARBPROC BindBuffer;
  PFNGLBUFFERDATAARBPROC BufferData;
  PFNGLBUFFERSUBDATAARBPROC BufferSubData;
  PFNGLDELETEBUFFERSARBPROC DeleteBuffers;
};
extern GlEntryPoints gl_fn;

// The GLSL texts of program slots 1..7 (index 0 unused).
extern const char* const kVertexText[8];
extern const char* const kFragmentText[8];
extern const char* const kProgramName[8];
