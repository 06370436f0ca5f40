#pragma once
// A held item for tests that need one in the hand but none of a gun's behaviour.
#include <cstdint>

#include "player/player_equipable.hpp"

namespace holdout::testing {

// A held item that does nothing but report aiming when told to.
struct FakeAimItem : VKLPlayerEquipable {
  bool aiming = false;
  std::int32_t GetShotsFired() override { return 0; }
  bool IsReloading() override { return false; }
  bool IsShooting() override { return false; }
  bool IsAiming() override { return aiming; }
  std::int32_t GetCurrentAmmo() override { return 0; }
  std::int32_t GetMaxAmmo() override { return 0; }
  void OnUse() override {}
  void OnStopUse() override {}
  void OnAlternateUse() override {}
  void OnStopAlternateUse() override {}
  void OnReload() override {}
  void OnInspect() override {}
  void InitializeReferences() override {}
  void InitializeValues() override {}
  void SoftReset() override {}
  void MarkFlags(bool) override {}
  eng::Animator* GetAnimator() override { return nullptr; }
  VKLPlayerItem* GetItemData() override { return nullptr; }
  void SetItemData(VKLPlayerItem*) override {}
  void OnChangeFireMode() override {}
};

}  // namespace holdout::testing
