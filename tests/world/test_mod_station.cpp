// The weapon-mod station in Outpost with the real player and guns: its texts and refusals, the log line of
// every press, the rock it wears, and a purchase's delivery to the gun in hand when the delay is over, or
// its refund when nothing in hand can take the mod.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "../game/outpost_world.hpp"
#include "../game/row_name.hpp"
#include "wall_weapons.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/template.hpp"
#include "player/player_inventory.hpp"
#include "weapons/player_gun.hpp"
#include "weapons/player_summary.hpp"
#include "weapons/player_viewmodel_animator.hpp"
#include "weapons/weapon_mod.hpp"
#include "world/mod_station.hpp"
#include "world/weapon_purchase.hpp"

using namespace holdout;

namespace {

// The fixture loads Outpost with the player in the hall, finds the wall that sells the shotgun and
// spawns a station from its template with a known price and delay. Tests press it by calling
// Interact directly. A purchase takes the points at once, but the mod goes to whatever is in hand
// when the delay ends, so the tests change the item between the two moments. A table of situations
// covers the texts, and the tests after it follow the log, the delivery and the refund.
class ModStation : public holdout::testing::OutpostWorld {
 public:   // the table's rows arrange through the fixture
  void SetUp() override {
    OutpostWorld::SetUp();
    player = loadAtHall();
    ASSERT_NE(player, nullptr);
    hub = player;
    inv = player->GetInventory();
    shotgunWall = holdout::testing::wallSelling("Shotgun");
    ASSERT_NE(shotgunWall, nullptr);
    const eng::Template* t = eng::assets().load<eng::Template>("templates/stations/mod_station");
    ASSERT_NE(t, nullptr);
    station = eng::instantiate(*t, {0, 0, -20}, eng::kIdentityQuat).getComponent<HitEffectPurchaseInteractable>();
    ASSERT_NE(station, nullptr);
    mod = station->HitEffectData();
    ASSERT_NE(mod, nullptr);
    // The price sits on the mod and the delay on the station. offer() spells out $3000 and the
    // tests step time around 3 s, so these numbers and the checks change together.
    mod->cost = 3000;
    station->interactionDelay = 3;
    world.step();
  }

  // Removes the gap between the balance and the target; a negative gap raises it, so going from
  // 500 to 3000 removes -2500. AddPoints would not do, since it applies the player's points
  // multiplier.
  void setPoints(int points) { inv->RemovePoints(inv->Points() - points); }
  std::string held() const {
    auto* e = inv->GetCurrentEquipable();
    return e && e->GetItemData() ? e->GetItemData()->itemName : "";
  }
  // Null when the item in hand is not a gun, so callers that use the result unchecked must have a
  // gun out.
  VKLPlayerGun* heldGun() const { return dynamic_cast<VKLPlayerGun*>(inv->GetCurrentEquipable()); }
  // The prefix records which branch the station took, so the right words from the wrong branch
  // still fail.
  std::string prompt() const {
    return station->IsInteractable(*player) ? "offer: " + station->GetInteractionText(*player)
                                            : "refused: " + station->GetUnableToInteractText(*player);
  }
  std::string offer() const { return "offer: Purchase " + mod->ItemName() + " for $3000"; }
  // Callers set the points afterwards, because this overwrites the balance with the wall's price
  // and then spends from it.
  void buyShotgun() {
    setPoints(shotgunWall->GunData()->cost);
    shotgunWall->Interact(*player);
    world.stepSeconds(1.3f);
    ASSERT_EQ(held(), "Shotgun");
  }
  void holdOtherItem() { holdAimItem(); }
  void switchGun() {
    inv->SwitchEquipable(1);
    world.stepSeconds(1.3f);
  }

