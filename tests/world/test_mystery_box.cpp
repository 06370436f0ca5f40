// The mystery box with the real player, at the fixed step and a seeded generator: the draw's timeline
// (models flickering for 5 s, the offer until 25 s), taking the prize, every text and refusal, a gun list
// that cannot serve a draw, and where Outpost's box stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../game/outpost_world.hpp"
#include "../game/player_world.hpp"
#include "../game/row_name.hpp"
#include "ai/ai_spawn_zone.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/random.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/physics/collider.hpp"
#include "engine/pool/pool.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/graphic.hpp"
#include "player/player_hud.hpp"
#include "player/player_inventory.hpp"
#include "weapons/gun_data.hpp"
#include "world/mystery_box.hpp"

using namespace holdout;

namespace {

// The box is run through its cycle of idle, drawing, offering and resetting, with points, texts,
// models and tweens checked along the way. load() builds a level around the shipped template with
// its own gun list, spawns the player and sets the pointers that the other helpers use, so it has
// to come first. One Interact call serves both ends of the cycle: it pays for a draw when the box
// is idle and takes the gun when one is offered. A second fixture checks the box's place in the
// real Outpost, and a table covers the text of each state.
constexpr const char* kRifle = "data/guns/rifle";
constexpr const char* kShotgun = "data/guns/shotgun";

class MysteryBox : public holdout::testing::PlayerWorld {
 public:   // the table's rows arrange through the fixture
  void SetUp() override {
    PlayerWorld::SetUp();
    // A fixed seed repeats the same draws on every run. Without it, the check that both models
    // appear while flickering would rest on chance.
    eng::testing::seedRandom(14);
  }

  // A level with the HUD and one shipped box listing these guns, ahead of the player.
  eng::LoadReport load(const std::vector<std::string>& guns, eng::vec3 at = {0, 0, 2}) {
    // Each path becomes an object with an asset key. No paths give an empty array, which is how a
    // test gets a box without guns.
    nlohmann::json list = nlohmann::json::array();
    for (const std::string& g : guns) list.push_back({{"asset", g}});
    nlohmann::json entry = {{"id", "box"},
                            {"name", "Test Box"},
                            {"template", "templates/stations/mystery_box"},
                            {"transform", {{"position", {at.x, at.y, at.z}}}},
                            {"overrides", {{"MysteryBoxInteractable", {{"availableGuns", list}}}}}};
    const nlohmann::json hudEntry = {{"id", "hud"}, {"template", "templates/hud"}};
    eng::LoadReport report = loadLevel(nlohmann::json::array({entry, hudEntry}));
    spawnPlayer();
    inv = hub->GetInventory();
    box = eng::findFirst<MysteryBoxInteractable>();
    // EXPECT rather than ASSERT, because GoogleTest's fatal checks need a function that returns
    // void.
    EXPECT_NE(box, nullptr);
    return report;
  }

  // Works in both directions: from 0 to 950 it removes -950, which raises the balance without the
  // points multiplier that AddPoints applies.
  void setPoints(int points) { inv->RemovePoints(inv->Points() - points); }
  void press() { box->Interact(*hub); }
  void wait(float seconds) { world.stepSeconds(seconds); }
  // Asks the box for its decision first and then for the matching text; the prefix keeps the
  // decision visible in the comparison.
  std::string prompt() const {
    return box->IsInteractable(*hub) ? "offer: " + box->GetInteractionText(*hub)
                                     : "refused: " + box->GetUnableToInteractText(*hub);
  }
  // Pays for a draw and runs it to the offer.
  void drawToOffer() {
    setPoints(box->cost);
    box->Interact(*hub);
    // A little over the 5 s of the draw, so the offer stands when this returns. Having been set to
    // exactly the price, the balance is then 0.
    world.stepSeconds(5.1f);
    ASSERT_TRUE(box->IsWeaponReady());
  }
  // Needs an offered gun: on an idle box the same call would pay for a draw. The assertion tells a
  // taken gun from a refused press.
  void take() {
    box->Interact(*hub);
    ASSERT_TRUE(box->IsResetting());
  }

