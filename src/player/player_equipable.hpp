#pragma once
// The held-item contract: the inventory, input, arms, look, movement, interaction probe and stations talk
// to the item in the player's hands only through it. Input reaches the item through OnUse to OnReload and
// OnChangeFireMode; state is read through GetShotsFired to GetMaxAmmo, GetAnimator and GetItemData.
//
// The inventory creates an item's object from its definition, then calls InitializeReferences,
// InitializeValues and SoftReset, in that order; SoftReset again whenever the item becomes current.
#include <cstdint>

#include "core/forward.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"

namespace eng {
class Animator;
class AudioSource;
}  // namespace eng

namespace holdout {

class VKLPlayerItem;
class ItemAnimationDataBehaviour;

class VKLPlayerEquipable : public eng::Component {
 public:
  virtual std::int32_t GetShotsFired() = 0;   // since the primary use began
  virtual bool IsReloading() = 0;
  virtual bool IsShooting() = 0;              // primary use held and firing allowed
  virtual bool IsAiming() = 0;                // secondary use held
  virtual std::int32_t GetCurrentAmmo() = 0;  // rounds ready
  virtual std::int32_t GetMaxAmmo() = 0;      // capacity of GetCurrentAmmo
  virtual void OnUse() = 0;
  virtual void OnStopUse() = 0;
  virtual void OnAlternateUse() = 0;
  virtual void OnStopAlternateUse() = 0;
  virtual void OnReload() = 0;
  virtual void OnInspect() = 0;
  virtual void InitializeReferences() = 0;
  virtual void InitializeValues() = 0;
  virtual void SoftReset() = 0;               // back to a ready state
  virtual void MarkFlags(bool value) = 0;     // every transient action flag at once
  virtual eng::Animator* GetAnimator() = 0;   // the item's own animator, not the arms'
  virtual VKLPlayerItem* GetItemData() = 0;
  virtual void SetItemData(VKLPlayerItem* item) = 0;
  virtual void OnChangeFireMode() = 0;

  // The animation data on the item's own object, looked up on first need and kept once found; none looks
  // again on the next call.
  ItemAnimationDataBehaviour* GetEquipableAnimationData();

 protected:
  eng::Ref<ItemAnimationDataBehaviour> equipableAnimationData;
  eng::Ref<VKLPlayer> player;                 // the hub on the item's root; set by the implementation
  eng::Ref<eng::AudioSource> audioSource;     // on the item's own object; set by the implementation
};

}  // namespace holdout
