/*
 * Translates SDL events into named control paths and delivers them to the input system.
 * handleEvent turns key, button, touch and controller events into entries on a pending queue, and
 * poll hands that queue over in order. Controls away from rest are also remembered by device, so
 * releaseHeld can send them back when focus is lost or a controller leaves. Mouse movement and
 * wheel steps are summed instead, and poll reports each sum; typed text goes straight to the UI.
 * Positions are in pixels with y pointing up, so SDL's y is flipped throughout.
 */
#include "engine/platform/sdl_input.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/text.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/ui.hpp"

namespace eng {

namespace {

// Added to SDL's instance number to make a device id: instance 0 becomes 100, clear of the fixed
// ids 1 to 3.
constexpr int kPadIdBase = 100;
// Radial dead zone of the sticks: below the inner radius reads 0, past the outer one reads 1.
constexpr float kDeadInner = 0.125f, kDeadOuter = 0.925f;

// Control names indexed by scancode, built on the first call and then kept. Scancodes stand for
// key positions, not characters, so the names do not follow the keyboard layout. A key without a
// name keeps an empty string, which handleEvent takes as a key to ignore.
const std::array<std::string, SDL_NUM_SCANCODES>& keyTable() {
  static const auto table = [] {
    std::array<std::string, SDL_NUM_SCANCODES> t{};
    for (int i = 0; i < 26; ++i) t[static_cast<std::size_t>(SDL_SCANCODE_A + i)] = std::string(1, static_cast<char>('a' + i));
    // SDL numbers the digits 1 to 9 and then 0, so 0 needs a line of its own, here and on the
    // keypad.
    for (int i = 0; i < 9; ++i) t[static_cast<std::size_t>(SDL_SCANCODE_1 + i)] = std::string(1, static_cast<char>('1' + i));
    t[SDL_SCANCODE_0] = "0";
    for (int i = 0; i < 12; ++i) t[static_cast<std::size_t>(SDL_SCANCODE_F1 + i)] = "f" + std::to_string(i + 1);
    for (int i = 0; i < 9; ++i) t[static_cast<std::size_t>(SDL_SCANCODE_KP_1 + i)] = "numpad" + std::to_string(i + 1);
    t[SDL_SCANCODE_KP_0] = "numpad0";
    const std::pair<SDL_Scancode, const char*> named[] = {
        {SDL_SCANCODE_RETURN, "enter"},         {SDL_SCANCODE_ESCAPE, "escape"},
        {SDL_SCANCODE_BACKSPACE, "backspace"},  {SDL_SCANCODE_TAB, "tab"},
        {SDL_SCANCODE_SPACE, "space"},          {SDL_SCANCODE_MINUS, "minus"},
        {SDL_SCANCODE_EQUALS, "equals"},        {SDL_SCANCODE_LEFTBRACKET, "leftBracket"},
        {SDL_SCANCODE_RIGHTBRACKET, "rightBracket"}, {SDL_SCANCODE_BACKSLASH, "backslash"},
        {SDL_SCANCODE_SEMICOLON, "semicolon"},  {SDL_SCANCODE_APOSTROPHE, "quote"},
        {SDL_SCANCODE_GRAVE, "backquote"},      {SDL_SCANCODE_COMMA, "comma"},
        {SDL_SCANCODE_PERIOD, "period"},        {SDL_SCANCODE_SLASH, "slash"},
        {SDL_SCANCODE_CAPSLOCK, "capsLock"},    {SDL_SCANCODE_PRINTSCREEN, "printScreen"},
        {SDL_SCANCODE_SCROLLLOCK, "scrollLock"}, {SDL_SCANCODE_PAUSE, "pause"},
        {SDL_SCANCODE_INSERT, "insert"},        {SDL_SCANCODE_HOME, "home"},
        {SDL_SCANCODE_PAGEUP, "pageUp"},        {SDL_SCANCODE_DELETE, "delete"},
        {SDL_SCANCODE_END, "end"},              {SDL_SCANCODE_PAGEDOWN, "pageDown"},
        {SDL_SCANCODE_RIGHT, "rightArrow"},     {SDL_SCANCODE_LEFT, "leftArrow"},
        {SDL_SCANCODE_DOWN, "downArrow"},       {SDL_SCANCODE_UP, "upArrow"},
        {SDL_SCANCODE_NUMLOCKCLEAR, "numLock"}, {SDL_SCANCODE_KP_DIVIDE, "numpadDivide"},
        {SDL_SCANCODE_KP_MULTIPLY, "numpadMultiply"}, {SDL_SCANCODE_KP_MINUS, "numpadMinus"},
        {SDL_SCANCODE_KP_PLUS, "numpadPlus"},   {SDL_SCANCODE_KP_ENTER, "numpadEnter"},
        {SDL_SCANCODE_KP_PERIOD, "numpadPeriod"}, {SDL_SCANCODE_APPLICATION, "contextMenu"},
        {SDL_SCANCODE_LCTRL, "leftCtrl"},       {SDL_SCANCODE_LSHIFT, "leftShift"},
        {SDL_SCANCODE_LALT, "leftAlt"},         {SDL_SCANCODE_LGUI, "leftMeta"},
        {SDL_SCANCODE_RCTRL, "rightCtrl"},      {SDL_SCANCODE_RSHIFT, "rightShift"},
        {SDL_SCANCODE_RALT, "rightAlt"},        {SDL_SCANCODE_RGUI, "rightMeta"},
    };
    for (auto [code, name] : named) t[static_cast<std::size_t>(code)] = name;
    return t;
  }();
  return table;
}

// Null means the button has no name, and handleEvent then drops the event.
const char* buttonName(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return "leftButton";
    case SDL_BUTTON_RIGHT: return "rightButton";
    case SDL_BUTTON_MIDDLE: return "middleButton";
    case SDL_BUTTON_X1: return "backButton";
    case SDL_BUTTON_X2: return "forwardButton";
    default: return nullptr;
  }
}

// The d-pad directions have no entry because handleEvent sends them to padDpad before it asks for
// a name. Null drops the button.
const char* padButtonName(Uint8 b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return "buttonSouth";
    case SDL_CONTROLLER_BUTTON_B: return "buttonEast";
    case SDL_CONTROLLER_BUTTON_X: return "buttonWest";
    case SDL_CONTROLLER_BUTTON_Y: return "buttonNorth";
    case SDL_CONTROLLER_BUTTON_BACK: return "select";
    case SDL_CONTROLLER_BUTTON_START: return "start";
    case SDL_CONTROLLER_BUTTON_GUIDE: return "systemButton";
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return "leftStickPress";
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return "rightStickPress";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "leftShoulder";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "rightShoulder";
    case SDL_CONTROLLER_BUTTON_TOUCHPAD: return "touchpadButton";
    default: return nullptr;
  }
}

