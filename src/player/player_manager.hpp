#pragma once
// The level's player manager: when it wakes it creates the player from its template at a random spawn
// point (position and facing from that same point) and hands the new hub its spawn record before any
// player component starts. One per level: a second manager destroys its own object and spawns nothing.
// Zombies and the summary take the player from Instance().
#include <cstdint>
#include <vector>

#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "player/player.hpp"
#include "player/player_item.hpp"

namespace holdout {

class VKLPlayerManager : public eng::Component {
 public:
  static constexpr std::int32_t kDefaultStartingPoints = 500;

  // The registered manager, or null (none yet, or it went with its scene).
  static VKLPlayerManager* Instance() { return slot().get(); }

  VKLPlayer* GetPlayer() const { return player.get(); }
  std::int32_t PlayerStartingPoints() const { return playerStartingPoints; }
  VKLPlayerItem* PlayerStartingWeapon() const { return playerStartingWeapon.get(); }
  // A live spawn point drawn uniformly on every call; null when there is none.
  eng::Transform* PlayerSpawnPoint() const;
  const std::vector<eng::Ref<eng::Transform>>& PlayerSpawnPoints() const { return playerSpawnPoints; }

  void awake() override;
  void validate(eng::LoadReport& r) override;

  static void describe(eng::Fields<VKLPlayerManager>& f);

 private:
  static eng::InstanceSlot<VKLPlayerManager>& slot();
  void Spawn();

  eng::TemplateRef playerPrefab;
  std::int32_t playerStartingPoints = kDefaultStartingPoints;
  eng::AssetRef<VKLPlayerItem> playerStartingWeapon;
  std::vector<eng::Ref<eng::Transform>> playerSpawnPoints;
  eng::Ref<VKLPlayer> player;
  bool reportedAtLoad_ = false;
};

}  // namespace holdout
