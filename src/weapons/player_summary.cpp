/*
 * Builds a JSON object from the run's player and stores it under one key of the runner's summary.
 * The provider is registered once and reads the game's live objects each time it is called. Parts
 * the player lacks fall back to zeros or leave their key out, so a half-built player still yields
 * a summary.
 */
#include "weapons/player_summary.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/engine.hpp"
#include "engine/platform/summary.hpp"
#include "player/player.hpp"
#include "player/player_manager.hpp"
#include "weapons/player_gun.hpp"
#include "weapons/quick_grenade.hpp"
#include "weapons/weapon_mod.hpp"

namespace holdout {

void WritePlayerSummary(nlohmann::ordered_json& out) {
  VKLPlayer* player = nullptr;
  if (VKLPlayerManager* manager = VKLPlayerManager::Instance()) player = manager->GetPlayer();
  // A dead player's object is inactive, and still the player of the run.
  if (!player) player = eng::findFirst<VKLPlayer>(true);
  // Returning here leaves out untouched, so a reader sees a missing key and not a null one.
  if (!player) return;

  const eng::vec3 p = player->GetPosition();
  nlohmann::ordered_json s;
  s["position"] = {p.x, p.y, p.z};
  VKLPlayerVitals* vitals = player->GetPlayerVitals();
  s["health"] = vitals ? vitals->Health().currentValue : 0.f;
  s["stamina"] = vitals ? vitals->Stamina().currentValue : 0.f;
  VKLPlayerInventory* inventory = player->GetInventory();
  s["points"] = inventory ? inventory->Points() : 0;
  // Without vitals this is false, which agrees with the health of 0 written above.
  s["alive"] = vitals && vitals->Health().IsAlive() && !vitals->IsDead();
  if (const auto* grenades = player->gameObject().getComponent<VKLPlayerQuickGrenade>())
    s["grenades"] = grenades->GrenadesLeft();
  if (VKLPlayerEquipable* held = inventory ? inventory->GetCurrentEquipable() : nullptr) {
    const VKLPlayerItem* data = held->GetItemData();
    const auto* gun = dynamic_cast<const VKLPlayerGun*>(held);
    // An explicit array keeps an item without mods as [] in the output; a default-constructed
    // value would be written as null.
    nlohmann::ordered_json mods = nlohmann::ordered_json::array();
    if (gun)
      for (const auto& m : gun->hitEffects)
        if (const auto* mod = dynamic_cast<const VKLWeaponMod*>(m.get())) mods.push_back(mod->ItemName());
    s["item"] = {{"name", data ? data->itemName : std::string()},
                 {"ammo", held->GetCurrentAmmo()},
                 {"reserve", gun ? gun->GetReserve() : 0},
                 {"mods", std::move(mods)}};
  }
  out["player"] = std::move(s);
}

void AddPlayerSummaryProvider() {
  static bool added = false;
  if (added) return;
  added = true;
  eng::summary::addProvider(&WritePlayerSummary);
}

}  // namespace holdout
