/*
 * Runs the kill streak as a small state machine driven by zombie deaths and the frame update. A
 * death seen while the player owns the perk opens a streak if none is running, refills the time
 * and raises the factor; update drains the time and closes the streak at 0. Display and music
 * follow those two transitions. One instance claims a static slot, and StreakDamageFactor reads
 * the factor from that instance alone.
 */
#include "player/player_streak_manager.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/text.hpp"
#include "engine/core/time.hpp"
#include "player/player.hpp"
#include "player/player_inventory.hpp"
#include "player/player_manager.hpp"

namespace holdout {

namespace {
eng::InstanceSlot<VKLPlayerStreakManager>& streakSlot() {
  static eng::InstanceSlot<VKLPlayerStreakManager> s;
  return s;
}
}  // namespace

void VKLPlayerStreakManager::describe(eng::Fields<VKLPlayerStreakManager>& f) {
  f.field("player", &VKLPlayerStreakManager::player);
  f.field("streakUI", &VKLPlayerStreakManager::streakUI);
  f.field("canvasGroup", &VKLPlayerStreakManager::canvasGroup);
  f.field("currentStreakText", &VKLPlayerStreakManager::currentStreakText);
  f.field("streakMusic", &VKLPlayerStreakManager::streakMusic);
  f.field("currentStreakTimeLeft", &VKLPlayerStreakManager::currentStreakTimeLeft);
}

VKLPlayerStreakManager* VKLPlayerStreakManager::Instance() { return streakSlot().get(); }

void VKLPlayerStreakManager::awake() {
  if (!streakSlot().claim(*this)) {
    eng::log::warning("VKLPlayerStreakManager: '{0}' found another streak manager live; its streaks add no damage",
                      path());
    // claimed_ stays false, so destroying this instance does not release the first manager's slot.
    return;
  }
  claimed_ = true;
}

void VKLPlayerStreakManager::onDestroy() {
  if (claimed_) streakSlot().release(*this);
  claimed_ = false;
}

void VKLPlayerStreakManager::onEnable() {
  VKLGameplayEvents::OnZombieDeath.subscribe(*this, &VKLPlayerStreakManager::HandleZombieDeath);
}

void VKLPlayerStreakManager::onDisable() {
  VKLGameplayEvents::OnZombieDeath.unsubscribe(*this, &VKLPlayerStreakManager::HandleZombieDeath);
}

// Looked up on each call and not cached, so a player spawned later is found; null until there is
// one.
IPlayerHub* VKLPlayerStreakManager::StreakPlayer() const {
  if (IPlayerHub* p = player.get()) return p;
  VKLPlayerManager* manager = VKLPlayerManager::Instance();
  return manager ? manager->GetPlayer() : nullptr;
}

void VKLPlayerStreakManager::HandleZombieDeath(ZombieDeathInfo) {
  IPlayerHub* p = StreakPlayer();
  VKLPlayerInventory* inventory = p ? p->GetInventory() : nullptr;
  // The perk is tested per kill: a player who loses it in mid-streak keeps the factor until the
  // time runs out, but further kills no longer extend it.
  if (!inventory || !inventory->HasPerk(kStreakPerk)) return;
  if (!streakActive) StartStreak();
  // StartStreak does not set the time, so without this the next update would end a new streak at
  // once. At a decayRate of 0.2, a kill 2 s after the last finds 0.6 left and puts it back to 1;
  // three kills in one streak give a factor of 1.03.
  timeLeft = 1;
  damageMultiplier += kFactorPerKill;
  showFactor();
}

void VKLPlayerStreakManager::StartStreak() {
  if (eng::Transform* ui = streakUI.get()) {
    eng::tween::killAll(ui->gameObject());
    ui->setLocalScale(eng::vec3(kEntryScale));
    ui->gameObject().setActive(true);
    eng::TweenOptions entry;
    entry.ease = eng::Ease::OutBack;
    // The callback runs after this call has returned, so it holds a Ref and checks it rather than
    // keeping the raw pointer.
    eng::Ref<eng::Transform> ref(ui);
    entry.onComplete = [ref] {
      eng::Transform* t = ref.get();
      if (!t) return;
      eng::TweenOptions pulse;
      pulse.ease = eng::Ease::OutElastic;
      pulse.loop = eng::LoopMode::PingPong;
      pulse.loops = -1;
      // Each leg takes 0.25 s, so growing to 1.1 and shrinking back fills the 0.5 s period.
      eng::tween::scale(*t, eng::vec3(kPulseScale), kBeatDuration * 0.5f, std::move(pulse));
    };
    eng::tween::scale(*ui, eng::vec3(1.f), kEntrySeconds, std::move(entry));
  }
  musicFade.kill();
  if (eng::AudioSource* music = streakMusic.get()) {
    eng::Ref<eng::AudioSource> ref(music);
    musicFade = eng::tween::value(gameObject(), 0, 1, kMusicFadeSeconds, [ref](float v) {
      if (eng::AudioSource* m = ref.get()) m->setVolume(v);
    });
  }
  streakActive = true;
}

void VKLPlayerStreakManager::update() {
  if (!streakActive) return;
  timeLeft -= eng::time::dt() * decayRate;
  if (eng::ui::Image* bar = currentStreakTimeLeft.get()) bar->fillAmount = timeLeft;
  showFactor();
  if (timeLeft <= 0) EndStreak();
}

void VKLPlayerStreakManager::showFactor() {
  if (eng::ui::Text* t = currentStreakText.get()) t->setText(eng::format("{0}X DAMAGE", damageMultiplier));
}

void VKLPlayerStreakManager::EndStreak() {
  streakActive = false;
  damageMultiplier = 1;
  if (eng::Transform* ui = streakUI.get()) {
    eng::tween::killAll(ui->gameObject());
    ui->gameObject().setActive(false);
  }
  // The fade takes 10 s and a single-kill streak about 5 s, so it can still be running here. It is
  // killed before the volume is set, or its next step would raise the volume again.
  musicFade.kill();
  if (eng::AudioSource* music = streakMusic.get()) music->setVolume(0);
}

float StreakDamageFactor(const IPlayerHub* player) {
  const VKLPlayerStreakManager* manager = VKLPlayerStreakManager::Instance();
  // A null player is turned away first; otherwise it would match a StreakPlayer that is null too
  // and be given the factor.
  if (!player || !manager || !manager->isLive() || !manager->StreakActive()) return 1;
  return manager->StreakPlayer() == player ? manager->DamageMultiplier() : 1;
}

}  // namespace holdout
