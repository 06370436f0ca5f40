#include "player/player_inventory.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/math.hpp"
#include "engine/scene/template.hpp"
#include "player/arms_animator.hpp"
#include "player/player_hub.hpp"
#include "player/player_hud.hpp"
#include "player/player_values.hpp"

namespace holdout {

namespace {
std::int32_t saturate(long long v) {
  return static_cast<std::int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}
}  // namespace

void VKLPlayerInventory::awake() { player = FindPlayerHub(*this); }

void VKLPlayerInventory::onEnable() {
  VKLGameplayEvents::OnZombieDamaged.subscribe(*this, &VKLPlayerInventory::OnZombieDamaged);
  VKLGameplayEvents::OnZombieDeath.subscribe(*this, &VKLPlayerInventory::OnZombieDeath);
  VKLGameplayEvents::OnRewardPoints.subscribe(*this, &VKLPlayerInventory::OnRewardPoints);
  VKLGameplayEvents::OnPlayerDeath.subscribe(*this, &VKLPlayerInventory::OnPlayerDeath);
}

void VKLPlayerInventory::onDisable() {
  VKLGameplayEvents::OnZombieDamaged.unsubscribe(*this, &VKLPlayerInventory::OnZombieDamaged);
  VKLGameplayEvents::OnZombieDeath.unsubscribe(*this, &VKLPlayerInventory::OnZombieDeath);
  VKLGameplayEvents::OnRewardPoints.unsubscribe(*this, &VKLPlayerInventory::OnRewardPoints);
  VKLGameplayEvents::OnPlayerDeath.unsubscribe(*this, &VKLPlayerInventory::OnPlayerDeath);
}

void VKLPlayerInventory::start() {
  if (VKLPlayerItem* item = startingItem.get()) {
    CreateEquipable(*item);
    SelectEquipable();
  } else {
    eng::log::warning("VKLPlayerInventory: '{0}' has no starting item; the player starts empty-handed", path());
  }
  showPoints();
  if (VKLPlayerValues* v = values())
    v->CreatePlayerValue("MaxEquipableCount", static_cast<float>(maxEquipables), static_cast<float>(maxEquipables));
}

// ---- points ----

void VKLPlayerInventory::AddPoints(std::int32_t amount) {
  std::int32_t multiplier = 1;
  if (VKLPlayerValues* v = values()) {
    const float raw = v->GetPlayerValue("PointsMultiplier", 1).value;
    if (std::isnan(raw))
      eng::log::warnOnce("VKLPlayerInventory.nanMultiplier",
                         "VKLPlayerInventory: \"PointsMultiplier\" is NaN; counting it as 1");
    multiplier = eng::toInt(raw, 1);   // 1.9 counts as 1
  }
  points = saturate(static_cast<long long>(points) + static_cast<long long>(amount) * multiplier);
  showPoints();
}

void VKLPlayerInventory::RemovePoints(std::int32_t amount) {
  points = saturate(static_cast<long long>(points) - amount);
  showPoints();
}

void VKLPlayerInventory::showPoints() {
  if (IPlayerHud* hud = IPlayerHud::Instance()) hud->UpdatePointsText(points);
}

// A killing hit raises only the zombie's death, so a kill is worth 50, not 60.
void VKLPlayerInventory::OnZombieDamaged() { AddPoints(kPointsPerHit); }
void VKLPlayerInventory::OnZombieDeath(ZombieDeathInfo) { AddPoints(kPointsPerKill); }
void VKLPlayerInventory::OnRewardPoints(RewardPointsInfo info) { AddPoints(info.points); }

// Raised inside the vitals' PlayerDied, while this component is still enabled.
void VKLPlayerInventory::OnPlayerDeath(PlayerDeathInfo) { VKLGameplayEvents::InventorySystemFinished({points}); }

// ---- held items ----

VKLPlayerEquipable* VKLPlayerInventory::GetCurrentEquipable() const {
  if (currentItemIndex < 0 || currentItemIndex >= GetEquipableCount()) return nullptr;
  return playerItems[static_cast<std::size_t>(currentItemIndex)].get();
}

std::int32_t VKLPlayerInventory::GetMaxEquipableCount() {
  VKLPlayerValues* v = values();
  return v ? eng::toInt(v->GetPlayerValue("MaxEquipableCount", 1).value, 1) : 1;
}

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

void VKLPlayerInventory::SelectEquipable() {
  VKLPlayerEquipable* current = GetCurrentEquipable();
  if (!current) return;
  for (const auto& item : playerItems)
    if (VKLPlayerEquipable* e = item.get()) e->gameObject().setActive(false);
  current->gameObject().setActive(true);
  current->SoftReset();
  VKLPlayerItem* data = current->GetItemData();
  if (IArmsAnimator* arms = PCHAnimator.get()) {
    arms->RefreshOverrideController(data ? data->PCHAnimator.get() : nullptr);
    arms->PlayEquipAnimation();
  }
  if (data) {
    if (auto offset = data->GetViewOffset()) {
      if (IPlayerHub* h = hub()) h->SetOverride(*offset);
    }
  }
}

// ---- perks ----

bool VKLPlayerInventory::HasPerk(std::string_view name) const {
  return std::any_of(playerPerks.begin(), playerPerks.end(),
                     [&](const eng::AssetRef<VKLPlayerItem>& p) { return p && p->itemName == name; });
}

void VKLPlayerInventory::RemovePerk(std::string_view name) {
  std::erase_if(playerPerks, [&](const eng::AssetRef<VKLPlayerItem>& p) { return p && p->itemName == name; });
}

// ---- parts ----

IPlayerHub* VKLPlayerInventory::hub() {
  if (!player) player = FindPlayerHub(*this);
  return player.get();
}

VKLPlayerValues* VKLPlayerInventory::values() {
  if (IPlayerHub* h = hub()) return h->GetPlayerValues();
  return FindInPlayer<VKLPlayerValues>(*this);
}

}  // namespace holdout
