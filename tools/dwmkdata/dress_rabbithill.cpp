// Places Rabbit Hill's scenery around the generated centre-line and writes
// the object files: billboards (woods, clumps and bushes), statues (tuff
// blocks on the inside of every turn, straw bales, the starter's tower,
// banners by the start and finish, camera stands), flaggers (the starter,
// the finish flagger and a marshal at every jump), the TV cameras with their
// gate table, and decals.
//
// Nothing stands on the riding surface: every object keeps its footprint
// plus a margin off the track's edge and its shoulder, measured on a
// distance map stamped from the centre-line samples.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dress.h"
#include "mkdata.h"
#include "track_gen.h"

namespace {

const double PI = 3.14159265358979323846;
const double kWorld = 1024;        // ft, Rabbit Hill's square
const double kCell = 2;            // ft per cell of the distance map
const double kReach = 80;          // ft beyond the edge the map is exact
const double kShoulder = 5;        // ft of loam beside the edge, still part of the track
const double kClearance = 1.5;     // ft between a footprint and the shoulder
const double kTurning = 1.0 / 80;  // 1/ft: curvature above which the track is in a turn
const uint32_t kSeed = 20261212u;

// ---------------------------------------------------------------------------
// Where the track is
// ---------------------------------------------------------------------------

struct Ground {
  const std::vector<GenPathSample>* path;
  size_t lap_count;
  int dim;
  std::vector<float> edge;  // ft outside the nearest edge, per cell (kReach when far)
};

Ground ground_map(const std::vector<GenPathSample>& path) {
  Ground g;
  g.path = &path;
  g.lap_count = 0;
  while (g.lap_count < path.size() && path[g.lap_count].lap) g.lap_count++;
  g.dim = (int)(kWorld / kCell) + 1;
  g.edge.assign((size_t)g.dim * g.dim, (float)kReach);
  for (size_t k = 0; k < path.size(); k++) {
    const GenPathSample& s = path[k];
    double r = s.half_width + kReach;
    int c0 = std::max(0, (int)((s.x - r) / kCell)), c1 = std::min(g.dim - 1, (int)((s.x + r) / kCell) + 1);
    int r0 = std::max(0, (int)((s.z - r) / kCell)), r1 = std::min(g.dim - 1, (int)((s.z + r) / kCell) + 1);
    for (int row = r0; row <= r1; row++)
      for (int col = c0; col <= c1; col++) {
        double d = std::hypot(col * kCell - s.x, row * kCell - s.z) - s.half_width;
        size_t i = (size_t)col + (size_t)g.dim * row;
        if (d < g.edge[i]) g.edge[i] = (float)d;
      }
  }
  return g;
}

// The smallest edge distance over a disc. The map's cells are coarse, so
// the disc is widened by most of a cell and sampled at the cell size.
double edge_clear(const Ground& g, double x, double z, double radius) {
  if (x - radius < 0 || z - radius < 0 || x + radius > kWorld || z + radius > kWorld) return -1;
  double least = kReach, reach = radius + 0.75 * kCell;
  for (double dz = -reach; dz <= reach; dz += kCell / 2)
    for (double dx = -reach; dx <= reach; dx += kCell / 2) {
      if (dx * dx + dz * dz > reach * reach) continue;
      int c = (int)std::lround((x + dx) / kCell), r = (int)std::lround((z + dz) / kCell);
      c = std::clamp(c, 0, g.dim - 1), r = std::clamp(r, 0, g.dim - 1);
      least = std::min(least, (double)g.edge[(size_t)c + (size_t)g.dim * r]);
    }
  return least;
}

// Circles already taken by objects.
struct Taken {
  std::vector<double> x, z, r;
  bool free(double px, double pz, double pr) const {
    for (size_t i = 0; i < x.size(); i++)
      if (std::hypot(px - x[i], pz - z[i]) < pr + r[i]) return false;
    return true;
  }
  void add(double px, double pz, double pr) { x.push_back(px), z.push_back(pz), r.push_back(pr); }
};

struct Scene {
  Ground ground;
  Taken taken;
  std::string billboards, statues, flaggers, cameras, decals;
};

// A footprint is usable when it is clear of the shoulder and of other objects.
bool usable(const Scene& s, double x, double z, double radius) {
  return edge_clear(s.ground, x, z, radius) >= kShoulder + kClearance && s.taken.free(x, z, radius);
}

// A point beside sample k: lateral > 0 on the right of the direction of travel
// (seen from above with y up, +x east and +z south).
void beside(const GenPathSample& p, double lateral, double* x, double* z) {
  *x = p.x - p.tz * lateral;
  *z = p.z + p.tx * lateral;
}

// Heading that turns a model's length (+x) along the direction (dx, dz).
double heading_along(double dx, double dz) { return std::atan2(-dz, dx); }

const GenPathSample& lap_at(const Ground& g, double s) {
  double lap = (*g.path)[g.lap_count - 1].s;
  s = std::fmod(std::fmod(s, lap) + lap, lap);
  size_t best = 0;
  for (size_t i = 0; i < g.lap_count; i++)
    if (std::fabs((*g.path)[i].s - s) < std::fabs((*g.path)[best].s - s)) best = i;
  return (*g.path)[best];
}

// ---------------------------------------------------------------------------
// Writers of one record each
// ---------------------------------------------------------------------------

void add_statue(Scene* s, int kind, double x, double z, double heading) {
  const PropKind& p = kProps[kind];
  char line[512];
  std::snprintf(line, sizeof line, "[%f %f %f] %f %s %s %s\n", x, 0.0, z, heading, dress_name(p.model).c_str(),
                dress_name(p.texture).c_str(), std::string(p.shape) == "null" ? "null" : dress_name(p.shape).c_str());
  s->statues += line;
  s->taken.add(x, z, p.footprint);
}

// Places a statue at the first usable spot of a list; false when none is.
bool try_statue(Scene* s, int kind, const std::vector<std::pair<double, double>>& spots, double heading) {
  for (auto [x, z] : spots)
    if (usable(*s, x, z, kProps[kind].footprint)) {
      add_statue(s, kind, x, z, heading);
      return true;
    }
  return false;
}

void add_billboard(Scene* s, const PlantKind& k, double x, double z, double size, unsigned tint) {
  char line[512];
  std::string name = dress_name(k.file);
  if (tint != 0xFFFFFF) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "#%06x#", tint);
    name = prefix + name;
  }
  // Sunk a little so the foot never floats over a dip.
  std::snprintf(line, sizeof line, "[%f %f %f] %f %f %s\n", x, -0.3, z, size, (double)k.aspect, name.c_str());
  s->billboards += line;
}

