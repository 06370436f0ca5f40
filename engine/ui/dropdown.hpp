#pragma once
// A dropdown: a caption showing the chosen option, and a list of the options that opens over the canvas
// when the control is clicked or submitted. Choosing an item sets the value and closes the list; a click
// outside it or a cancel closes it unchanged.
#include <string>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "engine/ui/selectable.hpp"

namespace eng {
template <class T> class Fields;
}

namespace eng::ui {

class Dropdown : public Selectable, public IPointerClick, public ISubmit, public ICancel {
 public:
  std::vector<std::string> options;
  Ref<Text> captionText;           // shows the chosen option
  float itemHeight = 40.f;         // canvas units
  float itemFontSize = 24.f;
  Color listColor{0.15f, 0.15f, 0.15f, 0.95f};
  Color itemColor{0.25f, 0.25f, 0.25f, 1.f};
  Color itemTextColor{1.f, 1.f, 1.f, 1.f};
  Event<int> valueChanged;

  int value() const { return value_; }
  // Clamped to the options; raises valueChanged when it changed and notify is set.
  void setValue(int v, bool notify = true);
  void setOptions(std::vector<std::string> labels);
  void refreshShownValue();

  void show();
  void hide();
  bool isExpanded() const { return static_cast<bool>(list_); }
  GameObject* list() const { return list_.get(); }   // the open list (its items are its children), or null

  void onPointerClick(const PointerEvent&) override;
  void onSubmit(const UiEvent&) override;
  void onCancel(const UiEvent&) override;
  void onEnable() override;
  void onDisable() override;
  static void describe(Fields<Dropdown>& f);

 private:
  friend class DropdownItem;
  void choose(int index);
  int value_ = 0;
  Ref<GameObject> list_, blocker_;
};

// One item of an open list (created by Dropdown::show).
class DropdownItem : public Selectable, public IPointerClick, public ISubmit, public ICancel {
 public:
  Ref<Dropdown> owner;
  int index = 0;
  void onPointerClick(const PointerEvent&) override;
  void onSubmit(const UiEvent&) override;
  void onCancel(const UiEvent&) override;
};

}  // namespace eng::ui
