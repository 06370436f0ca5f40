#pragma once
// Per-engine state of the UI service, shared by the files of engine/ui.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/input/subscription.hpp"
#include "engine/ui/ui.hpp"

namespace eng {
class Engine;
class InputAction;
class InputActionAsset;
}  // namespace eng

namespace eng::ui::detail {

struct Frame {
  Affine2 toScreen;
  Rect rect;
};

// The UI components of one object, found without a dynamic_cast per component per pass (a cache keyed by
// component type). Components marked for destroy are left out; callers check liveness where it matters.
struct Parts {
  RectTransform* rect = nullptr;
  Canvas* canvas = nullptr;
  CanvasGroup* group = nullptr;
  RectMask* mask = nullptr;
  LayoutGroup* layout = nullptr;
  ContentSizeFitter* fitter = nullptr;
  LayoutElement* element = nullptr;
  const Graphic* graphics[4] = {};
  int graphicCount = 0;
  const Graphic* liveGraphic() const;   // the first live one
};
void partsOf(const GameObject& g, Parts& out);
// The rect of a child (in its own space) under a parent rect, from the child's fields.
Rect childRect(const Rect& parent, const RectTransform* rt);

// The frame of an object under its root canvas (or under the screen when it has none), from the fields.
Frame frameOf(const GameObject& g);
Frame rootFrame(const Canvas& c, ivec2 screen);
Frame childFrame(const Frame& parent, const RectTransform* rt, const Transform& t);
Canvas* rootCanvasOf(const GameObject& g);

// A live graphic as the last layout placed it.
struct DrawNode {
  const Graphic* graphic = nullptr;
  Ref<Graphic> ref;
  Frame frame;
  float alpha = 1;
  bool clipped = false;
  vec4 clip{0.f};
  int canvas = 0;
  bool raycast = false;   // a raycast target that blocks
};

// What a graphic emits into.
struct DrawContext {
  std::vector<UiDrawCmd>* out = nullptr;
  const DrawNode* node = nullptr;
  // Adds a quad given in the graphic's own space (corners bottom-left, bottom-right, top-right, top-left).
  void quad(const vec2 (&local)[4], const vec2 (&uv)[4], Color c, const UiTexture* tex) const;
  void rectQuad(const Rect& r, vec2 uvMin, vec2 uvMax, Color c, const UiTexture* tex) const;
  Color finalColor(Color c) const;
};

struct PointerState {
  int id = kMousePointer;
  vec2 pos{0.f};
  bool known = false;
  bool pressed = false;
  std::vector<Ref<GameObject>> entered;   // from the root down to the hit
  Ref<GameObject> press, rawPress, click, drag;
  vec2 pressPos{0.f};
  bool dragging = false, eligibleForClick = false;
  int clickCount = 0;
  double lastClickTime = -10;
  Ref<GameObject> lastClick;
};

struct PendingEvent {
  enum class Kind { Move, Down, Up, Cancel, Scroll } kind = Kind::Move;
  int id = kMousePointer;
  vec2 pos{0.f};
  vec2 scroll{0.f};
};

struct State {
  Engine* engine = nullptr;
  std::uint64_t generation = 0;
  std::vector<Canvas*> canvases;
  std::vector<EventSystem*> eventSystems;   // in enable order; the last is current
  std::vector<Selectable*> selectables;
  ivec2 screenOverride{0};

  std::vector<PendingEvent> queue;
  std::map<int, PointerState> pointers;

  std::vector<DrawNode> nodes;              // draw order
  std::vector<std::size_t> raycastOrder;    // indices of nodes that take hits

  std::unique_ptr<InputActionAsset> actions;
  InputAction* navigateAction = nullptr;
  InputAction* submitAction = nullptr;
  InputAction* cancelAction = nullptr;
  InputAction* nextAction = nullptr;          // Tab: the next control in drawing order (Shift: the one before)
  Subscription anyButton;
  MoveDirection heldMove = MoveDirection::None;
  MoveDirection tappedMove = MoveDirection::None;   // the last direction pressed, even if let go in the same frame
  double nextRepeat = 0;

  Ref<TextField> focusedField;
  int overlayId = -1;
  bool layoutDirty = true;   // a handler ran since the last layout: lay out again before the next hit test
};

// The pass itself and the pointer machinery (ui.cpp, pointer_input.cpp).
void layoutPass(State& s);
GameObject* raycastIn(State& s, vec2 screen);
void dispatchPointers(State& s);
void handleNavigation(State& s);
void moveSelection(State& s, MoveDirection dir);
// The direction a navigation vector points, or None inside the dead zone.
MoveDirection directionOf(vec2 v);
void queueEvent(State& s, PendingEvent e);

State* state();
template <class T>
void addTo(std::vector<T*>& v, T* p) {
  for (T* q : v)
    if (q == p) return;
  v.push_back(p);
}
template <class T>
void removeFrom(std::vector<T*>& v, T* p) {
  std::erase(v, p);
}

// Handlers: the first object from `start` up that has a live component implementing I.
template <class I>
GameObject* findHandler(GameObject* start) {
  for (GameObject* g = start; g; g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr) {
    for (auto& c : g->components())
      if (c->isLive() && dynamic_cast<I*>(c.get())) return g;
  }
  return nullptr;
}
template <class I>
bool hasHandler(GameObject& g) {
  for (auto& c : g.components())
    if (c->isLive() && dynamic_cast<I*>(c.get())) return true;
  return false;
}
// Calls fn(I&) on every live component of g implementing I, guarded; false when there was none.
template <class I, class F>
bool execute(GameObject* g, const char* hook, F&& fn);

bool isInteractableUnder(const GameObject& g);   // every canvas group above allows interaction

// The text field being edited receives typed text and keys.
void setFocusedField(TextField* f);
TextField* focusedField();

}  // namespace eng::ui::detail

// ---- templates ----
#include "engine/core/engine.hpp"

namespace eng::ui::detail {

template <class I, class F>
bool execute(GameObject* g, const char* hook, F&& fn) {
  if (!g) return false;
  std::vector<Component*> targets;
  for (auto& c : g->components())
    if (c->isLive() && dynamic_cast<I*>(c.get())) targets.push_back(c.get());
  Engine* e = Engine::current();
  for (Component* c : targets) {
    if (!c->isLive()) continue;   // an earlier handler turned it off
    I* i = dynamic_cast<I*>(c);
    if (e) e->guarded(*c, hook, [&] { fn(*i); });
    else fn(*i);
  }
  return !targets.empty();
}

}  // namespace eng::ui::detail
