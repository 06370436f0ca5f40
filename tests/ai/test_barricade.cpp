// Window barricades: planks torn off one per attack with their views, particles and vault trigger; the
// repairs and the points budget all barricades share; the plank list checked at load.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../game/game_test.hpp"
#include "ai/barricade.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/load_report.hpp"
#include "engine/platform/services.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/scene/scene_loader.hpp"
#include "world/generic_interactable.hpp"

using namespace holdout;

namespace {

// Points and payments are kept apart so a test can check both the sum and how often something was
// paid: 14 repairs at 10 give 140 points in 14 payments.
struct Wallet {
  int points = 0, payments = 0;
  void OnRewardPoints(RewardPointsInfo info) {
    points += info.points;
    ++payments;
  }
};

// Each test builds its barricades in a fresh fixture, but the reward budget is a static of
// AIBarricade that all of them draw on, so the fixture has to manage it.
class Barricade : public holdout::testing::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // The level documents further down name engine components by string, such as
    // eng.ParticleSystem, so the engine's types have to be in the registry before a load.
    eng::registerEngine(world.registry());
    // The static budget outlives a test. It is set here and again in TearDown, because a test that
    // leaves it at 0 or 10 would otherwise decide what the repairs of the next one pay.
    AIBarricade::rewardBudget = AIBarricade::kDefaultRewardBudget;
    VKLGameplayEvents::OnRewardPoints.subscribe(wallet, &Wallet::OnRewardPoints);
  }
  void TearDown() override {
    AIBarricade::rewardBudget = AIBarricade::kDefaultRewardBudget;
    GameTest::TearDown();
  }

  // A started barricade of `planks` planks and `models` plank views, each view with its own particles.
  AIBarricade& make(const std::string& name, int planks = 5, int models = 5) {
    eng::GameObject& g = eng::createObject(name);
    AIBarricade& b = g.addComponent<AIBarricade>();
    b.planks = planks;
    for (int i = 0; i < models; ++i) {
      BarricadePlank plank;
      plank.repairedModel = eng::Ref<eng::GameObject>(&eng::createObject(name + "-repaired"));
      plank.damagedModel = eng::Ref<eng::GameObject>(&eng::createObject(name + "-damaged"));
      eng::ParticleSystem& p = eng::createObject(name + "-dust").addComponent<eng::ParticleSystem>();
      p.playOnEnable = false;
      // The flag above is set only after the component was added, so the system is also stopped by
      // hand. From here on a playing system means that an attack started it.
      p.stop();
      plank.damageParticles = eng::Ref<eng::ParticleSystem>(&p);
      b.barricadeModels.push_back(plank);
    }
    eng::GameObject& vault = eng::createObject(name + "-vault");
    b.vaultTrigger = eng::Ref<eng::GameObject>(&vault);
    eng::GameObject& stand = eng::createObject(name + "-stand");
    // A spot away from the origin, so that GetPosition returning it shows that the stand is used
    // and not the barricade's own place.
    stand.transform().setPosition({2, 0, 3});
    b.attackPosition = eng::Ref<eng::Transform>(&stand.transform());
    // The listeners are in place before the step below, because the start itself raises an event.
    // They capture the fixture, so two barricades made in one test write to the same list.
    b.OnDamaged.addListener({}, [this] { order.push_back("damaged"); });
    b.OnPlankRemoved.addListener({}, [this] { order.push_back("removed"); });
    b.OnFullyRepaired.addListener({}, [this] { order.push_back("full"); });
    b.OnUnTargeted.addListener({}, [this] { order.push_back("untargeted"); });
    // The step starts the barricade with the fields set above. Its full repair at start leaves one
    // "full" in the order list, which tests clear before they look at later events.
    world.step();
    return b;
  }

  // "R" for a plank showing repaired, "D" for damaged, "?" for a plank showing both or neither.
  static std::string views(const AIBarricade& b) {
    std::string s;
    for (const BarricadePlank& p : b.barricadeModels) {
      const bool r = p.repairedModel.get()->activeSelf(), d = p.damagedModel.get()->activeSelf();
      // Both models on or both off gives '?', so a change that switches only one model of a plank
      // fails the comparison instead of passing as R or D.
      s += r && !d ? 'R' : d && !r ? 'D' : '?';
    }
    return s;
  }
  // Indices of the planks whose particles play; every system is stopped after reading.
  static std::vector<int> playing(const AIBarricade& b) {
    std::vector<int> out;
    for (std::size_t i = 0; i < b.barricadeModels.size(); ++i) {
      eng::ParticleSystem* p = b.barricadeModels[i].damageParticles.get();
      if (p->isPlaying()) out.push_back(static_cast<int>(i));
      // Without the stop, the second attack would read as planks 3 and 4 playing, since the first
      // plank's dust could still be running; with it, a call reports just what started since the
      // last one.
      p->stop();
    }
    return out;
  }
  static bool vaultOn(const AIBarricade& b) { return b.vaultTrigger.get()->activeSelf(); }

  Wallet wallet;
  std::vector<std::string> order;
};

