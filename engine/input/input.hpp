#pragma once
// The input system: the control state table, the event queue, device changes and the backend seam.
//
// Every control change (from the backend or the virtual device) is queued and processed in arrival order
// in the input phase, never merged: a 0 then a 1 for the same key in one frame give a release and a new
// press. Processing a change updates the table, then routes it to every enabled action bound to the
// control (in the order the actions were enabled), then to the any-button handlers. Changes queued while
// the queue is being processed (say from an action callback) wait for the next input phase.
//
// The table is keyed by the control's path, shared by every device of a layout: two gamepads both write
// "<Gamepad>/buttonSouth". A backend that loses a device pushes zeros for its held controls.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "engine/core/event.hpp"
#include "engine/core/types.hpp"
#include "engine/input/device.hpp"
#include "engine/input/subscription.hpp"

namespace eng {

class Engine;

// Where device events come from. The windowed runner installs the SDL backend; tests use FakeInputBackend
// or the virtual device. poll() runs at the start of every input phase and pushes what the devices did since
// the last call through input::pushControl, pushControl2 and pushDeviceChange, in the order it happened.
class InputBackend {
 public:
  virtual ~InputBackend() = default;
  virtual void poll() = 0;
  // The cursor state the game asked for; a windowed backend applies it (relative mouse while locked).
  virtual void applyCursor(CursorLock, bool /*visible*/) {}
};

namespace input {

// ---- the virtual device: queued, processed in the next input phase ----
void setControl(std::string_view path, float value);
void setControl2(std::string_view path, vec2 value);   // a 2-vector control: sticks, deltas, positions

// ---- backends push through these (same queue, with the device that produced the change) ----
void pushControl(std::string_view path, float value, const DeviceInfo& device);
void pushControl2(std::string_view path, vec2 value, const DeviceInfo& device);
void pushDeviceChange(const DeviceInfo& device, DeviceChange change);

// The input phase: polls the backend, if any, then processes the queue.
void pollBackend();
void processQueued();
// Counts processQueued calls; an action's "this frame" flags compare against it.
std::int64_t inputFrame();

// ---- the state table ----
// A whole 2-vector control reads as its length; an axis path reads that axis; unknown controls read 0.
float controlValue(std::string_view path);
vec2 controlValue2(std::string_view path);   // a scalar control reads as (value, 0)

// ---- any button: a scalar control crossing 0.5 upwards (keys, buttons, triggers; not sticks or deltas) ----
Subscription onAnyButtonPress(std::function<void(const ControlInfo&)> handler);

// ---- devices ----
extern Event<const DeviceInfo&, DeviceChange> deviceChanged;
std::span<const DeviceInfo> devices();   // added and not removed, by the events processed so far

// ---- cursor: recorded, and handed to the backend ----
void setCursor(CursorLock lock, bool visible);
CursorLock cursorLock();
bool cursorVisible();

// ---- backend ----
void setBackend(std::unique_ptr<InputBackend> backend);   // null removes it
InputBackend* backend();

// Forgets control values, queued events, devices, the cursor state and the backend, and puts every enabled
// action back at rest without callbacks. For tests and a fresh run; actions stay enabled.
void reset();

// Priority of the input hook within Phase::Input; hooks that feed the virtual device for the same frame
// (the script player) use a lower one.
inline constexpr int kHookPriority = 0;

}  // namespace input

// Adds the Phase::Input hook that polls the backend and processes the queue. Returns the hook id.
int installInput(Engine&);

}  // namespace eng
