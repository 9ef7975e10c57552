// The people of Rabbit Hill's race: the starter with his board, the finish
// flagger with her flags and the corner marshals with their yellow flags,
// each pose one picture. The figure stands on the bottom edge; the picture is
// 7 ft tall so a flag raised overhead still fits.
#include <algorithm>
#include <cmath>

#include "dress.h"
#include "mkdata.h"

const char* const kStarterArt[5] = {"starter-board.png", "starter-turn.png", "starter-down.png", "starter-walk.png",
                                    "starter-aside.png"};
const char* const kFinishArt[4] = {"finish-ready.png", "finish-crossed.png", "finish-white.png", "finish-chequered.png"};
const char* const kCornerArt[2] = {"marshal-ready.png", "marshal-wave.png"};

void fill_polygon(Canvas* c, const std::vector<Pt>& outline, Rgba colour) {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (Pt p : outline) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  auto inside = [&](float x, float y) {  // even-odd crossing test
    bool in = false;
    for (size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
      Pt a = outline[i], b = outline[j];
      if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
    }
    return in;
  };
  for (int y = std::max(0, (int)std::floor(y0)); y <= std::min(c->height - 1, (int)y1); y++)
    for (int x = std::max(0, (int)std::floor(x0)); x <= std::min(c->width - 1, (int)x1); x++) {
      int hits = 0;
      for (int k = 0; k < 16; k++) hits += inside(x + (k % 4 + 0.5f) / 4, y + (k / 4 + 0.5f) / 4);
      if (hits) blend(c, x, y, colour, hits / 16.0f);
    }
}

