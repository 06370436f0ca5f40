#pragma once
// A one-line text entry. A click (or a submit while selected) starts editing; typed characters come from
// ui::injectText (the windowed backend forwards SDL text input), backspace deletes, enter ends the edit
// and escape ends it with the text as it was. Ending an edit, also by deselection, raises onEndEdit.
// The text component shows what players typed, so the field turns its markup off.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "engine/ui/selectable.hpp"

namespace eng {
template <class T> class Fields;
}

namespace eng::ui {

class TextField : public Selectable, public IPointerClick, public ISubmit {
 public:
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;      // shown while the text is empty and not being edited
  int characterLimit = 0;        // code points; 0: no limit
  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;

  const std::string& text() const { return text_; }
  // Cut to the limit; onValueChanged when it changed and notify is set.
  void setText(std::string s, bool notify = true);
  bool isFocused() const { return focused_; }
  void activate();
  void deactivate(bool restore = false);

  // Editing input, from the UI service.
  void typeText(std::string_view utf8);
  void key(std::string_view controlPath);

  void onPointerClick(const PointerEvent&) override;
  void onSubmit(const UiEvent&) override;
  void onDeselect(const UiEvent& e) override;
  void onEnable() override;
  void onDisable() override;
  void lateUpdate() override;
  static void describe(Fields<TextField>& f);

 private:
  void refresh();
  std::string text_;
  std::string original_;
  bool focused_ = false;
  std::int64_t endedFrame_ = -1;
};

}  // namespace eng::ui
