// Track and terrain: the track list, loading and unloading a track folder,
// the heightfield with its ground queries, and the surface table.
//
// One TerrainRecord (`terrain`) exists for the loaded track. Ground queries
// read it directly; heights change only through terrain_set_height.
// Units are feet, y is up; grid point (column c, row r) lies at (c s, h, r s).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/core.h"

// ---------------------------------------------------------------------------
// Surface table
// ---------------------------------------------------------------------------

enum {
  SURFACE_MAX = 256,
  SURFACE_NAME_CHARS = 47,
  FRICTION_POINTS = 8,
  ROLL_POINTS = 8,
  ROOST_TYPES = 4,
  ERODE_LIMITS = 8,
};

// A friction point whose speed is FRICTION_UNUSED ends the curve.
constexpr float FRICTION_UNUSED = 1048576.0f;
constexpr float FRICTION_SPEED_MAX = 1048575.0f;
// A roll point whose speed is 0 ends the curve; given speeds are at least this.
constexpr float ROLL_SPEED_MIN = 1.0f / 1048576.0f;

struct FrictionPoint {
  float coefficient;  // friction coefficient
  float speed;        // ft/s (squared when compared for slip function 0)
};

struct RollPoint {
  float shallow;  // resistance with the wheel barely sunk
  float deep;     // resistance at the reference sinking depth
  float speed;    // tangential speed, ft/s
};

enum { ROOST_UNUSED = 0, ROOST_ROOST = 1, ROOST_SPLASH = 2 };

struct RoostType {
  int32_t type;            // ROOST_UNUSED, ROOST_ROOST or ROOST_SPLASH
  int32_t texture;         // texture handle, 0 for none
  float count;             // particles per tic; fraction used as a probability
  float dig;
  float slip_threshold;    // ft/s
  float slow_angle;        // radians
  float fast_angle;        // radians
  float slow_speed;        // ft/s
  float fast_speed;        // ft/s
  float size;              // ft
  float grow;              // ft/s
  float drag;              // 1/s
  float vscale;
  float randomize;
  uint8_t colour[4];       // start colour R, G, B, A
  int8_t fade[4];          // colour change per tic R, G, B, A
};

// How a surface ruts and erodes (44 values, in file order).
struct ErodeParams {
  float depth, lower, upper, displacement, radius, inner_depth, inner_radius;
  float min_slope, max_slope, off_speed, on_speed, slip_lower, slip_upper;
  float slip_base_scale, slip_scale, downhill_scale;
  float limit_depth[ERODE_LIMITS];    // ft
  float limit_first[ERODE_LIMITS];    // first factor per limit
  float limit_second[ERODE_LIMITS];   // second factor per limit
  float project_to_ground, lateral_scale, front_scale;
  int32_t limit_count;                // limits in use
};

struct SurfaceTile {
  char name[SURFACE_NAME_CHARS + 1];
  int32_t texture;                    // texture handle, 0 for none
  uint8_t* pixels;                    // software-baked texture pixels, or null
  int pixel_width, pixel_height;
  FrictionPoint friction[FRICTION_POINTS];  // ascending speed
  int32_t slip_function;              // 0 speed squared, 1 speed, 2 slip speed
  RollPoint roll[ROLL_POINTS];        // ascending speed
  RoostType roost[ROOST_TYPES];
  ErodeParams erode;
  int32_t transition;                 // (A << 16) | (B << 8) | corner bits
  const char* texture_file;           // pooled texture file name (no "@", no folder)
};

// A surface with every value at its default.
void surface_defaults(SurfaceTile* s);
void erode_defaults(ErodeParams* e);
void roost_defaults(RoostType* r);

// Curve evaluation. For slip function 0 the query is the contact speed
// squared; for 1 the contact speed; for 2 the slip speed (ft/s).
float surface_friction(const SurfaceTile* s, int slip_function, float query);
void surface_roll_resistance(const SurfaceTile* s, float speed, float* shallow, float* deep);