void add_decal(Scene* s, double x, double z, double angle, double size, double aspect, const char* file) {
  char line[512];
  std::snprintf(line, sizeof line, "[%f %f] %f %f %f %s\n", x, z, angle, size, aspect, dress_name(file).c_str());
  s->decals += line;
}

// ---------------------------------------------------------------------------
// Race furniture
// ---------------------------------------------------------------------------

// Turn direction at a lap sample from the change of heading over +-3 ft:
// > 0 turning right (towards +lateral), 0 on a straight.
double curvature(const Ground& g, size_t i) {
  const std::vector<GenPathSample>& p = *g.path;
  size_t n = g.lap_count, a = (i + n - 6) % n, b = (i + 6) % n;
  double turn = std::asin(std::clamp(p[a].tx * p[b].tz - p[a].tz * p[b].tx, -1.0, 1.0));
  return turn / (p[b].s - p[a].s + (b < a ? p[n - 1].s : 0));
}

// Lap distances where the turns end.
std::vector<double> turn_exits(const Ground& g) {
  std::vector<double> exits;
  bool turning = std::fabs(curvature(g, g.lap_count - 1)) >= kTurning;
  for (size_t i = 0; i < g.lap_count; i++) {
    bool now = std::fabs(curvature(g, i)) >= kTurning;
    if (turning && !now) exits.push_back((*g.path)[i].s);
    turning = now;
  }
  return exits;
}

// A chain of tuff blocks 20 ft inside the inner edge of every turn, in
// alternating colours, each turned along the track. Riders cut the inside
// of a turn by some feet; the blocks stop only a real short cut.
void tuff_blocks(Scene* s) {
  const Ground& g = s->ground;
  const std::vector<GenPathSample>& p = *g.path;
  int colour = 0;
  double last_x = -1e9, last_z = -1e9;
  for (size_t i = 0; i < g.lap_count; i++) {
    double k = curvature(g, i);
    if (std::fabs(k) < kTurning) continue;
    double side = k > 0 ? 1 : -1, x, z;
    beside(p[i], side * (p[i].half_width + 20), &x, &z);
    if (std::hypot(x - last_x, z - last_z) < 6.4) continue;
    if (!usable(*s, x, z, kProps[PROP_TUFF_YELLOW].footprint - 0.5)) continue;
    // Blocks touch end to end: their footprints overlap their neighbours'.
    add_statue(s, colour++ % 2 ? PROP_TUFF_BLUE : PROP_TUFF_YELLOW, x, z, heading_along(p[i].tx, p[i].tz));
    s->taken.r.back() = 2.0;
    last_x = x, last_z = z;
  }
}

