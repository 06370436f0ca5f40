#pragma once
// The upgrade station: once powered, it upgrades the gun in hand for a fixed price, after a short delay
// with the arms' upgrade animation. A station with an upgrade on its way takes no other use until that
// upgrade is delivered; an upgrade that finds nothing to take it at delivery gives the points back.
#include <cstdint>
#include <string>

#include "core/interactable.hpp"
#include "core/powerable.hpp"
#include "engine/core/event_list.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

namespace holdout {

class IUpgradable;

class UpgradeWeaponPurchaseInteractable : public eng::Component, public IInteractable, public IPowerable {
 public:
  static constexpr const char* kNeedsPowerText = "You need to power this first.";
  static constexpr const char* kAlreadyUpgradedText = "Your weapon is already upgraded.";
  static constexpr const char* kCannotUpgradeText = "You can't upgrade this weapon.";
  static constexpr const char* kUpgradingText = "Your weapon is being upgraded.";

  float interactionDelay = 0;       // seconds between the paid use and the upgrade
  float interactionRate = 0.55f;    // minimum seconds between two accepted uses
  std::int32_t cost = 5000;
  eng::EventList OnInteract;        // just before the upgrade is applied
  eng::EventList OnPowered;

  // ---- IInteractable ----
  void Interact(VKLPlayer& player) override;
  void OnStopInteract(VKLPlayer&) override {}
  // Both texts are the same: the first reason that applies, else the offer.
  std::string GetInteractionText(VKLPlayer& player) override;
  std::string GetUnableToInteractText(VKLPlayer& player) override { return GetInteractionText(player); }
  bool IsInteractable(VKLPlayer& player) override;
  bool IsEnabled() override { return enabled(); }

  // ---- IPowerable ----
  void Power() override;

  // Starts the delivery of a paid upgrade: the animation, the delay, then the upgrade.
  void DelayedInteract(VKLPlayer& player);

  bool IsPowered() const { return isPowered; }
  bool IsUpgradePending() const { return upgradePending; }

  static void describe(eng::Fields<UpgradeWeaponPurchaseInteractable>& f);

 private:
  eng::Task DelayedInteractTask(eng::Ref<VKLPlayer> player, std::int32_t paid);
  static IUpgradable* upgradableOf(VKLPlayer& player);

  bool isPowered = false;
  bool upgradePending = false;   // paid for, not yet delivered
  std::int32_t paidForNext = 0;  // the price Interact just took, handed to the delivery it starts
  double nextInteractionTime = 0;
};

}  // namespace holdout
