// Graphics: models and collision shapes, images and textures, GL capabilities
// and shaders (the scene and the HUD join this header in their own sections).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// ---------------------------------------------------------------------------
// Track generation
// ---------------------------------------------------------------------------

// Ages the caches: race reset increments it each time it loads a different
// track; 0 until the first track. A cached model whose generation is neither
// 0 (permanent: loaded before the first track) nor the current one belongs to
// an older track and is deleted at the next track change.
extern int cache_generation;
// A new track is coming in: a new generation, and the texture-memory
// counter starts again.
void caches_new_generation();
// The new track is loaded: textures, images and models of older tracks
// that it did not ask for again are deleted.
void caches_drop_stale();

// ---------------------------------------------------------------------------
// Models (".qm")
// ---------------------------------------------------------------------------

enum ModelPartKind {
  PART_NORMAL,      // shininess >= 0: specular (r, g, b, 1), exponent max(shininess, 0.125)
  PART_REFLECTIVE,  // shininess -1: drawn only by the reflection pass, colour (r, g, b) x factor
  PART_SELF_LIT,    // shininess -2: fixed brightness, ambient light (r, g, b, factor)
};

enum { MODEL_BONE_SLOTS = 4 };

// One part of a model. A model is a list of parts; its first part (the head)
// also carries the model-wide fields and heads the level-of-detail chain.
struct Model {
  Model* next_part;          // following part of the same model
  int kind;                  // ModelPartKind
  float shininess;           // as read
  float colour[4];           // r, g, b and 1 (normal parts) or factor (others)
  int vertex_count;
  int triangle_count;        // after degenerate triangles were removed
  int bone_count;            // from the file; 0 = not skinned
  float* positions;          // 3 per vertex, model units (ft)
  float* normals;            // 3 per vertex, unit length as read
  float* uvs;                // 2 per vertex; v stored as 1 - v of the file
  float* tangents;           // 3 per vertex, unit length (direction of growing u)
  // Skinned parts only: the copy that processor skinning writes into (the
  // arrays above stay the bind pose), and the four strongest influences.
  float* skinned_positions;  // 3 per vertex
  float* skinned_normals;    // 3 per vertex
  float* skinned_tangents;   // 3 per vertex
  float* bone_weights;       // 4 per vertex, summing to 1
  int* bone_indices;         // 4 per vertex
  int* triangles;            // 3 vertex indices each
  float texel_density_u;     // largest |du| per ft of edge (head: max over parts)
  float texel_density_v;     // largest |dv| per ft of edge (head: max over parts)
  unsigned display_list;     // GL list name, 0 = none (filled by the renderer)

  // Head only.
  int generation;            // track generation that last used it, 0 = permanent
  bool reflective;           // some part has shininess -1
  float lod_distance;        // 2^level for a "_lod" model, 0 for the base model
  float radius;              // ft, farthest vertex of the bind pose from the origin
  Model* next_lod;           // next coarser model, by increasing lod_distance
  char* path;                // the name it was loaded by
};

// Parses a ".qm" file held in memory (size bytes, need not be terminated).
// name is used in messages. Null, with a message, when the file is not a
// model or its first part is broken.
Model* model_parse(const char* data, size_t size, const char* name);
// Reads and parses a file (no cache, no levels of detail). Null when it can't
// be opened (silently: callers report it) or parsed.
Model* model_load(const char* path);
// Frees a model: all its parts and its level-of-detail chain.
void model_free(Model* model);
// The farthest any vertex of the model's bind pose, at any level of
// detail, lies from its origin (ft): a sphere that holds the unposed model.
float model_radius(const Model* model);

// The model cache. get_model returns the cached model (a match that differs
// only in case warns "Warning: case mismatch on '%.900s'"), or loads it and
// for an "@" path its "_lod" siblings from the file list. Every lookup stamps
// the model with the current generation (permanent models stay permanent).
Model* get_model(const char* path);
// Deletes, last cache entry first, every model of an older track.
void delete_stale_models();
// Shutdown: deletes every cached model ("Deleting models").
void delete_all_models();
int model_cache_count();