// The lap sample index nearest to a point.
size_t nearest_lap_sample(const Ground& g, double x, double z) {
  size_t best = 0;
  double d = 1e30;
  for (size_t i = 0; i < g.lap_count; i++) {
    double e = std::hypot((*g.path)[i].x - x, (*g.path)[i].z - z);
    if (e < d) d = e, best = i;
  }
  return best;
}

// The start straight's sample nearest to a point.
const GenPathSample& start_near(const Ground& g, double x, double z) {
  size_t best = g.lap_count;
  for (size_t i = g.lap_count; i < g.path->size(); i++)
    if (std::hypot((*g.path)[i].x - x, (*g.path)[i].z - z) < std::hypot((*g.path)[best].x - x, (*g.path)[best].z - z))
      best = i;
  return (*g.path)[best];
}

// The start straight's sample nearest to distance s along it.
const GenPathSample& start_at(const Ground& g, double s) {
  size_t best = g.lap_count;
  for (size_t i = g.lap_count; i < g.path->size(); i++)
    if (std::fabs((*g.path)[i].s - s) < std::fabs((*g.path)[best].s - s)) best = i;
  return (*g.path)[best];
}

struct Gate {
  double x, z;  // ft
  double s;     // lap distance of its nearest lap sample, or -1 off the lap
};

// What the track's timing_gates file says: the gates, and the middle of
// the starting grid (the gate line).
struct Timing {
  std::vector<Gate> gates;
  double grid_x = 0, grid_z = 0;  // ft
  int places = 0;                 // grid places
};

Timing read_timing(const Ground& g, const std::string& outdir) {
  Timing t;
  std::string path = outdir + "/" + kDressFolder + "/timing_gates";
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return t;
  char text[256], section[256] = "";
  while (std::fgets(text, sizeof text, f)) {
    float r, x, y, z, dx, dy, dz;
    if (std::strchr(text, ':')) {
      std::snprintf(section, sizeof section, "%s", text);
    } else if (!std::strncmp(section, "startinggate:", 13) && std::sscanf(text, " [%f %f %f]", &x, &y, &z) == 3) {
      t.grid_x += x, t.grid_z += z, t.places++;
    } else if (!std::strncmp(section, "checkpoints:", 12) &&
               std::sscanf(text, "%f [%f %f %f] [%f %f %f]", &r, &x, &y, &z, &dx, &dy, &dz) == 7) {
      size_t k = nearest_lap_sample(g, x, z);
      double off = std::hypot((*g.path)[k].x - x, (*g.path)[k].z - z);
      t.gates.push_back({x, z, off < 1 ? (*g.path)[k].s : -1});
    }
  }
  std::fclose(f);
  if (t.places > 0) t.grid_x /= t.places, t.grid_z /= t.places;
  return t;
}

// The starter's tower beside the gate pad, bales round its foot, and the
// starter who holds the board in front of the gate, then walks to the tower.
void start_area(Scene* s, const Timing& t) {
  const Ground& g = s->ground;
  const GenPathSample& gate = start_near(g, t.grid_x, t.grid_z);
  const GenPathSample& front = start_at(g, gate.s + 25);
  double side = -1;  // the tower stands on the riders' left (north)
  std::vector<std::pair<double, double>> spots;
  for (double off = 22; off < 46; off += 2) {
    double x, z;
    beside(gate, side * (gate.half_width + off), &x, &z);
    spots.push_back({x, z});
  }
  if (try_statue(s, PROP_TOWER, spots, 0)) {
    double tx = s->taken.x.back(), tz = s->taken.z.back();
    for (int i = -1; i <= 1; i++)  // bales between the tower and the pad
      try_statue(s, PROP_HAY_BALE, {{tx + i * 3.6, tz - side * 9.2}}, 0);
  }
  double ax, az;
  beside(front, side * (front.half_width + 10), &ax, &az);
  char line[256];
  std::snprintf(line, sizeof line, "[%f %f %f] [%f %f %f] %f %f %f", front.x, 0.0, front.z, ax, 0.0, az,
                (double)kFlaggerSize, (double)kFlaggerAspect, 3.0);
  s->flaggers += line;
  for (const char* t : kStarterArt) s->flaggers += " " + dress_name(t);
  s->flaggers += "\n";
  s->taken.add(ax, az, 1.5);
}

