// The wall weapons, the power switch and the upgrade station of Outpost, used by the real player the way
// the interaction probe uses them: every text and refusal, purchases, ammunition, the upgrade delay.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "../game/outpost_world.hpp"
#include "../game/row_name.hpp"
#include "wall_weapons.hpp"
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

// Runs the shipped Outpost level with a real player and uses its two wall weapons, power switch
// and upgrade station through the same interface calls the game makes. SetUp finds the stations;
// tests then set the points, call Interact and step the world, since purchases are rate-limited, a
// new gun takes time to reach the hand and an upgrade arrives about 3 s after payment. prompt
// turns a station's current state into one string, which the table of situations compares row by
// row, while the longer tests follow points, ammunition and refunds over time.
class WeaponStations : public holdout::testing::OutpostWorld {
 public:   // the table's rows arrange through the fixture
  void SetUp() override {
    OutpostWorld::SetUp();
    player = loadAtHall();
    // Checked before the next lines use the player; a fatal failure in SetUp also keeps the test
    // body from running.
    ASSERT_NE(player, nullptr);
    hub = player;
    inv = player->GetInventory();
    shotgunWall = holdout::testing::wallSelling("Shotgun");
    rifleWall = holdout::testing::wallSelling("Rifle");
    upgrade = eng::findFirst<UpgradeWeaponPurchaseInteractable>();
    if (eng::GameObject* g = eng::findObject("Power Switch")) powerSwitch = g->getComponent<GenericInteractable>();
    // The lookups above may leave null pointers, so all four are checked here once and the tests
    // use them unchecked.
    ASSERT_TRUE(shotgunWall && rifleWall && upgrade && powerSwitch);
  }

