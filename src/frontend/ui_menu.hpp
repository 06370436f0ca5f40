#pragma once
// Menu panels and the manager that keeps one of them open at a time (main menu, level select, settings).
#include <string>
#include <vector>

#include "engine/core/fields.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"

namespace holdout {

class UIMenu : public eng::Component {
 public:
  std::string menuName;

  const std::string& MenuName() const { return menuName; }
  bool IsOpen() const { return isOpen; }
  void SetIsOpen(bool open) { isOpen = open; }  // the flag only; Open and Close also show and hide

  void Open();
  void Close();

  static void describe(eng::Fields<UIMenu>& f) {
    f.field("menuName", &UIMenu::menuName);
    f.field("isOpen", &UIMenu::isOpen);
  }

  bool isOpen = false;
};

class UIMenuManager : public eng::Component {
 public:
  eng::Ref<UIMenu> defaultMenu;
  std::vector<eng::Ref<UIMenu>> Menus;

  // Opens every panel with exactly this name and closes the other open ones.
  void OpenMenu(std::string menuName);
  // Closes every open panel, then opens this one (also when it is not in Menus).
  void OpenMenu(UIMenu& menu);
  void CloseMenu(UIMenu& menu) { menu.Close(); }

  void start() override;

  static void describe(eng::Fields<UIMenuManager>& f) {
    f.field("defaultMenu", &UIMenuManager::defaultMenu);
    f.field("Menus", &UIMenuManager::Menus);
  }
};

// Quits the application; bound to a menu's Quit button.
class CloseApplication : public eng::Component {
 public:
  void CloseApplicationMethod();
};

}  // namespace holdout