// Works on the length of the whole stick vector, not on each axis, so the direction is kept. A
// length of 0.525 becomes (0.525 - 0.125) / 0.8 = 0.5, and one past 0.925 becomes 1.
vec2 deadZone(vec2 v) {
  const float len = glm::length(v);
  // Returning here for short vectors also keeps the division by len below away from zero.
  if (!(len > kDeadInner)) return vec2(0.f);
  const float scaled = std::min((len - kDeadInner) / (kDeadOuter - kDeadInner), 1.f);
  return v / len * scaled;
}

// The raw range is -32768 to 32767, so without the clamp the lowest value would come out slightly
// below -1.
float axisValue(Sint16 raw) { return std::clamp(static_cast<float>(raw) / 32767.f, -1.f, 1.f); }

}  // namespace

// The view points into the static table, so it stays valid after the call. Out-of-range scancodes
// and unnamed keys both give an empty view.
std::string_view SdlInputBackend::keyName(int scancode) {
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return {};
  return keyTable()[static_cast<std::size_t>(scancode)];
}

std::string_view SdlInputBackend::manufacturerOf(int type) {
  switch (static_cast<SDL_GameControllerType>(type)) {
    case SDL_CONTROLLER_TYPE_PS3:
    case SDL_CONTROLLER_TYPE_PS4:
    case SDL_CONTROLLER_TYPE_PS5: return "Sony Interactive Entertainment";
    case SDL_CONTROLLER_TYPE_XBOX360:
    case SDL_CONTROLLER_TYPE_XBOXONE: return "Microsoft";
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO:
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_LEFT:
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT:
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_PAIR: return "Nintendo";
    case SDL_CONTROLLER_TYPE_GOOGLE_STADIA: return "Google";
    case SDL_CONTROLLER_TYPE_AMAZON_LUNA: return "Amazon";
    case SDL_CONTROLLER_TYPE_NVIDIA_SHIELD: return "NVIDIA";
    default: return "";
  }
}

