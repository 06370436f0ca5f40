/*
 * Reports the player's perks to the engine's summary through a provider that is registered once.
 */
#include "world/perk_summary.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/engine.hpp"
#include "engine/platform/summary.hpp"
#include "player/perk_data.hpp"
#include "player/player.hpp"
#include "player/player_manager.hpp"

namespace holdout {

void WritePerkSummary(nlohmann::ordered_json& out) {
  VKLPlayer* player = nullptr;
  if (VKLPlayerManager* manager = VKLPlayerManager::Instance()) player = manager->GetPlayer();
  // Fallback for when the manager is absent or has no player yet.
  if (!player) player = eng::findFirst<VKLPlayer>(true);
  VKLPlayerInventory* inventory = player ? player->GetInventory() : nullptr;
  // Leaves the "perks" key out altogether, whereas an inventory without perks writes an empty
  // array.
  if (!inventory) return;
  nlohmann::ordered_json names = nlohmann::ordered_json::array();
  for (const auto& perk : inventory->PlayerPerks())
    if (perk) names.push_back(perk->itemName);
  out["perks"] = std::move(names);
}

void AddPerkSummaryProvider() {
  static bool added = false;
  if (added) return;
  added = true;
  eng::summary::addProvider(&WritePerkSummary);
}

}  // namespace holdout
