#include "player/player_vitals.hpp"

#include <cmath>

#include "core/gameplay_events.hpp"
#include "core/user_name.hpp"
#include "engine/core/check.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "player/arms_animator.hpp"
#include "player/player_character.hpp"
#include "player/player_hub.hpp"
#include "player/player_hud.hpp"
#include "player/player_inventory.hpp"
#include "player/player_values.hpp"

namespace holdout {

void VKLPlayerVitals::describe(eng::Fields<VKLPlayerVitals>& f) {
  f.field("health", &VKLPlayerVitals::health);
  f.field("stamina", &VKLPlayerVitals::stamina);
}

void VKLPlayerVitals::awake() { player = FindPlayerHub(*this); }

void VKLPlayerVitals::start() {
  character = characterPart();
  if (IPlayerCharacter* c = character.get()) {
    c->OnJumped().subscribe(*this, &VKLPlayerVitals::OnJumped);
    subscribedToJumps_ = true;
  }
}

void VKLPlayerVitals::onDestroy() {
  if (!subscribedToJumps_) return;
  if (IPlayerCharacter* c = character.get()) c->OnJumped().unsubscribe(*this, &VKLPlayerVitals::OnJumped);
  subscribedToJumps_ = false;
}

void VKLPlayerVitals::update() {
  IPlayerHud* hud = IPlayerHud::Instance();
  IPlayerCharacter* c = character.get();

  stamina.Tick();
  if (hud) hud->SetStaminaBarValue(stamina.GetNormalized());

  if (c && c->IsSprinting()) {
    stamina.degenerate = true;
    stamina.regenerate = false;
    if (stamina.currentValue <= 0) {
      c->StopSprinting();
      c->StopTheSprint();
    }
  }

  health.Tick();
  if (hud) hud->SetHealthBarValue(health.GetNormalized());

  if (c) {
    const bool hasStamina = stamina.currentValue > 0;
    c->SetCanSprint(hasStamina);
    c->SetCanJump(hasStamina);
  }
}

void VKLPlayerVitals::OnJumped() { RemoveStamina(kJumpStaminaCost); }

void VKLPlayerVitals::RemoveStamina(float amount) {
  stamina.Remove(amount);
  stamina.MarkChanged();
  if (IPlayerHud* hud = IPlayerHud::Instance()) hud->TweenStaminaBarValue(stamina.GetNormalized());
}

void VKLPlayerVitals::OnSprintEnded() {
  stamina.degenerate = false;
  stamina.regenerate = true;
  stamina.MarkChanged();
}

void VKLPlayerVitals::RefreshMultiplier() {
  VKLPlayerValues* v = values();
  if (!v) {
    eng::log::warning("VKLPlayerVitals: '{0}' found no player values; multipliers stay as they are", path());
    return;
  }
  stamina.regenerationMultiplier = v->GetPlayerValue("StaminaRegenMultiplier", 1).value;
  stamina.maxValueMultiplier = v->GetPlayerValue("StaminaMultiplier", 1).value;
  stamina.regenerationDelayMultiplier = v->GetPlayerValue("StaminaRegenDelayMultiplier", 1).value;
  health.regenerationMultiplier = v->GetPlayerValue("HealthRegenMultiplier", 1).value;
  health.maxValueMultiplier = v->GetPlayerValue("HealthMultiplier", 1).value;
  // Health's regeneration delay has no named value.
}

void VKLPlayerVitals::RemoveHealth(float amount) {
  // Damage is loaded data times multipliers, all finite.
  ENG_ASSERT(std::isfinite(amount), "non-finite damage");
  // Dead, or downed and waiting for the revive: nothing more to take, and death must not repeat.
  if (health.currentValue <= 0 || reviving_) return;

  health.Remove(amount);
  health.MarkChanged();
  if (IPlayerHud* hud = IPlayerHud::Instance()) {
    hud->TweenHealthBarValue(health.GetNormalized());
    hud->PulseBlood();
  }
  if (health.currentValue > 0) return;

  VKLPlayerInventory* inv = inventory();
  if (inv && inv->HasPerk(kLifeSaverPerk)) {
    reviving_ = true;
    if (startRoutine(ReviveRoutine())) return;
    reviving_ = false;
    eng::log::warning("VKLPlayerVitals: '{0}' could not start the revive; the player dies", path());
  }
  Die();
}

void VKLPlayerVitals::Die() {
  dead_ = true;
  IPlayerHub* h = hub();
  IPlayerCharacter* c = characterPart();
  if (h) h->PlayDeathSound();
  health.regenerate = false;
  if (IArmsAnimator* a = arms()) a->PlayDeathAnimation();
  if (c) c->Prone();

  // The inventory is still enabled here: it reports the points during this raise, and the round director
  // reports the round, so the game manager holds both before its game-over delay starts.
  VKLGameplayEvents::PlayerDied({h ? h->GetUsername() : CurrentUsername()});

  if (VKLPlayerInventory* inv = inventory()) inv->gameObject().setActive(false);   // the held items go
  if (c) c->SetInputEnabled(false);
  startRoutine(DeactivateAfterDeath());
}

eng::Routine VKLPlayerVitals::DeactivateAfterDeath() {
  co_await eng::seconds(kDownedSeconds);
  gameObject().setActive(false);
}

eng::Routine VKLPlayerVitals::ReviveRoutine() {
  // Held until the revive ends: regeneration would lift health above 0 and make the downed player a
  // target that takes no damage.
  health.regenerate = false;
  if (IArmsAnimator* a = arms()) a->PlayInjectAnimation();
  if (VKLPlayerInventory* inv = inventory()) inv->RemovePerk(kLifeSaverPerk);
  if (IPlayerCharacter* c = characterPart()) {
    c->Prone();
    c->SetInputEnabled(false);
  }

  // Health stays at 0 meanwhile: the player is no valid target and takes no damage.
  co_await eng::seconds(kDownedSeconds);

  if (IPlayerCharacter* c = characterPart()) {
    c->SetInputEnabled(true);
    c->StopProne();
  }
  if (IPlayerHud* hud = IPlayerHud::Instance()) hud->DespawnPerkUI(kLifeSaverPerk);
  health.regenerate = true;
  // The base maximum, not the effective one: with "HealthMultiplier" at 2 the player comes back at half.
  health.currentValue = health.maxValue;
  reviving_ = false;
}

IPlayerHub* VKLPlayerVitals::hub() {
  if (!player) player = FindPlayerHub(*this);
  return player.get();
}

IPlayerCharacter* VKLPlayerVitals::characterPart() {
  if (IPlayerCharacter* c = character.get()) return c;
  if (IPlayerHub* h = hub()) return h->GetPlayerCharacter();
  return FindInPlayer<IPlayerCharacter>(*this);
}

IArmsAnimator* VKLPlayerVitals::arms() {
  if (IPlayerHub* h = hub()) return h->GetPCHAnimator();
  return FindInPlayer<IArmsAnimator>(*this);
}

VKLPlayerInventory* VKLPlayerVitals::inventory() {
  if (IPlayerHub* h = hub()) return h->GetInventory();
  return FindInPlayer<VKLPlayerInventory>(*this);
}

VKLPlayerValues* VKLPlayerVitals::values() {
  if (IPlayerHub* h = hub()) return h->GetPlayerValues();
  return FindInPlayer<VKLPlayerValues>(*this);
}

}  // namespace holdout