// The finish flagger beside the line, outside the lap, behind a bale.
void finish_area(Scene* s) {
  const GenPathSample& line_at = lap_at(s->ground, 0);
  double x, z, bx, bz;
  beside(line_at, line_at.half_width + 14, &x, &z);
  beside(line_at, line_at.half_width + 10, &bx, &bz);
  char line[256];
  std::snprintf(line, sizeof line, "[%f %f %f] %f %f", x, 0.0, z, (double)kFlaggerSize, (double)kFlaggerAspect);
  s->flaggers += line;
  for (const char* t : kFinishArt) s->flaggers += " " + dress_name(t);
  s->flaggers += "\n";
  s->taken.add(x, z, 1.5);
  try_statue(s, PROP_HAY_BALE, {{bx, bz}}, heading_along(line_at.tx, line_at.tz));
}

// Banners facing the track along the start straight and each side of the
// finish line.
void banners(Scene* s) {
  const Ground& g = s->ground;
  int kind = 0;
  auto place = [&](const GenPathSample& at, double side) {
    std::vector<std::pair<double, double>> spots;
    for (double off = 9; off < 20; off += 1.5) {
      double x, z;
      beside(at, side * (at.half_width + off), &x, &z);
      spots.push_back({x, z});
    }
    if (try_statue(s, PROP_BANNER_DIRTWAVE + kind % 3, spots, heading_along(at.tx, at.tz))) kind++;
  };
  for (double along : {120.0, 160.0, 200.0, 240.0, 280.0})
    for (double side : {-1.0, 1.0}) place(start_at(g, along), side);
  for (double along : {-120.0, -80.0, 40.0, 80.0}) place(lap_at(g, along), 1);
}

// The gates just before and just after lap distance s.
void gates_around(const std::vector<Gate>& gates, double s, double lap, int* before, int* after) {
  double best_b = 1e30, best_a = 1e30;
  *before = *after = -1;
  for (size_t i = 0; i < gates.size(); i++) {
    if (gates[i].s < 0) continue;
    double ahead = std::fmod(gates[i].s - s + 2 * lap, lap), behind = std::fmod(s - gates[i].s + 2 * lap, lap);
    if (ahead <= 0) ahead += lap;  // a gate right at s is the one behind
    if (ahead < best_a) best_a = ahead, *after = (int)i;
    if (behind < best_b) best_b = behind, *before = (int)i;
  }
}

// A marshal beside every jump, behind two bales, watching the gates either
// side of it: runs of the jump profile closer than 30 ft are one jump.
void marshals(Scene* s, const std::vector<Gate>& gates) {
  const Ground& g = s->ground;
  const std::vector<GenPathSample>& p = *g.path;
  double lap = p[g.lap_count - 1].s;
  size_t i = 0;
  while (i < g.lap_count) {
    if (p[i].jump < 2.0) {
      i++;
      continue;
    }
    size_t top = i, j = i, quiet = 0;
    for (; j < g.lap_count && quiet < 60; j++) {
      quiet = p[j].jump < 1.0 ? quiet + 1 : 0;
      if (p[j].jump > p[top].jump) top = j;
    }
    i = j;
    for (double side : {1.0, -1.0}) {
      double x, z, bx, bz;
      beside(p[top], side * (p[top].half_width + 14.5), &x, &z);
      if (!usable(*s, x, z, 1.5)) continue;
      int before, after;
      gates_around(gates, p[top].s, lap, &before, &after);
      char line[256];
      std::snprintf(line, sizeof line, "[%f %f %f] %f %f %d %d %d %d", x, 0.0, z, (double)kFlaggerSize,
                    (double)kFlaggerAspect, before, after, -1, -1);
      s->flaggers += line;
      s->flaggers += " " + dress_name(kCornerArt[0]) + " " + dress_name(kCornerArt[1]) + "\n";
      s->taken.add(x, z, 1.5);
      for (double along : {-1.8, 1.8}) {
        beside(p[top], side * (p[top].half_width + 10.5), &bx, &bz);
        try_statue(s, PROP_HAY_BALE, {{bx + p[top].tx * along, bz + p[top].tz * along}}, heading_along(p[top].tx, p[top].tz));
      }
      break;
    }
  }
}

