#pragma once
// The weapon-mod station: sells one weapon mod for the gun in hand. Its model wears the mod's rock; paying
// starts the arms' rock smash in the mod's materials, and when the delay has passed the mod goes to the gun
// then in hand. Each gun carries a mod once, so another gun is offered it again. A station with a mod on its
// way takes no other purchase until it is delivered; a mod that finds no gun to take it at delivery (not a
// gun in hand, or one that already carries it) gives the points back.
#include <cstdint>
#include <string>

#include "core/interactable.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

namespace eng {
class MeshRenderer;
}

namespace holdout {

class VKLWeaponMod;

class HitEffectPurchaseInteractable : public eng::Component, public IInteractable {
 public:
  static constexpr const char* kCannotAffordText = "You can't afford this.";
  static constexpr const char* kOwnedText = "You already have this mod.";
  static constexpr const char* kCannotPurchaseText = "You can't purchase this mod.";
  static constexpr const char* kPendingText = "Your mod is on its way.";

  float interactionDelay = 0;       // seconds between paying and the mod landing
  float interactionRate = 0.55f;    // minimum seconds between two accepted purchases
  eng::Ref<eng::MeshRenderer> m_renderer;   // the station's model, dressed in the mod's rock

  VKLWeaponMod* HitEffectData() const { return hitEffectData.get(); }
  void SetHitEffectData(VKLWeaponMod* mod) { hitEffectData = mod; }

  // ---- IInteractable ----
  void Interact(VKLPlayer& player) override;
  void OnStopInteract(VKLPlayer&) override {}
  std::string GetInteractionText(VKLPlayer& player) override;
  std::string GetUnableToInteractText(VKLPlayer& player) override;
  bool IsInteractable(VKLPlayer& player) override;
  bool IsEnabled() override { return enabled(); }

  // Starts the delivery of a mod: the rock smash, the delay, then the mod on the gun in hand.
  void DelayedInteract(VKLPlayer& player);

  bool IsModPending() const { return modPending; }

  void start() override;
  static void describe(eng::Fields<HitEffectPurchaseInteractable>& f);

 private:
  struct Situation {
    bool owned = false;
    bool affordable = false;
  };
  Situation situationOf(VKLPlayer& player) const;
  void deliver(VKLPlayer& player, std::int32_t paid);
  eng::Task DelayedInteractTask(eng::Ref<VKLPlayer> player, std::int32_t paid);

  eng::AssetRef<VKLWeaponMod> hitEffectData;
  bool modPending = false;          // paid for, not yet delivered
  double nextInteractionTime = 0;
};

}  // namespace holdout
