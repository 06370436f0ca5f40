/*
 * Shows and hides menu panels and keeps keyboard or gamepad focus inside the visible one. The
 * manager switches panels through Open and Close, which change the flag and the object's active
 * state together. Each enabled panel retries the selection in update until a control accepts it,
 * and turns Cancel into a press of its back button.
 */
#include "frontend/ui_menu.hpp"

#include "engine/core/app.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/input/action.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/ui.hpp"

namespace holdout {

void UIMenu::describe(eng::Fields<UIMenu>& f) {
  f.field("menuName", &UIMenu::menuName);
  f.field("isOpen", &UIMenu::isOpen);
  f.field("backButton", &UIMenu::backButton);
}

void UIMenuManager::describe(eng::Fields<UIMenuManager>& f) {
  f.field("defaultMenu", &UIMenuManager::defaultMenu);
  f.field("Menus", &UIMenuManager::Menus);
}

bool SelectFirstControl(eng::GameObject& root) {
  eng::ui::EventSystem* es = eng::ui::EventSystem::current();
  if (!es) return false;
  // The selection must also be active, since one left inside a hidden panel could not be navigated
  // from.
  if (eng::GameObject* sel = es->selected(); sel && sel->activeInHierarchy() && sel->transform().isChildOf(root.transform()))
    return true;
  eng::ui::Selectable* first = eng::ui::firstSelectableUnder(root);
  // A control that has not started would take its feedback's rest scale in the middle of the Enter response.
  if (!first || !first->isStarted()) return false;
  es->setSelected(&first->gameObject());
  return true;
}

bool MenuCancelPressed() {
  eng::InputActionAsset* actions = eng::uiActions();
  eng::InputAction* cancel = actions ? actions->find("Cancel") : nullptr;
  if (!cancel || !cancel->wasPressedThisFrame() || eng::ui::wantsTextInput()) return false;
  eng::ui::EventSystem* es = eng::ui::EventSystem::current();
  // With no event system or no selection there is no control to claim the cancel, so the menu gets
  // it.
  if (eng::GameObject* sel = es ? es->selected() : nullptr)
    for (const auto& c : sel->components())
      if (c->isLive() && dynamic_cast<eng::ui::ICancel*>(c.get())) return false;
  return true;
}

void UIMenu::update() {
  if (selectPending_ && SelectFirstControl(gameObject())) selectPending_ = false;
  if (eng::ui::Button* back = backButton.get(); back && MenuCancelPressed()) back->press();
}

void UIMenu::Open() {
  isOpen = true;
  gameObject().setActive(true);
}

void UIMenu::Close() {
  isOpen = false;
  gameObject().setActive(false);
}

// A name that matches no panel still closes every open one.
void UIMenuManager::OpenMenu(std::string menuName) {
  for (const eng::Ref<UIMenu>& ref : Menus) {
    UIMenu* m = ref.get();
    if (!m) {
      eng::log::warning("Menu is null");  // an empty slot in the list is skipped
      continue;
    }
    if (m->MenuName() == menuName) {
      m->Open();
    } else if (m->IsOpen()) {
      m->Close();
    }
  }
}

// When the given panel is itself listed and open, it is hidden here and shown again at the end.
void UIMenuManager::OpenMenu(UIMenu& menu) {
  for (const eng::Ref<UIMenu>& ref : Menus) {
    UIMenu* m = ref.get();
    if (!m) {
      eng::log::warning("Menu is null");
      continue;
    }
    if (m->IsOpen()) m->Close();
  }
  menu.Open();
}

void UIMenuManager::start() {
  // Without a default menu, panels whose flag was loaded as open stay open, and the loop below
  // hides just the others.
  if (UIMenu* d = defaultMenu.get()) OpenMenu(*d);
  // Only open panels keep active objects, whatever the scene file left active.
  for (const eng::Ref<UIMenu>& ref : Menus) {
    UIMenu* m = ref.get();
    if (m && !m->IsOpen()) m->Close();
  }
}

void CloseApplication::CloseApplicationMethod() {
  eng::log::info("CloseApplication: quitting");
  eng::app::quit();
}

}  // namespace holdout
