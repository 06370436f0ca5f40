#pragma once
// The knife stab the player makes with whatever is in hand, without putting it away: "Melee" calls TryMelee;
// the arms play the knife, and after the wind-up a swing sounds and a short, thin sphere cast from the camera
// hits the first thing ahead through the hit contract. Points come only from what the struck zombie raises.
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "player/player_input.hpp"
#include "player/player_item.hpp"

namespace eng {
class AudioSource;
}

namespace holdout {

class VKLPlayer;

class VKLMeleeAudioData : public eng::Asset {
 public:
  std::vector<eng::AssetRef<eng::AudioClip>> swingClips;
  // One of the clips, uniformly; null when there are none.
  const eng::AudioClip* GetRandomSwingClip() const;
  static void describe(eng::Fields<VKLMeleeAudioData>& f);
};

class VKLPlayerQuickMeleeData : public VKLPlayerItem {
 public:
  float meleeDamage = 10;                 // as dealt: no player value scales it
  eng::TemplateRef meleePrefab;           // the knife, made under the melee parent; holds the swing's source
  eng::AssetRef<const VKLMeleeAudioData> meleeAudioData;
  float meleeRate = 0.5f;                 // seconds from one stab to the next
  float meleeDelay = 0.25f;               // seconds from the start of a stab to its strike

  float MeleeDamage() const { return meleeDamage; }
  const eng::TemplateRef& MeleePrefab() const { return meleePrefab; }
  const VKLMeleeAudioData* MeleeAudioData() const { return meleeAudioData.get(); }
  float MeleeRate() const { return meleeRate; }
  float MeleeDelay() const { return meleeDelay; }

  static void describe(eng::Fields<VKLPlayerQuickMeleeData>& f);
};

class VKLPlayerQuickMelee : public eng::Component, public IQuickMelee {
 public:
  static constexpr float kCastRadius = 0.05f;
  static constexpr float kReach = 1.5f;
  static constexpr float kMinPitch = 0.9f, kMaxPitch = 1.1f;

  // ---- serialized ----
  eng::Ref<VKLPlayer> player;
  eng::Ref<eng::Transform> meleeParent;
  eng::AssetRef<const VKLPlayerQuickMeleeData> quickMeleeData;
  static void describe(eng::Fields<VKLPlayerQuickMelee>& f);

  // ---- state ----
  eng::Ref<eng::AudioSource> meleeAudioSource;   // found in the knife when the component starts
  double nextMeleeTime = 0;                       // game time the next stab may start

  void TryMelee() override;
  bool CanMelee();
  // The strike itself, from the camera as it is now: a miss or a surface without a hittable does nothing.
  void Strike();

  void start() override;

 private:
  void StartMelee();
  // A task, not a routine: nothing cancels a stab once it has started.
  eng::Task MeleeStrike();
  void PlaySwing();
};

}  // namespace holdout
