#pragma once
// The scene's event system: the selection, and the settings of pointer and navigation handling. Pointer
// and navigation events are delivered while a live one exists; the most recently enabled is current.
//
// Pointers come from the mouse (id kMousePointer: "<Mouse>/position", "leftButton", "scroll"), from
// touches while a touchscreen device is present ("<Touchscreen>/touchN/press", "position"; id N), and from
// ui::injectPointer. Keyboard and gamepad navigation come from the "UI" map of assets/input/ui_actions.json:
// "Navigate" (a 2-vector) moves the selection, "Next" (Tab; with Shift, backwards) steps through the
// controls in drawing order, "Submit" and "Cancel" go to the selected object. The control a pointer
// enters becomes the selected one.
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/ui/events.hpp"

namespace eng {
template <class T> class Fields;
}

namespace eng::ui {

class EventSystem : public Component {
 public:
  Ref<GameObject> firstSelected;     // selected at start, and by the first navigation with nothing selected
  bool sendNavigationEvents = true;
  float dragThreshold = 10.f;        // pixels a pressed pointer moves before a drag begins
  float repeatDelay = 0.5f;          // seconds before a held direction repeats (real time)
  float repeatRate = 0.1f;           // seconds between repeats

  static EventSystem* current();

  GameObject* selected() const;      // none when it was destroyed
  // Deselects the old object and selects the new one (null clears). Ignored while a change is underway.
  void setSelected(GameObject* g);
  // Whether the pointer is down on, or over, a raycast target (touch ids while touching; the mouse while known).
  bool pointerOverBlockingUi(int pointerId = kMousePointer) const;
  // The raycast target under the pointer, or null.
  GameObject* pointerTarget(int pointerId = kMousePointer) const;

  void onEnable() override;
  void onDisable() override;
  void start() override;
  static void describe(Fields<EventSystem>& f);

 private:
  Ref<GameObject> selected_;
  bool selecting_ = false;
};

}  // namespace eng::ui
