// The GLSL texts of the seven programs. The model programs share one vertex
// text and one fragment text, specialised by a few definitions.
#include "gfx/gl_entry.h"

// Every shader text starts with this prefix. MAX_BONE sizes the bone_c, bone_t and bone_r uniform
// arrays of the model vertex stage, so a skinned model's bone indices in texture set 3 must stay
// below 32, and the drawer may upload at most that many bones. The terrain texts get the
// definition too, though they do not use it.
#define HEAD "#define MAX_BONE 32\n"

// Model vertex stage: optional skinning over four influences (weights in
// texture set 2, bone indices in set 3), eye-space normal, tangent and
// viewer vector; lit variants pass the light terms, the others the colour.
#define MODEL_VERTEX                                                                      \
  "uniform int nbones;\n"                                                                 \
  "uniform vec3 bone_c[MAX_BONE];\n"                                                      \
  "uniform vec3 bone_t[MAX_BONE];\n"                                                      \
  "uniform mat3 bone_r[MAX_BONE];\n"                                                      \
  "varying vec3 normal, tangent, viewer, light;\n"                                        \
  "varying vec4 diffuse, ambient;\n"                                                      \
  "void influence(float w, float b, inout vec3 v, inout vec3 n, inout vec3 t) {\n"       \
  "  int i = int(b);\n"                                                                   \
  "  v += w * (bone_r[i] * (gl_Vertex.xyz - bone_c[i]) + bone_t[i]);\n"                  \
  "  n += w * (bone_r[i] * gl_Normal);\n"                                                 \
  "  t += w * (bone_r[i] * gl_MultiTexCoord1.xyz);\n"                                     \
  "}\n"                                                                                   \
  "void main() {\n"                                                                       \
  "  vec4 v = gl_Vertex; vec3 n = gl_Normal; vec3 t = gl_MultiTexCoord1.xyz;\n"           \
  "  if (nbones > 0) {\n"                                                                 \
  "    vec3 sv = vec3(0.0), sn = vec3(0.0), st = vec3(0.0);\n"                            \
  "    vec4 w = gl_MultiTexCoord2, b = gl_MultiTexCoord3;\n"                              \
  "    influence(w.x, b.x, sv, sn, st); influence(w.y, b.y, sv, sn, st);\n"               \
  "    influence(w.z, b.z, sv, sn, st); influence(w.w, b.w, sv, sn, st);\n"               \
  "    v = vec4(sv, 1.0); n = sn; t = st;\n"                                              \
  "  }\n"                                                                                 \
  "  normal = normalize(gl_NormalMatrix * n);\n"                                          \
  "  tangent = gl_NormalMatrix * t;\n"                                                    \
  "  vec4 eye = gl_ModelViewMatrix * v;\n"                                                \
  "  viewer = eye.xyz / eye.w;\n"                                                         \
  "  gl_Position = gl_ModelViewProjectionMatrix * v;\n"                                   \
  "  gl_TexCoord[0] = gl_MultiTexCoord0;\n"                                               \
  "  light = normalize(gl_LightSource[0].position.xyz);\n"                                \
  "#ifdef LIT\n"                                                                          \
  "  diffuse = gl_FrontMaterial.diffuse * gl_LightSource[0].diffuse;\n"                   \
  "  ambient = gl_FrontMaterial.ambient * gl_LightSource[0].ambient\n"                    \
  "          + gl_LightModel.ambient * gl_FrontMaterial.ambient;\n"                       \
  "  ambient.a = min(ambient.a, 1.0);\n"                                                  \
  "#else\n"                                                                               \
  "  diffuse = gl_Color; ambient = gl_Color;\n"                                           \
  "#endif\n"                                                                              \
  "}\n"

