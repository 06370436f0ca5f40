#pragma once
// Drives the UI in tests as a player would: pointer events at the screen position of an object's rect,
// delivered at once (no frame step), plus selection, submit, cancel, navigation and typing. Creates an
// event system when the scene has none.
#include <string_view>

#include "engine/core/math.hpp"
#include "engine/ui/events.hpp"

namespace eng {
class GameObject;
}

namespace eng::ui {

class UiDriver {
 public:
  explicit UiDriver(int pointerId = kMousePointer) : id_(pointerId) {}

  // The centre of the object's rect on the screen (pixels), as of its current fields.
  static vec2 centerOf(const GameObject& g);

  // Each returns the raycast target at the point (what received the events), or null.
  GameObject* click(const GameObject& target);
  GameObject* clickAt(vec2 screen);
  GameObject* hover(const GameObject& target);
  GameObject* hoverAt(vec2 screen);
  GameObject* press(const GameObject& target);
  GameObject* pressAt(vec2 screen);
  void moveTo(vec2 screen);
  void release();
  // Press at the object's centre, `steps` equal moves adding up to `delta` pixels, release.
  GameObject* drag(const GameObject& from, vec2 delta, int steps = 4);
  GameObject* dragAt(vec2 from, vec2 delta, int steps = 4);
  GameObject* scroll(const GameObject& target, vec2 notches);

  void select(GameObject& g);
  GameObject* selected() const;
  void submit();
  void submit(GameObject& g) { select(g); submit(); }
  void cancel();
  void navigate(MoveDirection dir);
  void type(std::string_view utf8);
  void key(std::string_view controlPath);   // "<Keyboard>/backspace", "<Keyboard>/enter", ...

  vec2 position() const { return pos_; }

 private:
  int id_;
  vec2 pos_{0.f};
};

}  // namespace eng::ui
