#pragma once
// What the player carries and can spend: the held items, the owned perks and the points wallet. Points
// reach the wallet only through the event hub (10 per hit a zombie survives, 50 per kill, barricade
// rewards) and the spawn's starting points, each scaled by the whole part of "PointsMultiplier". A head hit
// that a zombie's hit zone reports spawns the "Headshot Heratic" perk's effect there, when that perk is owned.
//
// Item changes (add, replace, drop, switch) are timed and run one after another through one queue: each
// decides what to add or replace when its turn comes, so two quick pickups never go over capacity and a
// replaced item is destroyed exactly once. Switching is refused while any change is pending or running.
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "core/gameplay_events.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "player/player_equipable.hpp"
#include "player/player_item.hpp"

namespace holdout {

class IArmsAnimator;
class IPlayerHub;
class IUpgradable;
class VKLHitEffect;
class VKLPerkData;
class VKLPlayerValues;

class VKLPlayerInventory : public eng::Component {
 public:
  static constexpr std::int32_t kPointsPerHit = 10;
  static constexpr std::int32_t kPointsPerKill = 50;

  // ---- points wallet ----
  std::int32_t Points() const { return points; }
  // points += amount x the whole part of "PointsMultiplier" (read with default 1); the HUD shows the total.
  void AddPoints(std::int32_t amount);
  // points -= amount, unchecked: spenders compare first (PointsCheck), so it only goes negative if they don't.
  void RemovePoints(std::int32_t amount);
  bool PointsCheck(std::int32_t amount) const { return points >= amount; }

  // ---- starting item; the hub sets it from the spawn record before the inventory starts ----
  void SetStartingItem(VKLPlayerItem* item) { startingItem = item; }
  VKLPlayerItem* StartingItem() const { return startingItem.get(); }

  // ---- held items ----
  // The item in hand, or null while nothing is held.
  VKLPlayerEquipable* GetCurrentEquipable() const;
  std::int32_t GetEquipableCount() const { return static_cast<std::int32_t>(playerItems.size()); }
  // The whole part of "MaxEquipableCount" (read with default 1).
  std::int32_t GetMaxEquipableCount();
  // Creates the item's object under the weapon holder; when its root carries a VKLPlayerEquipable, appends
  // it to the held items and runs InitializeReferences, InitializeValues and SoftReset. Returns the object
  // either way; null when the item has no template.
  eng::GameObject* CreateEquipable(VKLPlayerItem& item);
  // Shows the item in hand and hides the others; SoftReset, the arms' controller and equip animation, and
  // the item's view offset.
  void SelectEquipable();
  void SetEquipableIndex(std::int32_t index) { currentItemIndex = index; }
  bool HasItem(const VKLPlayerItem* item) const { return FindEquipable(item) != nullptr; }
  VKLPlayerEquipable* FindEquipable(const VKLPlayerItem* item) const;

  // Timed item changes; each returns at once and waits its turn in the queue.
  static constexpr float kHolsterTime = 0.5f;     // holster before the hands change
  static constexpr float kUnholsterTime = 0.7f;   // a switch is over this long after the new item shows
  // Adds the item, or replaces the item in hand when the hands are full at the time the change runs.
  void AddNewEquipable(VKLPlayerItem* item);
  void RemoveAndReplaceCurrentEquipable(VKLPlayerItem* item);
  // Drops the item in hand and selects the next; the last item is never dropped (logged).
  void RemoveCurrentEquipable();
  // One step back when axis < 0, else forward, wrapping; then the timed switch.
  void SwitchEquipable(float axis);
  bool CanSwitch() const { return !isSwitching && !changeRunning && pending.empty() && GetEquipableCount() > 1; }
  bool IsSwitching() const { return isSwitching; }
  bool ChangePending() const { return changeRunning || !pending.empty(); }
  // An add or replace of this item is queued or holstering: the item is on its way into the hands.
  bool IsAddPending(const VKLPlayerItem* item) const;

  // ---- forwarding to the guns ----
  void FillAmmo();                      // every held gun refills its reserve
  void AddAmmo(std::int32_t amount);    // the gun in hand
  bool HasWeaponMod(const VKLHitEffect* mod) const;
  void AddWeaponMod(VKLHitEffect* mod);
  IUpgradable* GetCurrentUpgradable() const;
  bool CanUpgradeCurrentEquipable() const { return GetCurrentUpgradable() != nullptr; }
  std::int32_t CurrentItemIndex() const { return currentItemIndex; }
  const std::vector<eng::Ref<VKLPlayerEquipable>>& PlayerItems() const { return playerItems; }

  // ---- perks ----
  // A perk already owned is not listed twice: a perk is sold once, and its entry is what RemovePerk takes away.
  void AddPerk(VKLPerkData& perk) {
    if (!HasPerk(&perk)) playerPerks.emplace_back(&perk);
  }
  bool HasPerk(const VKLPerkData* perk) const;      // this very asset
  bool HasPerk(std::string_view name) const;       // by item name, exact
  VKLPerkData* GetPerk(std::string_view name) const;   // the first of that name, or null
  void RemovePerk(std::string_view name);           // every perk of that name
  void RemovePerk(const VKLPerkData* perk);         // the first occurrence of this asset
  const std::vector<eng::AssetRef<VKLPerkData>>& PlayerPerks() const { return playerPerks; }

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void start() override;

  static void describe(eng::Fields<VKLPlayerInventory>& f);

 private:
  void OnZombieDamaged();
  void OnZombieDeath(ZombieDeathInfo info);
  void OnRewardPoints(RewardPointsInfo info);
  void OnPlayerDeath(PlayerDeathInfo info);
  void OnZombieLimbDamaged(LimbHitInfo info);

  IPlayerHub* hub();
  VKLPlayerValues* values();
  void showPoints();

  enum class ChangeKind { Add, Replace, Remove, Switch };
  struct Change {
    ChangeKind kind = ChangeKind::Add;
    eng::AssetRef<VKLPlayerItem> item;
  };
  void enqueue(Change change);
  eng::Task ChangeQueueTask();
  eng::Task RunChange(Change change);
  void holster();
  void dropObject(eng::Ref<VKLPlayerEquipable> item);
  std::int32_t indexOf(const VKLPlayerEquipable* e) const;
  void stepIndex(float axis);

  std::deque<Change> pending;
  bool changeRunning = false;
  bool isSwitching = false;
  eng::AssetRef<VKLPlayerItem> addingItem;   // the add or replace that is running, until its item exists

  eng::Ref<IArmsAnimator> PCHAnimator;
  eng::Ref<eng::GameObject> WeaponHolder;
  eng::AssetRef<VKLPlayerItem> startingItem;
  std::vector<eng::Ref<VKLPlayerEquipable>> playerItems;
  std::vector<eng::AssetRef<VKLPerkData>> playerPerks;   // in the order bought
  std::int32_t currentItemIndex = 0;
  std::int32_t points = 0;
  std::int32_t maxEquipables = 0;
  eng::Ref<IPlayerHub> player;
};

}  // namespace holdout