// The surface normal, through the normal map when there is one.
#define FRAGMENT_NORMAL                                                            \
  "varying vec3 normal, tangent, viewer, light;\n"                                 \
  "varying vec4 diffuse, ambient;\n"                                               \
  "uniform sampler2D tex;\n"                                                       \
  "#ifdef NORMAL_MAP\n"                                                            \
  "uniform sampler2D nmap;\n"                                                      \
  "#endif\n"                                                                       \
  "vec3 surface_normal() {\n"                                                      \
  "  vec3 n = normalize(normal);\n"                                                \
  "#ifdef NORMAL_MAP\n"                                                            \
  "  vec3 t = normalize(tangent - n * dot(n, tangent));\n"                         \
  "  vec3 b = cross(n, t);\n"                                                      \
  "  vec3 s = texture2D(nmap, gl_TexCoord[0].st).rgb * 2.0 - 1.0;\n"               \
  "  n = normalize(mat3(t, b, n) * s);\n"                                          \
  "#endif\n"                                                                       \
  "  return n;\n"                                                                  \
  "}\n"

// Fog per fragment, shared by the lit model and terrain fragment texts. The exp2 factor is
// log2(e), so f equals exp(-density * z), the same curve as the GL_EXP mode that fog_set selects.
// With density 0, f is 1 and the colour passes through unchanged. That is why fog_set writes a
// density of 0 for tracks without fog. For example, density 0.01 at z = 100 gives f = e^-1 ≈ 0.37,
// so about 63% of the result is fog colour.
#define FOG                                                                        \
  "vec3 fogged(vec3 c) {\n"                                                        \
  "  float z = gl_FragCoord.z / gl_FragCoord.w;\n"                                 \
  "  float f = clamp(exp2(-1.4426950408889634 * gl_Fog.density * z), 0.0, 1.0);\n" \
  "  return mix(gl_Fog.color.rgb, c, f);\n"                                        \
  "}\n"

// Lit model fragment stage: Lambert term d plus a Phong term r, which compares the view vector
// reflected about the normal with the light direction. When the light is behind the surface, both
// terms are zeroed, so no highlight shows on the unlit side. With a specular map, alpha gives the
// exponent: alpha 0.5 gives 64.125. Only alpha near 1 reaches 127.875 (1.0 gives 128.125), and
// that case falls back to the material's shininess. Output alpha is the ambient alpha times the
// texture alpha.
#define LIT_FRAGMENT                                                                       \
  FRAGMENT_NORMAL FOG                                                                      \
  "#ifdef SPEC_MAP\n"                                                                      \
  "uniform sampler2D smap;\n"                                                              \
  "#endif\n"                                                                               \
  "void main() {\n"                                                                        \
  "  vec3 n = surface_normal();\n"                                                         \
  "  float d = dot(n, light);\n"                                                           \
  "  float r = max(dot(reflect(normalize(viewer), n), light), 0.0);\n"                     \
  "  if (d < 0.0) { d = 0.0; r = 0.0; }\n"                                                 \
  "  vec4 tx = texture2D(tex, gl_TexCoord[0].st);\n"                                       \
  "  vec3 c = (ambient.rgb + diffuse.rgb * d) * tx.rgb;\n"                                 \
  "#ifdef SPEC_MAP\n"                                                                      \
  "  vec4 s = texture2D(smap, gl_TexCoord[0].st);\n"                                       \
  "  float e = s.a * 128.0 + 0.125;\n"                                                     \
  "  if (e >= 127.875) e = gl_FrontMaterial.shininess;\n"                                  \
  "  c += s.rgb * gl_LightSource[0].specular.rgb * pow(r, e);\n"                           \
  "#else\n"                                                                                \
  "  c += gl_FrontMaterial.specular.rgb * gl_LightSource[0].specular.rgb\n"                \
  "       * pow(r, gl_FrontMaterial.shininess);\n"                                         \
  "#endif\n"                                                                               \
  "  gl_FragColor = vec4(fogged(c), ambient.a * tx.a);\n"                                  \
  "}\n"

// Environment map as an angular map: its centre looks up, its rim down.
#define ENV_FRAGMENT                                                                   \
  FRAGMENT_NORMAL                                                                      \
  "uniform mat3 envmat;\n"                                                             \
  "void main() {\n"                                                                    \
  "  vec3 v = normalize(envmat * reflect(viewer, surface_normal()));\n"                \
  "  vec2 tc = normalize(v.xz) * acos(v.y) * 0.15915494309189535 + 0.5;\n"             \
  "  gl_FragColor = texture2D(tex, tc) * diffuse;\n"                                   \
  "}\n"