// Levels of detail. For the model path "@" + base + extension, the level of a
// file-list name base + "_lod" + number + extension (a ".gz" or ".scram"
// ending allowed), or -1 when the name is no such sibling; *stripped gets the
// "@" path to open (the ending removed).
double model_lod_level(const char* model_path, const char* list_name, std::string* stripped);
// Inserts a model into the chain of head by increasing lod_distance.
void model_insert_lod(Model* head, Model* lod);
// The model to draw at distance d (ft) with the LOD bias b and scale s: from
// the base model, step on while the next one's (lod_distance - b) is at most 0
// or at most s x d.
const Model* model_pick_lod(const Model* head, double distance, double bias, double scale);

// The GPU side of a model: display lists are built on first draw and
// deleted with the model.
void model_prepare_gpu(Model* model);
void model_release_gpu(Model* model);

// A pose for a skinned model: each bone b moves a bind-pose point v to
// R_b (v - c_b) + t_b.
enum { MODEL_POSE_BONES = 16 };
struct ModelPose {
  int bone_count;
  float centres[3 * MODEL_POSE_BONES];       // c_b, model frame (ft)
  float translations[3 * MODEL_POSE_BONES];  // t_b, model frame (ft)
  float rotations[9 * MODEL_POSE_BONES];     // R_b, column by column
};
// Geometry sent by model drawing since the counters were last cleared.
struct ModelStats {
  long polygons;  // triangles
  long vertices;
};
extern ModelStats model_stats;
// Draws the normal pass of a model (parts up to the first reflective one)
// at position with a row-major model-to-world rotation, posed (null: bind
// pose), at the level of detail for the distance from the camera (ft).
// The caller binds textures and programs. Returns the level drawn.
const Model* model_draw(const Model* model, const double position[3], const double rotation[9], const ModelPose* pose,
                        double distance);
// The reflective parts, coloured (r, g, b) x factor, with the environment
// texture the caller bound.
void model_draw_reflections(const Model* model, const double position[3], const double rotation[9],
                            const ModelPose* pose, double distance);
// Processor skinning of one part into its second vertex copy.
void model_skin_part(Model* part, const ModelPose& pose);

// The model as a POV-Ray "mesh2" (several parts inside "union"), as text or
// written to a stream (the editor's export); false when writing failed.
std::string povray_mesh_text(const Model* model);
struct Stream;
bool write_povray_mesh(const Model* model, Stream* out);

// ---------------------------------------------------------------------------
// Collision shapes (".shp")
// ---------------------------------------------------------------------------

struct ShapeSphere {
  float center[3];   // in the owning body's frame (ft)
  float radius;      // ft
  float friction;    // friction coefficient
  float spring;      // spring constant (lbf/ft)
  float damping;     // damping constant (lbf s/ft)
};

struct Shape {
  char* path;              // the name it was loaded by
  int sphere_count;
  ShapeSphere* spheres;
  float bounding_radius;   // largest |centre| + radius (ft)
};

// Parses a ".shp" file held in memory; null with a message when malformed.
Shape* shape_parse(const char* data, size_t size, const char* name);
// The cached shape of a path (exact match), loaded on first use; null when it
// can't be opened or parsed. Cached shapes live until exit.
Shape* get_shape(const char* path);
// A private copy of the cached shape for an object that moves its spheres;
// release it with shape_free.
Shape* copy_shape(const char* path);
void shape_free(Shape* shape);
// Exit: frees every cached shape.
void delete_all_shapes();

// ---------------------------------------------------------------------------
// Images and textures
// ---------------------------------------------------------------------------

// Bits passed from loading to upload.
enum TextureFlags {
  TEX_REPEAT_H = 1,    // repeat horizontally (else clamp to edge)
  TEX_REPEAT_V = 2,    // repeat vertically
  TEX_COMPRESS = 4,    // upload compressed when the GL has it
  TEX_NO_MIPMAPS = 8,  // level 0 only
};

