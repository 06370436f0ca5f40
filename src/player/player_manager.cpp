/*
 * Creates the level's player once, from awake: the manager claims the instance slot, picks a spawn
 * point, instantiates the template there and initializes the hub on its root. Each failure is
 * logged, and only a missing spawn point has a fallback, the manager's own transform.
 */
#include "player/player_manager.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/log.hpp"
#include "engine/core/math.hpp"
#include "engine/core/random.hpp"
#include "engine/scene/template.hpp"

namespace holdout {

void VKLPlayerManager::describe(eng::Fields<VKLPlayerManager>& f) {
  f.field("playerPrefab", &VKLPlayerManager::playerPrefab);
  f.field("playerStartingPoints", &VKLPlayerManager::playerStartingPoints);
  f.field("playerStartingWeapon", &VKLPlayerManager::playerStartingWeapon);
  f.field("playerSpawnPoints", &VKLPlayerManager::playerSpawnPoints);
}

eng::InstanceSlot<VKLPlayerManager>& VKLPlayerManager::slot() {
  static eng::InstanceSlot<VKLPlayerManager> s;
  return s;
}

// Dead references are filtered out before the draw, so they neither get picked nor skew the odds:
// with three entries and one gone, each of the other two has one chance in two.
eng::Transform* VKLPlayerManager::PlayerSpawnPoint() const {
  std::vector<eng::Transform*> live;
  live.reserve(playerSpawnPoints.size());
  for (const auto& p : playerSpawnPoints)
    if (eng::Transform* t = p.get()) live.push_back(t);
  const int i = eng::random().index(live.size());
  return i < 0 ? nullptr : live[static_cast<std::size_t>(i)];
}

void VKLPlayerManager::validate(eng::LoadReport& r) {
  // One set reference is enough to pass.
  for (const auto& p : playerSpawnPoints)
    if (p) return;
  r.error("playerSpawnPoints", "holds no spawn point; the player spawns at the manager's own transform");
  // Spawn reads this flag so the same problem is not logged a second time.
  reportedAtLoad_ = true;
}

void VKLPlayerManager::awake() {
  if (!slot().claim(*this)) {
    // One manager per level: this one goes, and with it any second player.
    eng::log::warning("VKLPlayerManager: '{0}' is a second player manager; destroying its object", path());
    eng::destroy(gameObject());
    // Returning here keeps the second manager from reaching Spawn.
    return;
  }
  Spawn();
}

void VKLPlayerManager::Spawn() {
  const eng::Template* prefab = playerPrefab.get();
  if (!prefab) {
    eng::log::error("VKLPlayerManager: '{0}' has no player template; no player is created", path());
    return;
  }
  eng::Transform* point = PlayerSpawnPoint();
  if (!point) {
    if (!reportedAtLoad_)
      eng::log::error("VKLPlayerManager: '{0}' has no spawn point; the player spawns at the manager's transform",
                      path());
    point = &transform();
  }
  // Position and facing from the same point. The facing is kept upright: a tilted marker would otherwise
  // tip the whole player over.
  const eng::vec3 up(0.f, 1.f, 0.f);
  const eng::vec3 position = point->position();
  const eng::vec3 facing = eng::projectOnPlane(point->forward(), up);
  // A marker pointing straight up or down leaves no horizontal facing, so the last argument
  // supplies the rotation for that case.
  const eng::quat rotation = eng::lookRotation(facing, up, eng::quat(1.f, 0.f, 0.f, 0.f));

  eng::GameObject& created = eng::instantiate(*prefab, position, rotation);
  VKLPlayer* hub = created.getComponent<VKLPlayer>();
  if (!hub) {
    eng::log::error("VKLPlayerManager: the template '{0}' has no VKLPlayer on its root", prefab->file());
    return;
  }
  // Stored before Initialize, so GetPlayer already answers for code that runs inside it.
  player = hub;
  // Woken but not started: the inventory finds its starting item when it starts.
  hub->Initialize(PlayerSpawnInfo(position, rotation, playerStartingWeapon.get(), playerStartingPoints));
}

}  // namespace holdout