// Camera stands every eighth of the lap, on whichever side has room, each
// looking at the track; every gate is shown by the camera nearest to it.
void tv_cameras(Scene* s, const std::vector<Gate>& gates) {
  const Ground& g = s->ground;
  double lap = (*g.path)[g.lap_count - 1].s;
  std::vector<double> cx, cz;
  for (int k = 0; k < 8; k++) {
    for (double shift : {0.0, 30.0, -30.0, 60.0, -60.0}) {
      const GenPathSample& at = lap_at(g, lap * (k + 0.5) / 8 + shift);
      bool placed = false;
      for (double side : {-1.0, 1.0}) {
        double x, z;
        beside(at, side * (at.half_width + 24), &x, &z);
        if (!usable(*s, x, z, kProps[PROP_CAMERA_STAND].footprint)) continue;
        add_statue(s, PROP_CAMERA_STAND, x, z, heading_along(at.x - x, at.z - z));
        cx.push_back(x), cz.push_back(z);
        placed = true;
        break;
      }
      if (placed) break;
    }
  }
  std::vector<std::vector<int>> shown(cx.size());
  for (size_t i = 0; i < gates.size(); i++) {
    size_t best = 0;
    for (size_t c = 1; c < cx.size(); c++)
      if (std::hypot(cx[c] - gates[i].x, cz[c] - gates[i].z) < std::hypot(cx[best] - gates[i].x, cz[best] - gates[i].z))
        best = c;
    if (!cx.empty()) shown[best].push_back((int)i);
  }
  char line[128];
  for (size_t c = 0; c < cx.size(); c++) {
    // Framing about 30 ft round the rider when the cameras follow him.
    s->cameras += "fov 55\nautofovsize 15\n";
    if (!shown[c].empty()) {
      s->cameras += "gate";
      for (int gi : shown[c]) s->cameras += " " + std::to_string(gi);
      s->cameras += "\n";
    }
    std::snprintf(line, sizeof line, "addcamera %f %f %f\n", cx[c], 12.0, cz[c]);
    s->cameras += line;
  }
}

// ---------------------------------------------------------------------------
// Plants and marks
// ---------------------------------------------------------------------------

unsigned leaf_tint(std::mt19937* rng) {
  std::uniform_int_distribution<int> u(0, 99);
  if (u(*rng) < 45) return 0xFFFFFF;
  int base = 215 + u(*rng) * 40 / 100;
  int r = std::min(255, base + (u(*rng) % 30) - 10), gr = std::min(255, base + 10), b = std::max(150, base - 30 - u(*rng) % 30);
  return (unsigned)(r << 16 | gr << 8 | b);
}

// One plant if the spot is clear: trees keep their crowns off the track.
bool plant(Scene* s, int kind, double x, double z, std::mt19937* rng) {
  const PlantKind& k = kPlants[kind];
  std::uniform_real_distribution<double> u(0, 1);
  double size = k.size_min + (k.size_max - k.size_min) * u(*rng);
  double trunk = k.tree ? 2.0 : size * k.aspect * 0.4;
  double crown = size * k.aspect * 0.5;
  if (edge_clear(s->ground, x, z, trunk) < kShoulder + (k.tree ? 8 + crown * 0.6 : 3)) return false;
  if (!s->taken.free(x, z, trunk + 1)) return false;
  add_billboard(s, k, x, z, size, leaf_tint(rng));
  s->taken.add(x, z, trunk);
  return true;
}