// These three ids are keys into held_ and are compared in releaseHeld, so they must stay distinct
// and below kPadIdBase.
DeviceInfo SdlInputBackend::keyboardDevice() { return {DeviceClass::Keyboard, "", "Keyboard", 1}; }
DeviceInfo SdlInputBackend::mouseDevice() { return {DeviceClass::Mouse, "", "Mouse", 2}; }
DeviceInfo SdlInputBackend::touchDevice() { return {DeviceClass::Touchscreen, "", "Touchscreen", 3}; }

SdlInputBackend::SdlInputBackend(Window* window) : window_(window) {
  // A failure is logged and construction goes on.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0)
    log::warning("Input: no game controllers ({0})", SDL_GetError());
  // Controllers already plugged in arrive as added events; so do later ones.
}

SdlInputBackend::~SdlInputBackend() {
  // Controllers are closed before their subsystem is shut down, since the handles belong to it.
  for (auto& [id, pad] : pads_)
    if (pad.controller) SDL_GameControllerClose(pad.controller);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
}

// Queues a one-value change for the next poll and keeps the held record in step: a nonzero value
// is remembered, zero forgets the control.
void SdlInputBackend::push(std::string path, float v, const DeviceInfo& d) {
  auto& held = held_[d.id];
  // The record is updated first because path is moved into the queue entry below and cannot be
  // used after that.
  if (v != 0.f) held[path] = {{v, 0.f}, false};
  else held.erase(path);
  Pending p;
  p.path = std::move(path);
  p.value = {v, 0.f};
  p.device = d;
  pending_.push_back(std::move(p));
}

// The two-value form of push. The twoD mark decides later which call poll makes and how
// releaseHeld resets the control.
void SdlInputBackend::push2(std::string path, vec2 v, const DeviceInfo& d) {
  auto& held = held_[d.id];
  if (v != vec2(0.f)) held[path] = {v, true};
  else held.erase(path);
  Pending p;
  p.path = std::move(path);
  p.value = v;
  p.twoD = true;
  p.device = d;
  pending_.push_back(std::move(p));
}

// Device changes share the queue with control values, so a controller's arrival is delivered
// before its first input and its removal after its last release.
void SdlInputBackend::deviceChange(const DeviceInfo& d, DeviceChange c) {
  Pending p;
  p.isDevice = true;
  p.device = d;
  p.change = c;
  pending_.push_back(std::move(p));
}

// Queues a zero for everything the device still holds. For a gamepad, call it while the pad is
// still in pads_, because its device info is looked up there.
void SdlInputBackend::releaseHeld(int deviceId) {
  auto it = held_.find(deviceId);
  if (it == held_.end()) return;
  // Taken out of held_ before the loop, because push and push2 erase from held_ themselves and
  // would otherwise invalidate the iteration.
  auto held = std::move(it->second);
  held_.erase(it);
  DeviceInfo d;
  if (deviceId == keyboardDevice().id) d = keyboardDevice();
  else if (deviceId == mouseDevice().id) d = mouseDevice();
  else if (deviceId == touchDevice().id) d = touchDevice();
  else if (auto p = pads_.find(deviceId - kPadIdBase); p != pads_.end()) d = p->second.info;
  for (auto& [path, h] : held) {
    // Positions stay where they are; only what is held goes back to rest.
    if (path.ends_with("/position")) continue;
    if (h.twoD) push2(path, vec2(0.f), d);
    else push(path, 0.f, d);
  }
  // push and push2 recreate the device's entry through held_[d.id], so the empty one left over is
  // removed again.
  if (auto& again = held_[deviceId]; again.empty()) held_.erase(deviceId);
}

