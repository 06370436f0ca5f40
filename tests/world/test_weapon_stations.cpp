// The wall weapons, the power switch and the upgrade station of Outpost, used by the real player the way
// the interaction probe uses them: every text and refusal, purchases, ammunition, the upgrade delay.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../game/outpost_world.hpp"
#include "engine/core/engine.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "player/player_hud.hpp"
#include "player/player_inventory.hpp"
#include "weapons/player_gun.hpp"
#include "world/generic_interactable.hpp"
#include "world/upgrade_station.hpp"
#include "world/weapon_purchase.hpp"

using namespace holdout;

namespace {

class WeaponStations : public holdout::testing::OutpostWorld {
 public:   // the table's rows arrange through the fixture
  void SetUp() override {
    OutpostWorld::SetUp();
    player = loadAtHall();
    ASSERT_NE(player, nullptr);
    hub = player;
    inv = player->GetInventory();
    std::vector<WeaponPurchaseInteractable*> walls;
    eng::findAll(walls);
    for (auto* w : walls) {
      if (w->GunData() && w->GunData()->itemName == "Shotgun") shotgunWall = w;
      if (w->GunData() && w->GunData()->itemName == "Rifle") rifleWall = w;
    }
    upgrade = eng::findFirst<UpgradeWeaponPurchaseInteractable>();
    if (eng::GameObject* g = eng::findObject("Power Switch")) powerSwitch = g->getComponent<GenericInteractable>();
    ASSERT_TRUE(shotgunWall && rifleWall && upgrade && powerSwitch);
  }

  void setPoints(int points) { inv->RemovePoints(inv->Points() - points); }
  void wait(float seconds) { world.stepSeconds(seconds); }
  std::string held() const {
    auto* e = inv->GetCurrentEquipable();
    return e && e->GetItemData() ? e->GetItemData()->itemName : "";
  }
  VKLPlayerGun* heldGun() const { return dynamic_cast<VKLPlayerGun*>(inv->GetCurrentEquipable()); }
  // What the probe would show: the offer when interactable, else the refusal.
  std::string prompt(IInteractable& s) const {
    return s.IsInteractable(*player) ? "offer: " + s.GetInteractionText(*player)
                                     : "refused: " + s.GetUnableToInteractText(*player);
  }
  void buyShotgun() {
    setPoints(1500);
    shotgunWall->Interact(*player);
    world.stepSeconds(1.3f);
    ASSERT_EQ(held(), "Shotgun");
  }
  void powerUp() {
    powerSwitch->Interact(*player);
    ASSERT_TRUE(upgrade->IsPowered());
  }

