/*
 * Keeps a selected index, mirrors its label in a caption, and builds the option list only while it
 * is open. show() creates a blocker and a list under the root canvas, and their components refer
 * back to the dropdown through a Ref. Clicking or submitting an item goes through choose(), which
 * stores the index and closes; a click on the blocker, a cancel or disabling the dropdown closes
 * without choosing.
 */
#include "engine/ui/dropdown.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"
#include "engine/ui/internal/ui_state.hpp"

namespace eng::ui {

namespace {

// Covers the canvas behind an open list: a click outside the list closes it.
class DropdownBlocker : public Component, public IPointerClick {
 public:
  Ref<Dropdown> owner;
  void onPointerClick(const PointerEvent&) override {
    if (Dropdown* d = owner.get()) d->hide();
  }
};

}  // namespace

void Dropdown::setValue(int v, bool notify) {
  const int n = static_cast<int>(options.size());
  // With three options, 7 becomes 2 and -1 becomes 0. The empty case is separate because
  // std::clamp requires its lower bound not to exceed the upper.
  const int clamped = n == 0 ? 0 : std::clamp(v, 0, n - 1);
  const bool changed = clamped != value_;
  value_ = clamped;
  refreshShownValue();
  // Raised after the index and caption are updated, so listeners see the new state.
  if (changed && notify) valueChanged.raise(value_);
}

// Going from five options to two with index 4 selected moves the selection to 1 without raising
// valueChanged.
void Dropdown::setOptions(std::vector<std::string> labels) {
  options = std::move(labels);
  setValue(value_, false);
}

void Dropdown::refreshShownValue() {
  Text* t = captionText.get();
  if (!t) return;
  // With no options, index 0 is already out of range and the caption is emptied.
  const auto i = static_cast<std::size_t>(value_);
  t->setText(i < options.size() ? options[i] : std::string());
}

void Dropdown::show() {
  if (isExpanded() || !isLive() || !isInteractable()) return;
  Canvas* root = detail::rootCanvasOf(gameObject());
  if (!root) return;
  Transform& rootT = root->transform();
  const detail::Frame rootFrame = detail::frameOf(root->gameObject());
  const detail::Frame own = detail::frameOf(gameObject());
  // A canvas transform with no inverse, such as one scaled to zero, cannot place the list, so
  // nothing is created.
  auto inv = rootFrame.toScreen.inverse();
  if (!inv) return;
  // The dropdown's bottom corners in the canvas's space: the list hangs below them.
  const vec2 bl = inv->apply(own.toScreen.apply(own.rect.min));
  const vec2 br = inv->apply(own.toScreen.apply({own.rect.max().x, own.rect.min.y}));
  const float width = std::max(br.x - bl.x, 1.f);

  GameObject& blocker = createRect("Dropdown Blocker", &rootT);
  blocker.getComponent<RectTransform>()->stretchToParent();
  auto& bimg = blocker.addComponent<Image>();
  // Fully transparent: the blocker is there for clicks, not to be seen.
  bimg.color = {0, 0, 0, 0};
  blocker.addComponent<DropdownBlocker>().owner = Ref<Dropdown>(this);

  const float h = std::max(itemHeight, 1.f);
  GameObject& list = createRect("Dropdown List", &rootT, {width, h * static_cast<float>(options.size())});
  auto* lrt = list.getComponent<RectTransform>();
  // The pivot is the list's top left corner, so placing it at the dropdown's bottom left makes the
  // list extend downwards.
  lrt->pivot = {0.f, 1.f};
  lrt->setAnchoredPosition(bl);
  list.addComponent<Image>().color = listColor;
  auto& layoutGroup = list.addComponent<VerticalLayout>();
  layoutGroup.controlChildWidth = layoutGroup.controlChildHeight = true;
  layoutGroup.expandChildHeight = false;

  // Stays null when there are no options, and null is then passed to setSelected.
  GameObject* current = nullptr;
  for (std::size_t i = 0; i < options.size(); ++i) {
    GameObject& item = createRect("Item " + std::to_string(i) + ": " + options[i], &list.transform(), {width, h});
    auto& img = item.addComponent<Image>();
    img.color = itemColor;
    auto& di = item.addComponent<DropdownItem>();
    di.owner = Ref<Dropdown>(this);
    di.index = static_cast<int>(i);
    di.navigation.mode = NavigationMode::Vertical;
    auto& le = item.addComponent<LayoutElement>();
    le.preferredHeight = h;
    GameObject& label = createRect("Label", &item.transform());
    label.getComponent<RectTransform>()->stretchToParent();
    auto& text = label.addComponent<Text>();
    // Labels are shown literally, so markup characters in an option are not interpreted.
    text.richText = false;
    text.setText(options[i]);
    text.fontSize = itemFontSize;
    text.color = itemTextColor;
    text.alignment = TextAnchor::MiddleCenter;
    if (static_cast<int>(i) == value_) current = &item;
  }
  list_ = Ref<GameObject>(&list);
  blocker_ = Ref<GameObject>(&blocker);
  if (detail::State* s = detail::state()) s->layoutDirty = true;
  if (EventSystem* es = EventSystem::current()) es->setSelected(current);
}

void Dropdown::hide() {
  GameObject* list = list_.get();
  GameObject* blocker = blocker_.get();
  // Both references are cleared before anything is destroyed, so a nested hide() finds nothing
  // left to destroy.
  list_.reset();
  blocker_.reset();
  if (list) destroy(*list);
  if (blocker) destroy(*blocker);
  if (detail::State* s = detail::state()) s->layoutDirty = true;
  // Selection returns to the dropdown only if a list was really closed, so a cancel on a closed
  // dropdown does not take it.
  if (list && isLive())
    if (EventSystem* es = EventSystem::current()) es->setSelected(&gameObject());
}

void Dropdown::choose(int index) {
  // The value is set first, so valueChanged listeners run while the list still exists.
  setValue(index);
  hide();
}

void Dropdown::onPointerClick(const PointerEvent&) { show(); }

void Dropdown::onSubmit(const UiEvent&) {
  if (isExpanded()) hide();
  else show();
}

void Dropdown::onCancel(const UiEvent&) { hide(); }

void Dropdown::onEnable() {
  Selectable::onEnable();
  // Loaded fields write value_ directly, past the clamping, so the index is brought into range
  // here without notifying.
  setValue(value_, false);
}

void Dropdown::onDisable() {
  Selectable::onDisable();
  // The list hangs under the root canvas, not under the dropdown, so it has to be closed
  // explicitly.
  hide();
}

void Dropdown::describe(Fields<Dropdown>& f) {
  describeBase(f);
  f.field("options", &Dropdown::options);
  f.field("value", &Dropdown::value_);
  f.field("captionText", &Dropdown::captionText);
  f.field("itemHeight", &Dropdown::itemHeight).greater(0);
  f.field("itemFontSize", &Dropdown::itemFontSize).greater(0);
  f.field("listColor", &Dropdown::listColor);
  f.field("itemColor", &Dropdown::itemColor);
  f.field("itemTextColor", &Dropdown::itemTextColor);
}

void DropdownItem::onPointerClick(const PointerEvent&) {
  // The index was assigned by show(). If the dropdown is gone, the click does nothing.
  if (Dropdown* d = owner.get()) d->choose(index);
}

void DropdownItem::onSubmit(const UiEvent&) {
  if (Dropdown* d = owner.get()) d->choose(index);
}

void DropdownItem::onCancel(const UiEvent&) {
  if (Dropdown* d = owner.get()) d->hide();
}

}  // namespace eng::ui
