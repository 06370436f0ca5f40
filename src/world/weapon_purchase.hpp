#pragma once
// The wall-weapon station: sells one gun for its price, and to a player who has that gun in hand, three
// magazines of ammunition for its ammunition price. Its outline, on a child next to a renderer, picks the
// gun's picture from the outline atlas.
#include <cstdint>
#include <string>

#include "core/interactable.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/object.hpp"
#include "weapons/gun_data.hpp"

namespace holdout {

class VKLPlayerInventory;

class WeaponPurchaseInteractable : public eng::Component, public IInteractable {
 public:
  static constexpr float kPurchaseRate = 0.5f;          // minimum seconds between two accepted purchases
  static constexpr std::int32_t kMagazinesPerPurchase = 3;
  static constexpr const char* kCannotPurchaseText = "You can't purchase this weapon.";

  eng::AssetRef<VKLGunData> weapon;

  // Three magazines of the gun, saturated.
  static std::int32_t RoundsPerPurchase(const VKLGunData& gun);

  VKLGunData* GunData() const { return weapon.get(); }
  void SetGunData(VKLGunData* data) { weapon = data; }

  // ---- IInteractable ----
  void Interact(VKLPlayer& player) override;
  void OnStopInteract(VKLPlayer&) override {}
  std::string GetInteractionText(VKLPlayer& player) override;
  std::string GetUnableToInteractText(VKLPlayer& player) override;
  bool IsInteractable(VKLPlayer& player) override;
  bool IsEnabled() override { return enabled(); }

  static void describe(eng::Fields<WeaponPurchaseInteractable>& f);

 private:
  // What the player's situation is at this station. A gun whose add is still holstering counts as owned
  // and not yet in hand, so it cannot be bought a second time in the meantime.
  struct Situation {
    bool owned = false;
    bool inHand = false;
    std::int32_t price = 0;
  };
  Situation situationOf(VKLPlayer& player) const;
  std::string affordText() const;   // "You can't afford this. (Weapon Cost $1500) (Ammo Cost $750)"

  double nextPurchaseTime = 0;
};

// Sets the outline atlas cell ("_Index") of the renderer on its own object to the station's gun, once,
// when it starts.
class WeaponPurchaseOutline : public eng::Component {
 public:
  void start() override;
  static void describe(eng::Fields<WeaponPurchaseOutline>&) {}
};

}  // namespace holdout
