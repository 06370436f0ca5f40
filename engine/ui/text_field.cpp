/*
 * Holds the text and editing state of a text entry and mirrors them into a Text component and a
 * placeholder. activate starts an edit and remembers the text; typeText and key act only while one
 * runs; deactivate ends it and can put the remembered text back. Edits go through setText, which
 * applies the limit, refreshes the display and then raises onValueChanged.
 */
#include "engine/ui/text_field.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/time.hpp"
#include "engine/input/control_path.hpp"
#include "engine/ui/internal/ui_state.hpp"

namespace eng::ui {

namespace {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte letter such as
// C3 A9 counts once.
std::size_t codepoints(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Cuts to at most `limit` code points without splitting a UTF-8 sequence.
void cutTo(std::string& s, std::size_t limit) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      // This byte starts the first code point over the limit. With limit 2, the bytes 61 C3 A9 62
      // are cut at index 3, which keeps both bytes of the second character.
      if (n == limit) {
        s.resize(i);
        return;
      }
      ++n;
    }
  }
}

}  // namespace

void TextField::setText(std::string s, bool notify) {
  if (characterLimit > 0) cutTo(s, static_cast<std::size_t>(characterLimit));
  if (s == text_) {
    // Even unchanged text is shown again, since the component or the focus may have changed.
    refresh();
    return;
  }
  text_ = std::move(s);
  refresh();
  if (notify) onValueChanged.raise(text_);
}

void TextField::refresh() {
  if (Text* t = textComponent.get()) {
    t->richText = false;
    t->setText(text_);
  }
  if (Graphic* p = placeholder.get()) p->setEnabled(text_.empty() && !focused_);
}

void TextField::activate() {
  if (focused_ || !isLive() || !isInteractable()) return;
  focused_ = true;
  original_ = text_;
  detail::setFocusedField(this);
  refresh();
}

void TextField::deactivate(bool restore) {
  if (!focused_) return;
  // Cleared before anything else runs, so refresh can bring the placeholder back and a handler
  // that calls deactivate again returns at once.
  focused_ = false;
  endedFrame_ = time::frameCount();
  // Another field may have taken the focus already; its entry must stay.
  if (detail::State* s = detail::state(); s && s->focusedField.get() == this) s->focusedField.reset();
  if (restore) setText(original_);
  else refresh();
  onEndEdit.raise(text_);
}

void TextField::typeText(std::string_view utf8) {
  if (!focused_) return;
  std::string add;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x20 || c == 0x7F) continue;   // control characters are keys, not text
    add += static_cast<char>(c);
  }
  if (add.empty()) return;
  if (characterLimit > 0) {
    const std::size_t have = codepoints(text_);
    const auto limit = static_cast<std::size_t>(characterLimit);
    if (have >= limit) return;
    // Only the new input is cut, never the text already there: with limit 5 and 3 code points
    // present, 2 more fit.
    cutTo(add, limit - have);
  }
  setText(text_ + add);
}

void TextField::key(std::string_view controlPath) {
  if (!focused_) return;
  const ControlPath p = parseControlPath(controlPath);
  if (p.base == "<keyboard>/backspace") {
    std::string s = text_;
    // Pops continuation bytes until the lead byte is gone too, which removes one whole code point.
    while (!s.empty()) {
      const auto c = static_cast<unsigned char>(s.back());
      s.pop_back();
      if ((c & 0xC0) != 0x80) break;
    }
    setText(std::move(s));
  } else if (p.base == "<keyboard>/enter" || p.base == "<keyboard>/numpadenter") {
    deactivate(false);
  } else if (p.base == "<keyboard>/escape") {
    deactivate(true);
  }
}

void TextField::onPointerClick(const PointerEvent&) { activate(); }

void TextField::onSubmit(const UiEvent&) {
  // The enter key that ended an edit also submits; it must not start a new one.
  if (endedFrame_ == time::frameCount()) return;
  if (!focused_) activate();
}

void TextField::onDeselect(const UiEvent& e) {
  Selectable::onDeselect(e);
  deactivate(false);
}

void TextField::onEnable() {
  Selectable::onEnable();
  refresh();
}

void TextField::onDisable() {
  Selectable::onDisable();
  deactivate(false);
}

void TextField::lateUpdate() {
  // Text written straight to the component by other code is replaced by the field's own.
  if (Text* t = textComponent.get(); t && t->text() != text_) refresh();
}

void TextField::describe(Fields<TextField>& f) {
  describeBase(f);
  f.field("text", &TextField::text_);
  f.field("characterLimit", &TextField::characterLimit).min(0);
  f.field("textComponent", &TextField::textComponent);
  f.field("placeholder", &TextField::placeholder);
}

}  // namespace eng::ui
