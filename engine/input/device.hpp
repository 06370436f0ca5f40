#pragma once
// Device and control vocabulary shared by the input system, its backends and the game.
#include <string>

namespace eng {

enum class DeviceClass { Keyboard, Mouse, Gamepad, Touchscreen, Other };
enum class DeviceChange { Added, Removed, Reconnected, Other };
enum class CursorLock { None, Locked, Confined };

struct DeviceInfo {
  DeviceClass cls = DeviceClass::Other;
  std::string manufacturer, product;
  int id = -1;   // backend instance id; -1 is the virtual device (setControl)
};

struct ControlInfo {
  std::string path;   // as the backend or caller wrote it, e.g. "<Gamepad>/buttonSouth"
  DeviceInfo device;
  float value = 0;
};

}  // namespace eng
