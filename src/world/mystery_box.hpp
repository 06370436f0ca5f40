#pragma once
// The mystery box: a paid draw of a random gun. The lid opens and gun models flicker on the weapon holder
// for five seconds while it rises; then one gun, drawn from the list, waits to be taken for free until the
// box has closed again. Taking it closes the box in a second.
//
// A box whose gun list is empty, or lists a gun without a world model, has nothing to show or give: it is
// reported at load and never takes a purchase.
#include <cstdint>
#include <string>
#include <vector>

#include "core/interactable.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/tween/tween.hpp"
#include "weapons/gun_data.hpp"

namespace holdout {

class MysteryBoxInteractable : public eng::Component, public IInteractable {
 public:
  static constexpr float kCycleSeconds = 5;        // how long the models flicker before the prize shows
  static constexpr float kSwapInterval = 0.25f;    // seconds between two flickered models
  static constexpr float kLidOpenSeconds = 1;
  static constexpr float kRaisedY = 1;             // local height the holder rises to during a draw
  static constexpr float kTakeCloseSeconds = 1;    // the box closes this fast once the gun is taken
  static constexpr const char* kCyclingText = "Cycling guns...";
  static constexpr const char* kResettingText = "Resetting...";
  static constexpr const char* kBusyText = "Can't purchase a weapon right now.";

  std::int32_t cost = 950;
  std::vector<eng::AssetRef<VKLGunData>> availableGuns;
  std::int32_t despawnDuration = 10;               // seconds on offer before closing, and the closing itself
  float startY = 0;                                // the holder's local height at rest
  eng::Ref<eng::Transform> mysteryBoxLid;
  eng::vec3 mysteryBoxOpenRotation{0.f};           // the lid's local Euler angles when open; closed is zero
  eng::Ref<eng::Transform> weaponHolder;

  // ---- IInteractable ----
  void Interact(VKLPlayer& player) override;
  void OnStopInteract(VKLPlayer&) override {}
  std::string GetInteractionText(VKLPlayer& player) override;
  std::string GetUnableToInteractText(VKLPlayer& player) override;
  bool IsInteractable(VKLPlayer& player) override;
  bool IsEnabled() override { return enabled(); }

  bool IsCycling() const { return isCycling; }
  bool IsWeaponReady() const { return isWeaponReady; }
  bool IsResetting() const { return isResetting; }
  VKLGunData* SelectedGun() const { return selectedGun.get(); }
  // False when the gun list cannot serve a draw (see the top of this file).
  bool HasUsableGuns() const { return gunsUsable; }

  void awake() override;
  void validate(eng::LoadReport& r) override;
  static void describe(eng::Fields<MysteryBoxInteractable>& f);

 private:
  // A model the box spawned, with the spawn it was made for: a later life of a pooled object is not ours.
  struct ShownModel {
    eng::Ref<eng::GameObject> object;
    std::uint32_t generation = 0;
  };

  std::int32_t Price() const { return isWeaponReady ? 0 : cost; }
  // What is wrong with the gun list, or empty when every draw can be served.
  std::string GunListProblem() const;
  eng::Routine CycleRoutine();
  void FinishReset() { isResetting = false; }
  void TakeGun(VKLPlayer& player);
  // Kills the lid's and the holder's running tweens, then moves both to their targets.
  void TweenLidAndHolder(eng::vec3 lidEuler, float lidSeconds, float holderY, float holderSeconds);
  ShownModel ShowModel(const VKLGunData& gun);
  static void Hide(ShownModel& model);
  VKLGunData* DrawGun() const;

  bool isCycling = false;
  bool isWeaponReady = false;
  bool isResetting = false;
  eng::AssetRef<VKLGunData> selectedGun;
  bool gunsUsable = false;
  bool reportedAtLoad = false;
  eng::RoutineHandle cycle;
  eng::TweenHandle lidTween;
  eng::TweenHandle holderTween;
  ShownModel spawnedCycleGunWorldModel;
  ShownModel selectedGunWorldModel;
};

}  // namespace holdout
