#pragma once
// Control paths: "<Layout>/control[/sub]". Matching ignores ASCII case, so "<keyboard>/leftshift" and
// "<Keyboard>/leftShift" name the same key. A last segment "x" or "y" under a control (not directly under
// the layout, where "<Keyboard>/x" is the X key) names one axis of a 2-vector control:
// "<Gamepad>/leftStick/x" is the horizontal axis of "<Gamepad>/leftStick".
#include <string>
#include <string_view>

#include "engine/input/device.hpp"

namespace eng {

struct ControlPath {
  std::string base;     // lower-cased path of the whole control, without an axis suffix
  int component = -1;   // -1: the whole control; 0: its x axis; 1: its y axis
  bool valid = false;
};

// Splits and lower-cases a path; `valid` is false for anything not of the "<Layout>/name" form
// (missing brackets, empty segments, white space).
ControlPath parseControlPath(std::string_view path);
bool isValidControlPath(std::string_view path);
// The device class named by the layout: Keyboard, Mouse, Gamepad (also Joystick), Touchscreen; else Other.
DeviceClass deviceClassOf(std::string_view path);
std::string_view deviceClassName(DeviceClass);

}  // namespace eng
