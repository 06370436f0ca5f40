#pragma once
// The interaction probe: every frame a ray from the view finds the interactable under the crosshair, and
// the HUD prompt is rebuilt for it ("Press " or "Hold ", the glyph of the player's button, " to " and the
// thing's own text, or its refusal text alone). The "Interact" action, routed by VKLPlayerInput, reaches
// the target through Interact and StopInteract.
#include <memory>
#include <string>
#include <string_view>

#include "core/interactable.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/input/action.hpp"
#include "engine/settings/setting_row.hpp"
#include "player/input_glyphs.hpp"
#include "player/player.hpp"
#include "player/player_input.hpp"

namespace holdout {

class VKLPlayerInteraction : public eng::Component, public IPlayerInteraction {
 public:
  static constexpr std::string_view kInteractActionName = "Interact";

  float interactionDistance = 2;
  eng::Ref<eng::Transform> interactionOrigin;          // the ray starts here, along its forward axis
  eng::AssetRef<eng::InputActionAsset> inputActions;   // none: the game's actions
  eng::Ref<VKLPlayer> player;
  eng::Ref<eng::SettingsProvider> settingsProvider;    // kept for the settings rows; the probe reads none
  eng::AssetRef<const SettingsProviderConverter> settingsProviderConverter;

  // ---- IPlayerInteraction (the "Interact" action's press and release) ----
  // Uses the target unless the left hand is busy or the item in hand is reloading.
  void Interact() override;
  // The release, and the probe losing or changing its target.
  void StopInteract() override;

  void FindInteractable();
  void UpdateInteractionText();
  // The prompt for the current target with the glyph of `action` (its name, when the action is missing).
  void ShowInteractionPrompt(const eng::InputAction* action);

  IInteractable* CurrentInteractable() const { return currentInteractable.get(); }

  void start() override;
  void update() override;
  void onDisable() override;

  static void describe(eng::Fields<VKLPlayerInteraction>& f);

 private:
  VKLPlayer* hub();
  eng::InputAction* action() const;

  eng::InputAction* interactAction = nullptr;
  std::weak_ptr<void> interactActionLife;   // the asset can go before this component
  eng::Ref<IInteractable> currentInteractable;
};

}  // namespace holdout