// Builds a surface table from tileinfo or texturelist text, one line at a
// time. The builder holds the surface being described.
struct TileinfoBuilder {
  SurfaceTile current;
  int friction_count, roll_count, roost_count, limit_count;
  bool have_name;
  SurfaceTile* out;    // destination table (SURFACE_MAX entries)
  int count;           // surfaces stored
  int line;            // lines handled so far (warnings name the line)
};
void tileinfo_begin(TileinfoBuilder* b, SurfaceTile* table);
// Handles one line (without or with its line end); false once the table is full.
bool tileinfo_line(TileinfoBuilder* b, const char* line);
// One texturelist line; false once the table is full.
bool texturelist_line(TileinfoBuilder* b, const char* line);
// Computes every surface's transition code from its texture file name.
void surface_transitions(SurfaceTile* table, int count);
// The surface index to paint neighbours with, for corners A/B (bits 8,4,2,1).
int transition_corner(int32_t code, int bit);

// Position to surface index (clamped to the border tile cells).
int surface_at(float x, float z);
// The surface record for an index; indices past the table give a default
// surface so that an empty table never reads outside it.
const SurfaceTile* surface_get(int index);
// Tile painting (track editor): cell (i, j) gets surface b, neighbours are
// re-tiled with transition surfaces.
void surface_paint(int i, int j, int b);

// ---------------------------------------------------------------------------
// Terrain record
// ---------------------------------------------------------------------------

enum {
  TERRAIN_MAX_N = 12,      // largest size exponent accepted (8193 points a side)
  TERRAIN_MOD_REDRAW = 1,  // modification bits: editor redraw bookkeeping
  TERRAIN_MOD_UNSAVED = 2, //   changes not yet saved
  TERRAIN_MOD_EDITOR = 4,  //   editor's own bookkeeping
};

// Light used to refresh shading (the track's lighting fills it).
struct TerrainLight {
  float sun_direction[3];  // unit vector towards the sun
  float sun_colour[3];
  float ambient[3];
};

struct TerrainRecord {
  int n;                    // size exponent: dim = 2^(n+1) + 1
  int dim;                  // grid points per side
  float spacing;            // ft between neighbouring grid points
  float world_size;         // ft, 2^(n+1) x spacing
  float tile_size;          // ft, side of one tile cell (2 x spacing)
  float* heights;           // dim x dim current heights (ft), row-major
  float* loaded_heights;    // dim x dim heights as loaded
  float min_height, max_height;  // ft
  uint8_t* shading;         // dim x dim x 3; value v means brightness 2v/255
  uint8_t* shadow;          // dim x dim darkness, 0 lit .. 255 shadowed
  uint8_t* normal_texture;  // dim x dim x 3, only with shader texturing
  float* tri_normals;       // 3 floats per triangle, 2(dim-1) per cell row
  uint32_t* shading_dirty;  // one bit per grid point
  uint32_t* normal_dirty;   // one bit per grid point (shader texturing only)
  uint32_t* tri_dirty;      // one bit per triangle
  bool edit_lock;           // height writes ignored while set
  unsigned modified;        // TERRAIN_MOD_* bits
  int change_count;         // brush operations so far
  uint8_t heights_digest[20];  // RIPEMD-160 of the samples as loaded
  TerrainLight light;

  SurfaceTile* surfaces;    // SURFACE_MAX entries
  int surface_count;
  int tiles;                // tile cells per side, 2^n
  uint8_t* tilemap;         // tiles x tiles surface indices
};

extern TerrainRecord terrain;

// Allocates an empty record of exponent n and spacing s: all heights 0,
// shading at full brightness, nothing shadowed, no surfaces, tile map 0.
// Used by the load, the data generator and tests. False if n is out of range.
bool terrain_alloc(int n, float spacing);
void terrain_free();
bool terrain_loaded();