// Woods along the map's edges (on the spectator banks and as a skyline),
// clumps of one or two kinds on open ground, and bushes scattered between.
void plants(Scene* s) {
  std::mt19937 rng(kSeed);
  std::uniform_real_distribution<double> u(0, 1);
  for (double along = 10; along < kWorld - 10; along += 12)
    for (int edge = 0; edge < 4; edge++)
      for (double row : {8.0, 30.0}) {
        double depth = row + 18 * u(rng), x = edge < 2 ? along + 6 * u(rng) : (edge == 2 ? depth : kWorld - depth);
        double z = edge >= 2 ? along + 6 * u(rng) : (edge == 0 ? depth : kWorld - depth);
        plant(s, u(rng) < 0.55 ? 1 : (u(rng) < 0.6 ? 0 : 2), x, z, &rng);
      }
  for (int clump = 0; clump < 100; clump++) {
    double cx = 40 + u(rng) * (kWorld - 80), cz = 40 + u(rng) * (kWorld - 80);
    if (edge_clear(s->ground, cx, cz, 0) < 30) continue;
    int main_kind = (int)(u(rng) * 3), count = 3 + (int)(u(rng) * 7);
    for (int t = 0; t < count; t++) {
      double a = u(rng) * 2 * PI, r = 6 + 30 * std::sqrt(u(rng));
      plant(s, u(rng) < 0.75 ? main_kind : (int)(u(rng) * 3), cx + std::cos(a) * r, cz + std::sin(a) * r, &rng);
    }
    for (int b = 0; b < 4; b++) {  // undergrowth at the wood's rim
      double a = u(rng) * 2 * PI, r = 25 + 20 * u(rng);
      plant(s, 3 + (int)(u(rng) * 2), cx + std::cos(a) * r, cz + std::sin(a) * r, &rng);
    }
  }
  for (int b = 0; b < 260; b++) plant(s, 3 + (int)(u(rng) * 2), 20 + u(rng) * (kWorld - 40), 20 + u(rng) * (kWorld - 40), &rng);
}

// Tyre streaks on the pad behind the gate, and at every turn's exit a damp
// patch where the water truck lingered and a roost scar beside the track.
void marks(Scene* s, const Timing& t) {
  const Ground& g = s->ground;
  std::mt19937 rng(kSeed + 1);
  std::uniform_real_distribution<double> u(0, 1);
  const GenPathSample& pad = start_at(g, start_near(g, t.grid_x, t.grid_z).s - 35);  // behind the gate
  for (int i = 0; i < 6; i++) {
    double x, z;
    beside(pad, (u(rng) - 0.5) * 1.6 * pad.half_width, &x, &z);
    add_decal(s, x + (u(rng) - 0.5) * 40, z, PI / 2 + (u(rng) - 0.5) * 0.3, 8 + 6 * u(rng), 0.25, kMarkArt[1]);
  }
  for (double exit : turn_exits(g)) {
    const GenPathSample& at = lap_at(g, exit + 15);
    add_decal(s, at.x, at.z, u(rng) * 2 * PI, 14 + 6 * u(rng), 0.8 + 0.4 * u(rng), kMarkArt[0]);
    double x, z;
    beside(at, (u(rng) < 0.5 ? -1 : 1) * (at.half_width + 3), &x, &z);
    add_decal(s, x, z, std::atan2(-at.tx, -at.tz), 9, 1, kMarkArt[2]);
  }
}

}  // namespace

bool mk_dress_rabbithill(const std::string& outdir) {
  const std::vector<GenPathSample>& path = gen_rabbithill_path();
  if (path.empty()) {
    std::fprintf(stderr, "dwmkdata: dressing needs the Rabbit Hill centre-line; generate the track first\n");
    return false;
  }
  Scene s;
  s.ground = ground_map(path);
  Timing timing = read_timing(s.ground, outdir);
  if (timing.places == 0 || timing.gates.empty()) {
    std::fprintf(stderr, "dwmkdata: dressing needs Rabbit Hill's timing gates\n");
    return false;
  }
  start_area(&s, timing);
  finish_area(&s);
  tuff_blocks(&s);
  marshals(&s, timing.gates);
  tv_cameras(&s, timing.gates);
  banners(&s);
  plants(&s);
  marks(&s, timing);
  std::string dir = std::string(kDressFolder) + "/";
  bool ok = dress_sky(outdir);
  ok = dress_plants(outdir) && ok;
  ok = dress_props(outdir) && ok;
  ok = dress_flagger_art(outdir) && ok;
  ok = dress_marks(outdir) && ok;
  ok = mk_write_text(outdir, dir + "billboards", s.billboards) && ok;
  ok = mk_write_text(outdir, dir + "statues", s.statues) && ok;
  ok = mk_write_text(outdir, dir + "flaggers", s.flaggers) && ok;
  ok = mk_write_text(outdir, dir + "cameras", s.cameras) && ok;
  ok = mk_write_text(outdir, dir + "decals", s.decals) && ok;
  return ok;
}
