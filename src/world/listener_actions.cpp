/*
 * Carries out the effects a level can attach to an interactable, each acting on the player passed
 * to OnInteracted. Most fetch one part of the player and do nothing if that part or their own
 * asset is absent. DisablePlayer instead hands over to PlayerSuspension, a component on the
 * player's object that outlives the single call. It records what it switched off, waits in a task
 * and then restores just that, so a suspension must go through Suspend and end in Resume.
 */
#include "world/listener_actions.hpp"

#include <algorithm>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/log.hpp"
#include "engine/core/text.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "player/player.hpp"
#include "player/player_equipable.hpp"
#include "player/player_input.hpp"
#include "player/player_interaction.hpp"
#include "player/player_inventory.hpp"
#include "player/player_movement.hpp"
#include "player/player_values.hpp"

namespace holdout {

// ---- PlayPlayerSound ----

void PlayPlayerSound::describe(eng::Fields<PlayPlayerSound>& f) { f.field("soundToPlay", &PlayPlayerSound::soundToPlay); }

void PlayPlayerSound::validate(eng::LoadReport& r) {
  if (!soundToPlay) r.error("soundToPlay", "not set: the listener plays nothing");
}

void PlayPlayerSound::OnInteracted(VKLPlayer& player) {
  const eng::AudioClip* clip = soundToPlay.get();
  eng::AudioSource* source = player.GetAudioSource();
  if (clip && source) source->playOneShot(*clip);
}

// ---- DisablePlayer ----

void DisablePlayer::describe(eng::Fields<DisablePlayer>& f) {
  f.field("disableTime", &DisablePlayer::disableTime).min(0);
}

void DisablePlayer::OnInteracted(VKLPlayer& player) {
  // One suspension per player object is shared by all such listeners, so overlapping uses extend
  // it instead of stacking.
  player.gameObject().getOrAddComponent<PlayerSuspension>().Suspend(player, disableTime);
}

// ---- TeleportPlayer ----

void TeleportPlayer::describe(eng::Fields<TeleportPlayer>& f) { f.field("target", &TeleportPlayer::target); }

void TeleportPlayer::validate(eng::LoadReport& r) {
  if (!target) r.error("target", "not set: the listener moves no one");
}

void TeleportPlayer::OnInteracted(VKLPlayer& player) {
  const eng::Transform* to = target.get();
  VKLPlayerCharacter* character = player.GetPlayerCharacter();
  // Takes the target's position alone; its rotation is not read.
  if (to && character) character->teleport(to->position(), std::nullopt, true, false);
}

// ---- ModifyPlayerValue ----

void ModifyPlayerValue::describe(eng::Fields<ModifyPlayerValue>& f) {
  f.field("valueName", &ModifyPlayerValue::valueName);
  f.field("valueChange", &ModifyPlayerValue::valueChange);
}

void ModifyPlayerValue::validate(eng::LoadReport& r) {
  if (valueName.empty()) r.warning("valueName", "empty: the listener sets a value with no name");
}

void ModifyPlayerValue::OnInteracted(VKLPlayer& player) {
  eng::log::info("Modifying player value: {0} by {1}", valueName, eng::shortest(valueChange));
  if (VKLPlayerValues* values = player.GetPlayerValues()) values->SetPlayerValue(valueName, valueChange);
}

// ---- AddPlayerItem ----

void AddPlayerItem::describe(eng::Fields<AddPlayerItem>& f) { f.field("item", &AddPlayerItem::item); }

void AddPlayerItem::validate(eng::LoadReport& r) {
  if (!item) r.error("item", "not set: the listener hands over nothing");
}

void AddPlayerItem::OnInteracted(VKLPlayer& player) {
  VKLPlayerItem* given = item.get();
  VKLPlayerInventory* inventory = player.GetInventory();
  if (given && inventory) inventory->AddNewEquipable(given);
}

// ---- PlayerSuspension ----

void PlayerSuspension::Suspend(VKLPlayer& player, float seconds) {
  // A negative time counts as 0.
  const double until = eng::time::now() + static_cast<double>(std::max(seconds, 0.f));
  // Moves the end later but never earlier: suspended until 15, a call at 12 for 2 seconds changes
  // nothing, and one for 4 seconds makes it 16. switchOff must not run again here: it would clear
  // the record, find the components already off, and leave Resume nothing to turn back on.
  if (suspended_) {
    until_ = std::max(until_, until);
    return;
  }
  until_ = until;
  switchOff(player);
  timer_.cancel();
  // Resume cancels the token, so each new suspension needs a fresh one for its task.
  timer_ = eng::CancelToken();
  // Owned by the player's object, which stays active: only the player's own end stops it.
  eng::runTask(ResumeWhenDue(eng::Ref<PlayerSuspension>(this)), gameObject(), timer_);
}

// Works through a handle and looks it up again after each wait, as the component may be destroyed
// in between.
eng::Task PlayerSuspension::ResumeWhenDue(eng::Ref<PlayerSuspension> self) {
  for (;;) {
    PlayerSuspension* s = self.get();
    if (!s || !s->suspended_) co_return;
    // Read anew on each pass, which is how an extension takes effect: if 15 became 16 meanwhile,
    // the task wakes at 15, finds 1 second left and waits again.
    const double left = s->until_ - eng::time::now();
    if (left <= 0) break;
    co_await eng::delay(static_cast<float>(left));
  }
  if (PlayerSuspension* s = self.get()) s->Resume();
}

void PlayerSuspension::switchOff(VKLPlayer& player) {
  suspended_ = true;
  player_ = eng::Ref<VKLPlayer>(&player);
  // Set before anything is switched off and cleared last in Resume, so the mark covers the whole
  // span.
  player.SetSuspended(true);
  switchedOff_.clear();
  auto off = [this](eng::Component* c) {
    // Records just what was on, so a component that was already disabled stays disabled after
    // Resume.
    if (!c || !c->enabled()) return;
    c->setEnabled(false);
    switchedOff_.emplace_back(c);
  };

  // No input reaches the held item from now on, so a trigger or aim held down is let go here.
  if (VKLPlayerInventory* inventory = player.GetInventory()) {
    if (VKLPlayerEquipable* held = inventory->GetCurrentEquipable()) {
      held->OnStopUse();
      held->OnStopAlternateUse();
    }
  }
  off(player.GetInput());
  off(player.gameObject().getComponentInChildren<VKLPlayerInteraction>());

  if (VKLPlayerCharacter* character = player.GetPlayerCharacter()) {
    // Input and movement mode are not components, so flags remember whether they were changed
    // here; a character already in mode None is not set falling later.
    characterInputOff_ = character->InputEnabled();
    if (characterInputOff_) character->SetInputEnabled(false);
    simulationOff_ = character->mode() != eng::CharacterMovement::Mode::None;
    if (simulationOff_) character->setMovementMode(eng::CharacterMovement::Mode::None);
    off(character->capsule());
  }

  std::vector<eng::MeshRenderer*> renderers;
  // Covers the renderers present now. One added during the suspension is not hidden.
  player.gameObject().getComponentsInChildren(renderers);
  for (eng::MeshRenderer* r : renderers) off(r);
}

void PlayerSuspension::Resume() {
  if (!suspended_) return;
  // Cleared first, so a second call, even one made while components come back on, returns at once.
  suspended_ = false;
  timer_.cancel();
  // The capsule is among these, so it is back on before the character starts to fall. Components
  // destroyed meanwhile read as null and are skipped.
  for (eng::Ref<eng::Component>& c : switchedOff_)
    if (eng::Component* live = c.get()) live->setEnabled(true);
  switchedOff_.clear();
  VKLPlayer* player = player_.get();
  if (!player) return;
  if (VKLPlayerCharacter* character = player->GetPlayerCharacter()) {
    // Falling finds the ground again at the next step, wherever the player was left.
    if (simulationOff_) character->setMovementMode(eng::CharacterMovement::Mode::Falling);
    if (characterInputOff_) character->SetInputEnabled(true);
  }
  // Reset here because switchOff writes these flags just when there is a character; old values
  // could otherwise leak into the next suspension.
  characterInputOff_ = simulationOff_ = false;
  player->SetSuspended(false);
}

}  // namespace holdout