TEST_F(Barricade, StartsFullyRepairedAsAValidTarget) {
  AIBarricade& b = make("Window");
  EXPECT_EQ(b.planksLeft, 5);
  EXPECT_TRUE(b.IsValid());
  EXPECT_FALSE(vaultOn(b));
  EXPECT_EQ(views(b), "RRRRR");
  EXPECT_EQ(order, (std::vector<std::string>{"full"}));
  EXPECT_EQ(b.GetPosition(), eng::vec3(2, 0, 3));   // where attackers stand
  order.clear();
  // No listener is attached for targeting, so the list can show only that OnUntargeted raises its
  // event and that OnTargeted raises none of the four recorded ones.
  b.OnTargeted();
  b.OnUntargeted();
  EXPECT_EQ(order, (std::vector<std::string>{"untargeted"}));
  EXPECT_EQ(wallet.payments, 0);   // the full repair at start pays nothing
}

TEST_F(Barricade, AttacksTearPlanksFromTheTopUntilTheWindowIsOpen) {
  AIBarricade& b = make("Window");
  struct Row {
    int planksLeft;
    bool valid, vault;
    const char* views;
    std::vector<int> particles;
    std::vector<std::string> events;
  };
  const std::vector<std::string> landed = {"damaged", "removed"};
  // The plank torn is the one whose index equals the count left after the attack: from 5 planks
  // the first attack leaves 4 and changes entry 4, the fifth leaves 0 and changes entry 0. Only
  // that last one opens the vault and makes the target invalid.
  const Row rows[] = {
      {4, true, false, "RRRRD", {4}, landed},
      {3, true, false, "RRRDD", {3}, landed},
      {2, true, false, "RRDDD", {2}, landed},
      {1, true, false, "RDDDD", {1}, landed},
      {0, false, true, "DDDDD", {0}, landed},
      {0, false, true, "DDDDD", {}, {}},   // an open window: nothing happens
  };
  int attack = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE("attack " + std::to_string(++attack));
    order.clear();
    b.Damage(AIDamageInfo{attack * 100.f});   // the amount does not matter
    EXPECT_EQ(b.planksLeft, row.planksLeft);
    EXPECT_EQ(b.IsValid(), row.valid);
    EXPECT_EQ(vaultOn(b), row.vault);
    EXPECT_EQ(views(b), row.views);
    EXPECT_EQ(playing(b), row.particles);
    EXPECT_EQ(order, row.events);
  }
  EXPECT_EQ(wallet.payments, 0);
}

TEST_F(Barricade, RepairsPutPlanksBackOneAtATimeOrAllAtOnce) {
  AIBarricade& b = make("Window");
  for (int i = 0; i < 5; ++i) b.Damage({});
  ASSERT_TRUE(vaultOn(b));
  order.clear();
  // Repairs run opposite to the tearing: the first one restores entry 0. A single plank is enough
  // to close the vault and make the window a valid target again.
  b.RepairOnce();
  EXPECT_EQ(b.planksLeft, 1);
  EXPECT_TRUE(b.IsValid());
  EXPECT_FALSE(vaultOn(b));
  EXPECT_EQ(views(b), "RDDDD");
  EXPECT_TRUE(order.empty());
  for (int i = 0; i < 4; ++i) b.RepairOnce();
  EXPECT_EQ(views(b), "RRRRR");
  EXPECT_EQ(order, (std::vector<std::string>{"full"}));   // on the repair that completes it
  // Five single repairs at 10 points each, well within the default budget.
  EXPECT_EQ(wallet.points, 50);

  b.Damage({});
  b.Damage({});
  order.clear();
  b.Repair();
  EXPECT_EQ(b.planksLeft, 5);
  EXPECT_EQ(views(b), "RRRRR");
  EXPECT_EQ(order, (std::vector<std::string>{"full"}));
  EXPECT_EQ(wallet.points, 50);   // the full repair pays nothing
}

