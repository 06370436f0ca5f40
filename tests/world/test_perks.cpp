// Perk machines with the real player and HUD: every text and refusal, a purchase's timeline (the price at
// once, the perk after the delay), a second press while a perk is on its way, and the perks' look-ups.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../game/outpost_world.hpp"
#include "../game/test_interaction_world.hpp"
#include "ai/ai_spawn_zone.hpp"
#include "engine/audio/audio.hpp"
#include "engine/audio/backend.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "player/perk_data.hpp"
#include "player/perk_ui_prefab.hpp"
#include "player/player_hud.hpp"
#include "player/player_streak_manager.hpp"
#include "player/player_inventory.hpp"
#include "player/player_values.hpp"
#include "player/player_vitals.hpp"
#include "world/mod_station.hpp"
#include "world/perk_purchase.hpp"
#include "world/perk_summary.hpp"

using namespace holdout;

namespace {

// Runs perk purchases in a live world and reads each outcome back from the inventory's points and
// perk list, the HUD's icon holder, the recorded audio events and the vitals. The fixture supplies
// a perk priced at 2500 and a machine with a three second delay; tests set the balance, press
// through Interact and step the world past the delay before they look. A parameterised suite on
// the same fixture maps situations to prompt texts. A second fixture loads the shipped level and
// checks its perk data, where its machines stand and one complete purchase.
class PerkMachines : public holdout::testing::InteractionWorld {
 public:   // the table's rows arrange through the fixture
  void SetUp() override {
    InteractionWorld::SetUp();
    start();
    inv = hub->GetInventory();
    ASSERT_NE(inv, nullptr);
    // The icon and the clip have to exist before the first makePerk call, which copies their
    // addresses into the perk.
    icon = eng::Template::fromEntry({{"name", "Perk Icon"},
                                     {"components", {{{"type", "PerkUIPrefab"}, {"fields", nlohmann::json::object()}}}}});
    // 4410 zero samples at 44100 a second make a tenth of a second of silence. What matters is the
    // clip's address, by which perkSounds() picks out its events.
    clip = eng::AudioClip::fromSamples(std::vector<float>(4410, 0.f), 1, 44100);
    toughness = makePerk("Tough Hide", 2500);
    toughness->modifyPlayerValue = true;
    toughness->perkPlayerValues = {{"HealthMultiplier", 1.5f}};
    // The component belongs to the scene object; the fixture keeps only its address.
    machine = &addMachine(*toughness, 3);
  }

  // Ownership of the perk goes to the caller, while a machine receives only its address. Perks
  // made here share one clip and one icon template, so sounds can't tell them apart but icons can,
  // by name.
  std::unique_ptr<VKLPerkData> makePerk(const std::string& name, int cost) {
    auto perk = std::make_unique<VKLPerkData>();
    perk->itemName = name;
    perk->cost = cost;
    perk->playSound = true;
    perk->sound = clip.get();
    perk->createUI = true;
    perk->perkUIPrefab = eng::TemplateRef(icon.get());
    return perk;
  }
  // Can be called twice with the same perk, which gives two machines that each track their own
  // pending purchase.
  PerkPurchaseInteractable& addMachine(VKLPerkData& perk, float delay) {
    auto& m = eng::createObject("Perk Machine " + perk.itemName).addComponent<PerkPurchaseInteractable>();
    m.SetPerkData(&perk);
    m.interactionDelay = delay;
    return m;
  }

