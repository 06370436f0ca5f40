#pragma once
// The hitscan gun held by the player: cadence by fire mode, rays from the camera with spread, penetration
// through thin objects, hits handed to IHittable and the weapon mods, recoil, sounds, trails; magazine and
// shell-by-shell reloads, aiming, ammunition top-ups and the upgrade.
//
// The gun awards no points: a damaged zombie raises the event hub's events and the inventory pays.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/hit_effect.hpp"
#include "core/hittable.hpp"
#include "core/upgradable.hpp"
#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/routine.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "player/held_gun.hpp"
#include "player/player_equipable.hpp"
#include "weapons/gun_data.hpp"

namespace holdout {

class VKLGunVisual;
class VKLPlayerValues;
class IPlayerHub;

// One ray as the trails see it.
struct ShotInfo {
  eng::vec3 origin{0.f};      // the muzzle flash's position
  eng::vec3 direction{0, 0, 1};
  float range = 0;
  eng::RaycastHit hit;        // no collider on a miss
};

class VKLPlayerGun : public VKLPlayerEquipable, public IUpgradable, public IAmmoReceiver, public IWeaponModHolder {
 public:
  static constexpr int kMaxPenetrations = 16;       // objects one ray may pass through
  static constexpr float kExitSkin = 1e-3f;         // a continued ray starts this far past the exit point
  static constexpr float kBurstLock = 0.37f;        // a burst press within this of the last does nothing
  static constexpr float kSprintFireDelay = 0.25f;
  static constexpr float kBoltDelay = 0.45f;
  static constexpr float kShotsFiredResetDelay = 0.1f;

  // ---- serialized ----
  eng::Ref<eng::ParticleSystem> muzzleFlash, bulletCasing, bulletTracer;
  eng::Ref<eng::Animator> gunAnimator;
  std::vector<eng::Ref<eng::MeshRenderer>> gunRenderers;
  eng::Ref<eng::AudioSource> fireAudioSource;
  eng::AssetRef<VKLGunData> gunData;
  std::int32_t fireMode = 0;
  std::vector<eng::AssetRef<VKLHitEffect>> hitEffects;
  std::vector<eng::AssetRef<VKLGunVisual>> shootVisuals;
  // Where rays start and aim; none uses the camera in the player's hierarchy, else the gun itself.
  eng::Ref<eng::Transform> aimOrigin;

  // ---- the held-item contract ----
  std::int32_t GetShotsFired() override { return shotsFired; }
  bool IsReloading() override { return isReloading; }
  bool IsShooting() override { return isShooting; }
  bool IsAiming() override { return isAiming; }
  std::int32_t GetCurrentAmmo() override { return bulletsLeft; }
  std::int32_t GetMaxAmmo() override;
  void OnUse() override;
  void OnStopUse() override;
  void OnAlternateUse() override;
  void OnStopAlternateUse() override;
  void OnReload() override { TryReload(); }
  void OnInspect() override {}
  void InitializeReferences() override {}
  void InitializeValues() override;   // ammunition and cadence from the data, once
  void SoftReset() override {}
  void MarkFlags(bool value) override;
  eng::Animator* GetAnimator() override { return gunAnimator.get(); }
  VKLPlayerItem* GetItemData() override { return gunData.get(); }
  void SetItemData(VKLPlayerItem* item) override { gunData = dynamic_cast<VKLGunData*>(item); }
  void OnChangeFireMode() override;

  // ---- upgrade and ammunition ----
  bool IsUpgraded() override { return isUpgraded; }
  void Upgrade() override;
  void AddAmmo(std::int32_t amount) override;
  void FillAmmo() override;
  std::int32_t GetBulletsLeft() const { return bulletsLeft; }
  std::int32_t GetReserve() const { return reserveAmmo; }
  bool HasMod(const VKLHitEffect* mod) const override;
  void AddMod(VKLHitEffect* mod) override { hitEffects.emplace_back(mod); }

  FireMode GetCurrentFireMode();
  bool IsBlocked() const { return isBlocked; }
  bool IsCyclingAction() const { return isCyclingAction; }
  // The damage one ray deals: data damage x upgrade factor x "DamageMultiplier" x the kill streak's factor.
  float ShotDamage();

  void start() override;
  void onEnable() override;
  void onDisable() override;
  void update() override;
  void validate(eng::LoadReport& report) override;

  static void describe(eng::Fields<VKLPlayerGun>& f);

 private:
  void Shoot();
  std::optional<eng::RaycastHit> CastShot(eng::vec3 origin, eng::vec3 direction, float range);
  void ApplyHit(const eng::RaycastHit& hit);
  eng::vec3 GetSpreadDirection();
  eng::Routine BurstRoutine();
  eng::Routine BoltActionRoutine();
  eng::Routine MagazineReloadRoutine();
  eng::Routine ShellReloadRoutine();
  void ResetShotsFiredAsync();
  void PlayFireSound();
  void PlayMuzzleEffects(eng::vec3 direction);
  void PlayReloadStates();
  bool CanReload();
  void TryReload();
  void showAmmo();
  void showFireMode();
  void playOnce(const eng::AudioClip* clip, eng::AudioSource* on);

  IPlayerHub* hub();
  VKLPlayerValues* values();
  float playerValue(const char* name, float def);
  float rpmFactor();
  float reloadFactor();
  eng::Transform& aim();
  eng::QueryFilter hitFilter(const eng::Collider* ignore = nullptr);
  eng::vec3 muzzlePosition();
  void checkData() const;

  bool isShooting = false, isAiming = false, isReloading = false, isBlocked = false, isCyclingAction = false;
  bool resumeAimAfterReload = false, isUpgraded = false;
  std::int32_t shotsFired = 0;
  double nextFireTime = 0, nextBurstTime = 0, sprintFireBlockedUntil = 0;
  float currentRpm = 0;
  float penetrationMultiplier = 1;
  std::int32_t bulletsLeft = 0, reserveAmmo = 0;
  std::int32_t magazineMultiplier = 1;
  float upgradeDamageMultiplier = 1;
  eng::RoutineHandle reloadRoutine;
  bool started_ = false;
};

}  // namespace holdout