TEST_F(Barricade, TheSummaryListsEachBarricadeWithItsPlanks) {
  nlohmann::ordered_json none = nlohmann::ordered_json::object();
  WriteBarricadeSummary(none);
  EXPECT_FALSE(none.contains("barricades"));   // a level without windows adds nothing

  AIBarricade& hall = make("Hall Window");
  make("Corridor Window", 3, 3);
  // Only one of the two is damaged, so the rows show that the count left is read per barricade: 5
  // less 2 attacks is 3, while the other keeps 3 of 3.
  hall.Damage({});
  hall.Damage({});
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  WriteBarricadeSummary(out);
  ASSERT_TRUE(out.contains("barricades")) << out.dump();
  std::vector<std::string> rows;
  for (const auto& b : out["barricades"])
    rows.push_back(b["name"].get<std::string>() + " " + std::to_string(b["planks"].get<int>()) + " " +
                   std::to_string(b["planksLeft"].get<int>()));
  // Sorted so that the check does not depend on the order in which the summary lists the
  // barricades.
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{"Corridor Window 3 3", "Hall Window 5 3"}));
}

TEST_F(Barricade, ARepairOfAFullBarricadeStillPaysAndReportsFull) {
  AIBarricade& b = make("Window");
  order.clear();
  b.RepairOnce();
  EXPECT_EQ(b.planksLeft, 5);
  EXPECT_EQ(wallet.points, 10);   // paid although no plank was added
  // The payment comes out of the shared budget even here: 150 less 10.
  EXPECT_EQ(AIBarricade::rewardBudget, 140);
  EXPECT_EQ(order, (std::vector<std::string>{"full"}));
  b.RepairOnce();
  EXPECT_EQ(order, (std::vector<std::string>{"full", "full"}));
}

TEST_F(Barricade, TheSharedBudgetPaysWhileAboveTenAndRefillsAtEachRoundStart) {
  AIBarricade& a = make("Hall Window");
  AIBarricade& c = make("Corridor Window");
  // A different round figure on one barricade: the rows below still follow the shared budget
  // alone, which this value enters only at a round start.
  c.rewardsPerRound = 60;
  struct Row {
    int budgetBefore;
    AIBarricade* who;
    int paid, budgetAfter;
  };
  const Row rows[] = {
      {20, &a, 10, 10},   // 20 is above 10: one payment
      {10, &a, 0, 10},    // at 10 nothing more is paid
      {11, &c, 10, 1},
      {0, &c, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.budgetBefore);
    // Each row sets the budget itself, so no row depends on what an earlier one left. The wallet
    // is not cleared, which is why the difference is compared.
    AIBarricade::rewardBudget = row.budgetBefore;
    const int before = wallet.points;
    row.who->RepairOnce();
    EXPECT_EQ(wallet.points - before, row.paid);
    EXPECT_EQ(AIBarricade::rewardBudget, row.budgetAfter);
  }

  // A budget of 150 pays 14 repairs over both barricades together: 140 points.
  AIBarricade::rewardBudget = 150;
  // Assigned in place: the event stays subscribed to this same object, and only its totals return
  // to zero.
  wallet = Wallet{};
  // Both barricades are full, and such repairs pay too. The first ten take the budget from 150 to
  // 50; of the next ten, four take it to 10 and the other six pay nothing.
  for (int i = 0; i < 10; ++i) a.RepairOnce();
  for (int i = 0; i < 10; ++i) c.RepairOnce();
  EXPECT_EQ(wallet.payments, 14);
  EXPECT_EQ(wallet.points, 140);
  EXPECT_EQ(AIBarricade::rewardBudget, 10);

  // Every enabled barricade refills the budget at a round start; the last one to hear it sets it.
  c.rewardsPerRound = 150;
  VKLGameplayEvents::WaveSystemRoundStarted({1});
  EXPECT_EQ(AIBarricade::rewardBudget, 150);
  // A disabled barricade no longer answers the round start, so the 40 of the other one decides.
  // The budget is zeroed first to show that the value comes from the refill.
  c.setEnabled(false);
  a.rewardsPerRound = 40;
  AIBarricade::rewardBudget = 0;
  VKLGameplayEvents::WaveSystemRoundStarted({2});
  EXPECT_EQ(AIBarricade::rewardBudget, 40);
}