// Loads terrain.hf (+ terrain.png), shading, shadows, surface table, tile
// map from "@" + folder. False (with a message) on any failure, leaving no
// terrain.
bool terrain_load(const char* folder, int texture_mode);
bool terrain_save(const char* folder);
// The files terrain_save writes, below prefix + "/" ("@" + folder for a
// track, or a plain folder).
bool terrain_write_files(const char* prefix);
// Min and max from the current heights (after generating or editing).
void terrain_update_range();

// Ground queries.
float terrain_height(float x, float z);
void terrain_normal(float x, float z, float out[3]);   // upward, not unit
void terrain_vertex_normal(int c, int r, float out[3]); // unit
void terrain_shade(int c, int r, uint8_t out[3]);
// The triangle under (x, z) as a triangle index and its three vertices
// (column, row pairs, in the triangulation's vertex order).
int terrain_triangle_at(float x, float z, int vertices[3][2]);
void terrain_triangle_vertices(int t, int row, int vertices[3][2]);

struct GroundContact {
  float point[3];   // contact point on the body's surface (ft)
  float normal[3];  // unit, from the ground towards the body
  float depth;      // penetration (ft), > 0 for a contact
};

struct Wheel {
  float centre[3];  // ft
  float axle[3];    // axle direction (need not be unit)
  float rim_radius; // R: distance from the axle to the tube centre (ft)
  float tube_radius;// r (ft)
};

bool terrain_sphere_contact(const float centre[3], float radius, GroundContact* out);
bool terrain_wheel_contact_deepest(const Wheel* w, GroundContact* out);
bool terrain_wheel_contact_first(const Wheel* w, GroundContact* out);

void terrain_set_height(int c, int r, float h);
// Sum of all current heights, printed as "%f\n" (console command "hfvol").
double terrain_hfvol();

// ---------------------------------------------------------------------------
// Terrain deformation
//
// Ruts are made in two halves so that every machine showing a race deforms
// the ground alike: a recorder per wheel turns the wheel's ground contact
// into erode messages (strokes of up to 64 points), and the erode step
// applies the queued points to the heights, a bounded number per tic, with
// arithmetic that gives the same heights on every machine.
// ---------------------------------------------------------------------------

enum {
  ERODE_QUEUE_SIZE = 0x20000,  // entries the erode queue holds
  STROKE_POINTS = 64,          // points of one stroke, one message
  STROKE_SAMPLES = 16,         // wheel samples one point may sum up
  ERODE_MESSAGE_TYPE = 1,      // first byte of an erode message
  ERODE_MESSAGE_HEADER = 17,   // bytes of a message with its first point
  ERODE_MESSAGE_MAX = ERODE_MESSAGE_HEADER + 4 * (STROKE_POINTS - 1),
  ERODE_HOLD_TICS = 256,       // longest wait of points near the local rider
};

// What one wheel's ground contact tells the rut recorder (world axes).
struct WheelTouch {
  float point[3];          // contact point (ft)
  float depth;             // ft; > 0 when the wheel touches
  float slip_velocity[3];  // velocity of the wheel at the contact point (ft/s)
  float force[3];          // ground's force on the wheel in the last step (lbf)
  float velocity[3];       // wheel body's linear velocity (ft/s)
};

// A stroke point, a decoded message point and an erode queue entry.
struct ErodePoint {
  float x, z;   // world position (ft)
  float a, b;   // push direction x strength, each -1..1 (a wheel makes lengths 0.125..1)
  int32_t n;    // wheel samples summed up, 1..16
};

// One per wheel of every bike simulated here.
struct WheelRecorder {
  float last_x, last_z;            // position of the last sample (ft)
  float sum_x, sum_z, sum_a, sum_b;  // sums over the samples not yet a point
  float distance;                  // ft travelled since the first of them
  int32_t samples;                 // 0..16
  ErodePoint points[STROKE_POINTS];  // the stroke being built
  int32_t point_count;
  float step_min[2], step_max[2];  // smallest and largest x and z step between points (ft)
  int32_t change_clock;            // race clock of the last sample or point
};