// Converts window coordinates to drawable pixels and flips y. With an 800x600 window and a
// 1600x1200 drawable, (100, 50) becomes (200, 1200 - 100) = (200, 1100).
vec2 SdlInputBackend::toPixels(float x, float y) const {
  if (window_) {
    const ivec2 win = window_->windowSize();
    const ivec2 px = window_->drawableSize();
    const vec2 k = vec2(px) / vec2(win);
    return {x * k.x, static_cast<float>(px.y) - y * k.y};
  }
  // With no window there is no scale to apply, so x and y are taken as pixels already.
  const ivec2 screen = renderer::screenSize();
  return {x, static_cast<float>(screen.y) - y};
}

// Maps SDL's finger id to a small slot number that the finger keeps until it lifts. A new finger
// takes the lowest free slot. The result is -1 for an unknown finger when create is false, or when
// all slots are taken.
int SdlInputBackend::fingerSlot(std::int64_t finger, bool create) {
  for (std::size_t i = 0; i < fingers_.size(); ++i)
    if (fingerUsed_[i] && fingers_[i] == finger) return static_cast<int>(i);
  if (!create) return -1;
  for (std::size_t i = 0; i < fingers_.size(); ++i)
    if (!fingerUsed_[i]) {
      fingerUsed_[i] = true;
      fingers_[i] = finger;
      return static_cast<int>(i);
    }
  return -1;
}

// Builds paths such as <Touchscreen>/touch0/press. Without twoD only value.x is used.
void SdlInputBackend::touch(int slot, std::string_view what, vec2 value, bool twoD) {
  std::string path = eng::format("<Touchscreen>/touch{0}/{1}", slot, what);
  if (twoD) push2(std::move(path), value, touchDevice());
  else push(std::move(path), value.x, touchDevice());
}

void SdlInputBackend::openController(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
  if (!gc) {
    log::warning("Input: cannot open game controller {0}: {1}", deviceIndex, SDL_GetError());
    return;
  }
  // The device index is only good for opening. Later events name the controller by instance id, so
  // pads_ is keyed by that.
  const int instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
  if (pads_.count(instance)) {
    SDL_GameControllerClose(gc);   // SDL opens by reference count; we hold one already
    return;
  }
  Pad pad;
  pad.controller = gc;
  pad.info.cls = DeviceClass::Gamepad;
  pad.info.manufacturer = std::string(manufacturerOf(SDL_GameControllerGetType(gc)));
  const char* name = SDL_GameControllerName(gc);
  // SDL may have no name for the controller and return null, which must not reach the string.
  pad.info.product = name ? name : "Gamepad";
  pad.info.id = kPadIdBase + instance;
  pads_[instance] = pad;
  deviceChange(pad.info, DeviceChange::Added);
}

void SdlInputBackend::closeController(int instanceId) {
  auto it = pads_.find(instanceId);
  if (it == pads_.end()) return;
  // The order matters: releasing needs the pad's entry in pads_, and the zeros have to be queued
  // ahead of the removal. The handle is closed and the entry erased last.
  releaseHeld(it->second.info.id);
  deviceChange(it->second.info, DeviceChange::Removed);
  if (it->second.controller) SDL_GameControllerClose(it->second.controller);
  pads_.erase(it);
}

// SDL reports one axis per event, so the pad stores the raw x and y of each stick and the dead
// zone is applied to the pair. Stick y is negated to make up positive. Triggers are sent at once,
// limited to 0 and above, with no dead zone.
void SdlInputBackend::padAxis(Pad& pad, int axis, float v) {
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: pad.left.x = v; break;
    case SDL_CONTROLLER_AXIS_LEFTY: pad.left.y = -v; break;
    case SDL_CONTROLLER_AXIS_RIGHTX: pad.right.x = v; break;
    case SDL_CONTROLLER_AXIS_RIGHTY: pad.right.y = -v; break;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: push("<Gamepad>/leftTrigger", std::max(v, 0.f), pad.info); return;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: push("<Gamepad>/rightTrigger", std::max(v, 0.f), pad.info); return;
    default: return;
  }
  const bool left = axis == SDL_CONTROLLER_AXIS_LEFTX || axis == SDL_CONTROLLER_AXIS_LEFTY;
  push2(left ? "<Gamepad>/leftStick" : "<Gamepad>/rightStick", deadZone(left ? pad.left : pad.right), pad.info);
}

