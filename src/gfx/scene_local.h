// The steps of a scene frame, each in its own file behind scene.cpp.
#pragma once

#include "gfx/gfx.h"

// The sky cube around the camera (rotation only), depth writes off; false
// when a face has no texture (the frame must then be cleared).
bool sky_ready();
void sky_draw();
// Exponential fog from the lighting record, when it has a density.
void fog_set();
// Light 0 from the lighting record (the view matrix must hold the camera).
void light_set();
void statues_draw(const SceneCamera& camera);
void billboards_draw(const SceneCamera& camera);
void flares_draw(const SceneCamera& camera);