void wheel_recorder_clear(WheelRecorder* r);
// One tic of one wheel at race clock `clock`: samples the contact, gathers
// samples into stroke points and strokes into messages, which go to
// erode_message_dispatch; a stroke idle for more than 64 tics is sent.
void erode_record_wheel(WheelRecorder* r, const WheelTouch* touch, bool is_front, int32_t clock);

// The erode message of `count` points (1..64) into out; returns its length.
// sent (optional) receives the points exactly as every decoder reads them.
int erode_message_encode(const ErodePoint* points, int count, uint8_t out[ERODE_MESSAGE_MAX], ErodePoint* sent);
// The points of a message, at most `capacity` of them; -1 when the message
// is malformed (shorter than 17 bytes or not type 1).
int erode_message_decode(const uint8_t* bytes, size_t length, ErodePoint* out, int capacity);
// A message made here: into the local queue (the network join sends it to
// the server in a race of a server, once that exists).
void erode_message_dispatch(const uint8_t* bytes, size_t length);
// Appends a message's points to the queue; malformed messages are ignored,
// points beyond a full queue dropped ("Erode queue full!" once per run).
void erode_queue_push_message(const uint8_t* bytes, size_t length);
void erode_queue_reset();
int erode_queue_count();
// Entries one erode step may apply with q queued.
int erode_step_budget(int queued);
// Applies queued points at race clock `clock` with strength rate (erode
// level / 1024). Points within 10 ft of reference (the local rider's bike,
// null for none) wait, at most 256 tics. Lifts the edit lock meanwhile.
void erode_step(float rate, const float* reference, int32_t clock);

// Height brushes with smoothstep weights over the grid points within
// radius (ft) of (x, z); both set dirty and modification bits through
// terrain_set_height and count a change. brush_add raises by amount x weight
// and returns the sum of what it added (ft x points); brush_deposit spreads
// that much back by weight.
double terrain_brush_add(float x, float z, float radius, float amount);
void terrain_brush_deposit(float x, float z, float radius, double volume);
// Warns once, on the console, when a surface's erode values would divide by
// zero (the rutting then treats that ratio as a step); returns how many
// surfaces did. Run by the surface table's load.
int erode_params_check(const SurfaceTile* table, int count);

// RIPEMD-160 of a dim x dim height array (each float's bits, little-endian,
// row-major) and its sum: the ground as it stands, for tools and tests.
void terrain_heights_digest(const float* heights, uint8_t out[20]);
double terrain_heights_sum(const float* heights);

// ---------------------------------------------------------------------------
// Track objects: billboards, statues and their grid, flaggers, the lighting
// record and the roost particles (created by the track load, freed by the
// unload)
// ---------------------------------------------------------------------------

struct Model;
struct Shape;

enum {
  ROOST_PARTICLES = 2000,  // billboards 0..1999 are the roost particles
  STATUE_GRID = 8,         // statue grid cells a side
  FLARE_ELEMENTS = 8,      // elements one lens flare keeps
  STATUE_NEAR_RANGE = 6,   // ft: bikes test the statues this close
};

struct Billboard {
  float position[3];         // ft; y = ground height + height
  float size;                // ft, the quad's height
  float height;              // ft above the ground, as placed
  float width;               // quad width as a share of size
  unsigned texture;          // GL texture, 0 = hidden
  uint8_t colour[4];         // R, G, B, A
  const char* texture_name;  // pooled name as given, null for none
};

struct Statue {
  Model* model;              // null for none
  const Shape* shape;        // collision spheres, null: not solid
  unsigned texture, normal_map, specular_map;  // GL textures, 0 for none
  float position[3];         // ft; y = ground height + height
  float height;              // ft above the ground, as placed
  float heading;             // radians; >= 3.25 faces the camera, <= -2 pi stands upright
  float orientation[9];      // row-major 3 x 3
  float facing_size;         // 2^heading for camera-facing statues, else 0
  float radius;              // ft, horizontal reach of model and shape (the grid's circle)
  int32_t hit_tic;           // race clock of the last bike contact, -1 for none
  int pose_bones;            // bones of a script's pose, 0 = not posed
  float* pose_centres;       // 3 per bone
  float* pose_translations;  // 3 per bone
  float* pose_rotations;     // 9 per bone, column by column
  const char* model_file;    // pooled names as given, null for "null"
  const char* texture_file;
  const char* shape_file;
};

