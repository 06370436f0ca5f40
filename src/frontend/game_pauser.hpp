#pragma once
// The level's pause: the action "Pause" stops game time, frees the pointer, switches the gameplay input off
// and shows the first pause panel; pressing it again (or the panel's Resume) undoes all four. This is the
// one place in the game that writes the time scale.
#include <memory>
#include <vector>

#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/input/action.hpp"
#include "engine/input/input.hpp"

namespace holdout {

class VKLGamePauser : public eng::Component {
 public:
  // Holds "Pause"; none means the game's shared actions.
  eng::AssetRef<eng::InputActionAsset> inputActions;
  // Switched off while paused; empty means the game's shared actions (the player's input and movement).
  // "Pause" itself stays on when its asset is listed, or nothing could resume.
  std::vector<eng::AssetRef<eng::InputActionAsset>> inputActionsToDisable;
  // The first is shown on pause; all are hidden on resume, so a sub-panel opened from it closes too.
  std::vector<eng::Ref<eng::GameObject>> pauseMenus;
  // Shown on pause only while the touch controls are on ("enableMobileControls"): the way to their layout
  // screen.
  std::vector<eng::Ref<eng::GameObject>> touchOnly;

  bool IsPaused() const { return isPaused; }
  void PauseGame();
  void ResumeGame();
  // The pause menu's exit button: resumes, so the scene loaded by the same button runs at normal speed.
  void ExitGame() { ResumeGame(); }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  static void describe(eng::Fields<VKLGamePauser>& f);

 private:
  void TogglePause(const eng::ActionContext&);
  void setGameplayInput(bool on);
  eng::InputAction* livePauseAction() const;
  eng::InputActionAsset* pauseAsset() const;

  bool isPaused = false;
  eng::InputAction* pauseAction = nullptr;
  std::weak_ptr<void> pauseActionLife_;
  // The pointer as it was before the pause, put back on resume.
  eng::CursorLock cursorBefore_ = eng::CursorLock::None;
  bool cursorVisibleBefore_ = true;
};

// The summary's "paused": whether game time is stopped.
void AddPauseSummaryProvider();

}  // namespace holdout
