#pragma once
// Menu panels and the manager that keeps one of them open at a time (main menu, level select, settings).
#include <string>
#include <vector>

#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/ui/selectable.hpp"

namespace holdout {

// Gives the keys and a gamepad a place to start under root: selects its first control once that control
// has started, unless the selection already is a live object under root. True once the selection is there
// (false while no control can take it yet).
bool SelectFirstControl(eng::GameObject& root);
// Whether the UI's Cancel (Escape, the gamepad's B) was pressed this frame for the menus: not while a
// text is typed, and not when the selected control handles the cancel itself (an open dropdown).
bool MenuCancelPressed();

// A menu panel. Shown, it selects its first control, so keys and a gamepad work at once; Cancel presses
// its back button when it has one.
class UIMenu : public eng::Component {
 public:
  std::string menuName;
  eng::Ref<eng::ui::Button> backButton;

  const std::string& MenuName() const { return menuName; }
  bool IsOpen() const { return isOpen; }
  void SetIsOpen(bool open) { isOpen = open; }  // the flag only; Open and Close also show and hide

  void Open();
  void Close();

  void onEnable() override { selectPending_ = true; }
  void update() override;

  static void describe(eng::Fields<UIMenu>& f);

  bool isOpen = false;

 private:
  bool selectPending_ = false;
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

  static void describe(eng::Fields<UIMenuManager>& f);
};

// Quits the application; bound to a menu's Quit button.
class CloseApplication : public eng::Component {
 public:
  void CloseApplicationMethod();
};

}  // namespace holdout