struct FlareElement {
  float place[2];            // a, b: centre = a (y, -x) + b (x, y) of the flare's screen spot
  float colour[3];
  float size;                // half-size at unit distance
  unsigned texture;
};

struct LensFlare {
  bool directional;          // a direction (sun) rather than a point
  float where[3];            // point (ft) or unit direction
  int element_count;
  FlareElement elements[FLARE_ELEMENTS];
  float visibility;          // 0..1, from the last frame
};

enum { SKY_NORTH, SKY_EAST, SKY_SOUTH, SKY_WEST, SKY_UP, SKY_FACES };

struct Lighting {
  float sun[3];              // unit vector towards the sun
  float sun_colour[3];
  float ambient[3];
  float global_ambient[3];
  float near_plane, far_plane;  // ft
  bool dynamic;
  float fog_colour[4];
  float fog_density;         // 1/ft, 0 = no fog
  char sky_names[SKY_FACES][256];  // texture names (north, east, south, west, up)
  char env_name[256];        // environment (reflection) texture name
  unsigned sky[SKY_FACES];   // GL textures loaded by lighting_textures_load, 0 for none
  unsigned environment;
  GrowArray flares;          // LensFlare
};

extern Lighting lighting;

// Object stores: created empty, then filled by the load in its order.
void objects_create();
void objects_free();
int billboard_count();
Billboard* billboard_at(int index);
// The first billboard and statue of the track's own files (scripts count
// from there).
int billboard_file_first();
int statue_file_first();
int statue_count();
Statue* statue_at(int index);
const char* statue_model_file(int index);

// texture may be null (hidden); "#rrggbb#name" tints the billboard.
int billboard_create(float x, float height, float z, float size, float width, const char* texture);
// model, texture and shape may be null; returns the statue index.
int statue_create(float x, float height, float z, float heading, const char* model, const char* texture,
                  const char* shape);
// Row-major orientation for a heading at (x, z): camera-facing headings
// (>= 3.25) give the identity, others lean with the ground's slope (or
// stand upright at -2 pi and below). Returns the facing size.
float statue_orient(float m[9], float x, float z, float heading);
// Grid cell along one axis for a coordinate in a world of size w.
int statue_grid_cell(float coordinate, float world_size);
void statue_grid_insert(int statue);
void statue_grid_fill();
// Statues whose circle comes within margin of (x, z) of position, each once,
// into out (up to max); returns how many were found.
int statues_near(const float position[3], float margin, int* out, int max);

// Readers (missing files add nothing; a bad record ends the file) and the
// editor's writers (false when the file can't be written).
void billboards_read(const char* path);
void statues_read(const char* path);
void flaggers_read(const char* path);
bool billboards_write(const char* path);
bool statues_write(const char* path);
// Stream forms for tests and the fuzzers.
struct Stream;
int billboards_read_stream(Stream* s);
int statues_read_stream(Stream* s);
int flaggers_read_stream(Stream* s);
int flagger_count();  // starter, finish and corner flaggers read

// The lighting record: defaults, then "@" + folder + "/lighting".
void lighting_defaults();
void lighting_read(const char* folder);
// One line of a lighting file; false for an unknown key (reading stops).
bool lighting_line(const char* line);
// Defaults, then every line of the stream up to an unknown key (no textures).
void lighting_read_stream(Stream* s);
// Sky, environment and flare textures (needs a GL context).
void lighting_textures_load();
void lighting_free();
// The ground's re-shading follows the track's sun (after the terrain load).
void lighting_to_terrain();

// Flagger billboards follow the race: once per rendered frame.
void flaggers_update();