// Bytes of texture data uploaded or re-adopted since the last track change.
extern uint32_t texture_memory;

// A texture by name (PNG, PPM, Q6/Q7, ".seq", "LINK"), cached; 0 on failure.
// A leading "!" asks for full detail (no dropped levels). Needs probe_gl().
unsigned load_texture(const char* name);
// Decoded RGBA mip chain of a picture for software use, cached (owned by the
// cache); null on failure. A leading "!" means full detail.
const uint8_t* load_image(const char* name, int* width, int* height);
// Reverse look-ups (null when unknown): the name a texture was loaded under,
// its hint text (PNG text chunks and ".info" file), a cached image's name.
const char* texture_name_of(unsigned gl_name);
const char* texture_info_of(unsigned gl_name);
const char* image_name_of(const uint8_t* pixels);
// Uploads a mip chain (depth 3 or 4), clamped and mipmapped; or level 0 only.
unsigned create_texture(const uint8_t* chain, int width, int height, int depth);
unsigned create_single_level_texture(const uint8_t* chain, int width, int height, int depth);

// Animated textures (".seq") follow the race clock (tics).
void advance_animations(int tic);
void restart_animation(unsigned gl_name, int tic);
void freeze_animation(unsigned gl_name);
// Custom frames painted by a track script on an animated texture: make the
// RGBA buffer (or clear its level 0 to transparent black), paste a
// rectangle of a frame into it (corners and size in fractions of the frame
// size), then build its levels and upload them. False for a texture without
// animation, a frame index out of range, or nothing to paste / no buffer.
bool begin_custom_frame(unsigned gl_name);
bool paste_custom_frame(unsigned gl_name, int frame, double sx, double sy, double dx, double dy, double w, double h);
bool end_custom_frame(unsigned gl_name);

// Deletes what belongs to an older track (all = false), or everything and
// the lists themselves (all = true, shutdown).
void delete_textures(bool all);
int texture_count();
int image_count();
int animation_count();

// Writes the back buffer (width x height) of the current GL context as the
// next "@screenshot%03d.png" and shows "Saved \"screenshot%03d.png\"";
// false when it could not be written.
bool save_screenshot(int width, int height);
// 8-bit RGB PNG through the file layer; pixels' rows bottom first (as GL
// reads them back), written top first.
bool write_png_rgb(const char* name, const uint8_t* pixels, int width, int height);
// The Screenshot control asks for one; the frame takes it once everything is
// drawn (frame_capture), so the picture is the finished frame.
void screenshot_request();
// End of a frame, before the swap: a requested screenshot, and with
// record_video the frame as a binary PPM on standard output.
void frame_capture(int width, int height, bool record_video);
// Forgets the screenshot number, so the next one scans the file list again.
void screenshot_reset();

// Texture choices for a prefix ("rider_body-", "rider_head-", "wheels-" or a
// bike's graphics prefix): entry 0 is "default" (no path, the catalogue's own
// texture), then every "<prefix>NAME.png" of the file list as "@" path and
// display name NAME.
struct TextureChoices {
  int count;      // entries
  char** paths;   // "@" + list name, null for entry 0
  char** names;   // display names
};
void build_texture_choice_list(const char* prefix, TextureChoices* out);
void texture_choices_free(TextureChoices* choices);

// ---------------------------------------------------------------------------
// GL capabilities and shaders
// ---------------------------------------------------------------------------

enum { PROGRAM_SLOTS = 8, MAX_BONES = 32 };
enum ProgramSlot {
  PROGRAM_FIXED = 0, PROGRAM_LIT, PROGRAM_ENV, PROGRAM_NORM_LIT, PROGRAM_NORM_ENV, PROGRAM_NORM_SPEC_LIT,
  PROGRAM_TERRAIN_NORMALS, PROGRAM_TERRAIN,
};

