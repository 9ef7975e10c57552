// Headless pictures of the bikes: a GL window off screen, a race on a track
// with robots on the grid (or spread along the view), a camera from the
// game's views, and the frame written as a PNG. dwshot and the bike
// rendering benchmark share it.
#pragma once

#include "gfx/gfx.h"

struct GameWindow;
// An off-screen window of w x h with a GL context, probed; null on failure.
GameWindow* shot_window(int width, int height);
// Default settings, the track "tracks/NAME", and a race with `robots`
// robots on the grid (slot 0 is followed). False with a message on failure.
bool shot_race(const char* track, int robots);
// Moves every bike but the followed one out ahead of it, at distances
// growing from near to far across the view, set down on the ground.
void shot_spread();
// Runs race tics (the bikes settle, robots ride).
void shot_tics(int count);
// The camera of a view mode (ViewMode) on the followed bike.
bool shot_camera(int view, SceneCamera* out);
// The back buffer as an 8-bit RGB PNG at a plain path.
bool shot_write_png(const char* path, int width, int height);
// The chase view's orbit when nobody rides: angle (rad) and distance (ft).
void orbit_set(double angle, double distance);