  VKLPlayer* player = nullptr;
  VKLPlayerInventory* inv = nullptr;
  WeaponPurchaseInteractable* shotgunWall = nullptr;
  HitEffectPurchaseInteractable* station = nullptr;
  VKLWeaponMod* mod = nullptr;
};

// The arrange member is a plain function pointer, so the lambdas in the table capture nothing and
// receive the fixture as an argument.
struct PromptRow {
  const char* situation;
  void (*arrange)(ModStation&);
  const char* expected;   // empty: the offer of the mod
};

// GoogleTest finds this by argument-dependent lookup and prints the situation in place of the
// row's raw bytes.
void PrintTo(const PromptRow& row, std::ostream* os) { *os << row.situation; }

class ModStationTexts : public ModStation, public ::testing::WithParamInterface<PromptRow> {};

const PromptRow kPromptRows[] = {
    {"affordable, the gun lacks it", [](ModStation& t) { t.setPoints(3000); }, ""},
    {"one point short", [](ModStation& t) { t.setPoints(2999); }, "refused: You can't afford this."},
    {"the gun carries it", [](ModStation& t) {
       // AddMod puts the mod on directly, so no purchase is pending that could change the text.
       t.heldGun()->AddMod(t.mod);
       t.setPoints(5000);
     },
     "refused: You already have this mod."},
    {"the gun carries it and short: the price comes first", [](ModStation& t) {
       t.heldGun()->AddMod(t.mod);
       t.setPoints(2999);
     },
     "refused: You can't afford this."},
    {"another gun lacks it", [](ModStation& t) {
       // The mod stays on the first gun while the shotgun comes into hand: what counts is the gun
       // held, not the guns owned.
       t.heldGun()->AddMod(t.mod);
       t.buyShotgun();
       t.setPoints(3000);
     },
     ""},
    {"paid, on its way", [](ModStation& t) {
       // Paying leaves 3000, enough for another mod, so the refusal can only come from the pending
       // one.
       t.setPoints(6000);
       t.station->Interact(*t.player);
     },
     "refused: Your mod is on its way."},
    {"not a gun in hand", [](ModStation& t) {
       t.holdOtherItem();
       t.setPoints(3000);
     },
     ""},
};

TEST_P(ModStationTexts, ShowTheTextOfTheSituation) {
  GetParam().arrange(*this);
  // A failed ASSERT inside buyShotgun() leaves only that helper, so the test has to stop here
  // itself.
  if (HasFatalFailure()) return;
  // The offer contains the mod's name, known only at run time, so the rows that expect it leave
  // their text blank.
  const std::string expected = *GetParam().expected ? GetParam().expected : offer();
  EXPECT_EQ(prompt(), expected);
}

INSTANTIATE_TEST_SUITE_P(ModStation, ModStationTexts, ::testing::ValuesIn(kPromptRows),
                         holdout::testing::situationName<PromptRow>);

TEST_F(ModStation, TheModelWearsTheModsRockFromTheStart) {
  eng::MeshRenderer* rock = station->m_renderer.get();
  ASSERT_NE(rock, nullptr);
  ASSERT_NE(mod->RockMaterial(), nullptr);
  EXPECT_EQ(rock->material(), mod->RockMaterial());
}

TEST_F(ModStation, EveryPressWritesWhetherTheGunCarriesTheMod) {
  // Well short of 3000: the press is refused for its price, yet the log line is still written.
  setPoints(100);
  station->Interact(*player);
  EXPECT_TRUE(world.log().contains("alreadyHasPerk: False"));
  EXPECT_EQ(inv->Points(), 100);
  EXPECT_FALSE(station->IsModPending());
  heldGun()->AddMod(mod);
  world.log().clear();
  // Now the price is covered, so the mod already on the gun is what refuses the press.
  setPoints(5000);
  station->Interact(*player);
  EXPECT_TRUE(world.log().contains("alreadyHasPerk: True"));
  EXPECT_EQ(inv->Points(), 5000);
}

TEST_F(ModStation, TheModGoesToTheGunInHandWhenTheDelayIsOver) {
  buyShotgun();
  VKLPlayerGun* shotgun = heldGun();
  // After one payment 6000 remain, enough for a second, so the later press is not refused for lack
  // of points.
  setPoints(9000);
  station->Interact(*player);
  EXPECT_EQ(inv->Points(), 6000);
  // The arms smash the rock on both arms' action layers.
  auto* arms = dynamic_cast<VKLPlayerViewmodelAnimator*>(player->GetPCHAnimator());
  eng::Animator* animator = arms ? arms->characterAnimator.get() : nullptr;
  ASSERT_NE(animator, nullptr);
  world.stepSeconds(0.2f);
  for (const char* layer : {"Layer Actions Arm Left", "Layer Actions Arm Right"})
    EXPECT_TRUE(animator->currentState(animator->layerIndex(layer)).isName("Elemental Rock Smash")) << layer;
  // The switch comes after the payment: the mod must follow the hand to the rifle, not stay with
  // the gun held at the press.
  switchGun();
  VKLPlayerGun* rifle = heldGun();
  ASSERT_EQ(held(), "Rifle");
  station->Interact(*player);   // past the rate, inside the delay: refused, nothing paid
  EXPECT_EQ(inv->Points(), 6000);
  world.stepSeconds(1.3f);   // 2.8 s after paying
  EXPECT_FALSE(rifle->HasMod(mod));
  // This brings the time since the payment to 3.1 s, just past the delay.
  world.stepSeconds(0.3f);
  EXPECT_FALSE(station->IsModPending());
  EXPECT_TRUE(rifle->HasMod(mod));
  EXPECT_FALSE(shotgun->HasMod(mod));
  EXPECT_EQ(rifle->hitEffects.size(), 1u);
  EXPECT_EQ(inv->Points(), 6000);
  EXPECT_EQ(prompt(), "refused: You already have this mod.");

  nlohmann::ordered_json out;
  WritePlayerSummary(out);
  EXPECT_EQ(out["player"]["item"]["mods"], nlohmann::ordered_json::array({mod->ItemName()})) << out.dump();
  switchGun();
  out = {};
  WritePlayerSummary(out);
  // The key must be there with an empty array; a missing key would read as null here and fail.
  EXPECT_EQ(out["player"]["item"]["mods"], nlohmann::ordered_json::array()) << out.dump();
}

TEST_F(ModStation, AModNothingInHandCanTakeIsRefunded) {
  struct Case {
    const char* name;
    void (*duringDelay)(ModStation&);
  };
  for (const Case c : {Case{"not a gun", [](ModStation& t) { t.holdOtherItem(); }},
                       Case{"the gun got it meanwhile", [](ModStation& t) { t.heldGun()->AddMod(t.mod); }}}) {
    SCOPED_TRACE(c.name);
    world.log().clear();
    setPoints(3000);
    station->Interact(*player);
    EXPECT_EQ(inv->Points(), 0);
    // The press was accepted with the mod still missing from the gun; what changes here makes the
    // delivery fail when the delay ends.
    c.duringDelay(*this);
    world.stepSeconds(3.1f);
    EXPECT_EQ(inv->Points(), 3000);
    EXPECT_TRUE(world.log().contains("refunded $3000")) << world.log().dump();
    inv->SetEquipableIndex(0);   // back to the rifle for the next case
    // Nothing guarantees a gun in hand here, hence the check. Clearing the effects takes the mod
    // off again, so a following case could buy it.
    if (VKLPlayerGun* g = heldGun()) g->hitEffects.clear();
    world.stepSeconds(0.6f);
  }
}

}  // namespace
