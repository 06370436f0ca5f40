#pragma once
// A gun in a code-built player, aiming along +z from the origin, and targets with box colliders.
#include <memory>

#include "core/gameplay_events.hpp"
#include "core/hittable.hpp"
#include "engine/core/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "player_rig.hpp"
#include "weapons/gun_data.hpp"
#include "weapons/hit_surfaces.hpp"
#include "weapons/player_gun.hpp"

namespace holdout::fakes {

// A zombie as the points see it: raises damaged while alive, death on the killing hit.
struct FakeZombie : eng::Component, IHittable {
  float health = 100;
  std::vector<float> hits;
  void Hit(HitInfo info) override {
    if (health <= 0) return;
    hits.push_back(info.damage);
    health -= info.damage;
    if (health <= 0) VKLGameplayEvents::ZombieDied({});
    else VKLGameplayEvents::ZombieDamaged();
  }
};

inline std::unique_ptr<VKLGunData> makeGunData() {
  auto d = std::make_unique<VKLGunData>();
  d->rpm = 600;
  d->fireModes = {FireMode::FullAuto};
  d->magazineSize = 30;
  d->startingReserve = 90;
  d->range = 100;
  d->hitLayer = eng::kDefaultRaycastMask;
  d->hipSpread.spread = d->aimSpread.spread = eng::vec3(0);
  d->reloadTime = 1;
  d->fullReloadTime = 2;
  return d;
}

// A box collider with a component of type T, its centre at (0, 0, z), `depth` thick along z.
template <class T>
T& placeTarget(float z, float depth = 0.5f, const char* name = "Target") {
  eng::GameObject& g = eng::createObject(name);
  g.transform().setPosition({0, 0, z});
  g.addComponent<eng::BoxCollider>().setSize({2, 2, depth});
  return g.addComponent<T>();
}

struct GunRig : PlayerRig {
  explicit GunRig(VKLGunData& data) : PlayerRig(true) {
    gunObject = &eng::createObject("Gun");
    gunObject->transform().setParent(&root->transform());
    gun = &gunObject->addComponent<VKLPlayerGun>();
    gun->gunData = &data;
  }
  eng::GameObject* gunObject = nullptr;
  VKLPlayerGun* gun = nullptr;
};

}  // namespace holdout::fakes
