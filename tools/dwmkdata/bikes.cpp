// The bikes and riders of the default data set: for every graphics prefix of
// the catalogue its frame, forks, swingarm (each with simpler "_lod5" and
// "_lod7" versions for the distance) and number plate models, built
// around the first catalogue model that uses the prefix; the shared wheels
// (with simpler "_lod5" versions for the distance), the rider's body, head
// and plate, and the seven stock collision shapes. Textures are painted
// elsewhere, into the rectangles of bikes_atlas.h.
#include <set>
#include <string>

#include "bike/bike.h"
#include "bikes_parts.h"
#include "mkdata.h"

namespace {

// "@yz250fv2014_frame.qm" -> "yz250fv2014"
std::string graphics_prefix(const BikeModel& b) {
  std::string frame = b.files[BIKE_FILE_FRAME_MODEL];
  const std::string ending = "_frame.qm";
  return frame.substr(1, frame.size() - 1 - ending.size());
}

bool write_bike_models(const std::string& out, const BikeModel& b) {
  std::string p = graphics_prefix(b);
  BikeStyle s = bike_style(b, p);
  bool ok = true;
  // Far away the round parts get fewer sides, and then the smallest go.
  for (int i = 0; i < CHASSIS_DETAIL_LEVELS; i++) {
    std::string lod = i ? "_lod" + std::to_string(kChassisLodLevel[i]) : "";
    ok = mk_write_text(out, p + "_frame" + lod + ".qm", frame_qm(b, s, i)) && ok;
    ok = mk_write_text(out, p + "_fork_upper" + lod + ".qm", fork_upper_qm(b, s, i)) && ok;
    ok = mk_write_text(out, p + "_fork_lower" + lod + ".qm", fork_lower_qm(b, s, i)) && ok;
    ok = mk_write_text(out, p + "_swingarm" + lod + ".qm", swingarm_qm(b, s, i)) && ok;
  }
  ok = mk_write_text(out, p + "_side_plates.qm", side_plates_qm(b, s)) && ok;
  ok = mk_write_text(out, p + "_front_plate.qm", front_plate_qm(b, s)) && ok;
  return ok;
}

bool write_shared_models(const std::string& out, const BikeModel& d) {
  bool ok = true;
  // Far away the spokes thin out and then go, and the tyre gets plainer.
  for (int i = 0; i < WHEEL_DETAIL_LEVELS; i++) {
    std::string lod = i ? "_lod" + std::to_string(kWheelLodLevel[i]) : "";
    ok = mk_write_text(out, "front_wheel" + lod + ".qm", front_wheel_qm(d, i)) && ok;
    ok = mk_write_text(out, "rear_wheel" + lod + ".qm", rear_wheel_qm(d, i)) && ok;
  }
  ok = mk_write_text(out, "rider_body.qm", rider_body_qm(d, false)) && ok;
  ok = mk_write_text(out, "rider_body_lod5.qm", rider_body_qm(d, false, true)) && ok;
  ok = mk_write_text(out, "rider_body_fp.qm", rider_body_qm(d, true)) && ok;
  ok = mk_write_text(out, "rider_head.qm", rider_head_qm()) && ok;
  ok = mk_write_text(out, "rider_head_lod5.qm", rider_head_qm(true)) && ok;
  ok = mk_write_text(out, "rider_plate.qm", rider_plate_qm(d)) && ok;
  for (const auto& [name, text] : stock_shapes(d)) ok = mk_write_text(out, name, text) && ok;
  return ok;
}

}  // namespace

const int kWheelLodLevel[WHEEL_DETAIL_LEVELS] = {0, 4, 5, 7};
const int kChassisLodLevel[CHASSIS_DETAIL_LEVELS] = {0, 5, 7};

bool mk_bikes(const std::string& outdir) {
  bool ok = write_shared_models(outdir, *bike_model(BIKE_DEFAULT_MODEL));
  std::set<std::string> done;
  for (int i = 0; i < BIKE_MODEL_COUNT; i++) {
    const BikeModel& b = *bike_model(i);
    if (!done.insert(graphics_prefix(b)).second) continue;
    ok = write_bike_models(outdir, b) && ok;
  }
  return ok;
}