  eng::Transform& holder() const { return *box->weaponHolder.get(); }
  eng::Transform& lid() const { return *box->mysteryBoxLid.get(); }
  // The model on show: the holder's live child and the spawn it belongs to.
  std::pair<eng::GameObject*, std::uint32_t> shown() const {
    // Models come from a pool, so one object can return for a later swap. The spawn generation
    // tells two spawns of it apart where the address alone would not.
    for (eng::Transform* c : holder().children())
      if (c->gameObject().activeInHierarchy()) return {&c->gameObject(), eng::pool::spawnGeneration(c->gameObject())};
    return {nullptr, 0};
  }
  int liveModels() const {
    int n = 0;
    // Only active children count, so a model that has been switched off under the holder is not
    // taken for one on show.
    for (eng::Transform* c : holder().children()) n += c->gameObject().activeInHierarchy() ? 1 : 0;
    return n;
  }
  // The size of the lid's local rotation away from identity, without axis or direction; a closed
  // lid reads about 0.
  float lidDegreesOpen() const { return glm::degrees(glm::angle(lid().localRotation())); }
  std::string itemInHand() const {
    auto* e = inv->GetCurrentEquipable();
    return e && e->GetItemData() ? e->GetItemData()->itemName : "";
  }

  VKLPlayerInventory* inv = nullptr;
  MysteryBoxInteractable* box = nullptr;
};

TEST_F(MysteryBox, ADrawFlickersForFiveSecondsThenOffersItsGunUntilTheBoxClosesAt25s) {
  ASSERT_FALSE(load({kRifle, kShotgun}).hasErrors()) << world.log().dump();
  const float open = lidDegreesOpen();
  setPoints(950);
  box->Interact(*hub);
  EXPECT_EQ(inv->Points(), 0);
  EXPECT_TRUE(box->IsCycling());

  int swaps = 0;
  std::set<std::string> flickered;
  std::pair<eng::GameObject*, std::uint32_t> last{nullptr, 0};
  int frames = 0;
  // The limit of 600 frames is 10 s at 60 steps a second, twice the expected draw, so a box that
  // never finishes fails the time check instead of hanging the test.
  while (box->IsCycling() && frames < 600) {
    world.step();
    ++frames;
    // The step just taken may have ended the draw. That frame counts towards the time, but its
    // text is already the offer.
    if (!box->IsCycling()) break;
    EXPECT_EQ(prompt(), "refused: Cycling guns...");
    EXPECT_LE(liveModels(), 1);
    const auto now = shown();
    // A frame with no model on show is not a swap; a new object or a new spawn of the same one is.
    if (now.first && now != last) {
      ++swaps;
      flickered.insert(now.first->name());
    }
    last = now;
  }
  // 300 frames give 5 s, and the tolerance of 0.05 s allows three frames either way.
  const float drawSeconds = static_cast<float>(frames) / 60.f;
  EXPECT_NEAR(drawSeconds, 5.f, 0.05f);
  // Over 5 s this is about one swap every quarter of a second, with room for one at the edge of
  // the draw.
  EXPECT_GE(swaps, 19);
  EXPECT_LE(swaps, 20);
  EXPECT_EQ(flickered, (std::set<std::string>{"Rifle Model", "Shotgun Model"}));
  EXPECT_NE(world.log().dump().find("Time is up"), std::string::npos);
  EXPECT_NEAR(holder().localPosition().y, MysteryBoxInteractable::kRaisedY, 0.02f);
  EXPECT_GT(lidDegreesOpen(), open + 70);

  // The prize: one model of the drawn gun, offered free, until 25 s after the payment.
  ASSERT_TRUE(box->IsWeaponReady());
  ASSERT_NE(box->SelectedGun(), nullptr);
  EXPECT_EQ(liveModels(), 1);
  EXPECT_EQ(prompt(), "offer: pick up " + box->SelectedGun()->itemName);
  world.stepSeconds(19.8f);   // about 24.9 s
  EXPECT_TRUE(box->IsWeaponReady());
  EXPECT_LT(holder().localPosition().y, MysteryBoxInteractable::kRaisedY - 0.01f);   // closing since 15 s
  world.stepSeconds(0.2f);
  EXPECT_FALSE(box->IsWeaponReady());
  EXPECT_EQ(box->SelectedGun(), nullptr);
  EXPECT_EQ(liveModels(), 0);
  EXPECT_NEAR(lidDegreesOpen(), 0, 0.5f);
  EXPECT_NEAR(holder().localPosition().y, box->startY, 0.01f);
  // The payment left 0 points and the unclaimed gun brings nothing back, so the closed box now
  // refuses for the price.
  EXPECT_EQ(prompt(), "refused: Not enough points! ($950)");
}

TEST_F(MysteryBox, TakingThePrizeIsFreeAndTheBoxIsBuyableAgainASecondLater) {
  ASSERT_FALSE(load({kRifle, kShotgun}).hasErrors());
  drawToOffer();
  const VKLGunData* prize = box->SelectedGun();
  // With no points left, the offer and the take cannot depend on the price.
  setPoints(0);
  ASSERT_EQ(prompt(), "offer: pick up " + prize->itemName);
  take();
  EXPECT_EQ(inv->Points(), 0);
  EXPECT_EQ(liveModels(), 0);
  EXPECT_FALSE(box->IsWeaponReady());
  // The two waits bracket the reset's one second: still resetting after 0.9 s, finished after 1.1
  // s.
  world.stepSeconds(0.9f);
  EXPECT_TRUE(box->IsResetting());
  world.stepSeconds(0.2f);
  EXPECT_FALSE(box->IsResetting());
  EXPECT_NEAR(lidDegreesOpen(), 0, 0.5f);
  EXPECT_NEAR(holder().localPosition().y, box->startY, 0.01f);
  world.stepSeconds(0.5f);   // the inventory's holster and add
  EXPECT_EQ(itemInHand(), prize->itemName);

  setPoints(950);
  EXPECT_EQ(prompt(), "offer: purchase a random weapon for $950");
  box->Interact(*hub);
  EXPECT_TRUE(box->IsCycling());
  EXPECT_EQ(inv->Points(), 0);
}

TEST_F(MysteryBox, TakingThePrizeWhileTheBoxClosesStopsTheSlowClosing) {
  ASSERT_FALSE(load({kRifle}).hasErrors());
  drawToOffer();
  world.stepSeconds(14.9f);   // 20 s: halfway through the 10-s closing
  ASSERT_TRUE(box->IsWeaponReady());
  take();
  world.stepSeconds(2.f);    // the closing of the take is over; the old one would run to 25 s
  EXPECT_FALSE(box->IsResetting());
  EXPECT_NEAR(lidDegreesOpen(), 0, 0.5f);
  EXPECT_NEAR(holder().localPosition().y, box->startY, 0.01f);
  // A closed pose alone would not show that the slow closing was stopped. No tweens left on either
  // object means nothing is still moving them.
  EXPECT_EQ(eng::tween::count(lid().gameObject()), 0);
  EXPECT_EQ(eng::tween::count(holder().gameObject()), 0);
}

TEST_F(MysteryBox, ResettingEndsEvenWhenTheHoldersTweenIsKilled) {
  ASSERT_FALSE(load({kRifle}).hasErrors());
  drawToOffer();
  take();
  // The end of the reset must not hang on this tween finishing; otherwise a killed tween would
  // leave the box resetting and refusing every press.
  eng::tween::killAll(holder().gameObject());
  world.stepSeconds(1.1f);
  EXPECT_FALSE(box->IsResetting());
}

TEST_F(MysteryBox, TheProbeShowsEachStateAfterTheControlsGlyph) {
  // Raised so that the box fills the view straight ahead, 0.9 m from the eye.
  ASSERT_FALSE(load({kRifle}, {0, 0.8f, 1.2f}).hasErrors());
  auto* hud = VKLPlayerUI::Get();
  ASSERT_TRUE(hud && hud->interactionText);
  auto shownPrompt = [&] { return hud->interactionText.get()->text(); };
  setPoints(950);
  // The text is read from the HUD rather than from the box, so a step has to pass before a change
  // can show.
  world.step();
  EXPECT_EQ(shownPrompt(), "Press <sprite name=\"e\"/> to purchase a random weapon for $950");
  press();
  world.step();
  // An offer is wrapped in the key glyph and "to", while a refusal appears exactly as the box
  // words it.
  EXPECT_EQ(shownPrompt(), "Cycling guns...");
  wait(5.1f);
  // With the rifle alone in the list, the gun's name is known in advance.
  EXPECT_EQ(shownPrompt(), "Press <sprite name=\"e\"/> to pick up Rifle");
}

TEST_F(MysteryBox, AOneGunListAlwaysGivesThatGun) {
  ASSERT_FALSE(load({kShotgun}).hasErrors());
  // Four rounds on one box also show that each full cycle leaves it ready for the next purchase.
  for (int draw = 0; draw < 4; ++draw) {
    drawToOffer();
    EXPECT_EQ(box->SelectedGun()->itemName, "Shotgun");
    EXPECT_EQ(shown().first->name(), "Shotgun Model");
    take();
    // Carries the box past its one-second reset; a press before that would be refused and the next
    // draw would not start.
    world.stepSeconds(1.1f);
  }
}

TEST_F(MysteryBox, TwoPressesInOneFrameBuyOneDraw) {
  ASSERT_FALSE(load({kRifle, kShotgun}).hasErrors());
  // Both draws are affordable, so only the box's own state can turn the second press away: 1900 -
  // 950 leaves 950. No step lies between the presses, so that state has to change inside the first
  // Interact.
  setPoints(2 * 950);
  box->Interact(*hub);
  box->Interact(*hub);
  EXPECT_EQ(inv->Points(), 950);
  world.stepSeconds(5.1f);
  EXPECT_TRUE(box->IsWeaponReady());
  EXPECT_EQ(liveModels(), 1);
}

TEST_F(MysteryBox, AnEmptyGunListIsReportedAtLoadAndTakesNoPurchase) {
  const eng::LoadReport report = load({});
  ASSERT_TRUE(report.hasErrors());
  bool named = false;
  // One line has to name both the field and the object, so that whoever reads the report can find
  // the box to fix.
  for (const eng::LoadProblem& p : report.problems())
    named |= p.line().find("availableGuns") != std::string::npos && p.line().find("Test Box") != std::string::npos;
  EXPECT_TRUE(named) << world.log().dump();
  // Far more than the price, so the refusal comes from the empty list and not from the points.
  setPoints(5000);
  EXPECT_EQ(prompt(), "refused: Can't purchase a weapon right now.");
  box->Interact(*hub);
  world.step();
  EXPECT_EQ(inv->Points(), 5000);
  EXPECT_FALSE(box->IsCycling());
}

TEST_F(MysteryBox, AGunWithoutAWorldModelIsReportedAndTakesNoPurchase) {
  ASSERT_FALSE(load({kRifle}).hasErrors());
  VKLGunData bare;
  bare.itemName = "Bare Gun";
  box->availableGuns.push_back(eng::AssetRef<VKLGunData>(&bare));
  eng::LoadReport report("test");
  // The level was checked at load, before the bare gun joined the list, so the validation is run
  // again by hand.
  box->validate(report);
  ASSERT_TRUE(report.hasErrors());
  EXPECT_NE(report.problems().front().message.find("Bare Gun"), std::string::npos);
  setPoints(5000);
  // The rifle in the list could be drawn, yet the purchase is refused: one gun without a world
  // model stops them all, so no draw can land on it.
  box->Interact(*hub);
  EXPECT_EQ(inv->Points(), 5000);
  EXPECT_FALSE(box->IsCycling());
  box->availableGuns.clear();   // the gun dies with this test's scope, before the box
}

// Outpost's box: it lists every gun the game ships, a player walks up to its front from the hall, and no
// zombie's way from a spawn point into the building passes by it.
class OutpostMysteryBox : public holdout::testing::OutpostWorld {};

TEST_F(OutpostMysteryBox, ListsEveryShippedGunAndStandsReachableOutOfTheZombiesWay) {
  VKLPlayer* player = loadAtHall();
  ASSERT_NE(player, nullptr);
  auto* box = eng::findFirst<MysteryBoxInteractable>();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->HasUsableGuns());

