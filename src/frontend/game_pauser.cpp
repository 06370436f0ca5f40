/*
 * Pauses and resumes a level from one input action or from the menu's buttons. onEnable subscribes
 * TogglePause to "Pause", which calls PauseGame or ResumeGame according to isPaused; both go
 * through setGameplayInput to switch whole action assets. The action belongs to an asset that can
 * go away first, so the raw pointer is used only after its life token is checked. Disabling or
 * destroying the component while paused resumes first.
 */
#include "frontend/game_pauser.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/settings/settings_collection.hpp"
#include "engine/platform/services.hpp"
#include "engine/platform/summary.hpp"
#include "frontend/settings_integration.hpp"

namespace holdout {

void VKLGamePauser::describe(eng::Fields<VKLGamePauser>& f) {
  f.field("inputActions", &VKLGamePauser::inputActions);
  f.field("inputActionsToDisable", &VKLGamePauser::inputActionsToDisable);
  f.field("pauseMenus", &VKLGamePauser::pauseMenus);
  f.field("touchOnly", &VKLGamePauser::touchOnly);
}

// Null both when nothing was bound and when the bound action has died, so callers need just one
// check before they touch it.
eng::InputAction* VKLGamePauser::livePauseAction() const {
  return pauseAction && !pauseActionLife_.expired() ? pauseAction : nullptr;
}

eng::InputActionAsset* VKLGamePauser::pauseAsset() const {
  return inputActions.get() ? inputActions.get() : eng::gameActions();
}

void VKLGamePauser::onEnable() {
  eng::InputActionAsset* asset = pauseAsset();
  pauseAction = asset ? asset->find("Pause") : nullptr;
  if (!pauseAction) {
    eng::log::error("VKLGamePauser: the input actions of '{0}' have no action \"Pause\"; the game cannot be "
                    "paused by input",
                    path());
    return;
  }
  pauseActionLife_ = pauseAction->lifeToken();
  pauseAction->performed.subscribe(*this, &VKLGamePauser::TogglePause);
  pauseAction->enable();
}

// The resume must come before "Pause" is disabled: it enables whole assets, and when one of them
// holds "Pause", the later order would leave that action on.
void VKLGamePauser::onDisable() {
  // Leaving while paused would hand the next scene a stopped clock and dead controls.
  if (isPaused) ResumeGame();
  if (eng::InputAction* a = livePauseAction()) {
    a->performed.unsubscribe(*this, &VKLGamePauser::TogglePause);
    // Only "Pause" goes off, and it is not disposed: its asset is shared with the player and the next
    // level's pauser.
    a->disable();
  }
  pauseAction = nullptr;
  pauseActionLife_.reset();
}

void VKLGamePauser::onDestroy() {
  // After an onDisable that resumed, isPaused is already false and this does nothing.
  if (isPaused) ResumeGame();
}

void VKLGamePauser::TogglePause(const eng::ActionContext&) {
  if (isPaused) ResumeGame();
  else PauseGame();
}

// The assets are switched first and "Pause" last. Disabling an asset that contains "Pause" takes
// it down too, so it is enabled again afterwards; in the other order the pause could not be ended
// by input.
void VKLGamePauser::setGameplayInput(bool on) {
  auto set = [on](eng::InputActionAsset* a) {
    if (!a) return;
    if (on) a->enable();
    else a->disable();
  };
  if (inputActionsToDisable.empty()) set(eng::gameActions());
  for (const auto& a : inputActionsToDisable) set(a.get());
  if (eng::InputAction* a = livePauseAction(); a && !on) a->enable();
}

void VKLGamePauser::PauseGame() {
  // Taken only on the way into a pause. A second PauseGame while paused would otherwise save the
  // freed, visible pointer as the state to go back to.
  if (!isPaused) {
    cursorBefore_ = eng::input::cursorLock();
    cursorVisibleBefore_ = eng::input::cursorVisible();
  }
  isPaused = true;
  eng::time::setScale(0.f);
  setGameplayInput(false);
  eng::input::setCursor(eng::CursorLock::None, true);
  if (!pauseMenus.empty())
    if (eng::GameObject* menu = pauseMenus.front().get()) menu->setActive(true);
  const eng::SettingsCollection* settings = GameSettings();
  // The cast gives null when the setting is missing or is not a bool; the touch-only objects are
  // then hidden, as when the setting is off.
  const auto* touch = settings ? dynamic_cast<const eng::TypedSetting<bool>*>(settings->find(VKLSettingsInitializer::kMobileControls))
                               : nullptr;
  for (const auto& o : touchOnly)
    if (eng::GameObject* g = o.get()) g->setActive(touch && touch->get());
}

void VKLGamePauser::ResumeGame() {
  // Remembered because the rest also runs when the game was not paused: the clock and input are
  // set to running either way, but the saved pointer state means something only after a real
  // pause.
  const bool wasPaused = isPaused;
  isPaused = false;
  eng::time::setScale(1.f);
  setGameplayInput(true);
  if (wasPaused) eng::input::setCursor(cursorBefore_, cursorVisibleBefore_);
  for (const auto& m : pauseMenus)
    if (eng::GameObject* menu = m.get()) menu->setActive(false);
}

void AddPauseSummaryProvider() {
  static bool added = false;
  // Repeated calls are harmless to the summary: the provider is registered by the first one alone.
  if (added) return;
  added = true;
  // Only the pause writes the time scale, so a stopped clock is a paused game.
  eng::summary::addProvider([](nlohmann::ordered_json& out) { out["paused"] = eng::time::scale() == 0.f; });
}

}  // namespace holdout
