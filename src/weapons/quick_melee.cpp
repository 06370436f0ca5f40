/*
 * Turns a press into one stab: TryMelee asks CanMelee, StartMelee sets the next allowed time and
 * plays the arms, and the MeleeStrike task waits, then sounds the swing and strikes. The knife is
 * made once in start, and its audio source is kept for the later swings. Damage goes out through
 * IHittable, so this code needs no knowledge of what it struck.
 */
#include "weapons/quick_melee.hpp"

#include "core/hittable.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/scene/template.hpp"
#include "player/player.hpp"
#include "weapons/player_viewmodel_animator.hpp"
#include "weapons/quick_action.hpp"

namespace holdout {

void VKLMeleeAudioData::describe(eng::Fields<VKLMeleeAudioData>& f) {
  f.field("swingClips", &VKLMeleeAudioData::swingClips);
}

const eng::AudioClip* VKLMeleeAudioData::GetRandomSwingClip() const {
  if (swingClips.empty()) return nullptr;
  // This relies on range leaving out its upper end: three clips need an index from 0 to 2. The
  // empty list has to be caught first, as it has no valid index.
  return swingClips[static_cast<std::size_t>(eng::random().range(0, static_cast<int>(swingClips.size())))].get();
}

void VKLPlayerQuickMeleeData::describe(eng::Fields<VKLPlayerQuickMeleeData>& f) {
  VKLPlayerItem::describe(f);
  f.field("meleeDamage", &VKLPlayerQuickMeleeData::meleeDamage).min(0);
  f.field("meleePrefab", &VKLPlayerQuickMeleeData::meleePrefab);
  f.field("meleeAudioData", &VKLPlayerQuickMeleeData::meleeAudioData);
  f.field("meleeRate", &VKLPlayerQuickMeleeData::meleeRate).min(0);
  f.field("meleeDelay", &VKLPlayerQuickMeleeData::meleeDelay).min(0);
}

void VKLPlayerQuickMelee::describe(eng::Fields<VKLPlayerQuickMelee>& f) {
  f.field("player", &VKLPlayerQuickMelee::player);
  f.field("meleeParent", &VKLPlayerQuickMelee::meleeParent);
  f.field("quickMeleeData", &VKLPlayerQuickMelee::quickMeleeData);
}

void VKLPlayerQuickMelee::start() {
  const VKLPlayerQuickMeleeData* data = quickMeleeData.get();
  const eng::Template* knife = data ? data->MeleePrefab().get() : nullptr;
  // Without a prefab no knife is made and the audio source stays null; stabs still strike, but
  // without a sound.
  if (!knife) return;
  eng::GameObject& made = eng::instantiate(*knife, meleeParent.get());
  meleeAudioSource = made.getComponentInChildren<eng::AudioSource>(true);
}

void VKLPlayerQuickMelee::TryMelee() {
  if (CanMelee()) StartMelee();
}

bool VKLPlayerQuickMelee::CanMelee() {
  VKLPlayer* hub = player.get();
  if (!hub || !quickMeleeData) {
    eng::log::warnOnce("VKLPlayerQuickMelee.refs", "{0}", VKLPlayer::kMissingPartsLine);
    return false;
  }
  if (!QuickActionAllowed(*hub)) return false;
  return eng::time::now() >= nextMeleeTime;
}

void VKLPlayerQuickMelee::StartMelee() {
  // Counted from the press, not from the strike: with the default rate and delay, a stab started
  // at 10.0 strikes at 10.25 and the next may start at 10.5.
  nextMeleeTime = eng::time::now() + quickMeleeData->MeleeRate();
  if (auto* arms = dynamic_cast<VKLPlayerViewmodelAnimator*>(player->GetPCHAnimator())) arms->PlayMelee();
  eng::runTask(MeleeStrike(), gameObject());
}

eng::Task VKLPlayerQuickMelee::MeleeStrike() {
  co_await eng::delay(quickMeleeData ? quickMeleeData->MeleeDelay() : 0.f);
  // The swing sounds before the cast and whatever its outcome, so a miss is heard too.
  PlaySwing();
  Strike();
}

// A knife without a source or a data set without clips only goes silent: the stab still lands.
void VKLPlayerQuickMelee::PlaySwing() {
  const VKLMeleeAudioData* audio = quickMeleeData ? quickMeleeData->MeleeAudioData() : nullptr;
  const eng::AudioClip* clip = audio ? audio->GetRandomSwingClip() : nullptr;
  eng::AudioSource* source = meleeAudioSource.get();
  // When both are missing, the message names the source.
  if (!source || !clip) {
    eng::log::warnOnce("VKLPlayerQuickMelee.swing", "VKLPlayerQuickMelee: '{0}' has no swing sound to play ({1})",
                       path(), source ? "no swing clip" : "the knife has no audio source");
    return;
  }
  source->setPitch(eng::random().range(kMinPitch, kMaxPitch));
  source->playOneShot(*clip);
}

void VKLPlayerQuickMelee::Strike() {
  VKLPlayer* hub = player.get();
  // Checked again although CanMelee did so: the delay lies between the two, and Strike is public
  // and can be called without that test.
  eng::Transform* cam = hub ? hub->GetFPCam() : nullptr;
  if (!cam) {
    eng::log::warnOnce("VKLPlayerQuickMelee.refs", "{0}", VKLPlayer::kMissingPartsLine);
    return;
  }
  const eng::vec3 origin = cam->position();
  eng::QueryFilter filter;
  // The cast starts inside the player: nothing of the player's own may stop the knife.
  filter.ignoreRoot = &hub->transform().root().gameObject();
  const auto hit = eng::physics::sphereCast(origin, kCastRadius, cam->forward(), kReach, filter);
  // One cast result is used and no second cast follows, so a surface without an IHittable ends the
  // stab even with a target right behind it.
  if (!hit || !hit->collider) return;
  IHittable* hittable = hit->collider->gameObject().getComponent<IHittable>();
  if (!hittable) return;
  HitInfo info;
  info.raycastHit = *hit;
  info.origin = origin;
  // If the data is gone by now, the hit is still delivered, with 0 damage.
  info.damage = quickMeleeData ? quickMeleeData->MeleeDamage() : 0.f;
  info.showImpact = true;
  info.reportLimbHit = false;
  hittable->Hit(info);
}

}  // namespace holdout