// The index which runs up, down, left, right from 0 to 3, and names, the dpad array and the calls
// in handleEvent all depend on that order. Each change sends both the single direction and the
// combined vector.
void SdlInputBackend::padDpad(Pad& pad, int which, bool down) {
  static const char* names[4] = {"<Gamepad>/dpad/up", "<Gamepad>/dpad/down", "<Gamepad>/dpad/left", "<Gamepad>/dpad/right"};
  pad.dpad[static_cast<std::size_t>(which)] = down;
  push(names[which], down ? 1.f : 0.f, pad.info);
  // Opposite directions cancel out, so left with right gives x = 0. Up with right gives (1, 1),
  // which is not scaled to unit length.
  const vec2 dir{(pad.dpad[3] ? 1.f : 0.f) - (pad.dpad[2] ? 1.f : 0.f), (pad.dpad[0] ? 1.f : 0.f) - (pad.dpad[1] ? 1.f : 0.f)};
  push2("<Gamepad>/dpad", dir, pad.info);
}

void SdlInputBackend::handleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_TEXTINPUT:
      // Typed characters (after keyboard layout and compose) go to the focused text field.
      ui::injectText(e.text.text);
      return;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Auto-repeat sends more key-down events for a key that is already down; only the first one
      // counts as a press.
      if (e.key.repeat) return;
      const std::string_view name = keyName(e.key.keysym.scancode);
      if (name.empty()) return;
      push("<Keyboard>/" + std::string(name), e.type == SDL_KEYDOWN ? 1.f : 0.f, keyboardDevice());
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return;   // SDL's copy of a finger
      const char* name = buttonName(e.button.button);
      if (!name) return;
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      push(std::string("<Mouse>/") + name, down ? 1.f : 0.f, mouseDevice());
      // The left button can play the part of finger 0, but only when no touch device exists, so it
      // never shares the slot with a real finger. The position is queued ahead of the press, which
      // then happens in the right place.
      if (mouseAsTouch_ && e.button.button == SDL_BUTTON_LEFT && SDL_GetNumTouchDevices() == 0) {
        touch(0, "position", toPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), true);
        touch(0, "press", {down ? 1.f : 0.f, 0.f}, false);
      }
      return;
    }
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      const vec2 pos = toPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      push2("<Mouse>/position", pos, mouseDevice());
      // Movement needs only the scale, not the shift that toPixels makes when it flips y, so it is
      // converted separately.
      const float k = window_ ? window_->pixelRatio() : 1.f;
      mouseDelta_ += vec2(static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel)) * k;
      if (mouseAsTouch_ && (e.motion.state & SDL_BUTTON_LMASK) && SDL_GetNumTouchDevices() == 0) {
        touch(0, "position", pos, true);
        touch(0, "delta", vec2(static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel)) * k, true);
      }
      return;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
      // Undoes the reversed direction some systems apply to the wheel, so the sign means the same
      // everywhere.
      const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
      scroll_ += vec2(e.wheel.preciseX, e.wheel.preciseY) * flip;
      return;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Only a finger going down may claim a slot. If none was free, the finger's later motion and
      // lift are ignored too.
      const int slot = fingerSlot(static_cast<std::int64_t>(e.tfinger.fingerId), e.type == SDL_FINGERDOWN);
      if (slot < 0) return;
      const ivec2 px = window_ ? window_->drawableSize() : renderer::screenSize();
      // SDL gives finger positions as fractions of the window, with y from the top: y = 0.25 on a
      // height of 1000 becomes 750.
      const vec2 pos{e.tfinger.x * static_cast<float>(px.x), (1.f - e.tfinger.y) * static_cast<float>(px.y)};
      touch(slot, "position", pos, true);
      if (e.type == SDL_FINGERMOTION)
        touch(slot, "delta", {e.tfinger.dx * static_cast<float>(px.x), -e.tfinger.dy * static_cast<float>(px.y)}, true);
      if (e.type == SDL_FINGERDOWN) touch(slot, "press", {1.f, 0.f}, false);
      // poll adds a closing zero only for the mouse, so the touch delta is zeroed here. The slot
      // is freed last, once everything that uses it has been queued.
      if (e.type == SDL_FINGERUP) {
        touch(slot, "press", {0.f, 0.f}, false);
        touch(slot, "delta", vec2(0.f), true);
        fingerUsed_[static_cast<std::size_t>(slot)] = false;
      }
      return;
    }
    // The field which is a device index in the added event but an instance id in the removed one,
    // matching what the two methods expect.
    case SDL_CONTROLLERDEVICEADDED: openController(e.cdevice.which); return;
    case SDL_CONTROLLERDEVICEREMOVED: closeController(e.cdevice.which); return;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      auto it = pads_.find(e.cbutton.which);
      // Events from a controller that was never opened, or is already closed, are dropped.
      if (it == pads_.end()) return;
      const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: padDpad(it->second, 0, down); return;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: padDpad(it->second, 1, down); return;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: padDpad(it->second, 2, down); return;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: padDpad(it->second, 3, down); return;
        default: break;
      }
      if (const char* name = padButtonName(e.cbutton.button))
        push(std::string("<Gamepad>/") + name, down ? 1.f : 0.f, it->second.info);
      return;
    }
    case SDL_CONTROLLERAXISMOTION: {
      auto it = pads_.find(e.caxis.which);
      if (it != pads_.end()) padAxis(it->second, e.caxis.axis, axisValue(e.caxis.value));
      return;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Keys released while another window has focus never arrive; nothing may stay held.
        releaseHeld(keyboardDevice().id);
        // Gamepad and touch controls are not released on focus loss and keep their last value.
        releaseHeld(mouseDevice().id);
      }
      return;
    default: return;
  }
}

