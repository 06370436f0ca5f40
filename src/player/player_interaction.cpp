/*
 * Casts a ray from the view on each update, keeps what it strikes as the current target and
 * redraws the HUD prompt for it. Presses and releases arrive separately and act on the target the
 * latest probe stored, without a fresh ray. Stopping a use also works on that stored target, so
 * the stop call has to come before the target is replaced or cleared.
 */
#include "player/player_interaction.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/services.hpp"
#include "player/arms_animator.hpp"
#include "player/player.hpp"
#include "player/player_equipable.hpp"
#include "player/player_hud.hpp"
#include "player/player_inventory.hpp"

namespace holdout {

void VKLPlayerInteraction::describe(eng::Fields<VKLPlayerInteraction>& f) {
  f.field("interactionDistance", &VKLPlayerInteraction::interactionDistance).min(0);
  f.field("interactionOrigin", &VKLPlayerInteraction::interactionOrigin);
  f.field("inputActions", &VKLPlayerInteraction::inputActions);
  f.field("player", &VKLPlayerInteraction::player);
  f.field("settingsProvider", &VKLPlayerInteraction::settingsProvider);
  f.field("settingsProviderConverter", &VKLPlayerInteraction::settingsProviderConverter);
}

// Falls back to a lookup on the root object when no player is assigned; the result can still be
// null, and it is not cached.
VKLPlayer* VKLPlayerInteraction::hub() {
  if (VKLPlayer* p = player.get()) return p;
  return transform().root().gameObject().getComponent<VKLPlayer>();
}

// The raw pointer is handed out only while the action's life token holds, because the asset may be
// gone before this component.
eng::InputAction* VKLPlayerInteraction::action() const {
  return interactAction && !interactActionLife.expired() ? interactAction : nullptr;
}

void VKLPlayerInteraction::start() {
  // An asset set on the component wins over the game's shared actions. The lookup happens once,
  // here.
  eng::InputActionAsset* asset = inputActions.get() ? inputActions.get() : eng::gameActions();
  interactAction = asset ? asset->find(kInteractActionName) : nullptr;
  if (interactAction) interactActionLife = interactAction->lifeToken();
  else eng::log::warning("VKLPlayerInteraction: '{0}' finds no \"Interact\" action; prompts show no glyph", path());
}

void VKLPlayerInteraction::update() {
  // Probing first lets the text describe this frame's target and not the last one's.
  FindInteractable();
  UpdateInteractionText();
}

void VKLPlayerInteraction::onDisable() {
  // A hold must not outlive the probe that started it.
  StopInteract();
  // Cleared after the stop call, which reads this field to find whom to tell.
  currentInteractable = nullptr;
}

void VKLPlayerInteraction::FindInteractable() {
  IInteractable* found = nullptr;
  eng::Transform* origin = interactionOrigin.get();
  if (!origin) {
    eng::log::warnOnce("interaction-origin:" + path(), "VKLPlayerInteraction: '{0}' has no interactionOrigin; "
                       "nothing is probed", path());
  } else {
    eng::QueryFilter filter;
    // Leaves out everything under the player's own root, so the ray cannot end on the player's
    // body or held item.
    filter.ignoreRoot = &transform().root().gameObject();
    // Only the struck collider's own object counts: an interactable on a parent is not found.
    if (auto hit = eng::physics::raycast(origin->position(), origin->forward(), interactionDistance, filter);
        hit && hit->collider)
      found = hit->collider->gameObject().getComponent<IInteractable>();
  }
  // Turning from one target onto another (or away) ends the use of the previous one first, so a hold
  // never keeps charging on a thing the player no longer looks at.
  if (IInteractable* previous = currentInteractable.get(); previous && previous != found) StopInteract();
  // Stored before the enabled test so that the stop call below reaches a disabled target; with
  // nothing found that call does nothing.
  currentInteractable = found;
  if (found && found->IsEnabled()) return;
  // A disabled target is told to stop in every frame the ray rests on it, then dropped.
  StopInteract();
  currentInteractable = nullptr;
}

void VKLPlayerInteraction::UpdateInteractionText() {
  VKLPlayerUI* hud = VKLPlayerUI::Get();
  if (!hud) return;
  if (!currentInteractable.get()) {
    hud->DisableInteractionText();
    return;
  }
  hud->EnableInteractionText();
  ShowInteractionPrompt(action());
}

void VKLPlayerInteraction::ShowInteractionPrompt(const eng::InputAction* prompted) {
  IInteractable* target = currentInteractable.get();
  VKLPlayer* p = hub();
  VKLPlayerUI* hud = VKLPlayerUI::Get();
  if (!target || !p || !hud) return;
  if (!target->IsInteractable(*p)) {
    hud->SetInteractionText(target->GetUnableToInteractText(*p));
    return;
  }
  VKLPlayerInput* router = p->GetInput();
  // Without an input component the prompt assumes keyboard and mouse and passes no sprite set.
  const ControlType type = router ? router->CurrentControlType() : ControlType::KeyboardMouse;
  const Glyph glyph = ResolveGlyph(router ? router->SpriteAssets() : nullptr, settingsProviderConverter.get(),
                                   prompted ? std::string_view(prompted->name()) : kInteractActionName, type);
  hud->SetInteractionTextSpriteAsset(glyph.spriteSet);
  // A press target with glyph text "F" and own text "open" reads "Press F to open".
  const char* verb = target->IsHoldInteraction() ? "Hold " : "Press ";
  hud->SetInteractionText(verb + glyph.text + " to " + target->GetInteractionText(*p));
}

void VKLPlayerInteraction::Interact() {
  IInteractable* target = currentInteractable.get();
  VKLPlayer* p = hub();
  if (!target || !p) return;
  // Both refusals are silent: the press is dropped, not queued for later.
  if (auto* kinematics = FindInPlayer<IArmKinematics>(*this); kinematics && kinematics->LeftHandBusy()) return;
  if (VKLPlayerInventory* inv = p->GetInventory())
    if (VKLPlayerEquipable* held = inv->GetCurrentEquipable(); held && held->IsReloading()) return;
  target->Interact(*p);
}

// Unlike Interact it tests neither the left hand nor reloading, so a release gets through even if
// the player became busy after the press.
void VKLPlayerInteraction::StopInteract() {
  IInteractable* target = currentInteractable.get();
  VKLPlayer* p = hub();
  if (target && p) target->OnStopInteract(*p);
}

}  // namespace holdout
