/*
 * Splits a throw into two halves: the press checks, reserves and starts the arms through TryThrow,
 * and after the data's delay ThrowRoutine spawns, launches and pays for the grenade. Both halves
 * share grenadesLeft and grenadesReserved, so a press is judged by their difference. The methods
 * here that change the stock end in RefreshGrenadeHud, which passes the count on.
 */
#include "weapons/quick_grenade.hpp"

#include <algorithm>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/pool/pool.hpp"
#include "engine/scene/template.hpp"
#include "player/player.hpp"
#include "player/player_hud.hpp"
#include "weapons/player_viewmodel_animator.hpp"
#include "weapons/quick_action.hpp"

namespace holdout {

void VKLPlayerQuickGrenade::describe(eng::Fields<VKLPlayerQuickGrenade>& f) {
  f.field("player", &VKLPlayerQuickGrenade::player);
  f.field("throwParent", &VKLPlayerQuickGrenade::throwParent);
  f.field("throwableData", &VKLPlayerQuickGrenade::throwableData);
  f.field("maxGrenades", &VKLPlayerQuickGrenade::maxGrenades).min(0);
  f.field("grenadesLeft", &VKLPlayerQuickGrenade::grenadesLeft).min(0);
  f.field("grenadesLeftVariable", &VKLPlayerQuickGrenade::grenadesLeftVariable);
  f.field("playerUI", &VKLPlayerQuickGrenade::playerUI);
}

// The loaded grenadesLeft is overwritten here: play starts with maxGrenades whatever the data
// held.
void VKLPlayerQuickGrenade::start() { RefillGrenades(); }

// Paired with onDisable: a round that starts while the component is disabled adds nothing, and it
// is not made up later.
void VKLPlayerQuickGrenade::onEnable() {
  VKLGameplayEvents::OnWaveSystemRoundStart.subscribe(*this, &VKLPlayerQuickGrenade::OnWaveSystemRoundStart);
}

void VKLPlayerQuickGrenade::onDisable() {
  VKLGameplayEvents::OnWaveSystemRoundStart.unsubscribe(*this, &VKLPlayerQuickGrenade::OnWaveSystemRoundStart);
}

void VKLPlayerQuickGrenade::OnWaveSystemRoundStart(WaveRoundStartInfo) { AddGrenades(kRoundStartGrenades); }

void VKLPlayerQuickGrenade::AddGrenades(std::int32_t count) {
  // With a limit of 4 and 3 left, a round start gives min(3 + 2, 4) = 4; the surplus is lost.
  grenadesLeft = std::min(grenadesLeft + count, maxGrenades);
  RefreshGrenadeHud();
}

void VKLPlayerQuickGrenade::RefillGrenades() {
  grenadesLeft = maxGrenades;
  RefreshGrenadeHud();
}

void VKLPlayerQuickGrenade::ConsumeGrenade() {
  grenadesLeft -= 1;
  RefreshGrenadeHud();
}

void VKLPlayerQuickGrenade::RefreshGrenadeHud() {
  // Channel and HUD are independent: either may be missing and the other still gets the count.
  if (values::IntVariable* channel = grenadesLeftVariable.get()) channel->SetValue(grenadesLeft);
  // The HUD is its own object in the level, not part of the player: the singleton stands in when unset.
  VKLPlayerUI* hud = playerUI ? playerUI.get() : VKLPlayerUI::Get();
  const VKLThrowableData* data = throwableData.get();
  if (hud) hud->UpdateThrowables(data ? data->Icon() : nullptr, grenadesLeft);
}

void VKLPlayerQuickGrenade::TryThrow() {
  if (CanThrow()) StartThrow();
}

bool VKLPlayerQuickGrenade::CanThrow() {
  VKLPlayer* hub = player.get();
  if (!hub || !throwableData) {
    eng::log::warnOnce("VKLPlayerQuickGrenade.refs", "{0}", VKLPlayer::kMissingPartsLine);
    return false;
  }
  if (!QuickActionAllowed(*hub)) return false;
  if (eng::time::now() < nextThrowTime) return false;
  // Grenades still winding up count as gone: 2 left with 1 reserved allows a throw, 1 left with 1
  // reserved refuses it.
  return grenadesLeft - grenadesReserved > 0;
}

void VKLPlayerQuickGrenade::StartThrow() {
  // Cooldown and reservation are set before the task starts, so a second press in the same frame
  // is already refused. The player is used unchecked below because CanThrow has just tested it.
  nextThrowTime = eng::time::now() + kCooldown;
  grenadesReserved += 1;
  if (auto* arms = dynamic_cast<VKLPlayerViewmodelAnimator*>(player->GetPCHAnimator())) arms->PlayThrow();
  eng::runTask(ThrowRoutine(), gameObject());
}

eng::vec3 VKLPlayerQuickGrenade::LaunchForce(eng::vec3 viewDirection) {
  const float length = glm::length(viewDirection);
  // A near-zero view must not be divided by its length; it leaves only the lift. A view of (0, 0,
  // 2) becomes (0, 0, 1) and gives (0, 2, 50).
  const eng::vec3 direction = length < 1e-5f ? eng::vec3(0.f) : viewDirection / length;
  return direction * kThrowForce + eng::vec3(0, 1, 0) * kLiftForce;
}

eng::Task VKLPlayerQuickGrenade::ThrowRoutine() {
  const VKLThrowableData* data = throwableData.get();
  co_await eng::delay(data ? data->ThrowDelay() : 0.f);
  // Given back before the early returns, so a failed throw does not keep a grenade reserved. The
  // routine does not suspend again before ConsumeGrenade, so no press gets in between the two.
  grenadesReserved = std::max(grenadesReserved - 1, 0);
  const eng::Template* thrown = data ? data->itemPrefab.get() : nullptr;
  if (!thrown) {
    eng::log::error("VKLPlayerQuickGrenade: '{0}' has nothing to throw", path());
    co_return;
  }
  // Read after the wait: a player who moves during the wind-up throws from the new place.
  const eng::vec3 from = throwParent ? throwParent->position() : transform().position();
  eng::GameObject& made = eng::pool::spawn(*thrown, from, eng::quat(1.f, 0.f, 0.f, 0.f));
  VKLThrowable* throwable = made.getComponent<VKLThrowable>();
  if (!throwable) {
    // Load time already said so; do not leave one behind per press, nor spend the grenade.
    eng::log::error("VKLPlayerQuickGrenade: '{0}' has no VKLThrowable; nothing thrown", made.name());
    eng::pool::despawn(made);
    co_return;
  }
  // A grenade back from the pool must not fly on with its last life's motion.
  if (eng::Rigidbody* body = throwable->rb.get()) body->resetMotion();
  const VKLPlayerCharacter* character = player ? player->GetPlayerCharacter() : nullptr;
  const eng::vec3 view = character ? character->eyeForward() : transform().forward();
  throwable->Throw(LaunchForce(view));
  ConsumeGrenade();
}

}  // namespace holdout