struct GlCaps {
  bool probed;               // probe_gl ran with a current context
  const char* vendor;        // GL strings, "NULL" when the GL gives none
  const char* renderer;
  const char* version;
  const char* extensions;
  int version_major, version_minor;
  bool generate_mipmap;      // extension flags, whole-word matches
  bool framebuffer_object;
  bool multitexture;
  bool fragment_shader;
  bool vertex_shader;
  int texture_units;         // 0 without multitexturing
  // Derived by derive_capabilities:
  bool fbo;                  // framebuffer objects available
  bool shaders_possible;     // fragment shaders and at least 4 units
  bool shaders;              // shaders in use (setting, extensions, programs built)
  bool shader_terrain;       // shaders and a "Shaders/..." terrain method
  bool ground_mipmaps;       // cleared when the setting says No
  int program;               // current program slot, 0..7
  int program_changes;       // switches this frame ("Shader Changes")
};
extern GlCaps gl_caps;

// Whether a space-separated extension list holds name as a whole word.
bool extension_listed(const char* list, const char* name);
// Reads the current context's strings, version, extensions, unit count and
// the extension entry points; logs "%d texture units".
void probe_gl();
// Flags from the probe and the settings; builds the programs when shaders
// are to be used.
void derive_capabilities();
// Builds the seven programs; on any failure deletes all of them and fails.
bool build_programs();
void use_program(int slot);
unsigned program_of(int slot);
// m: 3 x 3, column by column; loaded (transposed) into "env" and "norm_env".
void set_environment_matrix(const float m[9]);
// For the current program: bone count and the first n centres, translations
// (3 floats each) and rotations (9 floats each, column by column).
void set_bones(int n, const float* centres, const float* translations, const float* rotations);
void delete_programs();
// Tests: replaces one program's fragment text (null restores it), to see a
// failing build fall back to the fixed-function pipeline.
void shader_override_fragment_for_test(int slot, const char* text);

// ---------------------------------------------------------------------------
// Scene
// ---------------------------------------------------------------------------

// The eye one frame is drawn from. The views fill it; the scene draws the
// world and the bikes from it.
struct SceneCamera {
  double eye[3];          // ft, world
  double axes[9];         // row-major: rows are the camera's x (right), y (up)
                          // and z (backward) axes in the world; it looks along -z
  float fov;              // degrees, the `fov` setting's angle
  int first_person_slot;  // slot whose rider's eyes these are, -1 for none
};

// The bikes and riders of every slot in use, opaque, from the camera
// (projection, view and light already set).
void bikes_draw(const SceneCamera& camera);
// The faded ones (ghosts, opacity below 1), after the billboards.
void bikes_draw_faded(const SceneCamera& camera);

// The view of the last projection: extents X and Y of the view at unit
// distance, and the window in pixels.
struct SceneView {
  double x, y;
  int width, height;
  SceneCamera camera;   // the camera of the frame being drawn
};
extern SceneView scene_view;

// Viewport, view extents (scene_view) and the projection matrix for a
// window, a field of view (degrees, the horizontal angle of a 4:3 view: wider
// windows see more to the sides) and the near and far planes (ft). Every 3-D
// picture sets its projection here.
void projection_set(int width, int height, double fov, double near_plane, double far_plane);
// The same with the near and far planes of the track's lighting.
void set_projection(int width, int height, float fov);
// Whether a sphere (world centre, radius in ft) reaches into the camera's
// view with the last projection's extents; true before any projection.
// Things wholly outside are left out of the frame.
bool sphere_in_view(const SceneCamera& camera, const double centre[3], double radius);
// The camera's view as the modelview matrix: its rotation (the rows of its
// axes), then with_eye the eye moved to the origin (the sky leaves it out).
void view_matrix_load(const SceneCamera& camera, bool with_eye);
// One frame of the world from the camera: sky, fog and light, the ground,
// bikes, statues, billboards and roost, lens flares.
void scene_draw(const SceneCamera& camera, int width, int height);
// The same frame with only the sky and the ground (tests, benchmarks).
void scene_draw_ground(const SceneCamera& camera, int width, int height);