  VKLPlayer* player = nullptr;
  VKLPlayerInventory* inv = nullptr;
  WeaponPurchaseInteractable* shotgunWall = nullptr;
  WeaponPurchaseInteractable* rifleWall = nullptr;
  UpgradeWeaponPurchaseInteractable* upgrade = nullptr;
  GenericInteractable* powerSwitch = nullptr;
};

// The rows run in order in one level: powering, upgrading and buying cannot be undone, so they come late.
TEST_F(WeaponStations, EveryStationTextAndRefusal) {
  using Station = IInteractable& (*)(WeaponStations&);
  Station shotgun = [](WeaponStations& t) -> IInteractable& { return *t.shotgunWall; };
  Station rifle = [](WeaponStations& t) -> IInteractable& { return *t.rifleWall; };
  Station station = [](WeaponStations& t) -> IInteractable& { return *t.upgrade; };
  Station lever = [](WeaponStations& t) -> IInteractable& { return *t.powerSwitch; };
  struct Case {
    const char* situation;
    std::function<void(WeaponStations&)> arrange;
    Station station;
    std::string expected;
  };
  const Case cases[] = {
      {"gun not owned", [](auto& t) { t.setPoints(1500); }, shotgun, "offer: purchase Shotgun for $1500"},
      {"gun not owned, not enough points", [](auto& t) { t.setPoints(1499); }, shotgun,
       "refused: You can't afford this. (Weapon Cost $1500) (Ammo Cost $750)"},
      {"gun in hand: ammunition", [](auto& t) { t.setPoints(600); }, rifle, "offer: purchase 90 Rifle ammo for $600"},
      {"gun in hand, ammunition not affordable", [](auto& t) { t.setPoints(599); }, rifle,
       "refused: You can't afford this. (Weapon Cost $1200) (Ammo Cost $600)"},
      {"upgrade, not powered", [](auto& t) { t.setPoints(5000); }, station, "refused: You need to power this first."},
      {"upgrade, not enough points, unpowered", [](auto& t) { t.setPoints(4999); }, station,
       "refused: You can't afford this. ($5000)"},
      {"power switch", [](auto&) {}, lever, "offer: turn on the power. "},
      {"upgrade, not enough points, powered", [](auto& t) { t.powerUp(); }, station,
       "refused: You can't afford this. ($5000)"},
      {"upgrade offered", [](auto& t) { t.setPoints(5000); }, station, "offer: Upgrade Rifle for $5000"},
      {"upgrade, nothing in hand", [](auto& t) { t.inv->SetEquipableIndex(7); }, station,
       "refused: You can't upgrade this weapon."},
      {"upgrade, pending delivery",
       [](auto& t) {
         t.inv->SetEquipableIndex(0);
         t.setPoints(10000);
         t.upgrade->Interact(*t.player);
       },
       station, "refused: Your weapon is being upgraded."},
      {"upgrade, delivered", [](auto& t) { t.wait(3.1f); }, station,
       "refused: Your weapon is already upgraded."},
      {"gun owned, another in hand", [](auto& t) { t.buyShotgun(); t.setPoints(600); }, rifle,
       "refused: You already have Rifle."},
      {"gun owned, another in hand, ammunition not affordable", [](auto& t) { t.setPoints(599); }, rifle,
       "refused: You can't afford this. (Weapon Cost $1200) (Ammo Cost $600)"},
      {"owned gun in hand: ammunition", [](auto& t) { t.setPoints(750); }, shotgun,
       "offer: purchase 18 Shotgun ammo for $750"},
      {"upgrade offered for the new gun", [](auto& t) { t.setPoints(5000); }, station,
       "offer: Upgrade Shotgun for $5000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.situation);
    c.arrange(*this);
    EXPECT_EQ(prompt(c.station(*this)), c.expected);
  }
}

TEST_F(WeaponStations, BuyingAGunTakesItsPriceOnceEvenWhileItsAddIsPending) {
  // A second item makes the inventory busy with a switch, so the add waits longer than the purchase rate.
  holdAimItem();
  inv->SetEquipableIndex(0);
  inv->SwitchEquipable(1);
  setPoints(3000);
  shotgunWall->Interact(*player);
  EXPECT_EQ(inv->Points(), 1500);
  EXPECT_TRUE(inv->IsAddPending(shotgunWall->GunData()));
  EXPECT_EQ(prompt(*shotgunWall), "refused: You already have Shotgun.");
  world.stepSeconds(0.6f);   // past the purchase rate, the add still waits its turn
  ASSERT_TRUE(inv->IsAddPending(shotgunWall->GunData()));
  shotgunWall->Interact(*player);
  EXPECT_EQ(inv->Points(), 1500);
  world.stepSeconds(2.f);
  EXPECT_EQ(held(), "Shotgun");
  EXPECT_EQ(prompt(*shotgunWall), "offer: purchase 18 Shotgun ammo for $750");
}

TEST_F(WeaponStations, AmmunitionForTheGunInHandAtTheRate) {
  VKLPlayerGun* rifle = heldGun();
  ASSERT_NE(rifle, nullptr);
  rifle->Upgrade();   // an upgraded gun still pays the plain ammunition price here
  const int reserve = rifle->GetReserve();
  setPoints(2000);
  rifleWall->Interact(*player);
  EXPECT_EQ(rifle->GetReserve(), reserve + 90);
  EXPECT_EQ(inv->Points(), 1400);
  world.stepSeconds(0.3f);
  rifleWall->Interact(*player);
  EXPECT_EQ(inv->Points(), 1400);
  world.stepSeconds(0.25f);
  rifleWall->Interact(*player);
  EXPECT_EQ(inv->Points(), 800);
  EXPECT_EQ(rifle->GetReserve(), reserve + 180);
  auto* hud = VKLPlayerUI::Get();
  ASSERT_NE(hud, nullptr);
  ASSERT_NE(hud->ammoText.get(), nullptr);
  EXPECT_EQ(hud->ammoText.get()->text(), std::to_string(rifle->GetCurrentAmmo()) + " / " + std::to_string(reserve + 180));
}

TEST_F(WeaponStations, TheOutlinesShowEachStationsGun) {
  auto index = [](WeaponPurchaseInteractable* w) {
    auto* outline = w->gameObject().getComponentInChildren<WeaponPurchaseOutline>();
    auto* r = outline ? outline->gameObject().getComponent<eng::MeshRenderer>() : nullptr;
    return r && r->material() ? r->propertyInt("_Index", *r->material(), -1) : -1;
  };
  EXPECT_EQ(index(rifleWall), 0);
  EXPECT_EQ(index(shotgunWall), 1);
}

TEST_F(WeaponStations, TheSwitchPowersTheStationWhichUpgradesOncePerDelivery) {
  setPoints(10000);
  upgrade->Interact(*player);
  EXPECT_EQ(inv->Points(), 10000);   // not powered

  powerSwitch->Interact(*player);
  EXPECT_FALSE(powerSwitch->IsEnabled());   // used up
  EXPECT_TRUE(upgrade->IsPowered());
  eng::GameObject* lamp = eng::findObject("Powered Lamp");
  ASSERT_NE(lamp, nullptr);
  EXPECT_TRUE(lamp->activeInHierarchy());

  VKLPlayerGun* rifle = heldGun();
  upgrade->Interact(*player);
  EXPECT_EQ(inv->Points(), 5000);
  world.stepSeconds(1.f);
  upgrade->Interact(*player);   // past the rate, but the upgrade is still on its way
  EXPECT_EQ(inv->Points(), 5000);
  EXPECT_FALSE(rifle->IsUpgraded());
  world.stepSeconds(2.1f);
  EXPECT_TRUE(rifle->IsUpgraded());
  EXPECT_EQ(prompt(*upgrade), "refused: Your weapon is already upgraded.");
}

TEST_F(WeaponStations, AnUpgradeGoesToTheGunInHandAtDeliveryOrIsRefunded) {
  buyShotgun();
  powerUp();
  setPoints(10000);

  // Switched to the rifle during the delay: the rifle takes it.
  upgrade->Interact(*player);
  inv->SwitchEquipable(1);
  world.stepSeconds(3.2f);
  EXPECT_EQ(held(), "Rifle");
  EXPECT_TRUE(heldGun()->IsUpgraded());
  EXPECT_EQ(inv->Points(), 5000);
  // The shipped guns show it: their renderers take the upgraded material.
  std::vector<eng::MeshRenderer*> renderers;
  heldGun()->gameObject().getComponentsInChildren(renderers);
  ASSERT_FALSE(renderers.empty());
  int bodies = 0;
  for (eng::MeshRenderer* r : renderers) {
    if (r->gameObject().name() != "Body") continue;
    ++bodies;
    ASSERT_NE(r->material(), nullptr);
    EXPECT_EQ(r->material()->displayName, "gun upgraded");
  }
  EXPECT_EQ(bodies, 1);

  // Paid with the shotgun in hand, then switched back to the upgraded rifle: nothing can take it.
  inv->SwitchEquipable(1);
  world.stepSeconds(1.3f);
  ASSERT_EQ(held(), "Shotgun");
  upgrade->Interact(*player);
  EXPECT_EQ(inv->Points(), 0);
  inv->SwitchEquipable(1);
  world.stepSeconds(3.2f);
  EXPECT_EQ(held(), "Rifle");
  EXPECT_EQ(inv->Points(), 5000);
  EXPECT_TRUE(world.log().contains("refunded $5000"));
  EXPECT_EQ(prompt(*upgrade), "refused: Your weapon is already upgraded.");
}

}  // namespace
