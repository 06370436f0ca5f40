/*
 * Keeps the player's held items, perks and points, and applies gameplay events to them. Requests
 * to add, replace, remove or switch items go into a queue that a single task works through,
 * waiting for the arm animations between steps. Every path that changes the item in hand sets the
 * current index first and then calls SelectEquipable, which shows that item and updates the arms.
 * Ammo and weapon mod calls are passed on to held items that support them. Points are changed
 * through saturating arithmetic and then pushed to the HUD.
 */
#include "player/player_inventory.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/hit_effect.hpp"
#include "engine/core/check.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/math.hpp"
#include "engine/scene/template.hpp"
#include "player/arms_animator.hpp"
#include "player/held_gun.hpp"
#include "player/perk_data.hpp"
#include "player/player_hub.hpp"
#include "player/player_hud.hpp"
#include "player/player_values.hpp"
#include "core/upgradable.hpp"
#include "engine/core/routine.hpp"

namespace holdout {

void VKLPlayerInventory::describe(eng::Fields<VKLPlayerInventory>& f) {
  f.field("pchAnimator", &VKLPlayerInventory::PCHAnimator);
  f.field("weaponHolder", &VKLPlayerInventory::WeaponHolder);
  f.field("startingItem", &VKLPlayerInventory::startingItem);
  f.field("playerItems", &VKLPlayerInventory::playerItems);
  f.field("playerPerks", &VKLPlayerInventory::playerPerks);
  // The file value is bounded below only; GetCurrentEquipable checks the upper end against the
  // list on each call.
  f.field("currentItemIndex", &VKLPlayerInventory::currentItemIndex).min(0);
  f.field("points", &VKLPlayerInventory::points);
  f.field("maxEquipables", &VKLPlayerInventory::maxEquipables).min(0);
}

namespace {
// Callers compute in 64 bits and narrow here, so a balance of 2147483647 plus 10 stays at
// 2147483647 and does not wrap to a negative number.
std::int32_t saturate(long long v) {
  return static_cast<std::int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}
}  // namespace

void VKLPlayerInventory::awake() { player = FindPlayerHub(*this); }

// Each subscription here needs its counterpart in onDisable. While the component is disabled,
// hits, kills and rewards earn nothing.
void VKLPlayerInventory::onEnable() {
  VKLGameplayEvents::OnZombieDamaged.subscribe(*this, &VKLPlayerInventory::OnZombieDamaged);
  VKLGameplayEvents::OnZombieDeath.subscribe(*this, &VKLPlayerInventory::OnZombieDeath);
  VKLGameplayEvents::OnRewardPoints.subscribe(*this, &VKLPlayerInventory::OnRewardPoints);
  VKLGameplayEvents::OnPlayerDeath.subscribe(*this, &VKLPlayerInventory::OnPlayerDeath);
  VKLGameplayEvents::OnZombieLimbDamaged.subscribe(*this, &VKLPlayerInventory::OnZombieLimbDamaged);
}

void VKLPlayerInventory::onDisable() {
  VKLGameplayEvents::OnZombieDamaged.unsubscribe(*this, &VKLPlayerInventory::OnZombieDamaged);
  VKLGameplayEvents::OnZombieDeath.unsubscribe(*this, &VKLPlayerInventory::OnZombieDeath);
  VKLGameplayEvents::OnRewardPoints.unsubscribe(*this, &VKLPlayerInventory::OnRewardPoints);
  VKLGameplayEvents::OnPlayerDeath.unsubscribe(*this, &VKLPlayerInventory::OnPlayerDeath);
  VKLGameplayEvents::OnZombieLimbDamaged.unsubscribe(*this, &VKLPlayerInventory::OnZombieLimbDamaged);
}

void VKLPlayerInventory::start() {
  if (VKLPlayerItem* item = startingItem.get()) {
    // The item is appended to the list, and SelectEquipable then shows whatever currentItemIndex
    // points at: the starting item, if the list was empty and the index 0.
    CreateEquipable(*item);
    SelectEquipable();
  } else {
    eng::log::warning("VKLPlayerInventory: '{0}' has no starting item; the player starts empty-handed", path());
  }
  showPoints();
  // Publishes the limit under the name GetMaxEquipableCount reads, so that later changes to the
  // player value take effect without touching the field.
  if (VKLPlayerValues* v = values())
    v->CreatePlayerValue("MaxEquipableCount", static_cast<float>(maxEquipables), static_cast<float>(maxEquipables));
}

// ---- points ----

void VKLPlayerInventory::AddPoints(std::int32_t amount) {
  // Without a values component, points count once.
  std::int32_t multiplier = 1;
  if (VKLPlayerValues* v = values()) {
    const float raw = v->GetPlayerValue("PointsMultiplier", 1).value;
    ENG_ASSERT(!std::isnan(raw), "\"PointsMultiplier\" is NaN; files cannot give one");
    multiplier = eng::toInt(raw, 1);   // 1.9 counts as 1
  }
  // The product is formed in 64 bits before narrowing: 50 points at a multiplier of 2 add 100, and
  // a huge reward saturates.
  points = saturate(static_cast<long long>(points) + static_cast<long long>(amount) * multiplier);
  showPoints();
}

// No multiplier applies to spending, and the balance may go below zero: 30 minus 50 gives -20. A
// caller that needs enough points has to check beforehand.
void VKLPlayerInventory::RemovePoints(std::int32_t amount) {
  points = saturate(static_cast<long long>(points) - amount);
  showPoints();
}

// The total is kept even when there is no HUD to show it.
void VKLPlayerInventory::showPoints() {
  if (IPlayerHud* hud = IPlayerHud::Instance()) hud->UpdatePointsText(points);
}

// A killing hit raises only the zombie's death, so a kill is worth 50, not 60.
void VKLPlayerInventory::OnZombieDamaged() { AddPoints(kPointsPerHit); }
void VKLPlayerInventory::OnZombieDeath(ZombieDeathInfo) { AddPoints(kPointsPerKill); }
// Rewards pass through AddPoints too, so the points multiplier applies to them as it does to hits
// and kills.
void VKLPlayerInventory::OnRewardPoints(RewardPointsInfo info) { AddPoints(info.points); }

// Raised inside the vitals' PlayerDied, while this component is still enabled.
void VKLPlayerInventory::OnPlayerDeath(PlayerDeathInfo) { VKLGameplayEvents::InventorySystemFinished({points}); }

// ---- held items ----

VKLPlayerEquipable* VKLPlayerInventory::GetCurrentEquipable() const {
  // An empty list fails this test at index 0. An entry whose object is gone can still give null,
  // so callers test the result in either case.
  if (currentItemIndex < 0 || currentItemIndex >= GetEquipableCount()) return nullptr;
  return playerItems[static_cast<std::size_t>(currentItemIndex)].get();
}

// Falls back to a limit of 1 when the player has no values component.
std::int32_t VKLPlayerInventory::GetMaxEquipableCount() {
  VKLPlayerValues* v = values();
  return v ? eng::toInt(v->GetPlayerValue("MaxEquipableCount", 1).value, 1) : 1;
}

// Returns null only when the item has no template. A created object without a VKLPlayerEquipable
// is returned but not listed, so a caller that needs to know whether an item was gained must
// compare the list's size.
eng::GameObject* VKLPlayerInventory::CreateEquipable(VKLPlayerItem& item) {
  const eng::Template* prefab = item.itemPrefab.get();
  if (!prefab) {
    eng::log::warning("VKLPlayerInventory: item '{0}' has no template to create", item.itemName);
    return nullptr;
  }
  eng::GameObject* holder = WeaponHolder.get();
  if (!holder)
    eng::log::warnOnce("VKLPlayerInventory.noHolder:" + path(),
                       "VKLPlayerInventory: '{0}' has no weapon holder; items go under the inventory", path());
  eng::GameObject& created = eng::instantiate(*prefab, holder ? &holder->transform() : &transform());
  if (VKLPlayerEquipable* equipable = created.getComponent<VKLPlayerEquipable>()) {
    playerItems.emplace_back(equipable);
    equipable->InitializeReferences();
    equipable->InitializeValues();
    equipable->SoftReset();
  }
  return &created;
}

// With no current item it returns before touching anything, so nothing is hidden unless there is
// something to show.
void VKLPlayerInventory::SelectEquipable() {
  VKLPlayerEquipable* current = GetCurrentEquipable();
  if (!current) return;
  // Hides the whole list, so at most one listed item is active afterwards, whichever was shown
  // before.
  for (const auto& item : playerItems)
    if (VKLPlayerEquipable* e = item.get()) e->gameObject().setActive(false);
  current->gameObject().setActive(true);
  current->SoftReset();
  VKLPlayerItem* data = current->GetItemData();
  if (IArmsAnimator* arms = PCHAnimator.get()) {
    // An item without data passes null on purpose, so the arms do not keep the previous item's
    // override.
    arms->RefreshOverrideController(data ? data->PCHAnimator.get() : nullptr);
    arms->PlayEquipAnimation();
  }
  if (data) {
    if (auto offset = data->GetViewOffset()) {
      if (IPlayerHub* h = hub()) h->SetOverride(*offset);
    }
  }
}

// Matches by identity of the item data, and the first match wins. The null test keeps a null
// argument from matching an equipable that has no data.
VKLPlayerEquipable* VKLPlayerInventory::FindEquipable(const VKLPlayerItem* item) const {
  if (!item) return nullptr;
  for (const auto& r : playerItems)
    if (VKLPlayerEquipable* e = r.get(); e && e->GetItemData() == item) return e;
  return nullptr;
}

// Gives the first matching position, or -1 when the item is not in the list.
std::int32_t VKLPlayerInventory::indexOf(const VKLPlayerEquipable* e) const {
  for (std::size_t i = 0; i < playerItems.size(); ++i)
    if (playerItems[i].get() == e) return static_cast<std::int32_t>(i);
  return -1;
}

// Only the sign of the axis counts, and 0 steps forward. With three items, 2 goes forward to 3 and
// wraps to 0, while 0 goes back to -1 and wraps to 2. An empty list ends at 0.
void VKLPlayerInventory::stepIndex(float axis) {
  currentItemIndex += axis < 0 ? -1 : 1;
  const std::int32_t count = GetEquipableCount();
  if (currentItemIndex > count - 1) currentItemIndex = 0;
  else if (currentItemIndex < 0) currentItemIndex = std::max(0, count - 1);
}

// ---- timed item changes ----

void VKLPlayerInventory::AddNewEquipable(VKLPlayerItem* item) {
  // Null is turned away here because the queue task dereferences the item when it creates it.
  if (!item) return;
  enqueue({ChangeKind::Add, item});
}

void VKLPlayerInventory::RemoveAndReplaceCurrentEquipable(VKLPlayerItem* item) {
  if (!item) return;
  enqueue({ChangeKind::Replace, item});
}

void VKLPlayerInventory::RemoveCurrentEquipable() { enqueue({ChangeKind::Remove, {}}); }

void VKLPlayerInventory::SwitchEquipable(float axis) {
  if (GetEquipableCount() < 1) return;
  // Refused rather than queued: the index moves at once, and moving it during a running change
  // would alter which item that change works on.
  if (ChangePending() || isSwitching) {
    eng::log::debug("VKLPlayerInventory: a switch waits for no one; refused while an item change runs");
    return;
  }
  // The index moves at once: readers see the new item while the old one is still being put away.
  stepIndex(axis);
  // Set before the task gets its turn, so a second switch in the meantime is refused.
  isSwitching = true;
  enqueue({ChangeKind::Switch, {}});
}

bool VKLPlayerInventory::IsAddPending(const VKLPlayerItem* item) const {
  if (!item) return false;
  // The change being carried out has already left the queue, so it is looked up separately from
  // those still waiting.
  if (addingItem.get() == item) return true;
  return std::any_of(pending.begin(), pending.end(), [&](const Change& c) {
    return (c.kind == ChangeKind::Add || c.kind == ChangeKind::Replace) && c.item.get() == item;
  });
}

void VKLPlayerInventory::enqueue(Change change) {
  // Queued before the task starts, so the task finds it. If a task is already running, that one
  // picks the change up and no second one is started.
  pending.push_back(change);
  if (!changeRunning) {
    changeRunning = true;
    // A task, not a routine: item changes finish even if the rig is hidden meanwhile.
    eng::runTask(ChangeQueueTask(), gameObject());
  }
}

// Only starts the animation; the caller has to wait out kHolsterTime itself.
void VKLPlayerInventory::holster() {
  if (IArmsAnimator* arms = PCHAnimator.get()) arms->PlayUnequipAnimation();
}

// Takes a reference and not a raw pointer, since the object may have been destroyed during the
// wait before this call.
void VKLPlayerInventory::dropObject(eng::Ref<VKLPlayerEquipable> item) {
  if (VKLPlayerEquipable* e = item.get()) eng::destroy(e->gameObject());
}

// Handles changes strictly in the order they were queued, and includes those queued during its
// waits. Each case reads the inventory when its turn comes, not when the request was made.
eng::Task VKLPlayerInventory::ChangeQueueTask() {
  while (!pending.empty()) {
    // Copied, because the pop destroys the queue's element while the change is still needed across
    // the waits below.
    const Change change = pending.front();
    pending.pop_front();
    VKLPlayerItem* item = change.item.get();
    switch (change.kind) {
      case ChangeKind::Add:
      case ChangeKind::Replace: {
        // An add with full hands becomes a replacement: at a limit of 2 with 2 items held, the
        // current one makes way. Empty hands never replace, even at a limit of 0.
        const bool replace = change.kind == ChangeKind::Replace ||
                             (GetEquipableCount() >= GetMaxEquipableCount() && GetEquipableCount() > 0);
        eng::Ref<VKLPlayerEquipable> old;
        if (replace) old = eng::Ref<VKLPlayerEquipable>(GetCurrentEquipable());
        // Keeps IsAddPending true during the wait, now that the change is out of the queue.
        addingItem = change.item;
        holster();
        co_await eng::delay(kHolsterTime);
        if (replace && old) std::erase(playerItems, old);
        // Measured after the old item is erased, so growth means that the new item really joined
        // the list.
        const std::size_t before = playerItems.size();
        CreateEquipable(*item);
        addingItem = {};
        // A new item sits at the end: replacing the first of two leaves one, then two, and the
        // index becomes 1. If none was created, the index is pulled back into the shortened list.
        if (playerItems.size() > before) currentItemIndex = static_cast<std::int32_t>(playerItems.size()) - 1;
        else currentItemIndex = std::clamp(currentItemIndex, 0, std::max(0, GetEquipableCount() - 1));
        SelectEquipable();
        // The old object is destroyed only after its successor has been selected.
        if (replace) dropObject(old);
        break;
      }
      case ChangeKind::Remove: {
        // Tested when the change runs, so two removals queued with two items held drop one and
        // refuse the other.
        if (GetEquipableCount() <= 1) {
          eng::log::warning("VKLPlayerInventory: '{0}' keeps its last item; dropping it is refused", path());
          break;
        }
        eng::Ref<VKLPlayerEquipable> old(GetCurrentEquipable());
        holster();
        co_await eng::delay(kHolsterTime);
        std::erase(playerItems, old);
        // Runs on the shortened list. Dropping the third of three items leaves the index at 2; the
        // step makes it 3, past the end, and it wraps to 0.
        stepIndex(1);
        if (VKLPlayerEquipable* next = GetCurrentEquipable()) next->MarkFlags(false);
        isSwitching = true;
        holster();
        dropObject(old);
        co_await eng::delay(kHolsterTime);
        // Looked up again after the wait, because a raw pointer kept across it could outlive its
        // object.
        if (VKLPlayerEquipable* next = GetCurrentEquipable()) next->MarkFlags(false);
        SelectEquipable();
        co_await eng::delay(kUnholsterTime);
        isSwitching = false;
        break;
      }
      case ChangeKind::Switch: {
        // SwitchEquipable has already moved the index, so this is the incoming item, although the
        // outgoing one stays visible until SelectEquipable runs.
        if (VKLPlayerEquipable* next = GetCurrentEquipable()) next->MarkFlags(false);
        isSwitching = true;
        holster();
        co_await eng::delay(kHolsterTime);
        if (VKLPlayerEquipable* next = GetCurrentEquipable()) next->MarkFlags(false);
        SelectEquipable();
        co_await eng::delay(kUnholsterTime);
        // Cleared after the unholster wait, so a new switch is refused until the item is fully up.
        isSwitching = false;
        break;
      }
    }
  }
  // No wait lies between finding the queue empty and this line, so no change can be queued in
  // between and left without a task.
  changeRunning = false;
}

// ---- forwarding to the guns ----

void VKLPlayerInventory::FillAmmo() {
  // Reaches all held items, not just the one in hand. The cast of an empty entry gives null and is
  // skipped.
  for (const auto& r : playerItems)
    if (auto* ammo = dynamic_cast<IAmmoReceiver*>(r.get())) ammo->FillAmmo();
}

void VKLPlayerInventory::AddAmmo(std::int32_t amount) {
  if (auto* ammo = dynamic_cast<IAmmoReceiver*>(GetCurrentEquipable())) ammo->AddAmmo(amount);
}

bool VKLPlayerInventory::HasWeaponMod(const VKLHitEffect* mod) const {
  auto* gun = dynamic_cast<IWeaponModHolder*>(GetCurrentEquipable());
  return gun && gun->HasMod(mod);
}

void VKLPlayerInventory::AddWeaponMod(VKLHitEffect* mod) {
  if (auto* gun = dynamic_cast<IWeaponModHolder*>(GetCurrentEquipable())) gun->AddMod(mod);
}

IUpgradable* VKLPlayerInventory::GetCurrentUpgradable() const {
  VKLPlayerEquipable* e = GetCurrentEquipable();
  // Searches the item's object for the component, so the upgradable part need not be the equipable
  // itself.
  return e ? e->gameObject().getComponent<IUpgradable>() : nullptr;
}

// ---- perks ----

bool VKLPlayerInventory::HasPerk(const VKLPerkData* perk) const {
  // Compares the perk asset itself, not its name; null is never held.
  return perk && std::any_of(playerPerks.begin(), playerPerks.end(),
                             [&](const eng::AssetRef<VKLPerkData>& p) { return p.get() == perk; });
}

bool VKLPlayerInventory::HasPerk(std::string_view name) const { return GetPerk(name) != nullptr; }

VKLPerkData* VKLPlayerInventory::GetPerk(std::string_view name) const {
  for (const auto& p : playerPerks)
    if (VKLPerkData* perk = p.get(); perk && perk->itemName == name) return perk;
  return nullptr;
}

void VKLPlayerInventory::RemovePerk(std::string_view name) {
  // Removes every perk of that name, whereas the overload taking a pointer erases only the first
  // match.
  std::erase_if(playerPerks, [&](const eng::AssetRef<VKLPerkData>& p) { return p && p->itemName == name; });
}

void VKLPlayerInventory::RemovePerk(const VKLPerkData* perk) {
  auto it = std::find_if(playerPerks.begin(), playerPerks.end(),
                         [&](const eng::AssetRef<VKLPerkData>& p) { return perk && p.get() == perk; });
  if (it != playerPerks.end()) playerPerks.erase(it);
}

// Only hits that ask for a limb report arrive here (gun rays do, melee does not).
void VKLPlayerInventory::OnZombieLimbDamaged(LimbHitInfo info) {
  if (info.limbType != LimbType::Head) return;
  VKLPerkData* perk = GetPerk(VKLPerkData::kHeadshotPerk);
  if (!perk) return;
  if (VKLHitEffect* effect = perk->HitEffect()) {
    effect->SpawnAt(info.position);
  } else {
    eng::log::warnOnce("VKLPlayerInventory.headshotEffect",
                       "VKLPlayerInventory: the \"{0}\" perk has no hit effect; head hits spawn nothing",
                       VKLPerkData::kHeadshotPerk);
  }
}

// ---- parts ----

IPlayerHub* VKLPlayerInventory::hub() {
  // Retried on each call until a hub is found, which covers calls made before awake and a hub that
  // appears later.
  if (!player) player = FindPlayerHub(*this);
  return player.get();
}

VKLPlayerValues* VKLPlayerInventory::values() {
  if (IPlayerHub* h = hub()) return h->GetPlayerValues();
  // Without a hub the component is searched for directly. The result may be null, which the
  // callers allow for.
  return FindInPlayer<VKLPlayerValues>(*this);
}

}  // namespace holdout