// Roost particles on billboards 0..count-1.
void roost_particles_create(int count);
void roost_particles_reset();
// Takes a free particle (none free: nothing); false when none was free.
bool roost_spawn(const float position[3], const float velocity[3], const RoostType* type);
// Moves every active particle one tic.
void roost_update();
void roost_tic();
int roost_active_count();

// ---------------------------------------------------------------------------
// Track list and loading
// ---------------------------------------------------------------------------

struct TrackEntry {
  const char* folder;     // pooled, e.g. "tracks/rabbithill"
  const char* long_name;  // pooled, first line of desc
};

struct TrackState {
  TrackEntry* list;       // sorted by long name
  int count;
  const char* folder;     // current track folder, null for none
  const char* long_name;  // current track's long name
  bool loaded;            // a track is loaded
  uint8_t hash[20];       // RIPEMD-160 of the defining files
  bool force_reload;      // next reset reloads even the same track
};

extern TrackState track;

// A camera's place and aim: the track's TV cameras and the free camera.
struct CameraRecord {
  float position[3];         // ft, world
  float yaw, pitch;          // rad; yaw = atan2(dx, dz) of the view, pitch up
  float yaw_rate, pitch_rate;  // rad/s, the aiming state
  float fov;                 // degrees
  float auto_size;           // ft framed by the auto field of view, 0 = off
};

enum { CAMERA_GATES = 256 };
struct TrackCameras {
  CameraRecord* list;        // the loaded track's TV cameras
  int count;
  int gate_camera[CAMERA_GATES];  // camera showing a rider at a gate, -1 = none
};
// Read by the track load from "cameras" (replacing the last track's).
void cameras_read(const char* path);
void cameras_free();
const TrackCameras* track_cameras();

struct SceneCamera;
// The ground of the loaded track as seen from the camera (projection and
// modelview already set).
void terrain_draw(const SceneCamera& camera);
// Ground drawing bookkeeping. terrain_mark_dirty: heights changed over the
// cell ranges (inclusive), so the textures over them are baked again (the
// brushes and the editor call it). terrain_frame: the main loop's per-frame
// reshading of dug ground, one block of the track per reshade interval
// (mask 2^reshade_delay - 1). The texture mode the settings ask for
// (1 software, 2 copy, 3 framebuffer objects).
void terrain_mark_dirty(int c0, int c1, int r0, int r1);
void terrain_frame(int reshade_mask);
int terrain_texture_mode_setting();
// Debug display: ground triangles last frame (and the most so far), the age
// of the stalest texture in changes, blocks waiting to be reshaded.
int terrain_polygons(int* most);
int terrain_texture_age();
int terrain_reshades_pending();

// Keeps every name ending in a terrain file name, reads each folder's long
// name, sorts. False when no track was found. Reads the file list given
// (null-terminated), normally the file index's.
bool track_list_scan();
bool track_list_build(const char* const* names);
void track_list_free();
// Long name of a folder ("desc" first line, or the folder itself).
const char* track_long_name(const char* folder);
// Case-insensitive, prefix-first ordering of long names.
int track_name_compare(const char* a, const char* b);

bool track_load();
void track_unload();
// The track half of a race reset: (re)loads `folder` when no track is
// loaded, the folder differs, a multiplayer race starts or a reload is
// forced; then runs the track script and sets the edit lock in multiplayer.
bool track_select_and_load(const char* folder, bool multiplayer);
void track_force_reload();
bool trackinfo_save();

// Loading screen: a step's message, its progress ticks and its done form.
void loading_show(const char* message, bool log);
void loading_tick(const char* message);
void loading_done(const char* message);
void loading_delay_reset();
void loading_delay_report();
// The clock the loading screen times its ticks and gaps by, in seconds
// (clock_seconds; tests put their own).
extern double (*loading_clock)();
// The text on the loading screen now, and the longest gap between two
// updates since the last reset (s) with the text shown during it.
const char* loading_text();
double loading_max_delay(const char** message);