  std::set<std::string> shipped, listed;
  // The store's own root: $HOLDOUT_ASSETS when set, else the source tree's assets.
  for (const auto& file : std::filesystem::directory_iterator(eng::assets().root() / "data/guns")) {
    std::ifstream in(file.path());
    // With exceptions off, a file that is not valid JSON gives a discarded value, which is not an
    // object and is skipped below.
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_object() && doc.value("type", "") == "VKLGunData") shipped.insert(doc["fields"].value("itemName", ""));
  }
  // An unset entry goes in under a name of its own, so it breaks the comparison instead of being
  // passed over.
  for (const auto& gun : box->availableGuns) listed.insert(gun ? gun->itemName : "none");
  EXPECT_EQ(listed, shipped);
  // A set drops duplicates, so equal sets alone would accept a gun listed twice; two entries for
  // the rifle would give sizes 1 and 2.
  EXPECT_EQ(listed.size(), box->availableGuns.size());

  const eng::NavMesh* mesh = eng::NavMesh::active();
  ASSERT_NE(mesh, nullptr);
  const eng::Transform& t = box->transform();
  const eng::vec3 front = t.position() + t.forward() * 0.9f;
  // The point in front need not lie on the mesh, so the path's end is compared with the mesh point
  // nearest to it.
  const std::optional<eng::vec3> stand = mesh->nearestPoint(front);
  ASSERT_TRUE(stand);
  const std::vector<eng::vec3> walk = mesh->findPath(player->transform().position(), front);
  ASSERT_GE(walk.size(), 2u);
  EXPECT_LT(glm::length(walk.back() - *stand), 0.3f) << "the box's front is out of reach";

  // The box stands in the office; a path's distance from it, sampled every 10 cm along the legs that
  // cross the office's floor (a path behind one of its walls does not pass by).
  eng::GameObject* office = eng::findObject("Floor Office");
  ASSERT_NE(office, nullptr);
  eng::vec3 lo, hi;
  ASSERT_TRUE(office->getComponent<eng::BoxCollider>()->worldBounds(lo, hi));
  // The distance check below samples only inside these bounds, so it says something about the box
  // only if the box stands there too.
  ASSERT_TRUE(t.position().x > lo.x && t.position().x < hi.x && t.position().z > lo.z && t.position().z < hi.z);
  auto closest = [&](const std::vector<eng::vec3>& path) {
    // A path that never crosses the office keeps this large value and so passes the distance
    // check.
    float best = 1e9f;
    // The step along a leg is 0.1 m divided by its length: a 2 m leg moves k by 0.05, about 21
    // samples. Treating shorter legs as 0.1 m long avoids a division by zero and still samples
    // their start.
    for (std::size_t i = 1; i < path.size(); ++i)
      for (float k = 0; k <= 1; k += 0.1f / std::max(0.1f, glm::length(path[i] - path[i - 1]))) {
        const eng::vec3 p = glm::mix(path[i - 1], path[i], k);
        if (p.x < lo.x || p.x > hi.x || p.z < lo.z || p.z > hi.z) continue;
        // Measured on the ground plane, so a difference in height does not make a path look
        // farther away.
        best = std::min(best, glm::length(eng::vec2(p.x - t.position().x, p.z - t.position().z)));
      }
    return best;
  };
  std::vector<AISpawnZone*> zones;
  eng::findAll(zones);
  // Without zones the loop below would check nothing and the test would pass.
  ASSERT_FALSE(zones.empty());
  for (AISpawnZone* zone : zones)
    for (const auto& point : zone->SpawnPoints()) {
      // The player in the hall serves as the goal, so each path runs from a spawn point into the
      // building.
      const std::vector<eng::vec3> path = mesh->findPath(point.get()->position(), player->transform().position());
      EXPECT_GT(closest(path), 2.5f) << point.get()->gameObject().name() << " passes by the box";
    }
}

