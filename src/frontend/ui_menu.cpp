#include "frontend/ui_menu.hpp"

#include "engine/core/app.hpp"
#include "engine/core/log.hpp"

namespace holdout {

void UIMenu::Open() {
  isOpen = true;
  gameObject().setActive(true);
}

void UIMenu::Close() {
  isOpen = false;
  gameObject().setActive(false);
}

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
