/*
 * Implements the hub through which the rest of the game reaches one player. On waking, it searches
 * the player's hierarchy for parts whose references are still empty; the spawn record then goes to
 * the inventory. Incoming damage passes through the hub to the vitals, and a missing part costs
 * only the feature that needs it.
 */
#include "player/player.hpp"

#include "core/user_name.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"

namespace holdout {

void VKLPlayer::describe(eng::Fields<VKLPlayer>& f) {
  f.field("settingsProvider", &VKLPlayer::settingsProvider);
  f.field("inventory", &VKLPlayer::inventory);
  f.field("fpCam", &VKLPlayer::fpCam);
  f.field("pchAnimator", &VKLPlayer::pchAnimator);
  f.field("playerValues", &VKLPlayer::playerValues);
  f.field("playerCharacter", &VKLPlayer::playerCharacter);
  f.field("playerVitals", &VKLPlayer::playerVitals);
  f.field("playerInput", &VKLPlayer::playerInput);
  f.field("playerAudioSource", &VKLPlayer::playerAudioSource);
  f.field("playerTransformOverride", &VKLPlayer::playerTransformOverride);
  f.field("characterKinematics", &VKLPlayer::characterKinematics);
  f.field("audioProfile", &VKLPlayer::audioProfile);
}

namespace {
// Searches from the hierarchy's root, inactive objects included, and only when the reference is
// empty, so a part set beforehand is never replaced. When nothing is found the reference stays
// null.
template <class T>
void fillFromHierarchy(eng::Ref<T>& ref, const eng::Component& from) {
  if (!ref) ref = eng::Ref<T>(FindInPlayer<T>(from));
}
}  // namespace

// The camera, input, arm kinematics, settings provider and audio profile are not searched for;
// unset, they stay null.
void VKLPlayer::awake() {
  // The template sets every reference; a player assembled another way still finds its own parts.
  fillFromHierarchy(inventory, *this);
  fillFromHierarchy(playerValues, *this);
  fillFromHierarchy(playerCharacter, *this);
  fillFromHierarchy(playerVitals, *this);
  fillFromHierarchy(playerAudioSource, *this);
  fillFromHierarchy(playerTransformOverride, *this);
  fillFromHierarchy(pchAnimator, *this);
}

// Overwrites all six references, null arguments included. A null part other than the audio profile
// is looked up again if awake runs afterwards.
void VKLPlayer::SetParts(VKLPlayerInventory* inv, VKLPlayerValues* values, VKLPlayerCharacter* character,
                         VKLPlayerVitals* vitals, eng::AudioSource* audio, const VKLPlayerAudioProfile* profile) {
  inventory = inv;
  playerValues = values;
  playerCharacter = character;
  playerVitals = vitals;
  playerAudioSource = audio;
  audioProfile = eng::AssetRef<const VKLPlayerAudioProfile>(profile);
}

void VKLPlayer::Initialize(const PlayerSpawnInfo& info) {
  VKLPlayerInventory* inv = inventory.get();
  if (!inv) {
    eng::log::error("VKLPlayer: '{0}' has no inventory; the starting item and {1} points are lost", path(),
                    info.startingPoints);
    return;
  }
  inv->SetStartingItem(info.startingItem);
  inv->AddPoints(info.startingPoints);
}

void VKLPlayer::SetOverride(eng::vec3 offset) {
  if (TransformOverride* o = playerTransformOverride.get()) o->SetExtraOffset(offset);
  else eng::log::warnOnce("VKLPlayer.noOverride:" + path(), "VKLPlayer: '{0}' has no view offset override", path());
}

std::string VKLPlayer::GetUsername() { return CurrentUsername(); }

void VKLPlayer::PlayDeathSound() {
  const VKLPlayerAudioProfile* profile = audioProfile.get();
  eng::AudioSource* source = playerAudioSource.get();
  if (!profile || !source) {
    eng::log::warnOnce("VKLPlayer.noDeathSound:" + path(),
                       "VKLPlayer: '{0}' has no audio profile or audio source; the death is silent", path());
    return;
  }
  profile->PlayDeathSound(*source);
}

// The sound comes before the health loss, so a killing hit is heard as well: at 20 health, a hit
// of 50 plays one damage sound, then passes 50 to RemoveHealth.
void VKLPlayer::Damage(AIDamageInfo info) {
  VKLPlayerVitals* vitals = playerVitals.get();
  if (!vitals) {
    eng::log::warnOnce("VKLPlayer.noVitals:" + path(), "VKLPlayer: '{0}' {1}", path(), kMissingPartsLine);
    return;
  }
  // Dead, downed or suspended: no sound, no damage.
  if (!vitals->Health().IsAlive() || suspended_) return;
  // Missing audio only mutes the hit; the damage below still applies.
  const VKLPlayerAudioProfile* profile = audioProfile.get();
  if (eng::AudioSource* source = playerAudioSource.get(); profile && source) profile->PlayDamageSound(*source);
  vitals->RemoveHealth(info.damage);
}

// Applies the same test as Damage, so a target reported valid is one that can be hurt. Without
// vitals it is never valid.
bool VKLPlayer::IsValid() {
  VKLPlayerVitals* vitals = playerVitals.get();
  return vitals && vitals->Health().IsAlive() && !suspended_;
}

// Falls back to the hub's own transform when there is no movement character.
eng::vec3 VKLPlayer::GetPosition() {
  if (VKLPlayerCharacter* c = playerCharacter.get()) return c->transform().position();
  return transform().position();
}

}  // namespace holdout
