#pragma once
// Routes the player's combat and interaction actions ("Fire", "Reload", "Aim", "Inventory Next Wheel",
// "Interact", "Fire Mode", "Inventory Next", "Melee", "Grenade") to the held item, the inventory, the
// interaction probe, the quick melee and the quick grenade, and tracks the kind of controller in use for
// the prompts' glyphs. Keyboard, gamepad and the on-screen buttons all drive the same actions.
#include <array>
#include <memory>
#include <cstdint>
#include <string_view>

#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/input/action.hpp"
#include "engine/input/device.hpp"
#include "engine/input/subscription.hpp"
#include "player/input_glyphs.hpp"
#include "player/player_inventory.hpp"

namespace holdout {

enum class ControlType : std::int32_t { KeyboardMouse = 0, Xbox = 1, PlayStation = 2, Mobile = 3, Other = 4 };

// What the input reaches on the other parts of the player.
class IPlayerInteraction {
 public:
  virtual ~IPlayerInteraction() = default;
  virtual void Interact() = 0;
  virtual void StopInteract() = 0;
};
class IQuickMelee {
 public:
  virtual ~IQuickMelee() = default;
  virtual void TryMelee() = 0;
};
class IQuickGrenade {
 public:
  virtual ~IQuickGrenade() = default;
  virtual void TryThrow() = 0;
};

class VKLPlayerInput : public eng::Component {
 public:
  static constexpr std::array<std::string_view, 9> kActionNames = {
      "Fire", "Reload", "Aim", "Inventory Next Wheel", "Interact", "Fire Mode", "Inventory Next", "Melee", "Grenade"};

  eng::AssetRef<eng::InputActionAsset> vklPlayerInputActions;
  eng::Ref<VKLPlayerInventory> playerInventory;
  eng::Ref<IPlayerInteraction> playerInteraction;
  eng::Ref<IQuickMelee> playerQuickMelee;
  eng::Ref<IQuickGrenade> playerQuickGrenade;
  ControlType currentControlType = ControlType::KeyboardMouse;
  eng::AssetRef<const TMPSpriteAssets> spriteAssets;   // glyph sprite sets per controller kind
  bool forceKeyboardMouseUI = false, forceXboxUI = false, forcePlaystationUI = false;

  ControlType CurrentControlType() const { return currentControlType; }
  const TMPSpriteAssets* SpriteAssets() const { return spriteAssets.get(); }
  int GetBindingIndex() const;
  int GetBindingPathIndex() const { return GetBindingIndex(); }
  void InputDeviceChanged(const eng::DeviceInfo& device, eng::DeviceChange change);

  void onEnable() override;
  void onDisable() override;

  static void describe(eng::Fields<VKLPlayerInput>& f);

 private:
  void OnFire(const eng::ActionContext&);
  void OnFireCanceled(const eng::ActionContext&);
  void OnReload(const eng::ActionContext&);
  void OnAim(const eng::ActionContext&);
  void OnAimCanceled(const eng::ActionContext&);
  void OnInventoryWheel(const eng::ActionContext&);
  void OnInteract(const eng::ActionContext&);
  void OnInteractCanceled(const eng::ActionContext&);
  void OnFireMode(const eng::ActionContext&);
  void OnInventoryNext(const eng::ActionContext&);
  void OnMelee(const eng::ActionContext&);
  void OnGrenade(const eng::ActionContext&);
  void OnAnyButtonPressed(const eng::ControlInfo& control);
  void applyManufacturerRule(const eng::DeviceInfo& device);
  void setType(ControlType type, std::string_view logLine = {});
  bool routable();   // a dead or downed player's input does nothing
  VKLPlayerInventory* inventory();
  class VKLPlayerEquipable* current();

  std::array<eng::InputAction*, 9> actions{};
  // The action asset can go before this component (a test's asset, the game's at shutdown).
  std::array<std::weak_ptr<void>, 9> actionLives{};
  eng::Subscription anyButtonSubscription;
};

}  // namespace holdout