  // Sets an exact balance by removing the difference. Raising it relies on RemovePoints taking a
  // negative amount: from 500, a target of 2500 removes -2000.
  void setPoints(int points) { inv->RemovePoints(inv->Points() - points); }
  VKLPlayer& player() { return *hub; }
  // What the probe would show: the offer when interactable, else the refusal.
  std::string promptOf(IInteractable& s) const {
    // The refusal text is asked for only once IsInteractable has said no, so a row checks the
    // decision and its wording together.
    return s.IsInteractable(*hub) ? "offer: " + s.GetInteractionText(*hub)
                                  : "refused: " + s.GetUnableToInteractText(*hub);
  }
  // An icon that is switched off but still in the holder counts as gone, and children without a
  // PerkUIPrefab are passed over.
  int icons(const std::string& name) const {
    int n = 0;
    for (eng::Transform* child : hud->PerkUIHolder()->children()) {
      const auto* ui = child->gameObject().getComponent<PerkUIPrefab>();
      if (ui && ui->PerkName() == name && child->gameObject().activeSelf()) ++n;
    }
    return n;
  }
  // Compares addresses, not names, and returns a count, so a perk added twice shows up as 2
  // instead of passing as owned.
  int listed(const VKLPerkData& perk) const {
    int n = 0;
    for (const auto& p : inv->PlayerPerks()) n += p.get() == &perk;
    return n;
  }
  std::size_t perkSounds() const {
    std::size_t n = 0;
    for (const auto& e : eng::audio::recording()->filter(eng::audio::AudioEventKind::OneShot)) n += e.clip == clip.get();
    return n;
  }
  // The effective maximum is base times multiplier, so a change to either factor is seen.
  float healthMax() const { return vitals->Health().maxValue * vitals->Health().maxValueMultiplier; }
  // Leaves the buyer with exactly the price, whatever the balance was, so a positive price ends at
  // 0 points. The extra 0.1 s carries the clock past the delay, also when the delay is 0. Nothing
  // is asserted here; the caller checks the result.
  void buyAndWait(PerkPurchaseInteractable& m) {
    setPoints(m.PerkData()->cost);
    m.Interact(*hub);
    world.stepSeconds(m.interactionDelay + 0.1f);
  }

