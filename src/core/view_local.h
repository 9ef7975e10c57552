// Private to the views: the cameras' state between frames and tics.
#pragma once

#include "track/track.h"

struct ViewState {
  // Chase view.
  double orbit_angle;        // rad, -pi..pi
  double orbit_distance;     // ft
  double orbit_height;       // ft above the centre
  double chase_direction[3];  // last sound look direction (horizontal, unit)
  // Track-camera view.
  int selected_camera;       // -1 the free camera, else a TV camera index
  CameraRecord free_camera;
  double free_speed;         // ft/s along the view, -100..100
  bool auto_switch;          // cameras switched by gate and aimed at the bike
  double last_auto_channel;  // channel 6 on the previous tic (rise detection)
};
extern ViewState view_state;

struct Bike;
// Eye and centre of the chase view for a bike; riding: behind the bike,
// else orbiting it.
void chase_camera(const Bike* bike, bool riding, double eye[3], double centre[3]);
// Camera axes (rows x, y, z) for an eye looking at a point / along yaw and pitch.
void axes_looking_at(const double eye[3], const double centre[3], double axes[9]);
void axes_from_angles(double yaw, double pitch, double axes[9]);
// The selected TV camera, or the free camera.
CameraRecord* selected_camera_record();