// Normal-baking vertex stage: texture matrix 1 carries the vertex into the base texture's
// coordinates, and the divide by w gives tc. The fragment stage below reads the base normal at tc,
// turns the surface texel's normal by the screen-space direction of its s coordinate, and packs x
// and z into red and blue. Green keeps the base's light amount. A horizontal length above 126/128
// is scaled down to that value, and y is then dropped to 0.
#define TERRAIN_NORMALS_VERTEX                                   \
  "varying vec2 tc;\n"                                           \
  "void main() {\n"                                              \
  "  gl_TexCoord[0] = gl_MultiTexCoord0;\n"                      \
  "  vec4 p = gl_TextureMatrix[1] * gl_Vertex;\n"                \
  "  tc = p.xy / p.w;\n"                                         \
  "  gl_Position = ftransform();\n"                              \
  "}\n"

// Turns a surface's normal texel into the ground's frame at this point,
// keeping the baked light amount in green.
#define TERRAIN_NORMALS_FRAGMENT                                                        \
  "uniform sampler2D tex, base;\n"                                                      \
  "varying vec2 tc;\n"                                                                  \
  "void main() {\n"                                                                     \
  "  vec2 c0 = normalize(vec2(dFdx(gl_TexCoord[0].s), -dFdy(gl_TexCoord[0].s)));\n"     \
  "  vec2 c1 = vec2(-c0.y, c0.x);\n"                                                    \
  "  vec4 texel = texture2D(tex, gl_TexCoord[0].st);\n"                                 \
  "  vec3 tn = texel.rbg * 2.0 - 1.0;\n"                                                \
  "  tn.x = -tn.x;\n"                                                                   \
  "  tn = vec3(dot(tn.xz, c0), tn.y, dot(tn.xz, c1));\n"                                \
  "  vec4 b = texture2D(base, tc);\n"                                                   \
  "  vec3 r1 = vec3(b.r * 2.0 - 1.0, 0.0, b.b * 2.0 - 1.0);\n"                          \
  "  r1.y = sqrt(max(1.0 - r1.x * r1.x - r1.z * r1.z, 0.0));\n"                         \
  "  vec3 r2 = normalize(cross(vec3(1.0, 0.0, 0.0), r1));\n"                            \
  "  vec3 r0 = normalize(cross(r1, r2));\n"                                             \
  "  vec3 n = normalize(mat3(r0, r1, r2) * tn);\n"                                      \
  "  float h = length(n.xz);\n"                                                         \
  "  if (h > 126.0 / 128.0) { n.xz *= (126.0 / 128.0) / h; n.y = 0.0; }\n"              \
  "  gl_FragColor = vec4((n.x + 1.0) / 2.0, b.g, (n.z + 1.0) / 2.0, texel.a);\n"        \
  "}\n"

// Ground vertex stage: there is no skinning and no normal varying, because the fragment stage
// rebuilds the normal from the normal texture's red and blue channels, with y = sqrt(1 - x² - z²).
// Unlike the lit model stage, ambient here leaves out the light model's global ambient, and its
// alpha is not clamped. In the fragment stage, green L scales both diffuse and specular but not
// ambient. The specular exponent is s.g * 128 + 0.125, with no fallback to material shininess.
#define TERRAIN_VERTEX                                                                 \
  "varying vec3 viewer, light;\n"                                                      \
  "varying vec4 diffuse, ambient;\n"                                                   \
  "void main() {\n"                                                                    \
  "  vec4 eye = gl_ModelViewMatrix * gl_Vertex;\n"                                     \
  "  viewer = eye.xyz / eye.w;\n"                                                      \
  "  gl_Position = ftransform();\n"                                                    \
  "  gl_TexCoord[0] = gl_MultiTexCoord0;\n"                                            \
  "  light = normalize(gl_LightSource[0].position.xyz);\n"                             \
  "  diffuse = gl_FrontMaterial.diffuse * gl_LightSource[0].diffuse;\n"                \
  "  ambient = gl_FrontMaterial.ambient * gl_LightSource[0].ambient;\n"                \
  "}\n"

