// The player HUD: texts, stat bars driven by the vitals, the blood flash, perk icons, and a level without
// a HUD.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.hpp"
#include "engine/scene/template.hpp"
#include "engine/tween/tween.hpp"
#include "gun_rig.hpp"
#include "player/player_hud.hpp"
#include "player/player_inventory.hpp"
#include "player/player_vitals.hpp"
#include "player_world.hpp"

using namespace holdout;
using holdout::testing::PlayerWorld;

namespace {

// Stands in for a perk icon on the HUD, which finds icons by the name they report through
// IPerkIcon.
struct FakePerkIcon : eng::Component, IPerkIcon {
  std::string perkName;
  const std::string& PerkName() const override { return perkName; }
};

// Tests of the HUD alone pass false to loadHud() and call the widgets directly. The others spawn
// the player and change its vitals or wallet, so the path from there to the HUD is covered too.
class PlayerHud : public PlayerWorld {
 protected:
  // A level with the shipped HUD; with `player`, the shipped player too.
  VKLPlayerUI& loadHud(bool player = true) {
    loadLevel(nlohmann::json::array());
    const eng::Template* t = eng::assets().load<eng::Template>("templates/hud");
    EXPECT_NE(t, nullptr);
    hudObject = &eng::instantiate(*t);
    hud = hudObject->getComponent<VKLPlayerUI>();
    EXPECT_NE(hud, nullptr);
    // The HUD takes the instance slot while it is being instantiated, before any step, so it is
    // already there when the player spawns.
    EXPECT_EQ(IPlayerHud::Instance(), hud);
    if (player) spawnPlayer();
    return *hud;
  }
  static float fill(const eng::Ref<eng::ui::Image>& img) { return img.get() ? img.get()->fillAmount : -1.f; }
  static std::string text(const eng::Ref<eng::ui::Text>& t) { return t.get() ? t.get()->text() : "<none>"; }

