#pragma once
// What the event system delivers, and the interfaces components implement to receive it.
//
// Pointer events go to the topmost live raycast target under the pointer, in draw order (canvas sort
// order, then hierarchy order), and bubble up to the nearest object with a live component implementing
// the interface; every such component on that object receives it. Enter and exit go to each object on the
// path from the canvas down to the hit. Select, deselect, submit, cancel and move go to the selected object
// only. Positions and deltas are screen pixels, bottom-left origin.
#include "engine/core/math.hpp"

namespace eng {
class GameObject;
}

namespace eng::ui {

class EventSystem;

inline constexpr int kMousePointer = -1;   // touches use their slot, 0 to 9

struct PointerEvent {
  int pointerId = kMousePointer;
  vec2 position{0.f};
  vec2 delta{0.f};           // since the previous event of this pointer
  vec2 pressPosition{0.f};
  vec2 scrollDelta{0.f};     // wheel notches (IScroll)
  int clickCount = 0;        // 2 on a double click
  bool dragging = false;
  GameObject* hit = nullptr;     // the raycast target under the pointer
  GameObject* press = nullptr;   // the object that took the press
  EventSystem* eventSystem = nullptr;
};

enum class MoveDirection { None, Left, Up, Right, Down };

struct AxisEvent {
  MoveDirection moveDir = MoveDirection::None;
  vec2 moveVector{0.f};
  EventSystem* eventSystem = nullptr;
};

struct UiEvent {
  EventSystem* eventSystem = nullptr;
};

struct IPointerEnter { virtual ~IPointerEnter() = default; virtual void onPointerEnter(const PointerEvent&) = 0; };
struct IPointerExit { virtual ~IPointerExit() = default; virtual void onPointerExit(const PointerEvent&) = 0; };
struct IPointerDown { virtual ~IPointerDown() = default; virtual void onPointerDown(const PointerEvent&) = 0; };
struct IPointerUp { virtual ~IPointerUp() = default; virtual void onPointerUp(const PointerEvent&) = 0; };
struct IPointerClick { virtual ~IPointerClick() = default; virtual void onPointerClick(const PointerEvent&) = 0; };
struct IBeginDrag { virtual ~IBeginDrag() = default; virtual void onBeginDrag(const PointerEvent&) = 0; };
struct IDrag { virtual ~IDrag() = default; virtual void onDrag(const PointerEvent&) = 0; };
struct IEndDrag { virtual ~IEndDrag() = default; virtual void onEndDrag(const PointerEvent&) = 0; };
struct IScroll { virtual ~IScroll() = default; virtual void onScroll(const PointerEvent&) = 0; };
struct ISelect { virtual ~ISelect() = default; virtual void onSelect(const UiEvent&) = 0; };
struct IDeselect { virtual ~IDeselect() = default; virtual void onDeselect(const UiEvent&) = 0; };
struct ISubmit { virtual ~ISubmit() = default; virtual void onSubmit(const UiEvent&) = 0; };
struct ICancel { virtual ~ICancel() = default; virtual void onCancel(const UiEvent&) = 0; };
struct IMove { virtual ~IMove() = default; virtual void onMove(const AxisEvent&) = 0; };

}  // namespace eng::ui
