#pragma once
// The player hub, on the root of the player object: every part of the player (inventory, camera, arms,
// named values, movement, vitals, input, audio, view offset, arm kinematics, audio profile) is reached
// through it. It is also what zombies chase and hurt (IAITarget).
//
// The references are set in the player template; a missing one reads null and the calls that need it are
// skipped. The manager hands the spawn record to Initialize after instantiating the player and before any
// of its components start.
#include <cstdint>
#include <string>

#include "core/ai_target.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/settings/setting_row.hpp"
#include "engine/audio/audio_source.hpp"
#include "player/arms_animator.hpp"
#include "player/player_audio_profile.hpp"
#include "player/player_hub.hpp"
#include "player/player_input.hpp"
#include "player/player_inventory.hpp"
#include "player/player_item.hpp"
#include "player/player_movement.hpp"
#include "player/player_values.hpp"
#include "player/player_vitals.hpp"
#include "player/transform_override.hpp"

namespace holdout {

// What the manager hands the new player.
struct PlayerSpawnInfo {
  PlayerSpawnInfo() = default;
  PlayerSpawnInfo(eng::vec3 pos, eng::quat rot, VKLPlayerItem* item, std::int32_t points)
      : position(pos), rotation(rot), startingPoints(points), startingItem(item) {}

  eng::vec3 position{0.f};
  eng::quat rotation{1.f, 0.f, 0.f, 0.f};   // looks along the spawn point's forward axis
  std::int32_t startingPoints = 0;
  VKLPlayerItem* startingItem = nullptr;    // a data asset: lives for the whole program
};

class VKLPlayer : public eng::Component, public IPlayerHub, public IAITarget {
 public:
  static constexpr const char* kMissingPartsLine = "ReferenceError: One or more references are missing.";

  // ---- the parts; null when not set ----
  VKLPlayerInventory* GetInventory() override { return inventory.get(); }
  eng::Transform* GetFPCam() { return fpCam.get(); }
  IArmsAnimator* GetPCHAnimator() override { return pchAnimator.get(); }
  VKLPlayerValues* GetPlayerValues() override { return playerValues.get(); }
  VKLPlayerCharacter* GetPlayerCharacter() override { return playerCharacter.get(); }
  VKLPlayerVitals* GetPlayerVitals() override { return playerVitals.get(); }
  VKLPlayerInput* GetInput() { return playerInput.get(); }
  // The arm kinematics come back as a plain component; the weapons' arms narrow it.
  eng::AudioSource* GetAudioSource() { return playerAudioSource.get(); }
  eng::Component* GetCharacterKinematics() { return characterKinematics.get(); }
  TransformOverride* GetTransformOverride() { return playerTransformOverride.get(); }
  const VKLPlayerAudioProfile* AudioProfile() const { return audioProfile.get(); }

  // Starting item into the inventory, then the starting points through its award path (scaled by
  // "PointsMultiplier", shown on the HUD). Position and rotation are the manager's business.
  void Initialize(const PlayerSpawnInfo& info);
  void SetOverride(eng::vec3 offset) override;
  std::string GetUsername() override;
  void PlayDeathSound() override;

  // ---- IAITarget ----
  void OnTargeted() override {}
  void OnUntargeted() override {}
  // Alive: one damage sound, then the damage through the vitals. At 0 health nothing, not even the sound.
  void Damage(AIDamageInfo info) override;
  bool IsValid() override;             // health above 0, and not suspended
  eng::vec3 GetPosition() override;    // the movement character's position

  // A suspended player is out of play for a while (a level's timed disable): zombies neither pick nor hurt
  // it. Whoever suspends it switches its input, body and looks off and back on.
  void SetSuspended(bool suspended) { suspended_ = suspended; }
  bool IsSuspended() const { return suspended_; }

  // For players built in code (tests).
  void SetParts(VKLPlayerInventory* inv, VKLPlayerValues* values, VKLPlayerCharacter* character,
                VKLPlayerVitals* vitals, eng::AudioSource* audio, const VKLPlayerAudioProfile* profile);

  void awake() override;

  static void describe(eng::Fields<VKLPlayer>& f);

 private:
  eng::Ref<eng::SettingsProvider> settingsProvider;   // kept for the settings rows; the hub reads none
  eng::Ref<VKLPlayerInventory> inventory;
  eng::Ref<eng::Transform> fpCam;
  eng::Ref<IArmsAnimator> pchAnimator;
  eng::Ref<VKLPlayerValues> playerValues;
  eng::Ref<VKLPlayerCharacter> playerCharacter;
  eng::Ref<VKLPlayerVitals> playerVitals;
  eng::Ref<VKLPlayerInput> playerInput;
  eng::Ref<eng::AudioSource> playerAudioSource;
  eng::Ref<TransformOverride> playerTransformOverride;
  eng::Ref<eng::Component> characterKinematics;
  eng::AssetRef<const VKLPlayerAudioProfile> audioProfile;
  bool suspended_ = false;
};

}  // namespace holdout