  VKLPlayerInventory* inv = nullptr;
  // Declared before the perk that points at them, the icon and the clip are destroyed after it,
  // since members go in reverse order.
  std::unique_ptr<eng::Template> icon;
  std::unique_ptr<eng::AudioClip> clip;
  std::unique_ptr<VKLPerkData> toughness;
  PerkPurchaseInteractable* machine = nullptr;
};

struct PromptRow {
  // Doubles as the row's printed name in test output, through PrintTo.
  const char* situation;
  // A plain function pointer, so the lambdas in the table can't capture anything and reach the
  // fixture only through their argument.
  void (*arrange)(PerkMachines&);
  const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the row's namespace.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const PromptRow& row, std::ostream* os) { *os << row.situation; }

// WithParamInterface adds only the parameter; TestWithParam would bring in a second Test base
// beside the fixture's own.
class PerkPrompts : public PerkMachines, public ::testing::WithParamInterface<PromptRow> {};

const PromptRow kPromptRows[] = {
    {"affordable, not owned", [](PerkMachines& t) { t.setPoints(2500); }, "offer: Purchase Tough Hide for $2500"},
    {"100 short", [](PerkMachines& t) { t.setPoints(2400); }, "refused: You can't afford this. ($2500)"},
    {"owned",
     [](PerkMachines& t) {
       // The perk is bought and delivered first, then the balance is raised to 5000, so price
       // can't be the ground for the refusal.
       t.buyAndWait(*t.machine);
       t.setPoints(5000);
     },
     "refused: You already have this perk."},
    {"owned and short: the price comes first",
     [](PerkMachines& t) {
       // Both grounds hold here, owned and 10 against 2500, which is what pins their order.
       t.buyAndWait(*t.machine);
       t.setPoints(10);
     },
     "refused: You can't afford this. ($2500)"},
    {"paid, on its way",
     [](PerkMachines& t) {
       // After paying, 2500 points are left, enough for another purchase, and no time is stepped,
       // so only the pending perk can cause the refusal.
       t.setPoints(5000);
       t.machine->Interact(t.player());
     },
     "refused: Your perk is on its way."},
    {"free perk with no points",
     [](PerkMachines& t) {
       // The price changes after the machine was set up, so the prompt has to read the perk itself
       // and not a price noted earlier.
       t.toughness->cost = 0;
       t.setPoints(0);
     },
     "offer: Purchase Tough Hide for $0"},
    {"negative price with no points",
     [](PerkMachines& t) {
       // The text shows the price as written, minus sign included, although a purchase at this
       // price takes nothing, as AFreePerkChargesNothing checks.
       t.toughness->cost = -100;
       t.setPoints(0);
     },
     "offer: Purchase Tough Hide for $-100"},
};

TEST_P(PerkPrompts, ShowTheTextOfTheSituation) {
  GetParam().arrange(*this);
  EXPECT_EQ(promptOf(*machine), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Machine, PerkPrompts, ::testing::ValuesIn(kPromptRows));

TEST_F(PerkMachines, TheProbeShowsTheOfferAfterTheControlsGlyph) {
  setPoints(2500);
  placeAt(machine->gameObject(), 1.0f);
  // The collider gives the probe something to find, and the step after it lets the probe run
  // before prompt() is read.
  machine->gameObject().addComponent<eng::BoxCollider>().setSize({0.6f, 0.6f, 0.2f});
  world.step();
  EXPECT_EQ(prompt(), "Press <sprite name=\"e\"/> to Purchase Tough Hide for $2500");
}

TEST_F(PerkMachines, ARefusedPressOnlyWritesTheLogLine) {
  setPoints(2400);
  machine->Interact(*hub);
  // Four seconds outlast the machine's three, so a purchase started by mistake would have been
  // delivered by now.
  world.stepSeconds(4);
  EXPECT_TRUE(world.log().contains("alreadyHasPerk: False"));
  EXPECT_EQ(inv->Points(), 2400);
  EXPECT_FALSE(machine->IsPerkPending());
  EXPECT_EQ(listed(*toughness), 0);

  buyAndWait(*machine);
  // With the log emptied, the next line found must come from the press below and not from an
  // earlier one.
  world.log().clear();
  setPoints(5000);
  machine->Interact(*hub);
  EXPECT_TRUE(world.log().contains("alreadyHasPerk: True"));
  EXPECT_EQ(inv->Points(), 5000);
}

TEST_F(PerkMachines, APurchaseTakesThePriceAtOnceAndAppliesThePerkAfterTheDelay) {
  setPoints(3000);
  const float maxBefore = healthMax();
  machine->Interact(*hub);
  // 3000 less 2500 leaves 500 before any time has passed.
  EXPECT_EQ(inv->Points(), 500);
  EXPECT_TRUE(machine->IsPerkPending());

  // 2.9 s ends just inside the three second delay; the 0.2 s step further down crosses it at 3.1
  // s. Together they hold the delivery to that narrow window.
  world.stepSeconds(2.9f);   // nothing of the perk yet
  EXPECT_EQ(listed(*toughness), 0);
  EXPECT_EQ(icons("Tough Hide"), 0);
  EXPECT_EQ(perkSounds(), 0u);
  EXPECT_FLOAT_EQ(healthMax(), maxBefore);
  EXPECT_FALSE(hud->vignetteScreen.get()->gameObject().activeSelf());

  world.stepSeconds(0.2f);
  EXPECT_FALSE(machine->IsPerkPending());
  EXPECT_EQ(listed(*toughness), 1);
  EXPECT_EQ(icons("Tough Hide"), 1);
  EXPECT_EQ(perkSounds(), 1u);
  EXPECT_FLOAT_EQ(hub->GetPlayerValues()->GetPlayerValue("HealthMultiplier", 1).value, 1.5f);
  EXPECT_FLOAT_EQ(healthMax(), maxBefore * 1.5f);   // at once, through the vitals' refresh
  EXPECT_TRUE(hud->vignetteScreen.get()->gameObject().activeSelf());
  // Still 500: delivery neither charges again nor refunds.
  EXPECT_EQ(inv->Points(), 500);
}

TEST_F(PerkMachines, ASecondPressWhileThePerkIsOnItsWayIsRefused) {
  // 6000 would pay for two, so the second refusal can't be about price. One purchase leaves 3500;
  // two would leave 1000.
  setPoints(6000);
  machine->Interact(*hub);
  world.stepSeconds(1);   // past the machine's rate, inside its delay
  machine->Interact(*hub);
  EXPECT_EQ(inv->Points(), 3500);
  world.stepSeconds(3);
  EXPECT_EQ(inv->Points(), 3500);
  EXPECT_EQ(listed(*toughness), 1);
  EXPECT_EQ(icons("Tough Hide"), 1);
  EXPECT_EQ(perkSounds(), 1u);
}

TEST_F(PerkMachines, TwoMachinesOfOnePerkSellItOnceAndRefundTheLateOne) {
  // A separate machine knows nothing of the first one's pending purchase, so it accepts the press
  // that the first would refuse.
  PerkPurchaseInteractable& second = addMachine(*toughness, 3);
  setPoints(5000);
  machine->Interact(*hub);
  second.Interact(*hub);   // ownership is tested at the press: both take the price
  EXPECT_EQ(inv->Points(), 0);
  world.stepSeconds(3.1f);
  EXPECT_EQ(listed(*toughness), 1);
  EXPECT_EQ(icons("Tough Hide"), 1);
  // Both took 2500 from the 5000. The delivery that finds the perk already owned gives its 2500
  // back and adds neither a second entry nor a second icon.
  EXPECT_EQ(inv->Points(), 2500);
}

TEST_F(PerkMachines, AFreePerkChargesNothing) {
  // Taken literally, a price of -100 would raise the balance to 100. The purchase has to go
  // through with the balance still at 0.
  toughness->cost = -100;
  setPoints(0);
  machine->Interact(*hub);
  world.stepSeconds(3.1f);
  EXPECT_EQ(inv->Points(), 0);
  EXPECT_EQ(listed(*toughness), 1);
}

TEST_F(PerkMachines, LifeSaverRevivesOnceAndTakesItsIconAway) {
  // The perk takes its name from the vitals' constant because ownership is looked up by name;
  // another spelling would not revive.
  auto lifeSaver = makePerk(VKLPlayerVitals::kLifeSaverPerk, 500);
  PerkPurchaseInteractable& m = addMachine(*lifeSaver, 1);
  buyAndWait(m);
  ASSERT_EQ(icons(VKLPlayerVitals::kLifeSaverPerk), 1);

  // The 1000 is meant to take all health at once, so the player goes down and the perk is used
  // when the downed time runs out.
  vitals->RemoveHealth(1000);
  world.stepSeconds(VKLPlayerVitals::kDownedSeconds + 0.1f);
  EXPECT_FALSE(vitals->IsDead());
  EXPECT_GT(vitals->Health().currentValue, 0);
  EXPECT_FALSE(inv->HasPerk(VKLPlayerVitals::kLifeSaverPerk));
  EXPECT_EQ(icons(VKLPlayerVitals::kLifeSaverPerk), 0);
  setPoints(500);
  // The literal name in the expected text also pins the value of the constant used above.
  EXPECT_EQ(promptOf(m), "offer: Purchase Life Saver for $500");   // sold again once used
}

TEST_F(PerkMachines, TheSummaryListsTheOwnedPerksInOrder) {
  auto streak = makePerk("Streak Striker", 0);
  PerkPurchaseInteractable& m = addMachine(*streak, 0);
  nlohmann::ordered_json out;
  WritePerkSummary(out);
  // With no perks owned the key is still written, holding an empty array.
  EXPECT_EQ(out["perks"], nlohmann::ordered_json::array());
  buyAndWait(m);
  buyAndWait(*machine);
  // The second summary starts from a blank document, so nothing can be left over from the first.
  out = {};
  WritePerkSummary(out);
  // The fixture's machine was made first but bought from last, so the list follows purchases and
  // not the creation of machines. Two plain strings in braces make a JSON array, not an object.
  EXPECT_EQ(out["perks"], (nlohmann::ordered_json{"Streak Striker", "Tough Hide"}));
}

// The shipped level: its machines, their perks and the HUD they land on.
class OutpostPerks : public holdout::testing::OutpostWorld {};

TEST_F(OutpostPerks, TheMachinesSellTheLookedUpPerksAndAValuePerk) {
  VKLPlayer* player = loadAtHall();
  ASSERT_NE(player, nullptr);
  std::vector<PerkPurchaseInteractable*> machines;
  eng::findAll(machines);
  std::vector<std::string> names;
  bool valuePerk = false;
  for (PerkPurchaseInteractable* m : machines) {
    const VKLPerkData* perk = m->PerkData();
    // Stops the test here, because the lines below read through this pointer.
    ASSERT_NE(perk, nullptr) << m->path();
    names.push_back(perk->itemName);
    EXPECT_GT(perk->Cost(), 0) << perk->itemName;
    EXPECT_GT(m->interactionDelay, 0) << perk->itemName;
    EXPECT_TRUE(perk->createUI && perk->perkUIPrefab.get() && perk->perkSprite.get()) << perk->itemName;
    EXPECT_TRUE(perk->playSound && perk->sound.get()) << perk->itemName;
    // Turns true at the first perk with both the flag and a filled table, and stays true; either
    // alone isn't enough.
    valuePerk = valuePerk || (perk->modifyPlayerValue && !perk->perkPlayerValues.empty());
  }
  // These names are matched letter for letter, so the spelling has to follow the level's data.
  for (const char* wanted : {"Life Saver", "Streak Striker", "Headshot Heratic"})
    EXPECT_NE(std::find(names.begin(), names.end(), wanted), names.end()) << wanted;
  EXPECT_GE(machines.size(), 4u);
  EXPECT_TRUE(valuePerk);
  // The inventory spawns the headshot perk's effect on head hits; without one they would spawn nothing.
  for (PerkPurchaseInteractable* m : machines) {
    if (m->PerkData()->itemName == VKLPerkData::kHeadshotPerk) {
      EXPECT_NE(m->PerkData()->HitEffect(), nullptr);
    }
  }
}

// Each perk machine's and weapon-mod station's front is walked to from the hall, and no zombie's way from a
// spawn point to the player comes within a metre of one (they stand against walls, off the ways in).
TEST_F(OutpostPerks, TheMachinesAreReachedOnFootAndStandOutOfTheZombiesWay) {
  VKLPlayer* player = loadAtHall();
  ASSERT_NE(player, nullptr);
  const eng::NavMesh* mesh = eng::NavMesh::active();
  ASSERT_NE(mesh, nullptr);
  std::vector<PerkPurchaseInteractable*> machines;
  eng::findAll(machines);
  std::vector<std::vector<eng::vec3>> zombieWays;
  std::vector<AISpawnZone*> zones;
  eng::findAll(zones);
  // One path for each spawn point, all ending where the player starts in the hall.
  for (AISpawnZone* zone : zones)
    for (const auto& point : zone->SpawnPoints())
      zombieWays.push_back(mesh->findPath(point.get()->position(), player->transform().position()));
  ASSERT_FALSE(zombieWays.empty());

  std::vector<HitEffectPurchaseInteractable*> modStations;
  eng::findAll(modStations);
  EXPECT_EQ(modStations.size(), 3u) << "one station for each shipped mod";
  // Both kinds of station go into one list of base pointers, so the same reach and clearance
  // checks run over them.
  std::vector<const eng::Component*> stations(machines.begin(), machines.end());
  for (HitEffectPurchaseInteractable* m : modStations) {
    EXPECT_NE(m->HitEffectData(), nullptr) << m->path() << " sells no mod";
    stations.push_back(m);
  }
  for (const eng::Component* m : stations) {
    const eng::Transform& t = m->transform();
    // The spot where a buyer would stand, 0.9 m ahead of the station along its facing.
    const eng::vec3 front = t.position() + t.forward() * 0.9f;
    const std::optional<eng::vec3> stand = mesh->nearestPoint(front);
    ASSERT_TRUE(stand) << m->path();
    const std::vector<eng::vec3> walk = mesh->findPath(player->transform().position(), front);
    ASSERT_GE(walk.size(), 2u) << m->path();
    // A path to a place that can't be reached may end short of it, so the path's last point is
    // compared with the mesh point nearest the front, with 0.3 m of slack.
    EXPECT_LT(glm::length(walk.back() - *stand), 0.3f) << m->path() << ": its front is out of reach";
    float nearest = 1e9f;
    for (const auto& way : zombieWays)
      for (std::size_t i = 1; i < way.size(); ++i)
        for (float k = 0; k <= 1; k += 0.1f / std::max(0.1f, glm::length(way[i] - way[i - 1]))) {
          // Samples lie about 10 cm apart: a 2 m segment advances k by 0.05. Segments under 0.1 m
          // use a step of 1, which avoids dividing by zero and takes just both ends.
          const eng::vec3 p = glm::mix(way[i - 1], way[i], k);
          // Height is left out, so only the distance across the floor counts.
          nearest = std::min(nearest, glm::length(eng::vec2(p.x - t.position().x, p.z - t.position().z)));
        }
    EXPECT_GT(nearest, 1.0f) << m->path() << " stands in a zombie's way";
  }
}

TEST_F(OutpostPerks, StreakStrikerBoughtThereStartsAStreakOnTheHud) {
  VKLPlayer* player = loadAtHall();
  ASSERT_NE(player, nullptr);
  PerkPurchaseInteractable* machine = nullptr;
  std::vector<PerkPurchaseInteractable*> machines;
  eng::findAll(machines);
  for (PerkPurchaseInteractable* m : machines)
    if (m->PerkData() && m->PerkData()->itemName == VKLPlayerStreakManager::kStreakPerk) machine = m;
  ASSERT_NE(machine, nullptr);
  VKLPlayerInventory* inv = player->GetInventory();
  // Leaves exactly the price, so the purchase also works with nothing to spare.
  inv->RemovePoints(inv->Points() - machine->PerkData()->Cost());
  machine->Interact(*player);
  world.stepSeconds(machine->interactionDelay + 0.1f);
  ASSERT_TRUE(inv->HasPerk(VKLPlayerStreakManager::kStreakPerk));
  VKLPlayerUI* hud = VKLPlayerUI::Get();
  ASSERT_NE(hud, nullptr);
  // One purchase, one child: the holder must be empty before it for index 0 to be the new icon.
  ASSERT_EQ(hud->PerkUIHolder()->children().size(), 1u);
  const auto* icon = hud->PerkUIHolder()->children()[0]->gameObject().getComponent<PerkUIPrefab>();
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->PerkName(), "Streak Striker");
  // The perk row shows each perk's name under its picture.
  const eng::Transform* label = icon->gameObject().transform().find("Name");
  ASSERT_NE(label, nullptr);
  const auto* labelText = label->gameObject().getComponent<eng::ui::Text>();
  ASSERT_NE(labelText, nullptr);
  EXPECT_EQ(labelText->text(), "Streak Striker");

  VKLPlayerStreakManager* streak = VKLPlayerStreakManager::Instance();
  ASSERT_NE(streak, nullptr);
  // Reports a kill by raising the event directly, so no zombie is needed. The streak is read 2 s
  // later and again at 5.2 s, and must have run out in between.
  VKLGameplayEvents::ZombieDied({});
  world.stepSeconds(2);
  EXPECT_TRUE(streak->StreakActive());
  // One kill is worth one hundredth of extra damage.
  EXPECT_FLOAT_EQ(StreakDamageFactor(player), 1.01f);
  const auto* music = streak->gameObject().getComponent<eng::AudioSource>();
  ASSERT_NE(music, nullptr);
  EXPECT_GT(music->volume(), 0.1f);
  EXPECT_TRUE(music->isPlaying());
  world.stepSeconds(3.2f);
  EXPECT_FALSE(streak->StreakActive());
  // The music must have fallen all the way to silence with the streak, not just grown quieter.
  EXPECT_FLOAT_EQ(music->volume(), 0);
}

}  // namespace