namespace {

// Figure measures in pixels (36.6 a foot): feet on the bottom edge.
const float kMid = 64, kFoot = 252, kHip = 150, kShoulder = 92, kHead = 68, kHeadR = 13;
const float kUpperArm = 31, kForearm = 30, kThigh = 51, kShin = 51.5f;
const Rgba kSkin = rgb(226, 180, 146), kDenim = rgb(52, 66, 102), kBoots = rgb(34, 30, 28);

struct Outfit {
  Rgba shirt, trousers, cap;
  bool stripes;  // the finish flagger's striped shirt
};

// The middle joint of a two-bone limb from root to target, bent towards
// the side `bend` (+1 right, -1 left of the root-to-target line).
Pt joint(Pt root, Pt target, float a, float b, float bend) {
  float dx = target.x - root.x, dy = target.y - root.y, d = std::hypot(dx, dy);
  d = std::clamp(d, 1e-3f, (a + b) * 0.999f);
  float along = (a * a + d * d - b * b) / (2 * d), off = std::sqrt(std::max(0.0f, a * a - along * along));
  float ux = dx / std::max(1e-3f, std::hypot(dx, dy)), uy = dy / std::max(1e-3f, std::hypot(dx, dy));
  return {root.x + ux * along - uy * off * bend, root.y + uy * along + ux * off * bend};
}

// Where the hands and feet are; the knees and elbows follow.
struct Pose {
  Pt left_hand, right_hand, left_foot, right_foot;
};

void limb(Canvas* c, Pt root, Pt end, float a, float b, float bend, float r0, float r1, Rgba colour) {
  Pt mid = joint(root, end, a, b, bend);
  float dx = end.x - root.x, dy = end.y - root.y, d = std::hypot(dx, dy);
  if (d > a + b) end = {root.x + dx / d * (a + b), root.y + dy / d * (a + b)};
  fill_capsule(c, root.x, root.y, mid.x, mid.y, r0, colour);
  fill_capsule(c, mid.x, mid.y, end.x, end.y, r1, colour);
}

void person(Canvas* c, const Pose& p, const Outfit& o) {
  Pt hip_l{kMid - 9, kHip}, hip_r{kMid + 9, kHip};
  limb(c, hip_l, p.left_foot, kThigh, kShin, -1, 8, 6.5f, o.trousers);
  limb(c, hip_r, p.right_foot, kThigh, kShin, 1, 8, 6.5f, o.trousers);
  for (Pt f : {p.left_foot, p.right_foot}) fill_capsule(c, f.x - 5, f.y - 3, f.x + 6, f.y - 3, 4, kBoots);
  fill_polygon(c, {{kMid - 19, kShoulder - 4}, {kMid + 19, kShoulder - 4}, {kMid + 14, kHip + 4}, {kMid - 14, kHip + 4}},
               o.shirt);
  if (o.stripes)
    for (float y = kShoulder + 4; y < kHip; y += 10) fill_rect(c, kMid - 17, y, kMid + 17, y + 4, rgb(20, 20, 22));
  fill_rect(c, kMid - 14, kHip - 2, kMid + 14, kHip + 3, rgb(40, 30, 24));  // belt
  Pt sh_l{kMid - 16, kShoulder}, sh_r{kMid + 16, kShoulder};
  limb(c, sh_l, p.left_hand, kUpperArm, kForearm, 1, 6, 5, o.shirt);
  limb(c, sh_r, p.right_hand, kUpperArm, kForearm, -1, 6, 5, o.shirt);
  for (Pt h : {p.left_hand, p.right_hand}) fill_disc(c, h.x, h.y, 4.5f, kSkin);
  fill_capsule(c, kMid, kShoulder - 4, kMid, kHead + 6, 5, kSkin);  // neck
  fill_disc(c, kMid, kHead, kHeadR, kSkin);
  fill_disc(c, kMid + 4, kHead + 2, kHeadR * 0.5f, rgb(0, 0, 0, 0.12f));  // the shaded side of the face
  fill_polygon(c, {{kMid - 14, kHead - 3}, {kMid + 14, kHead - 3}, {kMid + 12, kHead - 14}, {kMid - 12, kHead - 14}}, o.cap);
  fill_rect(c, kMid - 3, kHead - 5, kMid + 20, kHead - 2, o.cap);  // peak
}

// A flag on a stick held in hand: the stick runs from the hand towards
// `tip`; the cloth hangs from the tip's end, bent by a wave. pattern gives
// the colour at cloth coordinates (u along, v down).
void flag(Canvas* c, Pt hand, Pt tip, float width, float height, float wave, Rgba (*pattern)(float u, float v)) {
  fill_capsule(c, hand.x, hand.y, tip.x, tip.y, 1.3f, rgb(60, 50, 40));
  float sx = tip.x - hand.x, sy = tip.y - hand.y, sl = std::hypot(sx, sy);
  sx /= sl, sy /= sl;
  // The cloth runs away from the stick, to the figure's outside.
  float ox = tip.x >= kMid ? 1.0f : -1.0f;
  const int nu = 8, nv = 6;
  auto at = [&](float u, float v) {
    float w = std::sin(u * 3.2f + v * 0.5f) * wave * u;
    return Pt{tip.x + ox * u * width - sx * v * height * 0.2f, tip.y - sy * v * height + w};
  };
  for (int i = 0; i < nu; i++)
    for (int j = 0; j < nv; j++) {
      float u0 = (float)i / nu, u1 = (float)(i + 1) / nu, v0 = (float)j / nv, v1 = (float)(j + 1) / nv;
      Rgba col = pattern((u0 + u1) / 2, (v0 + v1) / 2);
      col = scale(col, 0.85f + 0.15f * std::cos(u0 * 3.2f));  // folds
      fill_polygon(c, {at(u0, v0), at(u1, v0), at(u1, v1), at(u0, v1)}, col);
    }
}

// A rolled flag: a stick with the cloth wound round its top.
void rolled(Canvas* c, Pt hand, Pt tip, Rgba cloth) {
  fill_capsule(c, hand.x, hand.y, tip.x, tip.y, 1.3f, rgb(60, 50, 40));
  Pt mid{hand.x + (tip.x - hand.x) * 0.45f, hand.y + (tip.y - hand.y) * 0.45f};
  fill_capsule(c, mid.x, mid.y, tip.x, tip.y, 3.2f, cloth);
}

Rgba yellow(float, float) { return rgb(250, 214, 20); }
Rgba white(float, float) { return rgb(246, 246, 240); }
Rgba chequered(float u, float v) { return ((int)(u * 6) + (int)(v * 4)) % 2 ? rgb(20, 20, 22) : rgb(246, 246, 240); }

Canvas blank() { return canvas_make(128, 256, 4, Rgba{0.5f, 0.5f, 0.5f, 0}); }

const Pose kStanding{{kMid - 20, kHip + 8}, {kMid + 20, kHip + 8}, {kMid - 9, kFoot}, {kMid + 9, kFoot}};
const Outfit kStarter{rgb(200, 36, 36), rgb(30, 30, 34), rgb(240, 240, 240), false};
const Outfit kFinish{rgb(240, 240, 236), rgb(30, 30, 34), rgb(20, 20, 22), true};
const Outfit kMarshal{rgb(250, 120, 20), kDenim, rgb(250, 120, 20), false};

// The starter's board: "30" facing, turned edge-on, or held down.
Canvas starter(int which) {
  Canvas c = blank();
  Pose p = kStanding;
  if (which == 0 || which == 1) p.left_hand = {kMid - 12, kShoulder - 42}, p.right_hand = {kMid + 12, kShoulder - 42};
  if (which == 3) p.left_foot = {kMid - 26, kFoot}, p.right_foot = {kMid + 22, kFoot}, p.left_hand = {kMid - 10, kHip - 4};
  if (which == 4) p.left_hand = {kMid - 6, kHip - 8}, p.right_hand = {kMid + 6, kHip - 8};  // hands folded
  person(&c, p, kStarter);
  if (which == 0) {
    fill_rect(&c, kMid - 30, kShoulder - 80, kMid + 30, kShoulder - 40, rgb(250, 250, 246));
    fill_rect(&c, kMid - 30, kShoulder - 80, kMid + 30, kShoulder - 77, rgb(20, 20, 22));
    draw_text_centred(&c, "30", kMid, kShoulder - 72, 4.0f, 1.8f, rgb(20, 20, 22));
  } else if (which == 1) {
    fill_rect(&c, kMid - 3, kShoulder - 80, kMid + 3, kShoulder - 40, rgb(200, 200, 196));  // edge-on
  } else {
    float x = which == 4 ? kMid + 34 : kMid + 22;  // down at his side, or leaning on his leg
    fill_rect(&c, x - 3, kHip - 14, x + 3, kHip + 28, rgb(200, 200, 196));
  }
  return c;
}

Canvas finish(int which) {
  Canvas c = blank();
  Pose p = kStanding;
  Pt right_tip{kMid + 40, kHip - 50};
  if (which == 1) {  // halfway: two rolled flags crossed overhead
    p.left_hand = {kMid - 6, kShoulder - 40}, p.right_hand = {kMid + 6, kShoulder - 40};
    person(&c, p, kFinish);
    rolled(&c, p.left_hand, {kMid + 34, kShoulder - 84}, rgb(30, 140, 60));
    rolled(&c, p.right_hand, {kMid - 34, kShoulder - 84}, rgb(30, 140, 60));
    return c;
  }
  if (which >= 2) p.right_hand = {kMid + 20, kShoulder - 44}, right_tip = {kMid + 14, kShoulder - 88};
  person(&c, p, kFinish);
  if (which == 0) rolled(&c, p.right_hand, right_tip, rgb(30, 140, 60));
  if (which == 2) flag(&c, p.right_hand, right_tip, 46, 34, 5, white);
  if (which == 3) flag(&c, p.right_hand, right_tip, 46, 34, 5, chequered);
  return c;
}

Canvas marshal(bool waving) {
  Canvas c = blank();
  Pose p = kStanding;
  if (waving) {
    p.right_hand = {kMid + 20, kShoulder - 44};
    person(&c, p, kMarshal);
    flag(&c, p.right_hand, {kMid + 14, kShoulder - 88}, 46, 34, 6, yellow);
  } else {
    person(&c, p, kMarshal);
    rolled(&c, p.right_hand, {kMid + 30, kFoot - 40}, rgb(250, 214, 20));
  }
  return c;
}

}  // namespace

bool dress_flagger_art(const std::string& outdir) {
  std::string dir = std::string(kDressFolder) + "/";
  bool ok = true;
  for (int i = 0; i < 5; i++) ok = art_write_png(outdir, dir + kStarterArt[i], starter(i)) && ok;
  for (int i = 0; i < 4; i++) ok = art_write_png(outdir, dir + kFinishArt[i], finish(i)) && ok;
  for (int i = 0; i < 2; i++) ok = art_write_png(outdir, dir + kCornerArt[i], marshal(i == 1)) && ok;
  return ok;
}
