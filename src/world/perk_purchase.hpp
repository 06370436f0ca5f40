#pragma once
// The perk machine: sells its one perk, once per player. Paying starts the arms' injection; when the
// machine's delay has passed the HUD's vignette pulses and the perk is applied (values, sound, icon, the
// inventory's list). A machine with a perk on its way takes no other purchase until it is delivered, so a
// second press during the delay neither pays again nor lists the perk twice.
#include <cstdint>
#include <string>

#include "core/interactable.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

namespace holdout {

class VKLPerkData;

class PerkPurchaseInteractable : public eng::Component, public IInteractable {
 public:
  static constexpr const char* kOwnedText = "You already have this perk.";
  static constexpr const char* kCannotPurchaseText = "You can't purchase this perk.";
  static constexpr const char* kPendingText = "Your perk is on its way.";

  float interactionDelay = 0;       // seconds between paying and the perk landing
  float interactionRate = 0.55f;    // minimum seconds between two accepted purchases

  VKLPerkData* PerkData() const { return perkData.get(); }
  void SetPerkData(VKLPerkData* data) { perkData = data; }

  // ---- IInteractable ----
  void Interact(VKLPlayer& player) override;
  void OnStopInteract(VKLPlayer&) override {}
  std::string GetInteractionText(VKLPlayer& player) override;
  std::string GetUnableToInteractText(VKLPlayer& player) override;
  bool IsInteractable(VKLPlayer& player) override;
  bool IsEnabled() override { return enabled(); }

  // Starts the delivery of a paid perk: the injection, the delay, the vignette, then the perk.
  void DelayedInteract(VKLPlayer& player);

  bool IsPerkPending() const { return perkPending; }

  static void describe(eng::Fields<PerkPurchaseInteractable>& f);

 private:
  struct Situation {
    bool owned = false;
    bool affordable = false;
  };
  Situation situationOf(VKLPlayer& player) const;
  std::string affordText() const;   // "You can't afford this. ($2500)"
  void deliver(VKLPlayer& player, std::int32_t paid);
  eng::Task DelayedInteractTask(eng::Ref<VKLPlayer> player, std::int32_t paid);

  eng::AssetRef<VKLPerkData> perkData;
  bool perkPending = false;         // paid for, not yet delivered
  double nextInteractionTime = 0;
};

}  // namespace holdout
