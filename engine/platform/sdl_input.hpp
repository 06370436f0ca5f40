#pragma once
// The windowed input backend: SDL keyboard, mouse, game controllers and touch, turned into control paths.
//
//   keys             "<Keyboard>/w", "<Keyboard>/space", "<Keyboard>/leftShift", "<Keyboard>/f1" (physical keys)
//   mouse            "<Mouse>/leftButton", "rightButton", "middleButton", "backButton", "forwardButton",
//                    "<Mouse>/position" (pixels, bottom-left origin), "<Mouse>/delta" (pixels this frame,
//                    y up), "<Mouse>/scroll" (notches this frame)
//   game controllers "<Gamepad>/buttonSouth" .. "buttonNorth", "start", "select", "leftShoulder",
//                    "rightShoulder", "leftStickPress", "rightStickPress", "dpad/up" .., "dpad" (2D),
//                    "leftStick", "rightStick" (2D, y up, radial dead zone), "leftTrigger", "rightTrigger"
//   touch            "<Touchscreen>/touch0/press", "touch0/position" (pixels, bottom-left origin),
//                    "touch0/delta"; fingers take the lowest free slot, 0 to 9
//
// Text input (SDL_TEXTINPUT) goes to ui::injectText; SDL's text input runs only while ui::wantsTextInput().
//
// The run loop hands it every SDL event; poll() pushes what arrived since the last poll, in order, plus the
// summed mouse delta and scroll. Losing focus releases every held key and button; a controller that goes
// away releases its controls and is reported as removed.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input.hpp"

union SDL_Event;
struct _SDL_GameController;

namespace eng {

class Window;

class SdlInputBackend final : public InputBackend {
 public:
  // `window` scales mouse and touch positions to drawable pixels and takes the cursor mode; may be null.
  explicit SdlInputBackend(Window* window = nullptr);
  ~SdlInputBackend() override;
  SdlInputBackend(const SdlInputBackend&) = delete;
  SdlInputBackend& operator=(const SdlInputBackend&) = delete;

  void handleEvent(const SDL_Event& e);
  void poll() override;
  void applyCursor(CursorLock lock, bool visible) override;

  // With no touchscreen, the left mouse button also drives finger 0 (for touch controls on a desktop).
  void setMouseAsTouch(bool on) { mouseAsTouch_ = on; }

  // The control path of an SDL scancode, or "" for keys the game has no name for.
  static std::string_view keyName(int scancode);
  // The maker named for an SDL game controller type ("Sony Interactive Entertainment" for PlayStation pads).
  static std::string_view manufacturerOf(int controllerType);

  static DeviceInfo keyboardDevice();
  static DeviceInfo mouseDevice();
  static DeviceInfo touchDevice();

 private:
  struct Pending {
    bool isDevice = false;
    std::string path;
    vec2 value{0.f};
    bool twoD = false;
    DeviceInfo device;
    DeviceChange change = DeviceChange::Other;
  };
  struct Pad {
    _SDL_GameController* controller = nullptr;
    DeviceInfo info;
    vec2 left{0.f}, right{0.f};
    std::array<bool, 4> dpad{};   // up, down, left, right
  };
  struct Held {
    vec2 value{0.f};
    bool twoD = false;
  };

  void push(std::string path, float v, const DeviceInfo& d);
  void push2(std::string path, vec2 v, const DeviceInfo& d);
  void deviceChange(const DeviceInfo& d, DeviceChange c);
  void releaseHeld(int deviceId);
  vec2 toPixels(float x, float y) const;   // window units, top-left origin -> drawable pixels, bottom-left
  void openController(int deviceIndex);
  void closeController(int instanceId);
  void padAxis(Pad& pad, int axis, float value);
  void padDpad(Pad& pad, int which, bool down);
  int fingerSlot(std::int64_t finger, bool create);
  void touch(int slot, std::string_view what, vec2 value, bool twoD);
  void syncTextInput();   // SDL text input on while a UI text field wants it

  Window* window_;
  std::vector<Pending> pending_;
  std::map<int, Pad> pads_;                               // by SDL instance id
  std::map<int, std::map<std::string, Held>> held_;      // non-zero controls by device id
  vec2 mouseDelta_{0.f}, scroll_{0.f};
  bool deltaWasZero_ = true, scrollWasZero_ = true;
  std::array<std::int64_t, 10> fingers_{};
  std::array<bool, 10> fingerUsed_{};
  bool mouseAsTouch_ = false;
  bool started_ = false;
};

}  // namespace eng
