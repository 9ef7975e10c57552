// The starting gate statue: a hinged steel panel in front of each grid
// place, its collision spheres and its painted texture ("@startgate.qm",
// "@startgate.shp", "@startgate.ppm").
//
// The statue's frame has the hinge along x on the ground and the rider
// behind it on +z. The race tilts the gate about the hinge by up to
// 3 pi / 16 toward the rider while it is raised, so the model leans that
// far forward: raised it stands upright, dropped it lies toward the track.
#include <cmath>
#include <string>
#include <vector>

#include "bikes_mesh.h"
#include "mkdata.h"

namespace {

const double TILT = 3 * M_PI / 16;   // the race's lift angle (rad)
const double WIDTH = 3.0;            // ft across one grid place (places are 3.25 ft apart)
const double HEIGHT = 1.75;          // ft from hinge to top edge
const double THICK = 0.08;           // ft of steel and bracing
const double HINGE_RADIUS = 0.07;    // ft
const int TEX_W = 64, TEX_H = 32;    // texture pixels

// Up and forward of the panel in the statue frame, leaning forward by TILT.
V3 panel_up() { return v3(0, std::cos(TILT), -std::sin(TILT)); }
V3 panel_back() { return v3(0, std::sin(TILT), std::cos(TILT)); }
V3 on_panel(double x, double up, double back) { return v3(x, 0, 0) + panel_up() * up + panel_back() * back; }

std::string gate_model() {
  Mesh m;
  m.begin_part(24, 0.5, 0.5, 0.5);
  add_box(&m, on_panel(0, HEIGHT / 2 + HINGE_RADIUS, -THICK / 2), v3(1, 0, 0), panel_up(), panel_back(),
          v3(WIDTH / 2, HEIGHT / 2, THICK / 2), UvRect{0, 0, 1, 0.75});
  m.begin_part(8, 0.3, 0.3, 0.3);
  add_tube(&m, {v3(-WIDTH / 2 - 0.1, HINGE_RADIUS, 0), v3(WIDTH / 2 + 0.1, HINGE_RADIUS, 0)},
           {HINGE_RADIUS, HINGE_RADIUS}, 8, UvRect{0, 0.75, 1, 1}, true);
  // The foot plate the gate is bolted to, on the rider's side.
  add_box(&m, v3(0, 0.02, 0.35), v3(WIDTH / 2 + 0.1, 0.02, 0.35), UvRect{0, 0.75, 1, 1});
  return qm_text(m);
}

// A sheet of spheres over the panel: steel slides, so a low friction.
std::string gate_shape() {
  std::vector<Sphere> s;
  const double r = 0.18;
  for (double x : {-1.3, -0.65, 0.0, 0.65, 1.3})
    for (double up : {0.3, 0.8, 1.3, 1.65})
      s.push_back(Sphere{on_panel(x, up + HINGE_RADIUS, -THICK / 2), r, 0.4, 5000, 250});
  return shp_text(s);
}

// Yellow panel with a red band at the top and a white stripe, as gates
// are painted to be seen from the pack; the lowest quarter is grey steel.
std::string gate_texture() {
  std::string ppm = "P6\n" + std::to_string(TEX_W) + " " + std::to_string(TEX_H) + "\n255\n";
  for (int y = 0; y < TEX_H; y++)
    for (int x = 0; x < TEX_W; x++) {
      unsigned char c[3] = {230, 190, 30};
      if (y < 5) c[0] = 200, c[1] = 30, c[2] = 30;
      else if (y >= 11 && y < 13) c[0] = c[1] = c[2] = 240;
      else if (y >= 24) c[0] = c[1] = c[2] = (unsigned char)(120 + ((x * 7 + y * 3) % 16));
      ppm.append((const char*)c, 3);
    }
  return ppm;
}

}  // namespace

bool mk_startgate(const std::string& outdir) {
  bool ok = mk_write_text(outdir, "startgate.qm", gate_model());
  ok = mk_write_text(outdir, "startgate.shp", gate_shape()) && ok;
  return mk_write_text(outdir, "startgate.ppm", gate_texture()) && ok;
}
