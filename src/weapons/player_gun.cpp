/*
 * Runs a player's gun: it paces the shots, casts and applies their rays, and moves rounds from the
 * reserve into the magazine. A trigger press raises isShooting or starts a burst; update then
 * calls Shoot at the gun's cadence, and Shoot itself ends the pull, starts a bolt cycle or asks
 * for a reload. The flags for shooting, reloading, blocking and cycling are shared by these paths
 * and decide which of them may act, so a routine that raises one has to lower it again.
 * InitializeValues must have set the counts before the first shot.
 */
#include "weapons/player_gun.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/check.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/log.hpp"
#include "engine/core/math.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/camera_effects.hpp"
#include "player/arms_animator.hpp"
#include "player/player_character.hpp"
#include "player/player_hub.hpp"
#include "player/player_hud.hpp"
#include "player/player_streak_manager.hpp"
#include "player/player_values.hpp"
#include "weapons/gun_seams.hpp"
#include "weapons/gun_visual.hpp"

namespace holdout {

namespace {
// Frame times are sums of float deltas; a shot due "now" must not slip a frame on rounding.
constexpr double kTimeEpsilon = 1e-4;
// Bounds the ray loop, because a player value is added to the gun data's own ray count.
constexpr int kMaxRaysPerShot = 256;

// Adds in 64 bits and clamps, since overflow of a signed 32-bit sum is undefined: 2147483647 + 30
// stays 2147483647.
std::int32_t addSat(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(std::clamp<long long>(static_cast<long long>(a) + b, INT32_MIN, INT32_MAX));
}
}  // namespace

void VKLPlayerGun::describe(eng::Fields<VKLPlayerGun>& f) {
  f.field("muzzleFlash", &VKLPlayerGun::muzzleFlash);
  f.field("bulletCasing", &VKLPlayerGun::bulletCasing);
  f.field("bulletTracer", &VKLPlayerGun::bulletTracer);
  f.field("gunAnimator", &VKLPlayerGun::gunAnimator);
  f.field("gunRenderers", &VKLPlayerGun::gunRenderers);
  f.field("fireAudioSource", &VKLPlayerGun::fireAudioSource);
  f.field("gunData", &VKLPlayerGun::gunData);
  // Only the lower bound can be set here; the upper one depends on the gun data and is checked in
  // validate.
  f.field("fireMode", &VKLPlayerGun::fireMode).min(0);
  f.field("hitEffects", &VKLPlayerGun::hitEffects);
  f.field("shootVisuals", &VKLPlayerGun::shootVisuals);
  f.field("aimOrigin", &VKLPlayerGun::aimOrigin);
}

// ---- life cycle ----

// A loaded gun data was validated where it was read (VKLGunData::validate); data built in code must hold
// the same rules, or the cadence and the reloads divide by zero.
void VKLPlayerGun::checkData() const {
  const VKLGunData* d = gunData.get();
  if (!d) return;
  ENG_ASSERT(d->rpm > 0 && std::isfinite(d->rpm), "gun data rpm must be above 0");
  ENG_ASSERT(d->reloadSpeed > 0 && std::isfinite(d->reloadSpeed), "gun data reloadSpeed must be above 0");
  ENG_ASSERT(!d->fireModes.empty(), "gun data lists no fire mode");
  ENG_ASSERT(d->burstCount >= 1, "gun data burstCount must be at least 1");
}

void VKLPlayerGun::validate(eng::LoadReport& report) {
  // The one place a fire-mode index from a file meets the gun data's list; later changes wrap within it.
  const VKLGunData* d = gunData.get();
  if (!d || d->fireModes.empty()) return;
  const auto count = static_cast<std::int32_t>(d->fireModes.size());
  // Indices run from 0 to count - 1, so with 3 modes an index of 3 is already past the end.
  if (fireMode >= count) {
    report.error("fireMode", "is past the gun data's " + std::to_string(count) + " fire modes; using 0");
    fireMode = 0;
  }
}

void VKLPlayerGun::InitializeValues() {
  // Runs once: a second pass would refill the magazine and reset the reserve in the middle of
  // play.
  if (started_) return;
  started_ = true;
  checkData();
  if (VKLGunData* d = gunData.get()) {
    currentRpm = d->rpm;
    bulletsLeft = d->magazineSize;
    reserveAmmo = d->startingReserve;
  } else {
    eng::log::warning("VKLPlayerGun: '{0}' has no gun data; it cannot fire", path());
  }
}

void VKLPlayerGun::start() {
  InitializeValues();
  // A component on the gun's own object takes precedence; without one the reference set in the
  // fields stays.
  if (auto* a = gameObject().getComponent<eng::Animator>()) gunAnimator = a;
  if (auto* s = gameObject().getComponent<eng::AudioSource>()) audioSource = s;
  for (auto& r : gunRenderers)
    if (eng::MeshRenderer* m = r.get()) m->castShadows = false;
  showAmmo();
  showFireMode();
}

void VKLPlayerGun::onEnable() {
  // Being enabled before start has run must not show counts that are not set yet; start shows them
  // itself.
  if (!started_) return;
  showAmmo();
  showFireMode();
}

void VKLPlayerGun::onDisable() {
  // A stopped magazine reload has moved no rounds, because it transfers them after its wait. A
  // stopped shell reload keeps the shells already inserted.
  if (reloadRoutine.running()) reloadRoutine.stop();
  // The stopped routine can no longer lower isReloading itself, and a flag left up would refuse
  // every later shot and reload.
  MarkFlags(false);
  // A put-away gun is not aimed; a re-aim left pending would aim it after its next reload, button or not.
  resumeAimAfterReload = false;
}

void VKLPlayerGun::MarkFlags(bool value) {
  isShooting = isAiming = isReloading = isBlocked = isCyclingAction = value;
}

// ---- cadence ----

// Both are divisors. The records that set named values from data refuse anything but a positive number for
// them (PlayerValueMustBePositive), so a zero here is a caller's fault.
float VKLPlayerGun::rpmFactor() {
  const float f = playerValue("RPM Multiplier", 1);
  ENG_ASSERT(f > 0 && std::isfinite(f), "\"RPM Multiplier\" must be above 0");
  return f;
}

float VKLPlayerGun::reloadFactor() {
  const float f = playerValue("ReloadSpeedMultiplier", 1);
  ENG_ASSERT(f > 0 && std::isfinite(f), "\"ReloadSpeedMultiplier\" must be above 0");
  return f;
}

void VKLPlayerGun::update() {
  if (!isShooting || !gunData) return;
  const double now = eng::time::now();
  // Fires at most one shot per frame. nextFireTime outlives the trigger pull, so quick repeated
  // presses cannot beat the cadence.
  if (now + kTimeEpsilon >= nextFireTime) {
    // At 600 rpm and a factor of 1 the next shot is due in 60 / 600 = 0.1 s, at a factor of 2 in
    // 0.05 s. The interval counts from now rather than from the missed due time, so a long frame
    // is not followed by a run of catch-up shots.
    nextFireTime = now + 60.0 / (static_cast<double>(currentRpm) * rpmFactor());
    Shoot();
  }
}

// Callers make sure there is gun data first; both asserts guard the indexing below.
FireMode VKLPlayerGun::GetCurrentFireMode() {
  const VKLGunData* d = gunData.get();
  ENG_ASSERT(d, "a gun without gun data has no fire mode");
  ENG_ASSERT(fireMode >= 0 && fireMode < static_cast<std::int32_t>(d->fireModes.size()),
             "the fire-mode index is outside the gun data's list");
  return d->fireModes[static_cast<std::size_t>(fireMode)];
}

void VKLPlayerGun::OnUse() {
  if (!gunData) return;
  const double now = eng::time::now();
  if (GetCurrentFireMode() == FireMode::Burst) {
    // A press inside the lock is dropped, not queued. The burst calls Shoot directly, and Shoot
    // raises isShooting, which is why nextFireTime has to move too: otherwise update would add
    // shots of its own between those of the burst.
    if (now + kTimeEpsilon >= nextBurstTime) {
      // The frame cadence stays off until the burst routine has finished its shots.
      nextFireTime = now + 4.5 / (static_cast<double>(currentRpm) / 60.0);
      nextBurstTime = now + kBurstLock;
      startRoutine(BurstRoutine());
    }
    return;
  }
  // Only raises the flag; the shot itself comes from update, which applies the cadence.
  if (!isReloading && !isBlocked && bulletsLeft >= 1 && !isCyclingAction) isShooting = true;
  // Shoot compares against this time while the character sprints, which delays the first shot of a
  // press made on the run.
  sprintFireBlockedUntil = now + kSprintFireDelay;
}

// Ends the trigger pull at once but lets shotsFired stand for kShotsFiredResetDelay before it
// returns to 0.
void VKLPlayerGun::OnStopUse() {
  isShooting = false;
  ResetShotsFiredAsync();
}

void VKLPlayerGun::ResetShotsFiredAsync() {
  // Bound to the gun's object: a destroyed gun's timer never runs.
  eng::delayCall(gameObject(), kShotsFiredResetDelay, [this] { shotsFired = 0; });
}

eng::Routine VKLPlayerGun::BurstRoutine() {
  const int count = gunData ? gunData->burstCount : 0;
  for (int i = 0; i < count; ++i) {
    // Shoot makes its own checks, so a burst that empties the magazine goes on waiting out its
    // remaining steps while those calls are refused.
    Shoot();
    // The factor is read again for each shot, so a change during the burst affects the remaining
    // intervals.
    co_await eng::seconds(static_cast<float>(60.0 / (static_cast<double>(currentRpm) * rpmFactor())));
  }
  OnStopUse();
}

eng::Routine VKLPlayerGun::BoltActionRoutine() {
  // Stays up through both waits, kBoltDelay and chamberTime. Meanwhile Shoot refuses to fire and a
  // magazine reload holds back until it falls.
  isCyclingAction = true;
  co_await eng::seconds(kBoltDelay);
  // gunData is tested again after each wait, since the reference may have emptied in the meantime.
  if (VKLGunAudioData* a = gunData ? gunData->WEPAudioData() : nullptr) playOnce(a->chamberSound.get(), audioSource.get());
  if (auto* arms = dynamic_cast<IGunArms*>(hub() ? hub()->GetPCHAnimator() : nullptr))
    if (gunData) arms->PlayBoltActionAnimation(*gunData, isCyclingAction);
  if (eng::Animator* a = gunAnimator.get()) a->play("Bolt Action", 0, 0);
  co_await eng::seconds(gunData ? gunData->chamberTime : 0.f);
  isCyclingAction = false;
}

// ---- one shot ----

void VKLPlayerGun::Shoot() {
  VKLGunData* d = gunData.get();
  if (!d) return;
  // A refused shot also ends the trigger pull, so a held trigger does not resume by itself after a
  // reload.
  if (isReloading || isBlocked || bulletsLeft < 1 || isCyclingAction) {
    OnStopUse();
    return;
  }
  IPlayerHub* h = hub();
  IPlayerCharacter* character = h ? h->GetPlayerCharacter() : nullptr;
  // Leaves isShooting up, so a trigger held through the sprint delay still fires. When the call
  // came from update, nextFireTime has already moved, and the next try follows one interval later.
  if (character && character->IsSprinting() && eng::time::now() < sprintFireBlockedUntil) return;

  isShooting = true;
  if (const eng::ShakePreset* shake = d->shakePreset.get()) eng::shakeAll(*shake);
  PlayFireSound();
  // Recoil, shake and the fire sound come once per shot, outside the ray loop, however many rays
  // it casts.
  if (auto* recoil = dynamic_cast<IRecoilReceiver*>(character)) {
    recoil->AddVerticalRecoil(0, d->recoilAmount.y * 0.1f, d->recoilSpeed, d->recoilEaseType);
    recoil->AddHorizontalRecoil(0, d->recoilAmount.x * 0.1f, d->recoilSpeed, d->recoilEaseType);
  }

  // Kept as a float, so a fraction adds a whole ray: 8 + 2.5 = 10.5 runs i from 0 to 10, which is
  // 11 rays. A sum of 0 or less casts none, yet the shot still costs a round.
  const float rays = static_cast<float>(d->rayCount) + playerValue("AdditionalBullets", 0);
  for (int i = 0; static_cast<float>(i) < rays && i < kMaxRaysPerShot; ++i) {
    // Spread is drawn anew for every ray, which is what fans out a gun with several.
    const eng::vec3 direction = eng::normalizeOrZero(GetSpreadDirection());
    const eng::vec3 origin = aim().position();
    PlayMuzzleEffects(direction);
    const std::optional<eng::RaycastHit> hit = CastShot(origin, direction, d->range);
    if (hit) ApplyHit(*hit);
    // Visuals start at the muzzle although the ray was cast from the aim origin, so they leave the
    // barrel while the hits follow the aim. A miss passes a default-constructed hit.
    ShotInfo info{muzzlePosition(), direction, d->range, hit.value_or(eng::RaycastHit{})};
    for (auto& visual : shootVisuals)
      if (VKLGunVisual* v = visual.get()) v->OnShot(info);
  }

  // One shot uses one round, whatever the number of rays.
  ++shotsFired;
  --bulletsLeft;
  if (auto* arms = dynamic_cast<IGunArms*>(h ? h->GetPCHAnimator() : nullptr)) arms->PlayFireAnimation();
  if (eng::Animator* a = gunAnimator.get()) a->play("Fire", 0, 0);
  if (bulletsLeft == 0) {
    if (VKLGunAudioData* a = d->WEPAudioData()) playOnce(a->dryFireSound.get(), fireAudioSource.get());
    if (eng::Animator* a = gunAnimator.get()) a->setBool("Slide Back", true);
  }
  showAmmo();
  // Dropping the flag after a single shot is what makes the gun semi-automatic: another shot needs
  // another OnUse. The bolt is cycled only in this mode.
  if (GetCurrentFireMode() == FireMode::SemiAuto) {
    OnStopUse();
    if (d->mechanism == Mechanism::BoltAction) {
      eng::log::debug("Bolt Action");
      startRoutine(BoltActionRoutine());
    }
  }
  if (bulletsLeft == 0) {
    // Has to come before TryReload, because CanReload refuses while isShooting is up.
    OnStopUse();
    TryReload();   // an emptied gun reloads by itself when it can
  }
}

// Each axis gets its own random offset, so a spread x of 0.02 shifts x by between -0.02 and 0.02.
// The sum is no longer of unit length, and Shoot normalizes it before casting.
eng::vec3 VKLPlayerGun::GetSpreadDirection() {
  const eng::vec3 s = (isAiming ? gunData->aimSpread : gunData->hipSpread).spread;
  eng::Rng& rng = eng::random();
  const float x = rng.range(-s.x, s.x);
  const float y = rng.range(-s.y, s.y);
  const float z = rng.range(-s.z, s.z);
  return aim().forward() + eng::vec3(x, y, z);
}

eng::QueryFilter VKLPlayerGun::hitFilter(const eng::Collider* ignore) {
  eng::QueryFilter f;
  f.mask = gunData ? gunData->hitLayer : 0;
  f.hitTriggers = false;
  f.ignoreRoot = &transform().root().gameObject();   // never the player's own colliders
  // Lets a penetrating ray pass over the collider it has just left; the first cast of a shot
  // passes none.
  f.ignore = ignore;
  return f;
}

// The first hit is reported back to Shoot, which applies it last; the objects behind it are applied here as
// the ray reaches them, so the hits of one ray land in the order second, third, ..., first.
std::optional<eng::RaycastHit> VKLPlayerGun::CastShot(eng::vec3 origin, eng::vec3 direction, float range) {
  // A zero direction is what normalizeOrZero leaves when there was nothing to normalize; it counts
  // as a miss.
  if (glm::dot(direction, direction) == 0.f) return std::nullopt;
  std::optional<eng::RaycastHit> first = eng::physics::raycast(origin, direction, range, hitFilter());
  if (!first) return std::nullopt;
  float depth = gunData->penetrationAmount * penetrationMultiplier;
  eng::RaycastHit current = *first;
  // A capped loop, not recursion: each step leaves one collider through its far side.
  for (int n = 0; n < kMaxPenetrations && depth > kExitSkin && current.collider; ++n) {
    // Finds the far side by casting backward at the same collider from the deepest point the ray
    // may reach. With a depth of 0.4 and a wall 0.1 thick, the return ray starts 0.4 in and meets
    // the far face at 0.1.
    const eng::vec3 backStart = current.point + direction * depth;
    const auto back = eng::physics::raycastAgainst(*current.collider, backStart, -direction, depth);
    if (!back) break;   // thicker than the depth left
    // The small step past the surface keeps the next ray from starting exactly on the face it
    // leaves.
    const eng::vec3 exit = back->point + direction * kExitSkin;
    const auto next = eng::physics::raycast(exit, direction, depth - kExitSkin, hitFilter(current.collider));
    if (!next) break;
    ApplyHit(*next);
    current = *next;
    // The reach shrinks by a quarter per object passed, whatever its thickness: 0.4, then 0.3,
    // then 0.225. The loop ends once it is no more than kExitSkin.
    depth *= 0.75f;
  }
  return first;
}

// The factors multiply: 30 damage on an upgraded gun with a player multiplier of 1.5 and a streak
// factor of 1 gives 30 * 2 * 1.5 = 90. It is worked out for each hit, and objects behind the first
// take the full amount.
float VKLPlayerGun::ShotDamage() {
  if (!gunData) return 0;
  return gunData->damage * upgradeDamageMultiplier * playerValue("DamageMultiplier", 1) * StreakDamageFactor(hub());
}

void VKLPlayerGun::ApplyHit(const eng::RaycastHit& hit) {
  HitInfo info;
  info.raycastHit = hit;
  // The origin given to the target is the point of impact, not the position of the shooter.
  info.origin = hit.point;
  info.damage = ShotDamage();
  info.showImpact = true;
  info.reportLimbHit = true;
  if (hit.collider)
    if (auto* hittable = hit.collider->gameObject().getComponent<IHittable>()) hittable->Hit(info);
  // Mods roll on every hit, hittable or not; copy the list, since a mod may add to it.
  const auto mods = hitEffects;
  for (const auto& mod : mods)
    if (VKLHitEffect* m = mod.get()) m->OnHit(info);
}

void VKLPlayerGun::OnChangeFireMode() {
  if (!gunData || gunData->fireModes.empty()) return;
  const auto count = static_cast<std::int32_t>(gunData->fireModes.size());
  // With 3 modes the index goes 0, 1, 2 and back to 0; a negative one also lands on 0.
  fireMode = fireMode + 1 >= count || fireMode < 0 ? 0 : fireMode + 1;
  showFireMode();
}

// ---- effects ----

void VKLPlayerGun::playOnce(const eng::AudioClip* clip, eng::AudioSource* on) {
  if (clip && on) on->playOneShot(*clip);
}

void VKLPlayerGun::PlayFireSound() {
  eng::AudioSource* source = fireAudioSource.get();
  if (!source) return;
  source->setPitch(eng::random().range(0.8f, 1.2f));
  playOnce(gunData->ShotClip(), source);
  if (isUpgraded)
    if (VKLGunAudioData* a = gunData->WEPAudioData()) playOnce(a->upgradedShootSound.get(), source);
}

void VKLPlayerGun::PlayMuzzleEffects(eng::vec3 direction) {
  if (eng::ParticleSystem* tracer = bulletTracer.get()) {
    tracer->transform().setRotation(eng::lookRotation(direction, {0, 1, 0}, tracer->transform().rotation()));
    // Shoot calls this inside its ray loop, so each ray gets a tracer particle of its own.
    tracer->emit(1);
  }
  if (eng::ParticleSystem* flash = muzzleFlash.get()) flash->play();
  if (gunData->mechanism == Mechanism::Normal)
    if (eng::ParticleSystem* casing = bulletCasing.get()) casing->play();
}

eng::vec3 VKLPlayerGun::muzzlePosition() {
  if (eng::ParticleSystem* flash = muzzleFlash.get()) return flash->transform().position();
  return aim().position();
}

// ---- reload ----

bool VKLPlayerGun::CanReload() {
  if (isReloading || isBlocked || isShooting) return false;
  // An arm animation that occupies the left hand blocks the reload; a player without arm
  // kinematics is not held back by this test.
  if (auto* kinematics = FindInPlayer<IArmKinematics>(*this); kinematics && kinematics->LeftHandBusy()) return false;
  return reserveAmmo > 0;
}

void VKLPlayerGun::TryReload() {
  if (!gunData || !CanReload()) return;
  // Where aiming is not allowed during a reload, the aim is dropped now and remembered, so the
  // player need not press the button again.
  if (isAiming && !gunData->allowAimedReload) {
    resumeAimAfterReload = true;
    isAiming = false;
  }
  // Raised before the routine starts, since the shell loop runs only while it is up. If no routine
  // could be started, it is lowered again below.
  isReloading = true;
  reloadRoutine = startRoutine(gunData->reloadMechanism == ReloadMechanism::Chamber ? ShellReloadRoutine()
                                                                                    : MagazineReloadRoutine());
  if (!reloadRoutine) isReloading = false;   // a hidden gun does not reload
}

// Upgrade raises the multiplier to 2, so a magazine of 30 then holds 60.
std::int32_t VKLPlayerGun::GetMaxAmmo() { return gunData ? gunData->magazineSize * magazineMultiplier : 0; }

eng::Routine VKLPlayerGun::MagazineReloadRoutine() {
  if (eng::Animator* a = gunAnimator.get()) a->setBool("Slide Back", false);
  std::int32_t extra = 0;
  while (isCyclingAction) co_await eng::nextFrame();
  IGunArms* arms = dynamic_cast<IGunArms*>(hub() ? hub()->GetPCHAnimator() : nullptr);
  // The count is still the one from before the reload, which lets the arms tell an empty magazine
  // from a partly full one.
  if (arms) arms->PlayReloadAnimation(*gunData, bulletsLeft);
  PlayReloadStates();
  const float rsf = reloadFactor();
  // The animations play at the same rate the wait is divided by, which keeps them in step: with a
  // reloadTime of 2.4, a reloadSpeed of 1.2 and a factor of 2, the rate is 2.4 and the wait is 2.4
  // / 1.2 / 2 = 1 s.
  const float rate = gunData->reloadSpeed * rsf;
  if (arms) arms->SetAnimatorFloat("Play Rate Reload", rate);
  if (eng::Animator* a = gunAnimator.get()) a->setFloat("Play Rate Reload", rate);
  VKLGunAudioData* audio = gunData->WEPAudioData();
  float duration = 0;
  if (bulletsLeft <= 0) {
    duration = gunData->fullReloadTime / gunData->reloadSpeed / rsf;
    if (audio) playOnce(audio->fullReloadSound.get(), audioSource.get());
  } else {
    duration = gunData->reloadTime / gunData->reloadSpeed / rsf;
    if (audio) playOnce(audio->reloadSound.get(), audioSource.get());
    // A round still in the chamber does not take up magazine space: with 12 of 30 left, the room
    // is 30 - 12 + 1 = 19 and the gun ends at 31. An emptied gun gets no such extra and ends at
    // 30.
    if (gunData->allowChamberedRound) extra = 1;
  }
  if (eng::AudioSource* s = audioSource.get()) s->setPitch(rate);
  co_await eng::seconds(duration);
  // Lowered before the aim is resumed below, because OnAlternateUse refuses while a reload without
  // aiming is under way.
  isReloading = false;
  const std::int32_t room = std::max(0, GetMaxAmmo() - bulletsLeft + extra);
  // A short reserve gives what it has: 5 rounds for a room of 19 load 5 and leave 0. The reserve
  // is read after the wait, so ammunition bought during the reload counts.
  const std::int32_t amount = std::min(reserveAmmo, room);
  bulletsLeft += amount;
  reserveAmmo -= amount;
  showAmmo();
  if (resumeAimAfterReload) {
    resumeAimAfterReload = false;
    OnAlternateUse();
  }
}

eng::Routine VKLPlayerGun::ShellReloadRoutine() {
  // The number of shells is fixed at the start; ammunition gained during the reload does not
  // lengthen it.
  const std::int32_t amount = std::min(reserveAmmo, std::max(0, GetMaxAmmo() - bulletsLeft));
  eng::log::debug("Calc amount: {0}", amount);
  isReloading = true;
  const float rsf = reloadFactor();
  const float insertDuration = gunData->insertTime / gunData->reloadSpeed / rsf;
  IGunArms* arms = dynamic_cast<IGunArms*>(hub() ? hub()->GetPCHAnimator() : nullptr);
  if (arms) {
    arms->SetAnimatorFloat("Play Rate Reload", gunData->reloadSpeed * rsf);
    arms->PlayOpenAnimation();
  }
  PlayReloadStates();
  VKLGunAudioData* audio = gunData->WEPAudioData();
  if (audio) playOnce(audio->openSound.get(), audioSource.get());
  co_await eng::seconds(gunData->openTime);
  // Each shell is added after its own wait, so a reload that ends early keeps what is in. Lowering
  // isReloading from outside ends the loop before the next shell, and the closing sound and wait
  // still follow.
  for (std::int32_t inserted = 0; inserted < amount && isReloading; ++inserted) {
    if (audio) playOnce(audio->insertSound.get(), audioSource.get());
    co_await eng::seconds(insertDuration);
    if (reserveAmmo <= 0) break;   // spent elsewhere meanwhile
    ++bulletsLeft;
    --reserveAmmo;
    showAmmo();
  }
  if (audio) playOnce(audio->closeSound.get(), audioSource.get());
  co_await eng::seconds(gunData->closeTime);
  isCyclingAction = false;
  isReloading = false;
}

// Picks the empty or the partial reload by bulletsLeft, so the routines call it before they add
// any rounds.
void VKLPlayerGun::PlayReloadStates() {
  eng::Animator* a = gunAnimator.get();
  if (!a) return;
  a->setBool("Reloading", true);
  if (gunData->reloadMechanism == ReloadMechanism::Chamber) {
    a->play("Reload Open", 0, 0);
  } else if (bulletsLeft > 0) {
    a->play("Reload", 0, 0);
  } else {
    a->play("Reload Empty", 0, 0);
  }
}

// ---- aim ----

void VKLPlayerGun::OnAlternateUse() {
  // A press refused here is not remembered; only an aim already held when the reload began is
  // resumed.
  if (isReloading && gunData && !gunData->allowAimedReload) return;
  isAiming = true;
}

void VKLPlayerGun::OnStopAlternateUse() {
  isAiming = false;
  // Letting go of the button during a reload also cancels the remembered aim, so the gun does not
  // raise itself afterwards.
  resumeAimAfterReload = false;
}

// ---- upgrade and ammunition ----

void VKLPlayerGun::Upgrade() {
  // A repeated upgrade does nothing.
  if (isUpgraded) return;
  const eng::Material* upgraded =
      gunData && gunData->WEPVisualData() ? gunData->WEPVisualData()->UpgradedGunMaterial() : nullptr;
  if (upgraded)
    for (auto& r : gunRenderers)
      if (eng::MeshRenderer* m = r.get()) m->setMaterial(upgraded, 0);
  // Raises the capacity only: the rounds in the magazine stay as they are until the next reload
  // fills the new space.
  magazineMultiplier = 2;
  upgradeDamageMultiplier = 2;
  isUpgraded = true;
  showAmmo();
}

void VKLPlayerGun::AddAmmo(std::int32_t amount) {
  reserveAmmo = addSat(reserveAmmo, amount);
  showAmmo();
}

// Touches the reserve alone, not the magazine. With a starting reserve of 90 on an upgraded gun
// the floor is 180: a reserve of 100 rises to 180, and one of 200 stays.
void VKLPlayerGun::FillAmmo() {
  if (!gunData) return;
  // A refill tops up: a reserve raised above the start by wall-ammunition purchases stays.
  reserveAmmo = std::max(reserveAmmo, gunData->startingReserve * (isUpgraded ? 2 : 1));
  showAmmo();
}

// Compares by identity, so another mod of the same kind does not count as present.
bool VKLPlayerGun::HasMod(const VKLHitEffect* mod) const {
  return std::any_of(hitEffects.begin(), hitEffects.end(), [&](const auto& m) { return m.get() == mod; });
}

// ---- parts ----

// Only the gun in hand is live (the inventory hides the others), and only it may write the HUD: a refill
// or an upgrade of a holstered gun must not show its numbers over the held one's.
void VKLPlayerGun::showAmmo() {
  if (!isLive()) return;
  if (IWeaponHud* h = WeaponHud()) h->UpdateAmmoText(bulletsLeft, reserveAmmo);
}

void VKLPlayerGun::showFireMode() {
  // The data test comes first because GetCurrentFireMode asserts on a gun without it.
  if (!gunData || !isLive()) return;
  if (IWeaponHud* h = WeaponHud()) h->UpdateFireModeText(FireModeName(GetCurrentFireMode()));
}

IPlayerHub* VKLPlayerGun::hub() { return FindPlayerHub(*this); }

// Prefers the values the hub hands out and searches the player only when there is no hub or it has
// none.
VKLPlayerValues* VKLPlayerGun::values() {
  if (IPlayerHub* h = hub())
    if (VKLPlayerValues* v = h->GetPlayerValues()) return v;
  return FindInPlayer<VKLPlayerValues>(*this);
}

// Without player values the caller's default applies, which is why multipliers pass 1 and added
// amounts pass 0.
float VKLPlayerGun::playerValue(const char* name, float def) {
  VKLPlayerValues* v = values();
  return v ? v->GetPlayerValue(name, def).value : def;
}

// Falls back from the assigned origin to the player's camera and then to the gun itself, so there
// is always a transform to return by reference.
eng::Transform& VKLPlayerGun::aim() {
  if (eng::Transform* t = aimOrigin.get()) return *t;
  if (auto* cam = FindInPlayer<eng::Camera>(*this)) return cam->transform();
  return transform();
}

}  // namespace holdout
