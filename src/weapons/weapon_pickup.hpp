#pragma once
// A free item lying in the level: using it hands its item to the player's inventory, which adds it or
// replaces the item in hand when the hands are full. It keeps no state and is never used up.
#include <string>

#include "core/interactable.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/object.hpp"
#include "player/player_item.hpp"

namespace holdout {

class WeaponPickup : public eng::Component, public IInteractable {
 public:
  eng::AssetRef<VKLPlayerItem> item;   // handed over on every use; its name shows in the prompt

  void Interact(VKLPlayer& player) override;
  void OnStopInteract(VKLPlayer&) override {}
  // The probe puts this after "Press <glyph> to ", hence the leading blank.
  std::string GetInteractionText(VKLPlayer& player) override;
  std::string GetUnableToInteractText(VKLPlayer&) override { return "You can't pick up this weapon."; }
  bool IsInteractable(VKLPlayer&) override { return enabled(); }
  bool IsEnabled() override { return enabled(); }

  static void describe(eng::Fields<WeaponPickup>& f);
};

}  // namespace holdout
