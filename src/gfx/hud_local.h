// Private to the HUD: the numbers and texts each overlay is built from
// (plain functions over the race state that tests call without GL), the
// laid-out text items, and the few GL drawing helpers the overlays share.
#pragma once

#include <cstddef>

// ---------------------------------------------------------------------------
// Overlay space: the view's extents at unit distance, X across and Y up, so
// (-X, -Y) is the bottom-left and (X, Y) the top-right corner.
// ---------------------------------------------------------------------------

struct HudView {
  float x, y;        // half-width and half-height (Y = 1, X = aspect)
  int width, height; // pixels
};

// Sets the overlay projection and blending; leaves depth testing off.
void overlay_begin(const HudView& v);
void overlay_box(float x0, float y0, float x1, float y1, float r, float g, float b, float a);
void overlay_picture(unsigned texture, float x0, float y0, float x1, float y1, float s0, float t0, float s1,
                     float t1, float alpha = 1);

// ---------------------------------------------------------------------------
// Laid-out text: what an overlay writes, where and how, before any GL. The
// results table and the text column are built as lists of these.
// ---------------------------------------------------------------------------

enum HudAlign { ALIGN_LEFT, ALIGN_RIGHT, ALIGN_CENTRE };
enum { HUD_TEXT_CHARS = 128, HUD_ITEMS_MAX = 1024 };

struct HudItem {
  bool box;                   // a filled box from (x, y) to (x2, y + height) instead of text
  float x, x2, y;             // text units of the layout; x2 the right edge (box, centred text)
  float height;               // box height (lines)
  float size;                 // text size factor
  int align;                  // HudAlign (x is the right edge for ALIGN_RIGHT)
  bool shadow;
  float rgba[4];
  char text[HUD_TEXT_CHARS];
};

struct HudLayout {
  HudItem items[HUD_ITEMS_MAX];
  int count;
  float next_line;            // the first free line below what was laid out
  float right;                // the right edge of the widest piece (text units)
};

void layout_clear(HudLayout* l);
HudItem* layout_text(HudLayout* l, float x, float y, float size, int align, const float rgba[4], bool shadow,
                     const char* format, ...) __attribute__((format(printf, 8, 9)));
void layout_box(HudLayout* l, float x0, float x1, float y, float height, float r, float g, float b, float a);
// Draws a layout in a text_lines(lines) space, shifted by (dx, dy).
void layout_draw(const HudLayout& l, float lines, float dx = 0, float dy = 0);

// ---------------------------------------------------------------------------
// Race figures
// ---------------------------------------------------------------------------

// "%d laps", "%d minutes" or "%d minutes + %d laps" for the race's length.
void race_length_text(char* out, size_t size);
// Seconds (other's time - own time) at the last position both passed; 0
// when either time is missing or below one tic.
double gap_seconds(int own_slot, int other_slot);
struct OrderEntry;
double entry_gap(const OrderEntry& own, const OrderEntry& other);
// The running order's index of a slot, -1 when it is not in it.
int order_index(int slot);
// The pit board's four texts: number, "L%d P%d" (or "P%d"), the gap to the
// rider ahead "%+.1f ", and the last and best laps.
struct PitBoardText {
  char number[16], place[32], gap[32], laps[64];
};
void pitboard_text(int slot, PitBoardText* out);
// The blue bar's text for riders about to lap the watched one; "" when none.
void lapping_text(int watched_slot, char* out, size_t size);

// ---------------------------------------------------------------------------
// Dashboard geometry
// ---------------------------------------------------------------------------

// Degrees clockwise from straight up: -135 at 0 rpm, +135 at 16,000 rpm.
float tach_needle_degrees(float rpm);
// The gear sheet's cell of a gear index (0 = first gear).
void gear_cell(int gear, int* column, int* row);
// The lean ring for the ground's angle a (radians) across the bike:
// angles clockwise from up (degrees) and the number of pieces.
struct LeanSegment {
  float from, to;  // degrees
  int pieces;
  bool red;        // past 36 degrees
};
LeanSegment lean_segment(float a);

// ---------------------------------------------------------------------------
// The overlays (GL)
// ---------------------------------------------------------------------------

void hud_dashboard(const HudView& v, int slot);
void hud_suspension_graph(const HudView& v);
void hud_pitboard(const HudView& v, int slot);
void hud_lean(const HudView& v, int slot);
void hud_map(const HudView& v, int slot);
void hud_intro(const HudView& v);
void hud_lapping_bar(const HudView& v, int slot);
void hud_broadcast(const HudView& v);

// The results table (empty until the leader finishes) and the text column
// beside it.
void results_table_build(int watched_slot, HudLayout* out);
void text_column_build(int watched_slot, float x, float y, HudLayout* out);

// Rider identification for the ticker: the rider's name where one is known,
// otherwise the bike model's name.
const char* rider_label(int slot);
