/*
 * Routes the shared input actions to the player's item, inventory, interaction, melee and grenade,
 * and tracks which controller's glyphs the UI should show. Enabling resolves the actions by name
 * and subscribes the handlers; disabling undoes this, so the pair can repeat. Presses are dropped
 * once health reaches 0, while releases still pass so that nothing stays held. Separately, button
 * presses and device changes set the current control type.
 */
#include "player/player_input.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/text.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/services.hpp"
#include "player/player_equipable.hpp"
#include "player/player_hub.hpp"
#include "player/player_inventory.hpp"
#include "player/player_vitals.hpp"

namespace holdout {

void VKLPlayerInput::describe(eng::Fields<VKLPlayerInput>& f) {
  f.field("vklPlayerInputActions", &VKLPlayerInput::vklPlayerInputActions);
  f.field("playerInventory", &VKLPlayerInput::playerInventory);
  f.field("playerInteraction", &VKLPlayerInput::playerInteraction);
  f.field("playerQuickMelee", &VKLPlayerInput::playerQuickMelee);
  f.field("playerQuickGrenade", &VKLPlayerInput::playerQuickGrenade);
  f.field("currentControlType", &VKLPlayerInput::currentControlType);
  f.field("spriteAssets", &VKLPlayerInput::spriteAssets);
  f.field("forceKeyboardMouseUI", &VKLPlayerInput::forceKeyboardMouseUI);
  f.field("forceXboxUI", &VKLPlayerInput::forceXboxUI);
  f.field("forcePlaystationUI", &VKLPlayerInput::forcePlaystationUI);
}

namespace {
constexpr std::string_view kSony = "Sony Interactive Entertainment";
// These values index actions and actionLives, which onEnable fills in the order of kActionNames;
// the two orders must stay the same.
enum Slot { Fire, Reload, Aim, Wheel, Interact, FireModeSlot, Next, Melee, Grenade };
}  // namespace

// Keyboard, mouse and mobile use binding 0; every other control type uses binding 1.
int VKLPlayerInput::GetBindingIndex() const {
  switch (currentControlType) {
    case ControlType::KeyboardMouse:
    case ControlType::Mobile: return 0;
    default: return 1;
  }
}

void VKLPlayerInput::onEnable() {
  // Unset, it takes the shared game actions, which the movement and the runner's input script drive too.
  eng::InputActionAsset* asset = vklPlayerInputActions.get();
  if (!asset) asset = eng::gameActions();
  if (!asset) {
    eng::log::warning("VKLPlayerInput: '{0}' has no input actions; nothing is routed", path());
  } else {
    for (std::size_t i = 0; i < kActionNames.size(); ++i) {
      actions[i] = asset->find(kActionNames[i]);
      // The actions are held as raw pointers. The token lets onDisable tell whether an action
      // still exists before touching it.
      if (actions[i]) actionLives[i] = actions[i]->lifeToken();
      if (!actions[i]) eng::log::warning("VKLPlayerInput: action \"{0}\" is missing; it is skipped", kActionNames[i]);
    }
  }
  // Skips actions that were not found. A typed null handler, H(nullptr), means that phase is not
  // listened to; the type lets the same test and subscribe call compile for every slot.
  auto on = [&](int slot, auto performed, auto canceled) {
    eng::InputAction* a = actions[static_cast<std::size_t>(slot)];
    if (!a) return;
    if (performed) a->performed.subscribe(*this, performed);
    if (canceled) a->canceled.subscribe(*this, canceled);
  };
  using H = void (VKLPlayerInput::*)(const eng::ActionContext&);
  on(Fire, H(&VKLPlayerInput::OnFire), H(&VKLPlayerInput::OnFireCanceled));
  on(Reload, H(&VKLPlayerInput::OnReload), H(nullptr));
  on(Aim, H(&VKLPlayerInput::OnAim), H(&VKLPlayerInput::OnAimCanceled));
  on(Wheel, H(&VKLPlayerInput::OnInventoryWheel), H(nullptr));
  on(Interact, H(&VKLPlayerInput::OnInteract), H(&VKLPlayerInput::OnInteractCanceled));
  on(FireModeSlot, H(&VKLPlayerInput::OnFireMode), H(nullptr));
  on(Next, H(&VKLPlayerInput::OnInventoryNext), H(nullptr));
  on(Melee, H(&VKLPlayerInput::OnMelee), H(nullptr));
  on(Grenade, H(&VKLPlayerInput::OnGrenade), H(nullptr));
  for (eng::InputAction* a : actions)
    if (a) a->enable();
  eng::input::deviceChanged.subscribe(*this, &VKLPlayerInput::InputDeviceChanged);
  // The callback holds a reference rather than a bare this, so a press arriving after the
  // component is gone finds null and does nothing.
  anyButtonSubscription = eng::input::onAnyButtonPress(
      [r = eng::Ref<VKLPlayerInput>(this)](const eng::ControlInfo& c) {
        if (VKLPlayerInput* self = r.get(); self && self->isLive()) self->OnAnyButtonPressed(c);
      });
}

void VKLPlayerInput::onDisable() {
  // Must name the same handlers for each slot as onEnable did, or a subscription would be left
  // behind. Expired actions are skipped, since their pointers no longer lead anywhere.
  auto off = [&](int slot, auto performed, auto canceled) {
    eng::InputAction* a = actions[static_cast<std::size_t>(slot)];
    if (!a || actionLives[static_cast<std::size_t>(slot)].expired()) return;
    if (performed) a->performed.unsubscribe(*this, performed);
    if (canceled) a->canceled.unsubscribe(*this, canceled);
  };
  using H = void (VKLPlayerInput::*)(const eng::ActionContext&);
  off(Fire, H(&VKLPlayerInput::OnFire), H(&VKLPlayerInput::OnFireCanceled));
  off(Reload, H(&VKLPlayerInput::OnReload), H(nullptr));
  off(Aim, H(&VKLPlayerInput::OnAim), H(&VKLPlayerInput::OnAimCanceled));
  off(Wheel, H(&VKLPlayerInput::OnInventoryWheel), H(nullptr));
  off(Interact, H(&VKLPlayerInput::OnInteract), H(&VKLPlayerInput::OnInteractCanceled));
  off(FireModeSlot, H(&VKLPlayerInput::OnFireMode), H(nullptr));
  off(Next, H(&VKLPlayerInput::OnInventoryNext), H(nullptr));
  off(Melee, H(&VKLPlayerInput::OnMelee), H(nullptr));
  off(Grenade, H(&VKLPlayerInput::OnGrenade), H(nullptr));
  // Disabled, not disposed: the asset is shared with the movement and lives on; this component may be
  // enabled again.
  for (std::size_t i = 0; i < actions.size(); ++i) {
    // Clearing the pointer and token lets the next onEnable look everything up afresh, even if the
    // asset has changed.
    if (actions[i] && !actionLives[i].expired()) actions[i]->disable();
    actions[i] = nullptr;
    actionLives[i].reset();
  }
  eng::input::deviceChanged.unsubscribe(*this, &VKLPlayerInput::InputDeviceChanged);
  anyButtonSubscription.dispose();
}

// ---- routing ----

bool VKLPlayerInput::routable() {
  // A rig without vitals has no health to check, so its input is always routed.
  auto* vitals = FindInPlayer<VKLPlayerVitals>(*this);
  return !vitals || vitals->Health().currentValue > 0;
}

// The hierarchy search is a fallback whose result is not stored, so it runs again on each call
// while the reference is unset.
VKLPlayerInventory* VKLPlayerInput::inventory() {
  if (VKLPlayerInventory* inv = playerInventory.get()) return inv;
  return FindInPlayer<VKLPlayerInventory>(*this);
}

// Gate for presses aimed at the held item: null without an inventory, at 0 health or with empty
// hands.
VKLPlayerEquipable* VKLPlayerInput::current() {
  VKLPlayerInventory* inv = inventory();
  return inv && routable() ? inv->GetCurrentEquipable() : nullptr;
}

void VKLPlayerInput::OnFire(const eng::ActionContext&) {
  if (auto* e = current()) e->OnUse();
}
void VKLPlayerInput::OnFireCanceled(const eng::ActionContext&) {
  // A release always reaches the item, dead or not, so no trigger stays held.
  if (VKLPlayerInventory* inv = inventory())
    if (auto* e = inv->GetCurrentEquipable()) e->OnStopUse();
}
void VKLPlayerInput::OnReload(const eng::ActionContext&) {
  if (auto* e = current()) e->OnReload();
}
void VKLPlayerInput::OnAim(const eng::ActionContext&) {
  if (auto* e = current()) e->OnAlternateUse();
}
// Skips the health check just as the fire release does, so aiming ends even if the player died
// while holding it.
void VKLPlayerInput::OnAimCanceled(const eng::ActionContext&) {
  if (VKLPlayerInventory* inv = inventory())
    if (auto* e = inv->GetCurrentEquipable()) e->OnStopAlternateUse();
}
void VKLPlayerInput::OnInventoryWheel(const eng::ActionContext& ctx) {
  VKLPlayerInventory* inv = inventory();
  if (!inv || !routable() || !inv->CanSwitch()) return;
  // A scroll bound as one value carries its sign in the value itself; a two-float binding in its vertical
  // component. Reading a one-value action as two floats would always give 0, so scrolling back would step
  // forward.
  const float axis = ctx.kind == eng::ActionKind::Vector2 ? ctx.readValue<eng::vec2>().y : ctx.readValue<float>();
  // The value is passed on unscaled: a two-float scroll of (0, -1) gives SwitchEquipable(-1), a
  // step back.
  inv->SwitchEquipable(axis);
}
void VKLPlayerInput::OnInteract(const eng::ActionContext&) {
  if (IPlayerInteraction* p = playerInteraction.get(); p && routable()) p->Interact();
}
// Not gated on health, so an interaction begun before death is still stopped.
void VKLPlayerInput::OnInteractCanceled(const eng::ActionContext&) {
  if (IPlayerInteraction* p = playerInteraction.get()) p->StopInteract();
}
void VKLPlayerInput::OnFireMode(const eng::ActionContext&) {
  if (auto* e = current()) e->OnChangeFireMode();
}
void VKLPlayerInput::OnInventoryNext(const eng::ActionContext&) {
  VKLPlayerInventory* inv = inventory();
  if (inv && routable() && inv->CanSwitch()) inv->SwitchEquipable(1);
}
void VKLPlayerInput::OnMelee(const eng::ActionContext&) {
  if (IQuickMelee* m = playerQuickMelee.get(); m && routable()) m->TryMelee();
}
void VKLPlayerInput::OnGrenade(const eng::ActionContext&) {
  if (IQuickGrenade* g = playerQuickGrenade.get(); g && routable()) g->TryThrow();
}

// ---- controller kind ----

void VKLPlayerInput::setType(ControlType type, std::string_view logLine) {
  // Returning early on an unchanged type keeps the log line to actual changes.
  if (currentControlType == type) return;
  currentControlType = type;
  if (!logLine.empty()) eng::log::info("{0}", logLine);
}

// The force flags are tested in this order, so keyboard wins if several are set. They are applied
// at a button press, whichever device it came from.
void VKLPlayerInput::OnAnyButtonPressed(const eng::ControlInfo& control) {
  if (forceKeyboardMouseUI) return setType(ControlType::KeyboardMouse);
  if (forceXboxUI) return setType(ControlType::Xbox);
  if (forcePlaystationUI) return setType(ControlType::PlayStation);
  const std::string p = eng::toLower(control.path);
  // Matching is on the lowercased path: "/Keyboard/space" selects keyboard glyphs, while a touch
  // path matches neither word and leaves the type alone.
  if (p.find("gamepad") == std::string::npos) {
    if (p.find("mouse") != std::string::npos || p.find("keyboard") != std::string::npos)
      setType(ControlType::KeyboardMouse);
    return;
  }
  applyManufacturerRule(control.device);
}

// Only gamepads pick a gamepad glyph set; a keyboard or mouse picks keyboard glyphs; touch leaves it.
void VKLPlayerInput::applyManufacturerRule(const eng::DeviceInfo& device) {
  if (device.cls == eng::DeviceClass::Keyboard || device.cls == eng::DeviceClass::Mouse)
    return setType(ControlType::KeyboardMouse);
  if (device.cls != eng::DeviceClass::Gamepad) return;
  // The manufacturer must match exactly; a gamepad from any other maker gets the Xbox glyphs.
  if (device.manufacturer == kSony) {
    if (currentControlType != ControlType::PlayStation) setType(ControlType::PlayStation, "Playstation Controller Detected");
  } else if (currentControlType != ControlType::Xbox) {
    setType(ControlType::Xbox, "Xbox Controller Detected");
  }
}

void VKLPlayerInput::InputDeviceChanged(const eng::DeviceInfo& device, eng::DeviceChange change) {
  switch (change) {
    case eng::DeviceChange::Added:
      eng::log::info("New device added");
      applyManufacturerRule(device);
      break;
    case eng::DeviceChange::Reconnected:
      eng::log::info("Device reconnected");
      applyManufacturerRule(device);
      break;
    case eng::DeviceChange::Removed: {
      eng::log::info("Device disconnected");
      // Fall back to the last remaining device that has glyphs; keyboard and mouse when none is left.
      ControlType next = ControlType::KeyboardMouse;
      // There is no early exit, so the last match wins: with a Sony gamepad listed before a mouse,
      // the result is keyboard and mouse.
      for (const eng::DeviceInfo& d : eng::input::devices()) {
        // Skips the departing device in case the list still contains it, so it cannot be chosen as
        // its own replacement.
        if (d.id == device.id) continue;
        if (d.cls == eng::DeviceClass::Gamepad)
          next = d.manufacturer == kSony ? ControlType::PlayStation : ControlType::Xbox;
        else if (d.cls == eng::DeviceClass::Keyboard || d.cls == eng::DeviceClass::Mouse)
          next = ControlType::KeyboardMouse;
      }
      setType(next);
      break;
    }
    case eng::DeviceChange::Other: break;
  }
}

}  // namespace holdout
