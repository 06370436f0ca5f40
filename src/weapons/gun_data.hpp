#pragma once
// A gun's definition: damage, cadence, recoil, spread, range and penetration, feeding and reloading,
// prices, sounds, the upgraded look and the camera shake. Read by the gun, the inventory, the arms and the
// stations; never written at run time except the two setters at the end.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/layers.hpp"
#include "engine/core/math.hpp"
#include "engine/render/camera_effects.hpp"
#include "engine/render/material.hpp"
#include "engine/tween/ease.hpp"
#include "player/player_item.hpp"

namespace holdout {

enum class FireMode : std::int32_t { SemiAuto = 0, FullAuto = 1, Burst = 2 };
enum class Mechanism : std::int32_t { Normal = 0, BoltAction = 1 };
enum class ReloadMechanism : std::int32_t { Normal = 0, Chamber = 1 };

const char* FireModeName(FireMode mode);   // "SemiAuto", "FullAuto", "Burst"

// Half-widths of the uniform offset added to the camera's forward axis, per world axis.
struct SpreadSettings {
  eng::vec3 spread{0.025f, 0.025f, 0.025f};
  static void describe(eng::Fields<SpreadSettings>& f);
};

class VKLGunAudioData : public eng::Asset {
 public:
  eng::AssetRef<eng::AudioClip> upgradedShootSound, dryFireSound, shootSound, equipSound, unequipSound,
      reloadSound, fullReloadSound, openSound, insertSound, closeSound, chamberSound;
  static void describe(eng::Fields<VKLGunAudioData>& f);
};

class VKLGunVisualData : public eng::Asset {
 public:
  eng::AssetRef<eng::Material> upgradedGunMaterial;
  const eng::Material* UpgradedGunMaterial() const { return upgradedGunMaterial.get(); }
  static void describe(eng::Fields<VKLGunVisualData>& f);
};

class VKLGunData : public VKLPlayerItem {
 public:
  float damage = 10;
  float reloadSpeed = 1;              // reload durations divide by it; play rate and pitch multiply
  float rpm = 0;                      // must be set: validate() falls back to kFallbackRpm
  eng::vec2 recoilAmount{0.f};        // x yaw, y pitch; scaled by 0.1 when applied
  float recoilSpeed = 0.1f;
  eng::Ease recoilEaseType = eng::Ease::InOutSine;
  float penetrationAmount = 0;        // depth in world units at the first surface
  SpreadSettings hipSpread, aimSpread;
  float range = 0;
  std::int32_t magazineSize = 0;
  std::int32_t startingReserve = 0;
  float reloadTime = 0, fullReloadTime = 0, insertTime = 0, openTime = 0, closeTime = 0, chamberTime = 0;
  std::vector<FireMode> fireModes;    // at least one: validate() adds SemiAuto to an empty list
  Mechanism mechanism = Mechanism::Normal;
  ReloadMechanism reloadMechanism = ReloadMechanism::Normal;
  eng::LayerMask hitLayer = 0;        // empty hits nothing
  bool allowAimedReload = true;
  bool allowChamberedRound = true;
  std::int32_t rayCount = 1;
  std::int32_t burstCount = 3;
  std::int32_t cost = 1500;
  std::int32_t ammoCost = 500;
  std::int32_t upgradedAmmoCost = 750;
  eng::vec3 extraOffset{0.f};
  float movementSpeedMultiplier = 1;  // carried for the movement; nothing reads it yet
  eng::AssetRef<eng::AudioClip> fireSound;
  eng::AssetRef<VKLGunAudioData> wepAudioData;
  eng::AssetRef<VKLGunVisualData> wepVisualData;
  eng::AssetRef<eng::ShakePreset> shakePreset;
  eng::TemplateRef gunWorldModel;
  std::int32_t gunOutlineArrayIndex = 0;

  static constexpr float kFallbackRpm = 600;

  float Damage() const { return damage; }
  float ReloadSpeed() const { return reloadSpeed; }
  float RPM() const { return rpm; }
  float Range() const { return range; }
  std::int32_t MagazineSize() const { return magazineSize; }
  std::int32_t StartingReserve() const { return startingReserve; }
  std::int32_t Cost() const { return cost; }
  std::int32_t AmmoCost() const { return ammoCost; }
  float UpgradedAmmoCost() const { return static_cast<float>(upgradedAmmoCost); }
  const eng::AudioClip* FireSound() const { return fireSound.get(); }
  VKLGunAudioData* WEPAudioData() const { return wepAudioData.get(); }
  VKLGunVisualData* WEPVisualData() const { return wepVisualData.get(); }
  const eng::Template* GunWorldModel() const { return gunWorldModel.get(); }
  void GunWorldModel(eng::TemplateRef t) { gunWorldModel = t; }
  std::int32_t GunOutlineArrayIndex() const { return gunOutlineArrayIndex; }
  void GunOutlineArrayIndex(std::int32_t i) { gunOutlineArrayIndex = i; }

  // The shot sound: fireSound, else the audio data's shootSound; null when neither is set.
  const eng::AudioClip* ShotClip() const;

  std::optional<eng::vec3> GetViewOffset() const override { return extraOffset; }

  void validate(eng::LoadReport& report) override;
  static void describe(eng::Fields<VKLGunData>& f);
};

}  // namespace holdout