// Ground drawing with the baked normal texture (light amount in green) and
// the specular texture (strength in red, exponent in green).
#define TERRAIN_FRAGMENT                                                               \
  FOG                                                                                  \
  "uniform sampler2D tex, nmap, smap;\n"                                               \
  "varying vec3 viewer, light;\n"                                                      \
  "varying vec4 diffuse, ambient;\n"                                                   \
  "void main() {\n"                                                                    \
  "  vec4 nm = texture2D(nmap, gl_TexCoord[0].st);\n"                                  \
  "  vec3 n = vec3(nm.r * 2.0 - 1.0, 0.0, nm.b * 2.0 - 1.0);\n"                        \
  "  n.y = sqrt(max(1.0 - n.x * n.x - n.z * n.z, 0.0));\n"                             \
  "  float L = nm.g;\n"                                                                \
  "  n = normalize(gl_NormalMatrix * n);\n"                                            \
  "  float d = dot(n, light);\n"                                                       \
  "  float r = max(dot(reflect(normalize(viewer), n), light), 0.0);\n"                 \
  "  if (d < 0.0) { d = 0.0; r = 0.0; }\n"                                             \
  "  vec4 tx = texture2D(tex, gl_TexCoord[0].st);\n"                                   \
  "  vec4 s = texture2D(smap, gl_TexCoord[0].st);\n"                                   \
  "  vec3 c = (ambient.rgb + diffuse.rgb * d * L) * tx.rgb;\n"                         \
  "  c += s.r * gl_LightSource[0].specular.rgb * pow(r, s.g * 128.0 + 0.125) * L;\n"   \
  "  gl_FragColor = vec4(fogged(c), ambient.a * tx.a);\n"                              \
  "}\n"

// The three tables share one index order: the same index in kProgramName, kVertexText and
// kFragmentText describes one program. Index 0, "fixed", has no texts, which leaves the seven real
// programs.
const char* const kProgramName[8] = {"fixed", "lit", "env", "norm_lit", "norm_env", "norm_spec_lit",
                                     "terrain_normals", "terrain"};

// LIT is defined for the lit, norm_lit and norm_spec_lit programs, so their vertex stage passes
// material-times-light terms. The env programs instead pass gl_Color as diffuse, which the
// environment fragment multiplies the map by. The norm_env vertex text is identical to the env
// one, because normal mapping only changes the fragment stage.
const char* const kVertexText[8] = {
    nullptr,
    HEAD "#define LIT\n" MODEL_VERTEX,
    HEAD MODEL_VERTEX,
    HEAD "#define LIT\n" MODEL_VERTEX,
    HEAD MODEL_VERTEX,
    HEAD "#define LIT\n" MODEL_VERTEX,
    HEAD TERRAIN_NORMALS_VERTEX,
    HEAD TERRAIN_VERTEX,
};

// NORMAL_MAP adds the nmap sampler and the tangent-frame normal, and SPEC_MAP adds smap with the
// per-texel exponent. The env fragment rotates the reflected view vector by envmat and looks it up
// as an angular map: the radius is acos(v.y) / 2π from the centre. Straight up lands at (0.5,
// 0.5), straight down at the rim, radius 0.5. A horizontal v = (1, 0, 0) gives radius 0.25, at tc
// (0.75, 0.5).
const char* const kFragmentText[8] = {
    nullptr,
    HEAD LIT_FRAGMENT,
    HEAD ENV_FRAGMENT,
    HEAD "#define NORMAL_MAP\n" LIT_FRAGMENT,
    HEAD "#define NORMAL_MAP\n" ENV_FRAGMENT,
    HEAD "#define NORMAL_MAP\n#define SPEC_MAP\n" LIT_FRAGMENT,
    HEAD TERRAIN_NORMALS_FRAGMENT,
    HEAD TERRAIN_FRAGMENT,
};