// A level entry of a barricade with `models` plank views, each view a child with a particle system.
nlohmann::json windowEntry(const std::string& id, int models) {
  nlohmann::json list = nlohmann::json::array(), children = nlohmann::json::array();
  for (int i = 0; i < models; ++i) {
    // The id is built from the window's id, so two windows in one document get distinct planks.
    // The list entry below refers to its child by this id.
    const std::string plank = id + "-plank" + std::to_string(i);
    children.push_back({{"id", plank},
                        {"components",
                         {{{"type", "eng.ParticleSystem"}, {"fields", {{"playOnEnable", false}}}}}}});
    // Only the particles are set. These entries have no repaired or damaged models, so a loaded
    // window can be checked with playing() but not with views().
    list.push_back({{"damageParticles", {{"object", plank}}}});
  }
  // The plank count stays at 5 whatever the number of models, which lets a caller make a list that
  // is too short. The extra pair of braces around the component makes "components" a list with one
  // object in it.
  return {{"id", id},
          {"name", id},
          {"components",
           {{{"type", "AIBarricade"}, {"fields", {{"planks", 5}, {"barricadeModels", list}}}}}},
          {"children", children}};
}

// Problems are returned rather than asserted on, so a test can expect them; what was loaded stays
// in the world for the caller to find.
eng::LoadReport loadWindows(nlohmann::json objects) {
  nlohmann::json doc = {{"format", 1}, {"name", "Windows"}, {"objects", objects}};
  eng::LoadReport report;
  eng::scenes::loadFromJson(doc, "Windows", report);
  return report;
}

TEST_F(Barricade, AShortPlankListIsReportedAtLoadAndItsLastPlankTakesTheEffect) {
  const eng::LoadReport report = loadWindows({windowEntry("Whole Window", 5), windowEntry("Short Window", 3)});
  // The whole window with five entries adds no error, so the single problem must belong to the
  // short one, and its text has to name both the object and the field.
  ASSERT_EQ(report.errorCount(), 1u);
  const std::string line = report.problems()[0].line();
  EXPECT_NE(line.find("Short Window"), std::string::npos) << line;
  EXPECT_NE(line.find("barricadeModels"), std::string::npos) << line;

  // Loaded anyway: the planks beyond the list play the last entry's particles.
  world.step();
  AIBarricade* shortOne = nullptr;
  std::vector<AIBarricade*> all;
  eng::findAll(all);
  // Both windows are in the world, so the short one is picked by name.
  for (AIBarricade* b : all)
    if (b->gameObject().name() == "Short Window") shortOne = b;
  ASSERT_NE(shortOne, nullptr);
  EXPECT_EQ(shortOne->planksLeft, 5);
  // The entry used is the smaller of the planks left and the last index, here 2. The attacks leave
  // 4, 3, 2, 1 and 0 planks, which gives entries 2, 2, 2, 1 and 0.
  const std::vector<int> expected[] = {{2}, {2}, {2}, {1}, {0}};
  for (const std::vector<int>& e : expected) {
    shortOne->Damage({});
    EXPECT_EQ(playing(*shortOne), e);
  }
  EXPECT_FALSE(shortOne->IsValid());
}

TEST_F(Barricade, ALevelLoadRestoresTheBudgetABindingRepairs) {
  AIBarricade::rewardBudget = 0;   // spent in an earlier level
  // The button's event is bound by data alone: the target's id, the component's type and the name
  // of the operation.
  nlohmann::json button = {
      {"id", "button"},
      {"components",
       {{{"type", "GenericInteractable"},
         {"fields", {{"OnInteractEvent", {{{"target", "Window"}, {"component", "AIBarricade"}, {"op", "RepairOnce"}}}}}}}}}};
  const eng::LoadReport report = loadWindows({windowEntry("Window", 5), button});
  // The message reads the first problem, which exists whenever this assertion fails; on success
  // the streamed part is not evaluated.
  ASSERT_FALSE(report.hasErrors()) << report.problems()[0].line();
  EXPECT_EQ(AIBarricade::rewardBudget, AIBarricade::kDefaultRewardBudget);
  world.step();
  AIBarricade* b = eng::findFirst<AIBarricade>();
  ASSERT_NE(b, nullptr);
  // One plank is torn so that the bound repair has a visible effect, from 4 back to 5. The 10
  // points also depend on the load having restored the budget, since a budget of 0 pays nothing.
  b->Damage({});
  eng::findFirst<GenericInteractable>()->OnInteractEvent.invoke();
  EXPECT_EQ(b->planksLeft, 5);
  EXPECT_EQ(wallet.points, 10);
}

}  // namespace