  // Sets the total by removing the difference, which may be negative: going from 500 to 1500
  // removes -1000 and so adds 1000.
  void setPoints(int points) { inv->RemovePoints(inv->Points() - points); }
  void wait(float seconds) { world.stepSeconds(seconds); }
  // Empty when nothing is in hand or the item has no data, so a comparison with a gun's name
  // simply fails.
  std::string held() const {
    auto* e = inv->GetCurrentEquipable();
    return e && e->GetItemData() ? e->GetItemData()->itemName : "";
  }
  VKLPlayerGun* heldGun() const { return dynamic_cast<VKLPlayerGun*>(inv->GetCurrentEquipable()); }
  // What the probe would show: the offer when interactable, else the refusal.
  std::string prompt(IInteractable& s) const {
    // The prefix tells an offer from a refusal, so the right words from the wrong branch still
    // fail the comparison.
    return s.IsInteractable(*player) ? "offer: " + s.GetInteractionText(*player)
                                     : "refused: " + s.GetUnableToInteractText(*player);
  }
  const VKLGunData& rifleGun() const { return *rifleWall->GunData(); }
  const VKLGunData& shotgunGun() const { return *shotgunWall->GunData(); }
  // The wall's texts with the prices of the shipped data, which the level's balance may change.
  static std::string cantAfford(const VKLGunData& g) {
    // The refusal quotes both prices whether or not the gun is owned, so one helper serves both
    // situations.
    return "refused: You can't afford this. (Weapon Cost $" + std::to_string(g.cost) + ") (Ammo Cost $" +
           std::to_string(g.ammoCost) + ")";
  }
  static std::string ammoOffer(const VKLGunData& g) {
    // The number of rounds comes from the station's own function, so the expected text follows the
    // shipped data.
    return "offer: purchase " + std::to_string(WeaponPurchaseInteractable::RoundsPerPurchase(g)) + " " + g.itemName +
           " ammo for $" + std::to_string(g.ammoCost);
  }
  std::string upgradeCost() const { return std::to_string(upgrade->cost); }
  // Replaces the player's points with the exact price and leaves none, so callers set the points
  // they need afterwards. The wait covers the add and the switch to the new gun.
  void buyShotgun() {
    setPoints(shotgunGun().cost);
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

// One situation a row, each arranged from the level as it loads (the rifle in hand, the power off), so
// that no row leans on what an earlier one bought, powered or upgraded.
struct StationRow {
  const char* situation;
  // These are plain function pointers, so the lambdas in the table cannot capture anything and get
  // the fixture as a parameter.
  void (*arrange)(WeaponStations&);
  IInteractable& (*station)(WeaponStations&);
  // Called after arrange, so the prices are read from the loaded level and not written into the
  // table.
  std::string (*expected)(const WeaponStations&);
};

// GoogleTest finds this by argument lookup and prints the situation for a row instead of its raw
// bytes.
void PrintTo(const StationRow& row, std::ostream* os) { *os << row.situation; }

class StationTexts : public WeaponStations, public ::testing::WithParamInterface<StationRow> {};

IInteractable& shotgunStation(WeaponStations& t) { return *t.shotgunWall; }
IInteractable& rifleStation(WeaponStations& t) { return *t.rifleWall; }
IInteractable& upgradeStation(WeaponStations& t) { return *t.upgrade; }
IInteractable& powerLever(WeaponStations& t) { return *t.powerSwitch; }

// Rows with the exact price and with one point less mark the boundary: the exact price is enough.
// They also fix which refusal wins, as too few points at the unpowered upgrade station gives the
// price text and not the power text.
const StationRow kStationRows[] = {
    {"gun not owned", [](WeaponStations& t) { t.setPoints(t.shotgunGun().cost); }, shotgunStation,
     [](const WeaponStations& t) { return "offer: purchase Shotgun for $" + std::to_string(t.shotgunGun().cost); }},
    {"gun not owned, not enough points", [](WeaponStations& t) { t.setPoints(t.shotgunGun().cost - 1); }, shotgunStation,
     [](const WeaponStations& t) { return WeaponStations::cantAfford(t.shotgunGun()); }},
    {"gun in hand: ammunition", [](WeaponStations& t) { t.setPoints(t.rifleGun().ammoCost); }, rifleStation,
     [](const WeaponStations& t) { return WeaponStations::ammoOffer(t.rifleGun()); }},
    {"gun in hand, ammunition not affordable", [](WeaponStations& t) { t.setPoints(t.rifleGun().ammoCost - 1); },
     rifleStation, [](const WeaponStations& t) { return WeaponStations::cantAfford(t.rifleGun()); }},
    {"upgrade, not powered", [](WeaponStations& t) { t.setPoints(t.upgrade->cost); }, upgradeStation,
     [](const WeaponStations&) { return std::string("refused: You need to power this first."); }},
    {"upgrade, not enough points, unpowered", [](WeaponStations& t) { t.setPoints(t.upgrade->cost - 1); }, upgradeStation,
     [](const WeaponStations& t) { return "refused: You can't afford this. ($" + t.upgradeCost() + ")"; }},
    {"power switch", [](WeaponStations&) {}, powerLever,
     [](const WeaponStations&) { return std::string("offer: turn on the power. "); }},
    {"upgrade, not enough points, powered",
     [](WeaponStations& t) {
       // The same refusal as in the unpowered row, now with the power on, so a lack of points
       // reads alike in both states.
       t.powerUp();
       t.setPoints(t.upgrade->cost - 1);
     },
     upgradeStation, [](const WeaponStations& t) { return "refused: You can't afford this. ($" + t.upgradeCost() + ")"; }},
    {"upgrade offered",
     [](WeaponStations& t) {
       t.powerUp();
       t.setPoints(t.upgrade->cost);
     },
     upgradeStation, [](const WeaponStations& t) { return "offer: Upgrade Rifle for $" + t.upgradeCost(); }},
    {"upgrade, nothing in hand",
     [](WeaponStations& t) {
       t.powerUp();
       t.setPoints(t.upgrade->cost);
       // With the power on and the price covered, the one reason left to refuse is what this
       // selection leaves in hand.
       t.inv->SetEquipableIndex(7);
     },
     upgradeStation, [](const WeaponStations&) { return std::string("refused: You can't upgrade this weapon."); }},
    {"upgrade, pending delivery",
     [](WeaponStations& t) {
       t.powerUp();
       // Twice the price, so that one full price remains after paying. With less, the refusal
       // would be about points and hide the pending state.
       t.setPoints(2 * t.upgrade->cost);
       t.upgrade->Interact(*t.player);
     },
     upgradeStation, [](const WeaponStations&) { return std::string("refused: Your weapon is being upgraded."); }},
    {"upgrade, delivered",
     [](WeaponStations& t) {
       t.powerUp();
       t.setPoints(2 * t.upgrade->cost);
       t.upgrade->Interact(*t.player);
       // Just past the delivery delay, so the upgrade is on the gun and the text changes from
       // pending to already upgraded.
       t.wait(3.1f);
     },
     upgradeStation, [](const WeaponStations&) { return std::string("refused: Your weapon is already upgraded."); }},
    {"gun owned, another in hand",
     [](WeaponStations& t) {
       t.buyShotgun();
       // buyShotgun leaves no points, so they are set after it. Even with the ammunition price
       // covered, the wall refuses because the rifle is owned but not in hand.
       t.setPoints(t.rifleGun().ammoCost);
     },
     rifleStation, [](const WeaponStations&) { return std::string("refused: You already have Rifle."); }},
    {"gun owned, another in hand, ammunition not affordable",
     [](WeaponStations& t) {
       t.buyShotgun();
       // One point short changes the answer from the row above: the price is checked before which
       // gun is in hand.
       t.setPoints(t.rifleGun().ammoCost - 1);
     },
     rifleStation, [](const WeaponStations& t) { return WeaponStations::cantAfford(t.rifleGun()); }},
    {"owned gun in hand: ammunition",
     [](WeaponStations& t) {
       t.buyShotgun();
       t.setPoints(t.shotgunGun().ammoCost);
     },
     shotgunStation, [](const WeaponStations& t) { return WeaponStations::ammoOffer(t.shotgunGun()); }},
    {"upgrade offered for the new gun",
     [](WeaponStations& t) {
       // The offer follows the gun in hand, so after this purchase it names the Shotgun and no
       // longer the Rifle.
       t.buyShotgun();
       t.powerUp();
       t.setPoints(t.upgrade->cost);
     },
     upgradeStation, [](const WeaponStations& t) { return "offer: Upgrade Shotgun for $" + t.upgradeCost(); }},
};

TEST_P(StationTexts, EveryStationTextAndRefusal) {
  const StationRow& row = GetParam();
  row.arrange(*this);
  // A failed assertion inside a helper returns from that helper alone, so the test has to stop
  // here itself before comparing texts.
  if (HasFatalFailure()) return;
  EXPECT_EQ(prompt(row.station(*this)), row.expected(*this));
}

INSTANTIATE_TEST_SUITE_P(WeaponStations, StationTexts, ::testing::ValuesIn(kStationRows),
                         holdout::testing::situationName<StationRow>);

TEST_F(WeaponStations, BuyingAGunTakesItsPriceOnceEvenWhileItsAddIsPending) {
  // A second item makes the inventory busy with a switch, so the add waits longer than the purchase rate.
  holdAimItem();
  inv->SetEquipableIndex(0);
  inv->SwitchEquipable(1);
  const int price = shotgunGun().cost;
  // Enough for two purchases, so a wrong second charge would go through and show in the points.
  setPoints(2 * price);
  shotgunWall->Interact(*player);
  EXPECT_EQ(inv->Points(), price);
  EXPECT_TRUE(inv->IsAddPending(shotgunWall->GunData()));
  // A gun still waiting to be added already counts as owned, which is what prevents paying for it
  // twice.
  EXPECT_EQ(prompt(*shotgunWall), "refused: You already have Shotgun.");
  world.stepSeconds(0.6f);   // past the purchase rate, the add still waits its turn
  ASSERT_TRUE(inv->IsAddPending(shotgunWall->GunData()));
  shotgunWall->Interact(*player);
  EXPECT_EQ(inv->Points(), price);
  world.stepSeconds(2.f);
  EXPECT_EQ(held(), "Shotgun");
  EXPECT_EQ(prompt(*shotgunWall), ammoOffer(shotgunGun()));
}

// With 3 * price in hand, the first purchase leaves two prices, the try at 0.3 s is ignored and
// the one at 0.55 s leaves one. The rate therefore lies between those two times.
TEST_F(WeaponStations, AmmunitionForTheGunInHandAtTheRate) {
  VKLPlayerGun* rifle = heldGun();
  ASSERT_NE(rifle, nullptr);
  rifle->Upgrade();   // an upgraded gun still pays the plain ammunition price here
  const int reserve = rifle->GetReserve();
  const int price = rifleGun().ammoCost, rounds = WeaponPurchaseInteractable::RoundsPerPurchase(rifleGun());
  setPoints(3 * price);
  rifleWall->Interact(*player);
  EXPECT_EQ(rifle->GetReserve(), reserve + rounds);
  EXPECT_EQ(inv->Points(), 2 * price);
  world.stepSeconds(0.3f);
  rifleWall->Interact(*player);
  EXPECT_EQ(inv->Points(), 2 * price);
  world.stepSeconds(0.25f);
  rifleWall->Interact(*player);
  EXPECT_EQ(inv->Points(), price);
  EXPECT_EQ(rifle->GetReserve(), reserve + 2 * rounds);
  // The HUD shows loaded rounds and reserve, so the text has to include both purchases without a
  // separate refresh.
  auto* hud = VKLPlayerUI::Get();
  ASSERT_NE(hud, nullptr);
  ASSERT_NE(hud->ammoText.get(), nullptr);
  EXPECT_EQ(hud->ammoText.get()->text(), std::to_string(rifle->GetCurrentAmmo()) + " / " + std::to_string(reserve + 2 * rounds));
}

TEST_F(WeaponStations, TheOutlinesShowEachStationsGun) {
  auto index = [](WeaponPurchaseInteractable* w) {
    auto* outline = w->gameObject().getComponentInChildren<WeaponPurchaseOutline>();
    auto* r = outline ? outline->gameObject().getComponent<eng::MeshRenderer>() : nullptr;
    // A missing outline, renderer, material or property gives -1, which matches neither expected
    // index, so a broken wall fails instead of passing as 0.
    return r && r->material() ? r->propertyInt("_Index", *r->material(), -1) : -1;
  };
  EXPECT_EQ(index(rifleWall), 0);
  EXPECT_EQ(index(shotgunWall), 1);
}

TEST_F(WeaponStations, TheSwitchPowersTheStationWhichUpgradesOncePerDelivery) {
  const int price = upgrade->cost;
  // The points cover two upgrades from the start, so an unchanged total can be put down to the
  // power or the pending delivery and not to the price.
  setPoints(2 * price);
  upgrade->Interact(*player);
  EXPECT_EQ(inv->Points(), 2 * price);   // not powered

  powerSwitch->Interact(*player);
  EXPECT_FALSE(powerSwitch->IsEnabled());   // used up
  EXPECT_TRUE(upgrade->IsPowered());
  eng::GameObject* lamp = eng::findObject("Powered Lamp");
  ASSERT_NE(lamp, nullptr);
  EXPECT_TRUE(lamp->activeInHierarchy());

  VKLPlayerGun* rifle = heldGun();
  upgrade->Interact(*player);
  EXPECT_EQ(inv->Points(), price);
  world.stepSeconds(1.f);
  upgrade->Interact(*player);   // past the rate, but the upgrade is still on its way
  EXPECT_EQ(inv->Points(), price);
  EXPECT_FALSE(rifle->IsUpgraded());
  // Together with the second before it, 3.1 s have passed since the payment, so the upgrade has
  // arrived.
  world.stepSeconds(2.1f);
  EXPECT_TRUE(rifle->IsUpgraded());
  EXPECT_EQ(prompt(*upgrade), "refused: Your weapon is already upgraded.");
}

// The station does not remember which gun was in hand at payment. It looks again at delivery,
// upgrades what is held then, and gives the price back if that gun cannot take it.
TEST_F(WeaponStations, AnUpgradeGoesToTheGunInHandAtDeliveryOrIsRefunded) {
  buyShotgun();
  powerUp();
  const int price = upgrade->cost;
  setPoints(2 * price);

  // Switched to the rifle during the delay: the rifle takes it.
  upgrade->Interact(*player);
  // The argument is a step and not a slot: with two guns, a step of 1 goes from the shotgun to the
  // rifle and, further down, from the rifle to the shotgun.
  inv->SwitchEquipable(1);
  world.stepSeconds(3.2f);
  EXPECT_EQ(held(), "Rifle");
  EXPECT_TRUE(heldGun()->IsUpgraded());
  EXPECT_EQ(inv->Points(), price);
  // The shipped guns show it: their renderers take the upgraded material.
  std::vector<eng::MeshRenderer*> renderers;
  heldGun()->gameObject().getComponentsInChildren(renderers);
  ASSERT_FALSE(renderers.empty());
  // Counted because the loop skips renderers with other names; without the count, a gun with no
  // "Body" would pass unchecked.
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
  // The second price is taken at once and leaves 0, so the total of one price after the delay can
  // come from the refund.
  EXPECT_EQ(inv->Points(), 0);
  inv->SwitchEquipable(1);
  world.stepSeconds(3.2f);
  EXPECT_EQ(held(), "Rifle");
  EXPECT_EQ(inv->Points(), price);
  EXPECT_TRUE(world.log().contains("refunded $" + std::to_string(price)));
  // The refund covers the price again, so the refusal is about the rifle's state and not about
  // points.
  EXPECT_EQ(prompt(*upgrade), "refused: Your weapon is already upgraded.");
}

}  // namespace
