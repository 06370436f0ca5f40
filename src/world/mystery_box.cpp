/*
 * Runs a paid random draw as a small state machine over isCycling, isWeaponReady and isResetting.
 * Interact either charges and starts CycleRoutine or, when a prize is waiting, calls TakeGun.
 * CycleRoutine flickers models, offers a prize, then closes the box if nobody takes it; TakeGun
 * stops that routine and closes the box itself. Both move the lid and holder through
 * TweenLidAndHolder, and models come from the pool through ShowModel.
 */
#include "world/mystery_box.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/text.hpp"
#include "engine/core/time.hpp"
#include "engine/pool/pool.hpp"
#include "player/arms_animator.hpp"
#include "player/player.hpp"
#include "player/player_inventory.hpp"
#include "world/station_points.hpp"

namespace holdout {

void MysteryBoxInteractable::describe(eng::Fields<MysteryBoxInteractable>& f) {
  f.field("cost", &MysteryBoxInteractable::cost);
  f.field("availableGuns", &MysteryBoxInteractable::availableGuns);
  f.field("despawnDuration", &MysteryBoxInteractable::despawnDuration).min(0);
  f.field("startY", &MysteryBoxInteractable::startY);
  f.field("mysteryBoxLid", &MysteryBoxInteractable::mysteryBoxLid);
  f.field("mysteryBoxOpenRotation", &MysteryBoxInteractable::mysteryBoxOpenRotation);
  f.field("weaponHolder", &MysteryBoxInteractable::weaponHolder);
}

// ---- the gun list ----

std::string MysteryBoxInteractable::GunListProblem() const {
  // Each message is a fragment that follows the box's path in the caller's sentence, and only the
  // first problem is returned. A null third entry gives "lists no gun data at availableGuns[2]".
  if (availableGuns.empty()) return "has no guns to draw";
  for (std::size_t i = 0; i < availableGuns.size(); ++i) {
    const VKLGunData* gun = availableGuns[i].get();
    if (!gun) return "lists no gun data at availableGuns[" + std::to_string(i) + "]";
    if (!gun->GunWorldModel()) return "lists " + gun->itemName + ", which has no gunWorldModel to show";
  }
  return {};
}

void MysteryBoxInteractable::validate(eng::LoadReport& r) {
  const std::string problem = GunListProblem();
  gunsUsable = problem.empty();
  if (gunsUsable) return;
  r.error("availableGuns", "mystery box '" + gameObject().path() + "' " + problem + "; it takes no purchase");
  // Keeps awake from logging the same problem again; awake repeats the check itself, so gunsUsable
  // is also set for a box that was not validated.
  reportedAtLoad = true;
}

void MysteryBoxInteractable::awake() {
  const std::string problem = GunListProblem();
  gunsUsable = problem.empty();
  if (!gunsUsable && !reportedAtLoad)
    eng::log::error("MysteryBoxInteractable: mystery box '{0}' {1}; it takes no purchase", path(), problem);
}

VKLGunData* MysteryBoxInteractable::DrawGun() const {
  const int i = eng::random().index(availableGuns.size());
  // A negative index means there was nothing to draw and becomes null, which the callers check
  // for.
  return i < 0 ? nullptr : availableGuns[static_cast<std::size_t>(i)].get();
}

// ---- texts and refusals ----

std::string MysteryBoxInteractable::GetInteractionText(VKLPlayer&) {
  if (isWeaponReady && selectedGun) return "pick up " + selectedGun->itemName;
  return eng::format("purchase a random weapon for ${0}", cost);
}

std::string MysteryBoxInteractable::GetUnableToInteractText(VKLPlayer& player) {
  if (isCycling) return kCyclingText;
  VKLPlayerInventory* inventory = player.GetInventory();
  const bool affords = inventory && CanAfford(*inventory, cost);
  // A player short of points skips both this and the busy text and is told the price instead.
  if (affords && isResetting) return kResettingText;
  if (affords) return kBusyText;
  return eng::format("Not enough points! (${0})", cost);
}

bool MysteryBoxInteractable::IsInteractable(VKLPlayer& player) {
  VKLPlayerInventory* inventory = player.GetInventory();
  if (!gunsUsable || !enabled() || !inventory) return false;
  // Price() drops to 0 while a prize waits, so a player who spent the last points on the draw is
  // not asked for another 950 to collect it.
  return CanAfford(*inventory, Price()) && !isCycling && !isResetting;
}

// ---- use ----

void MysteryBoxInteractable::Interact(VKLPlayer& player) {
  if (!IsInteractable(player)) return;
  VKLPlayerInventory& inventory = *player.GetInventory();
  if (isWeaponReady && selectedGun) {
    TakeGun(player);
    return;
  }
  // Paid before the arms, sound or lid start, so a refused charge leaves the box as it was.
  if (!ChargePoints(inventory, Price())) {
    eng::log::info("Not enough points!");
    return;
  }
  if (IArmsAnimator* arms = player.GetPCHAnimator()) arms->PlayInteractAnimation();
  // The routine runs up to its first wait now, so the box is cycling before a second press can pay.
  cycle = startRoutine(CycleRoutine());
}

void MysteryBoxInteractable::TakeGun(VKLPlayer& player) {
  // Has to come before selectedGun is cleared below.
  player.GetInventory()->AddNewEquipable(selectedGun.get());
  if (eng::Transform* holder = weaponHolder.get()) {
    // Only what the pool lent: anything else under the holder is level dressing.
    const std::vector<eng::Transform*> shown = holder->children();
    for (eng::Transform* child : shown)
      if (eng::pool::isLive(child->gameObject())) eng::pool::despawn(child->gameObject());
  }
  // The loop above already returned these models to the pool, so the records are just emptied.
  spawnedCycleGunWorldModel = {};
  selectedGunWorldModel = {};
  isWeaponReady = false;
  selectedGun = nullptr;
  // Left running, the routine would wake later and move the lid or clear the prize. With a gun
  // taken 2 s into a 10 s offer, that would come 8 s later, possibly during the next draw.
  cycle.stop();
  isResetting = true;
  TweenLidAndHolder(eng::vec3(0.f), kTakeCloseSeconds, startY, kTakeCloseSeconds);
  // A timer of the box's own, not the holder tween's completion: a tween killed by anyone else would
  // leave the box resetting for ever.
  eng::delayCall(gameObject(), kTakeCloseSeconds, [this] { FinishReset(); });
}

void MysteryBoxInteractable::TweenLidAndHolder(eng::vec3 lidEuler, float lidSeconds, float holderY,
                                               float holderSeconds) {
  // Tweens on one property all run, the newest last; the old ones would fight the new ones to their end.
  lidTween.kill();
  holderTween.kill();
  // A missing lid or holder is skipped, and the other part still moves.
  if (eng::Transform* lid = mysteryBoxLid.get()) lidTween = eng::tween::rotateLocal(*lid, lidEuler, lidSeconds);
  if (eng::Transform* holder = weaponHolder.get())
    holderTween = eng::tween::moveLocalY(*holder, holderY, holderSeconds);
}

MysteryBoxInteractable::ShownModel MysteryBoxInteractable::ShowModel(const VKLGunData& gun) {
  eng::Transform* holder = weaponHolder.get();
  const eng::Template* model = gun.GunWorldModel();
  // The empty result is harmless to store, since Hide does nothing for a record without an object.
  if (!holder || !model) return {};
  eng::GameObject& g = eng::pool::spawn(*model, holder->position(), holder->rotation(), holder);
  // The generation is stored with the object because the pool reuses objects, and the reference
  // alone can't tell one use from the next.
  return {eng::Ref<eng::GameObject>(&g), eng::pool::spawnGeneration(g)};
}

void MysteryBoxInteractable::Hide(ShownModel& model) {
  // Despawns only the spawn this record was made for. If it holds generation 3 and the object now
  // lives as generation 4, it belongs to someone else and is left alone. The record is emptied in
  // either case.
  const ShownModel shown = model;
  model = {};
  eng::GameObject* g = shown.object.get();
  if (g && eng::pool::isLive(*g) && eng::pool::spawnGeneration(*g) == shown.generation) eng::pool::despawn(*g);
}

eng::Routine MysteryBoxInteractable::CycleRoutine() {
  isCycling = true;
  if (auto* sound = gameObject().getComponent<eng::AudioSource>()) sound->play();
  TweenLidAndHolder(mysteryBoxOpenRotation, kLidOpenSeconds, kRaisedY, kCycleSeconds);

  float elapsedTime = 0;
  double nextTimeToCycle = eng::time::now() + kSwapInterval;
  Hide(spawnedCycleGunWorldModel);
  do {
    co_await eng::endOfFrame();
    elapsedTime += eng::time::dt();
    if (eng::time::now() >= nextTimeToCycle) {
      Hide(spawnedCycleGunWorldModel);
      if (const VKLGunData* shown = DrawGun()) spawnedCycleGunWorldModel = ShowModel(*shown);
      // Counted from now, not from the missed due time, so a slow frame delays the next swap and
      // causes no burst. With 0.1 s frames the first swap comes at about 0.3 s and the next at
      // about 0.6 s.
      nextTimeToCycle = eng::time::now() + kSwapInterval;
    }
  } while (elapsedTime < kCycleSeconds);

  eng::log::info("Time is up");
  isCycling = false;
  Hide(spawnedCycleGunWorldModel);

  // The prize is a draw of its own, whatever the last flickered model was.
  selectedGun = DrawGun();
  if (selectedGun) selectedGunWorldModel = ShowModel(*selectedGun);
  // Set together with selectedGun, so Price() turns 0 only when there is a gun to take.
  isWeaponReady = selectedGun != nullptr;

  // Used three times: the wait before closing, the length of the closing tweens and the wait for
  // them. With 10, the prize appears at about 5 s, closing starts at 15 s and ends at 25 s; the
  // gun can be taken until then.
  const float wait = static_cast<float>(despawnDuration);
  co_await eng::seconds(wait);
  TweenLidAndHolder(eng::vec3(0.f), wait, startY, wait);
  co_await eng::seconds(wait);

  selectedGun = nullptr;
  isWeaponReady = false;
  Hide(selectedGunWorldModel);
}

}  // namespace holdout