  eng::GameObject* hudObject = nullptr;
  VKLPlayerUI* hud = nullptr;
};

TEST_F(PlayerHud, TemplateWiresEveryWidget) {
  VKLPlayerUI& h = loadHud(false);
  EXPECT_TRUE(h.pointsText && h.ammoText && h.fireModeText && h.interactionText);
  EXPECT_TRUE(h.healthBar.mainSlider && h.healthBar.tweenSlider && h.staminaBar.mainSlider && h.staminaBar.tweenSlider);
  ASSERT_TRUE(h.bloodScreen && h.vignetteScreen);
  // At rest the blood screen is both inactive and fully transparent. The flash test expects it to
  // return to exactly this state.
  EXPECT_FALSE(h.bloodScreen.get()->gameObject().activeSelf());
  EXPECT_EQ(h.bloodScreen.get()->alpha, 0.f);
  EXPECT_TRUE(h.PerkUIHolder() && h.PowerupUIHolder() && h.throwableUIHolder);
}

TEST_F(PlayerHud, TextsShowPointsAmmoAndFireMode) {
  VKLPlayerUI& h = loadHud(false);
  // The amount follows the dollar sign unchanged, so a negative balance reads "$-10".
  for (auto [points, shown] : {std::pair{1250, "$1250"}, std::pair{-10, "$-10"}, std::pair{0, "$0"}}) {
    h.UpdatePointsText(points);
    EXPECT_EQ(text(h.pointsText), shown);
  }
  IWeaponHud* weapons = WeaponHud();
  // The gun side reaches the same HUD object through another interface. The cast gives both sides
  // of the comparison one pointer type.
  ASSERT_EQ(weapons, static_cast<IWeaponHud*>(&h));
  weapons->UpdateAmmoText(30, 120);
  EXPECT_EQ(text(h.ammoText), "30 / 120");
  weapons->UpdateFireModeText("FullAuto");
  EXPECT_EQ(text(h.fireModeText), "FullAuto");
}

TEST_F(PlayerHud, PointsFollowTheWallet) {
  loadHud();
  VKLPlayerInventory* inv = hub->GetInventory();
  ASSERT_NE(inv, nullptr);
  inv->AddPoints(500);
  // Compared with the wallet's own balance, because the player may already hold points when the
  // 500 are added.
  EXPECT_EQ(text(hud->pointsText), "$" + std::to_string(inv->Points()));
  inv->RemovePoints(120);
  EXPECT_EQ(text(hud->pointsText), "$" + std::to_string(inv->Points()));
}

TEST_F(PlayerHud, GunShowsItsAmmunitionAndFireMode) {
  VKLPlayerUI& h = loadHud(false);
  auto data = fakes::makeGunData();
  fakes::GunRig rig(*data);   // its fake HUD finds the slot taken and stays silent
  world.step();
  EXPECT_EQ(text(h.ammoText), "30 / 90");
  EXPECT_EQ(text(h.fireModeText), "FullAuto");
  rig.gun->OnUse();
  // A quarter of a second with the trigger held. Reading the gun's own count afterwards keeps the
  // test independent of how many shots fit into it.
  world.stepSeconds(0.25f);
  rig.gun->OnStopUse();
  EXPECT_EQ(text(h.ammoText), std::to_string(rig.gun->GetCurrentAmmo()) + " / 90");
  // Without this the text check above would also pass for a gun that did not fire.
  EXPECT_LT(rig.gun->GetCurrentAmmo(), 30);
}

TEST_F(PlayerHud, HealthBarsEaseAfterDamageAndTheTrailCatchesUp) {
  loadHud();
  ASSERT_NE(vitals, nullptr);
  const UIStatBar& bar = hud->HealthBar();
  EXPECT_FLOAT_EQ(fill(bar.mainSlider), 1.f);
  EXPECT_FLOAT_EQ(fill(bar.tweenSlider), 1.f);

  // Takes health from 100 to 60, so both fills are heading for 0.6.
  vitals->RemoveHealth(40);
  world.step();
  const float mainEarly = fill(bar.mainSlider);
  EXPECT_LT(mainEarly, 1.f);   // on its way down, not snapped
  EXPECT_GT(mainEarly, 0.6f);

  world.stepSeconds(0.2f);     // main fill done (0.15 s); the trail has just started
  EXPECT_NEAR(fill(bar.mainSlider), 0.6f, 1e-4f);
  EXPECT_GT(fill(bar.tweenSlider), 0.7f);

  // About 0.8 s after the hit the trail has finished too. It starts only when the main fill is
  // done, which is why it needs the longer wait.
  world.stepSeconds(0.6f);
  EXPECT_NEAR(fill(bar.tweenSlider), 0.6f, 1e-4f);
  // Idle again: the per-frame SetValue keeps both fills on the value.
  vitals->Health().currentValue = 80;
  world.step();
  EXPECT_NEAR(fill(bar.mainSlider), 0.8f, 1e-4f);
  EXPECT_NEAR(fill(bar.tweenSlider), 0.8f, 1e-4f);
}

TEST_F(PlayerHud, StaminaBarFollowsStamina) {
  loadHud();
  vitals->Stamina().currentValue = 30;
  world.step();
  // Compared with the live stat instead of a fixed 0.3, since stamina can regenerate during the
  // step.
  EXPECT_NEAR(fill(hud->StaminaBar().mainSlider), vitals->Stamina().GetNormalized(), 1e-4f);
  vitals->RemoveStamina(10);
  world.stepSeconds(1.f);
  EXPECT_NEAR(fill(hud->StaminaBar().mainSlider), vitals->Stamina().GetNormalized(), 1e-3f);
  EXPECT_NEAR(fill(hud->StaminaBar().tweenSlider), vitals->Stamina().GetNormalized(), 1e-3f);
}

TEST_F(PlayerHud, SecondTweenCancelsTheFirstIncludingItsTrail) {
  VKLPlayerUI& h = loadHud(false);
  UIStatBar& bar = h.HealthBar();
  bar.TweenValue(0.5f);
  // The main fill takes 0.15 s, so at 0.3 s the trail is about 0.15 s into its own move, somewhere
  // between 1 and 0.5.
  world.stepSeconds(0.3f);                     // main at 0.5, trail part-way
  const float trailAt = fill(bar.tweenSlider);
  ASSERT_GT(trailAt, 0.5f);
  ASSERT_LT(trailAt, 1.f);

  bar.TweenValue(0.9f);
  ASSERT_NE(bar.tweenSlider.get(), nullptr);
  // Checked before any step: the old trail has to be cancelled inside TweenValue() itself. If it
  // lived on, it would keep pulling the fill towards 0.5 while the new tween heads for 0.9.
  EXPECT_EQ(eng::tween::count(bar.tweenSlider.get()->gameObject()), 0);   // the old trail is gone...
  world.step();
  EXPECT_FLOAT_EQ(fill(bar.tweenSlider), trailAt);   // ...and the new one waits for the main fill
  EXPECT_GT(fill(bar.mainSlider), 0.5f);             // which rises from where it stood
  world.stepSeconds(1.f);
  EXPECT_NEAR(fill(bar.mainSlider), 0.9f, 1e-4f);
  EXPECT_NEAR(fill(bar.tweenSlider), 0.9f, 1e-4f);
}

TEST_F(PlayerHud, BloodFlashesOnDamageThenHides) {
  loadHud();
  eng::ui::CanvasGroup* blood = hud->bloodScreen.get();
  ASSERT_NE(blood, nullptr);
  vitals->RemoveHealth(10);
  // The object is switched on within the damage call, before the first frame of the fade.
  EXPECT_TRUE(blood->gameObject().activeSelf());
  float peak = 0;
  // Half a second lies inside the 0.75 s rise, so the peak seen here is on the way up. It must
  // have passed 0.3 without going over the flash's top of 0.5.
  for (int i = 0; i < 30; ++i) {
    world.step();
    peak = std::max(peak, blood->alpha);
  }
  EXPECT_GT(peak, 0.3f);
  EXPECT_LE(peak, 0.5f + 1e-4f);
  world.stepSeconds(1.2f);   // 2 x 0.75 s in all
  EXPECT_FALSE(blood->gameObject().activeSelf());
  EXPECT_EQ(blood->alpha, 0.f);

  // A flash over a running one: the first to finish hides the screen, and no tint is left behind.
  vitals->RemoveHealth(10);
  world.stepSeconds(0.1f);
  // Starts a second flash 0.1 s into the first. Two seconds then outlast both.
  vitals->RemoveHealth(10);
  world.stepSeconds(2.f);
  EXPECT_FALSE(blood->gameObject().activeSelf());
  EXPECT_EQ(blood->alpha, 0.f);
  hud->PulseVignette();
  EXPECT_TRUE(hud->vignetteScreen.get()->gameObject().activeSelf());
}

TEST_F(PlayerHud, DespawnPerkUIRemovesTheFirstLiveMatchOnly) {
  VKLPlayerUI& h = loadHud(false);
  eng::Transform* holder = h.PerkUIHolder();
  ASSERT_NE(holder, nullptr);
  // Makes an icon under the holder the way the tests need it: created directly, not taken from the
  // pool. Creation order is sibling order, so `first` comes before `second`.
  auto icon = [&](const char* perk) {
    eng::GameObject& g = eng::createObject(perk);
    g.transform().setParent(holder);
    g.addComponent<FakePerkIcon>().perkName = perk;
    return &g;
  };
  eng::GameObject* first = icon("Life Saver");
  eng::GameObject* second = icon("Life Saver");
  eng::GameObject* other = icon("Streak Striker");

  h.DespawnPerkUI("Nobody's Perk");
  h.DespawnPerkUI("life saver");   // ordinal: case matters
  world.step();
  // Counted after a step, so an icon wrongly destroyed by either call would already be missing.
  EXPECT_EQ(holder->childCount(), 3);

  h.DespawnPerkUI("Life Saver");
  EXPECT_TRUE(first->isMarkedForDestroy());   // not made by the pool: destroyed
  EXPECT_FALSE(second->isMarkedForDestroy());
  // No step has run since the last call, so the first icon is still a child of the holder. If
  // marked icons were not skipped, this call would pick it again and the second would stay.
  h.DespawnPerkUI("Life Saver");              // the one already going is skipped
  EXPECT_TRUE(second->isMarkedForDestroy());
  EXPECT_FALSE(other->isMarkedForDestroy());
}

TEST_F(PlayerHud, ThrowableCounterIsRebuiltFromTheTemplate) {
  VKLPlayerUI& h = loadHud(false);
  auto iconTemplate = eng::Template::fromEntry(
      {{"name", "Grenade Icon"},
       {"components", {{{"type", "eng.RectTransform"}, {"fields", nlohmann::json::object()}},
                       {{"type", "eng.Image"}, {"fields", nlohmann::json::object()}}}}});
  // The reference is made from a plain pointer, so iconTemplate has to stay alive for as long as
  // the HUD spawns icons from it.
  h.throwableUIPrefab = eng::TemplateRef(iconTemplate.get());
  eng::Transform* holder = h.throwableUIHolder.get();
  ASSERT_NE(holder, nullptr);
  h.UpdateThrowables(nullptr, 3);
  world.step();
  EXPECT_EQ(holder->childCount(), 3);
  // The count replaces the old icons and does not add to them: one is left, not four. The step
  // lets the removed ones go before the children are counted.
  h.UpdateThrowables(nullptr, 1);
  world.step();
  EXPECT_EQ(holder->childCount(), 1);
  h.UpdateThrowables(nullptr, 0);
  world.step();
  EXPECT_EQ(holder->childCount(), 0);
}

TEST_F(PlayerHud, WithoutAHudTheHubsCallsAreHarmless) {
  loadLevel(nlohmann::json::array());
  spawnPlayer();
  ASSERT_EQ(IPlayerHud::Instance(), nullptr);
  EXPECT_EQ(WeaponHud(), nullptr);
  // The wallet and the vitals report to the HUD on every change, so these calls run into the empty
  // slot. The health check below shows that the damage itself still counts.
  hub->GetInventory()->AddPoints(50);
  vitals->RemoveHealth(20);
  vitals->RemoveStamina(20);
  world.stepSeconds(0.5f);
  EXPECT_FLOAT_EQ(vitals->Health().currentValue, 80.f);

  // A HUD whose widgets are all missing takes every call too.
  eng::GameObject& bare = eng::createObject("Bare HUD");
  VKLPlayerUI& h = bare.addComponent<VKLPlayerUI>();
  // Adding the component is enough to take the slot, so the damage further down reaches this bare
  // HUD through the player.
  ASSERT_EQ(IPlayerHud::Instance(), &h);
  h.UpdatePointsText(5);
  h.UpdateAmmoText(1, 2);
  h.UpdateFireModeText("Burst");
  h.SetInteractionText("Open");
  h.EnableInteractionText();
  h.PulseBlood();
  h.PulseVignette();
  h.DespawnPerkUI("Life Saver");
  h.UpdateThrowables(nullptr, 2);
  h.TweenHealthBarValue(0.5f);
  // 80 left from the first part, less 20. The half second also runs the per-frame bar updates with
  // no widgets to write to.
  vitals->RemoveHealth(20);
  world.stepSeconds(0.5f);
  EXPECT_FLOAT_EQ(vitals->Health().currentValue, 60.f);

  // Once it is destroyed the slot reads none again.
  eng::destroy(bare);
  // The slot is given up when the object is really destroyed, which happens during the step.
  world.step();
  EXPECT_EQ(IPlayerHud::Instance(), nullptr);
}

TEST_F(PlayerHud, ASecondHudRemovesItself) {
  VKLPlayerUI& first = loadHud(false);
  const eng::Template* t = eng::assets().load<eng::Template>("templates/hud");
  eng::GameObject& again = eng::instantiate(*t);
  // The second HUD gives way during instantiate(), so the slot does not change hands even for a
  // moment.
  EXPECT_TRUE(again.isMarkedForDestroy());
  world.step();
  EXPECT_EQ(IPlayerHud::Instance(), &first);
  EXPECT_EQ(world.log().countContaining("found another HUD"), 1);
}

}  // namespace