// One state of the box a row, each arranged from a fresh level with the rifle and the shotgun listed.
struct PromptRow {
  const char* situation;
  void (*arrange)(MysteryBox&);
  // A function rather than a fixed text, because the drawn gun's name exists only after the row
  // has been arranged.
  std::string (*expected)(const MysteryBox&);
};

// Makes GoogleTest show the situation in its messages instead of the bytes of three pointers.
void PrintTo(const PromptRow& row, std::ostream* os) { *os << row.situation; }

// A class of its own carries the row parameter, so the plain tests can go on using MysteryBox
// without one.
class MysteryBoxPrompts : public MysteryBox, public ::testing::WithParamInterface<PromptRow> {};

// Gives the lambdas a std::string return type. One returning a bare literal would have a different
// signature and not convert to the row's function pointer.
std::string text(const char* s) { return s; }

const PromptRow kPromptRows[] = {
    {"idle, enough points", [](MysteryBox& t) { t.setPoints(950); },
     [](const MysteryBox&) { return text("offer: purchase a random weapon for $950"); }},
    {"idle, one point short", [](MysteryBox& t) { t.setPoints(949); },
     [](const MysteryBox&) { return text("refused: Not enough points! ($950)"); }},
    {"drawing",
     [](MysteryBox& t) {
       // The payment leaves 0 points, yet the expected text is about the draw: that state is
       // looked at before the price.
       t.setPoints(950);
       t.press();
     },
     [](const MysteryBox&) { return text("refused: Cycling guns..."); }},
    {"drawing, rich",
     [](MysteryBox& t) {
       t.setPoints(5000);
       t.press();
       // Close to the end of the 5 s, with 4050 points left, so neither the price nor the start of
       // the draw explains the refusal.
       t.wait(4.8f);
     },
     [](const MysteryBox&) { return text("refused: Cycling guns..."); }},
    {"offering, no points",
     [](MysteryBox& t) {
       t.drawToOffer();
       t.setPoints(0);
     },
     [](const MysteryBox& t) { return "offer: pick up " + t.box->SelectedGun()->itemName; }},
    {"offering while closing",
     [](MysteryBox& t) {
       t.drawToOffer();
       // About 17 s after the payment, inside the closing that runs from 15 s to 25 s; the gun can
       // still be taken.
       t.wait(12.f);
     },
     [](const MysteryBox& t) { return "offer: pick up " + t.box->SelectedGun()->itemName; }},
    {"resetting, enough points",
     [](MysteryBox& t) {
       t.drawToOffer();
       t.take();
       t.setPoints(950);
     },
     [](const MysteryBox&) { return text("refused: Resetting..."); }},
    {"resetting, not enough points",
     [](MysteryBox& t) {
       t.drawToOffer();
       t.take();
       // One point short during the reset gives the price text, so here, unlike during a draw, the
       // price is looked at before the state.
       t.setPoints(949);
     },
     [](const MysteryBox&) { return text("refused: Not enough points! ($950)"); }},
};

TEST_P(MysteryBoxPrompts, EveryTextAndRefusal) {
  ASSERT_FALSE(load({kRifle, kShotgun}).hasErrors());
  const PromptRow& row = GetParam();
  row.arrange(*this);
  // Fatal checks in drawToOffer() and take() end only those helpers. Going on could ask for the
  // name of a gun that was never drawn.
  if (HasFatalFailure()) return;
  EXPECT_EQ(prompt(), row.expected(*this));
}

INSTANTIATE_TEST_SUITE_P(MysteryBox, MysteryBoxPrompts, ::testing::ValuesIn(kPromptRows),
                         holdout::testing::situationName<PromptRow>);

}  // namespace