// Delivers everything gathered since the last call: the fixed devices the first time, then the
// queue in order, then the mouse and wheel sums.
void SdlInputBackend::poll() {
  if (!started_) {
    // Announced ahead of the queue, so these devices are known before their first control value
    // arrives.
    started_ = true;
    input::pushDeviceChange(keyboardDevice(), DeviceChange::Added);
    input::pushDeviceChange(mouseDevice(), DeviceChange::Added);
    if (SDL_GetNumTouchDevices() > 0) input::pushDeviceChange(touchDevice(), DeviceChange::Added);
  }
  syncTextInput();
  std::vector<Pending> batch;
  // Emptied by swapping before delivery, so anything queued meanwhile waits for the next poll and
  // cannot disturb the loop.
  batch.swap(pending_);
  for (const Pending& p : batch) {
    if (p.isDevice) input::pushDeviceChange(p.device, p.change);
    else if (p.twoD) input::pushControl2(p.path, p.value, p.device);
    else input::pushControl(p.path, p.value.x, p.device);
  }
  // Deltas are per frame: the sum since the last poll, and one zero after movement stops.
  const bool deltaZero = mouseDelta_ == vec2(0.f);
  // Sums of 5, 0 and 0 over three polls send 5, then 0, then nothing.
  if (!deltaZero || !deltaWasZero_) input::pushControl2("<Mouse>/delta", mouseDelta_, mouseDevice());
  deltaWasZero_ = deltaZero;
  mouseDelta_ = vec2(0.f);
  const bool scrollZero = scroll_ == vec2(0.f);
  if (!scrollZero || !scrollWasZero_) input::pushControl2("<Mouse>/scroll", scroll_, mouseDevice());
  scrollWasZero_ = scrollZero;
  scroll_ = vec2(0.f);
}

void SdlInputBackend::syncTextInput() {
  // SDL's text input shows an on-screen keyboard or IME on some systems, so it runs only while a text
  // field has focus.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  const bool want = ui::wantsTextInput();
  // Acts only when the wanted state differs from SDL's, so text input is not restarted on every
  // poll.
  if (want == (SDL_IsTextInputActive() == SDL_TRUE)) return;
  if (want) SDL_StartTextInput();
  else SDL_StopTextInput();
}

// Relative mode and window grab are both set on every call, so changing from one lock to another
// also clears the previous one.
void SdlInputBackend::applyCursor(CursorLock lock, bool visible) {
  SDL_Window* w = window_ ? window_->sdl() : nullptr;
  SDL_SetRelativeMouseMode(lock == CursorLock::Locked ? SDL_TRUE : SDL_FALSE);
  if (w) SDL_SetWindowGrab(w, lock == CursorLock::Confined ? SDL_TRUE : SDL_FALSE);
  // A locked cursor stays hidden whatever visible says.
  SDL_ShowCursor(visible && lock != CursorLock::Locked ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace eng