// Billboards in drawing order for the camera: textured, visible and in
// front of it, farthest first (a stable radix sort of depth keys), then
// regrouped by texture within the lookahead window where no billboard in
// between overlaps. Fills out (room for every billboard); returns the count.
int billboards_order(const SceneCamera& camera, int lookahead, int* out);
// The depth key of a point along the camera's back axis (offset added for
// particles and flaggers), and the stable radix sort of keys into order.
uint32_t billboard_depth_key(const SceneCamera& camera, const float position[3], float offset);
void radix_sort_keys(const uint32_t* keys, int* order, int* scratch, int n);

// A frame of the bikes alone (tools, tests, benchmarks): sky-coloured clear,
// projection, view, one light, the bikes.
void bikes_only_frame(const SceneCamera& camera, int width, int height);

// How one bike is drawn: seen from outside, from its own rider's eyes with
// the rider hidden (hide_rider), or with the first-person body.
enum BikeView { BIKE_VIEW_OUTSIDE = 0, BIKE_VIEW_HIDDEN = 1, BIKE_VIEW_FIRST_PERSON = 2 };
// One slot's bike and rider at an opacity, its level of detail by the
// distance from eye (ft).
void bike_draw(int slot, int mode, float opacity, const double eye[3]);
// This frame's opacity of a slot's bike: 1 opaque, 0 hidden.
float bike_opacity(int slot);
// The bike of a slot is gone: its number plate texture is deleted.
void bike_look_release(int slot);

// The middle joint (elbow, knee) of a two-bone chain of lengths a (root
// side) and b from root towards target, bent towards hint. A target beyond
// 0.95 (a + b) is pulled in to that distance. False when the target could
// not be reached as given (too far, too near, or on the root); the joint is
// then the nearest sound pose, never NaN.
bool ik_two_bone(const double root[3], const double target[3], double a, double b, const double hint[3],
                 double middle[3]);

// Number plates: colours from a bike texture's info text (default white
// background, black digits), the 128 x 128 RGBA plate as a mip chain (free
// with mem_free), and the texture, with the bytes its upload added to
// texture_memory; deleting it takes exactly those off again.
void plate_colours(const char* info, uint8_t background[3], uint8_t foreground[3]);
uint8_t* plate_pixels(const char* number, const uint8_t background[3], const uint8_t foreground[3]);
unsigned make_number_plate(const char* number, const uint8_t background[3], const uint8_t foreground[3],
                           uint32_t* bytes_counted);
void number_plate_delete(unsigned texture, uint32_t bytes_counted);

// ---------------------------------------------------------------------------
// HUD
// ---------------------------------------------------------------------------

// What the renderers drew this frame, counted as they draw; the HUD shows
// them with their running maxima and then starts the counts again.
enum RenderCounter {
  RS_GROUND_POLYGONS, RS_MODEL_POLYGONS, RS_BILLBOARDS, RS_DECALS, RS_TEXTURE_CHANGES, RS_SHADER_CHANGES,
  RENDER_COUNTERS
};
struct RenderStats {
  int counts[RENDER_COUNTERS];   // this frame (shader changes come from gl_caps.program_changes)
  int maxima[RENDER_COUNTERS];   // since the statistics were last switched on
  int terrain_texture_age;       // frames since the ground texture was rebuilt
  int reshades_pending;          // terrain tiles waiting to be reshaded
  bool shown;                    // switched on (renderstats); --draw-render-stats also shows them
};
extern RenderStats render_stats;
// Switches the statistics on and starts their maxima again.
void render_stats_show();
void render_stats_frame_end();

// Everything drawn over the scene for the watched slot (dashboard, map,
// broadcast ticker, results table, text column), by the current view;
// nothing under --hidden-hud. Called after the scene, before the capture.
void hud_draw(int width, int height);
// The captions drawn after the frame capture ("Paused").
void hud_captions_draw(int width, int height);
