#pragma once
// Controls: the selectable base (interactable flag, colour transitions, navigation), buttons, toggles and
// sliders.
#include <string>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/core/event_list.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/ui/events.hpp"
#include "engine/ui/graphic.hpp"

namespace eng {
template <class T> class Fields;
}

namespace eng::ui {

struct ColorBlock {
  Color normal{1.f, 1.f, 1.f, 1.f};
  Color highlighted{0.96f, 0.96f, 0.96f, 1.f};
  Color pressed{0.78f, 0.78f, 0.78f, 1.f};
  Color selected{0.96f, 0.96f, 0.96f, 1.f};
  Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1.f;
  float fadeDuration = 0.1f;   // seconds of real time
  static void describe(Fields<ColorBlock>& f);
};

class Selectable;

enum class NavigationMode { None, Horizontal, Vertical, Automatic, Explicit };

struct Navigation {
  NavigationMode mode = NavigationMode::Automatic;
  Ref<Selectable> selectOnUp, selectOnDown, selectOnLeft, selectOnRight;   // Explicit
  static void describe(Fields<Navigation>& f);
};

enum class Transition { None, ColorTint };
enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

class Selectable : public Component,
                   public IPointerEnter,
                   public IPointerExit,
                   public IPointerDown,
                   public IPointerUp,
                   public ISelect,
                   public IDeselect,
                   public IMove {
 public:
  bool interactable = true;
  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  Ref<Graphic> targetGraphic;   // none: the graphic on this object
  Navigation navigation;

  // Its own flag and every canvas group above it.
  bool isInteractable() const;
  void setInteractable(bool on) { interactable = on; }
  SelectionState currentState() const;
  bool isPointerInside() const { return pointerInside_; }
  bool isPointerDown() const { return pointerDown_; }
  bool isSelected() const { return hasSelection_; }
  void select();   // through the current event system

  // The selectable a move in that direction reaches: explicit links, else the best one on screen.
  Selectable* findSelectableOnDir(MoveDirection dir) const;
  Graphic* graphic() const;

  void onPointerEnter(const PointerEvent&) override;
  void onPointerExit(const PointerEvent&) override;
  void onPointerDown(const PointerEvent&) override;
  void onPointerUp(const PointerEvent&) override;
  void onSelect(const UiEvent&) override;
  void onDeselect(const UiEvent&) override;
  void onMove(const AxisEvent&) override;

  void onEnable() override;
  void onDisable() override;
  void update() override;
  static void describe(Fields<Selectable>& f);
  // The fields every control shares; derived describes call it (needs engine/core/fields.hpp).
  template <class S>
  static void describeBase(Fields<S>& f) {
    f.field("interactable", &Selectable::interactable);
    f.field("transition", &Selectable::transition);
    f.field("colors", &Selectable::colors);
    f.field("targetGraphic", &Selectable::targetGraphic);
    f.field("navigation", &Selectable::navigation);
  }

 protected:
  void navigate(MoveDirection dir);
  // Shows the pressed colour for one fade (submit from a keyboard or gamepad).
  void flashPressed();

 private:
  Color stateColor(SelectionState s) const;
  void applyTint(bool instant);
  bool pointerInside_ = false, pointerDown_ = false, hasSelection_ = false;
  double flashUntil_ = -1;
  Color fadeFrom_, fadeTo_;
  float fadeT_ = 1.f;
  bool tintStarted_ = false;
};

// The first control under root (root included, hierarchy order) that keys can reach: live, interactable
// and navigable. Null when there is none.
Selectable* firstSelectableUnder(const GameObject& root);

class Button : public Selectable, public IPointerClick, public ISubmit {
 public:
  EventList onClick;

  // Runs onClick when interactable (what a click and a submit do).
  void press();
  void onPointerClick(const PointerEvent&) override;
  void onSubmit(const UiEvent&) override;
  static void describe(Fields<Button>& f);
};

class Toggle;

// At most one toggle of the group is on; with allowSwitchOff false, clicking the one that is on keeps it on.
class ToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;
  bool anyTogglesOn() const;
  void notifyToggleOn(Toggle& t, bool notify);
  void registerToggle(Toggle& t);
  void unregisterToggle(Toggle& t);
  static void describe(Fields<ToggleGroup>& f);

 private:
  std::vector<Ref<Toggle>> toggles_;
};

class Toggle : public Selectable, public IPointerClick, public ISubmit {
 public:
  Ref<Graphic> graphic;        // the check mark, shown while on
  Ref<ToggleGroup> group;
  Event<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  void setIsOn(bool on, bool notify = true);
  void toggle();
  void onPointerClick(const PointerEvent&) override;
  void onSubmit(const UiEvent&) override;
  void onEnable() override;
  void onDisable() override;
  static void describe(Fields<Toggle>& f);

 private:
  void showGraphic();
  bool isOn_ = false;
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable, public IDrag, public IBeginDrag {
 public:
  Ref<RectTransform> fillRect;     // stretched to the value (or, if it is a filled image, its fill amount)
  Ref<RectTransform> handleRect;   // moved to the value; its parent is the area a pointer slides over
  SliderDirection direction = SliderDirection::LeftToRight;
  float minValue = 0.f, maxValue = 1.f;
  bool wholeNumbers = false;
  Event<float> valueChanged;

  float value() const;   // within [minValue, maxValue], rounded when wholeNumbers
  // Clamps (and rounds); raises valueChanged when the value changed and notify is set.
  void setValue(float v, bool notify = true);
  float normalizedValue() const;
  void setNormalizedValue(float n, bool notify = true);
  // Sets both limits (min <= max enforced) and keeps the value inside them, notifying on a change.
  void setRange(float min, float max);

  void onPointerDown(const PointerEvent& e) override;
  void onBeginDrag(const PointerEvent& e) override;
  void onDrag(const PointerEvent& e) override;
  void onMove(const AxisEvent& e) override;
  void onEnable() override;
  void lateUpdate() override;
  static void describe(Fields<Slider>& f);

 private:
  float clampValue(float v) const;
  bool horizontal() const;
  bool reversed() const;
  void updateVisuals();
  void updateDrag(const PointerEvent& e, bool pressing);
  float value_ = 0.f;
  vec2 handleOffset_{0.f};
};

}  // namespace eng::ui
