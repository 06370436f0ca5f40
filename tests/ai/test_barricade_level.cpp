// Outpost's boarded windows as a player meets them: a zombie that spawns outside one goes to it, tears
// the planks off one by one, vaults in once none is left and comes for the player; the player who looks
// at a damaged window can nail planks back for points; and the level's off-mesh links carry zombies
// across by their own configuration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../game/outpost_world.hpp"
#include "ai/ai_trigger.hpp"
#include "ai/ai_wave_system.hpp"
#include "ai/barricade.hpp"
#include "ai/link_traversal.hpp"
#include "ai/zombie_ai.hpp"
#include "engine/core/engine.hpp"
#include "engine/nav/nav.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/pool/pool.hpp"
#include "engine/core/assets.hpp"
#include "engine/scene/template.hpp"
#include "player/player_movement.hpp"
#include "player/player_interaction.hpp"
#include "player/player_inventory.hpp"
#include "world/generic_interactable.hpp"

using namespace holdout;

namespace {

class BarricadeLevel : public holdout::testing::OutpostWorld {
 protected:
  void TearDown() override {
    AIBarricade::rewardBudget = AIBarricade::kDefaultRewardBudget;
    OutpostWorld::TearDown();
  }

  // The level at the hall with the round director switched off, so only the zombies a test spawns walk.
  VKLPlayer* loadQuiet() {
    VKLPlayer* p = loadAtHall();
    if (AIWaveSystem* d = eng::findFirst<AIWaveSystem>()) d->gameObject().setActive(false);
    if (p) {
      p->GetPlayerVitals()->Health().maxValue = 1e6f;
      p->GetPlayerVitals()->Health().currentValue = 1e6f;
    }
    return p;
  }

  // A child of `parent` (any depth) by name.
  static eng::GameObject* childNamed(eng::GameObject& parent, const std::string& name) {
    for (eng::Transform* c : parent.transform().children()) {
      if (c->gameObject().name() == name) return &c->gameObject();
      if (eng::GameObject* g = childNamed(c->gameObject(), name)) return g;
    }
    return nullptr;
  }

  static AIBarricade* barricadeNamed(const std::string& name) {
    std::vector<AIBarricade*> all;
    eng::findAll(all, true);
    for (AIBarricade* b : all)
      if (b->gameObject().name() == name) return b;
    return nullptr;
  }

  static VKLZombieAI* spawnZombieAt(eng::vec3 at, eng::quat facing = eng::kIdentityQuat) {
    const eng::Template* t = eng::assets().load<eng::Template>("templates/zombie");
    if (!t) return nullptr;
    eng::GameObject& g = eng::pool::spawn(*t, at, facing);
    auto* z = g.getComponent<VKLZombieAI>();
    if (z) z->Spawn({0, 100, 0});
    return z;
  }
};

TEST_F(BarricadeLevel, EveryWindowZombiesComeThroughIsBoardedWithFivePlanks) {
  ASSERT_NE(loadQuiet(), nullptr);
  for (const char* name : {"Barricade Hall West", "Barricade Hall East", "Barricade Office West", "Barricade Office East"}) {
    SCOPED_TRACE(name);
    AIBarricade* b = barricadeNamed(name);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->planks, 5);
    EXPECT_EQ(b->planksLeft, 5);
    ASSERT_EQ(b->barricadeModels.size(), 5u);
    for (const BarricadePlank& p : b->barricadeModels) {
      ASSERT_TRUE(p.repairedModel && p.damagedModel && p.damageParticles);
      EXPECT_TRUE(p.repairedModel.get()->activeSelf());
      EXPECT_FALSE(p.damagedModel.get()->activeSelf());
    }
    ASSERT_TRUE(b->vaultTrigger);
    EXPECT_FALSE(b->vaultTrigger.get()->activeSelf()) << "the vault waits for the last plank";
    eng::GameObject* repair = childNamed(b->gameObject(), "Repair");
    ASSERT_NE(repair, nullptr);
    EXPECT_FALSE(repair->activeSelf()) << "a whole window offers no repair";
    // A zombie spawned outside stands in the window's approach trigger.
    auto* approach = childNamed(b->gameObject(), "Approach Trigger");
    ASSERT_NE(approach, nullptr);
    EXPECT_NE(approach->getComponent<VKLAITrigger>(), nullptr);
  }
}

// The whole life of a window in play: torn plank by plank (each with its particles), the vault, the
// chase, the repair prompt and the paid repair.
TEST_F(BarricadeLevel, ZombieTearsThePlanksVaultsInAndThePlayerRepairsForPoints) {
  VKLPlayer* player = loadQuiet();
  ASSERT_NE(player, nullptr);
  AIBarricade* window = barricadeNamed("Barricade Office West");
  ASSERT_NE(window, nullptr);
  eng::GameObject* spawnPoint = eng::findObject("Zombie Spawn North Window West");
  ASSERT_NE(spawnPoint, nullptr);
  VKLZombieAI* zombie = spawnZombieAt(spawnPoint->transform().position());
  ASSERT_NE(zombie, nullptr);

  std::vector<int> planksSeen{window->planksLeft};
  bool inside = false;
  for (int i = 0; i < 60 * 30 && !inside; ++i) {
    world.step();
    if (window->planksLeft != planksSeen.back()) {
      planksSeen.push_back(window->planksLeft);
      // The torn plank's splinters fly.
      const auto& torn = window->barricadeModels[static_cast<std::size_t>(window->planksLeft)];
      EXPECT_TRUE(torn.damageParticles.get()->isPlaying());
      EXPECT_TRUE(torn.damagedModel.get()->activeSelf());
    }
    inside = zombie->transform().position().z < 15.f && !zombie->ActionPlaying();
  }
  EXPECT_EQ(planksSeen, (std::vector<int>{5, 4, 3, 2, 1, 0})) << "one plank an attack";
  ASSERT_TRUE(inside) << "the zombie should vault into the office once the window is open";
  EXPECT_TRUE(window->vaultTrigger.get()->activeSelf());
  EXPECT_EQ(zombie->CurrentTarget(), static_cast<IAITarget*>(player)) << "through the window it chases the player";
  // It carries on along its path on the mesh.
  const float before = glm::length(zombie->transform().position() - player->transform().position());
  world.stepSeconds(2.f);
  EXPECT_LT(glm::length(zombie->transform().position() - player->transform().position()), before - 1.f);
  zombie->DieSilently();

  // The player walks up to the damaged window, sees the prompt and holds Interact.
  eng::GameObject* repair = childNamed(window->gameObject(), "Repair");
  ASSERT_TRUE(repair && repair->activeSelf());
  player->GetPlayerCharacter()->teleport({-7.5f, 0.3f, 14.3f});
  world.step();
  aimAt(*player, repair->transform().transformPoint({0, 0.75f, 0.27f}));
  world.stepFrames(3);
  auto* probe = player->gameObject().getComponentInChildren<VKLPlayerInteraction>();
  ASSERT_NE(probe, nullptr);
  ASSERT_NE(probe->CurrentInteractable(), nullptr) << "the damaged window shows the repair prompt";
  const int points = player->GetInventory()->Points();
  press("<Keyboard>/e");
  world.stepSeconds(4.5f);
  release("<Keyboard>/e");
  world.step();
  EXPECT_EQ(window->planksLeft, 5);
  EXPECT_EQ(player->GetInventory()->Points() - points, 50) << "10 a plank";
  EXPECT_FALSE(window->vaultTrigger.get()->activeSelf());
  EXPECT_FALSE(repair->activeSelf()) << "a whole window hides its prompt again";
}

// The corridor's inside window is jumped along an arc, the storage's outside window crossed by teleport,
// and an open office window jumped by a zombie that arrives after it was torn open: each crossing ends on
// its link's far end and the zombie walks on.
TEST_F(BarricadeLevel, LevelLinksAreCrossedByTheirOwnConfiguration) {
  ASSERT_NE(loadQuiet(), nullptr);
  struct Case {
    const char* link;
    TraversalType type;
    eng::vec3 from, to;
    const char* openWindow;   // a barricade torn open first, whose link then opens
  };
  for (const Case& c :
       {Case{"Link Corridor Window", TraversalType::Parabola, {5.5f, 0, -8.5f}, {1.5f, 0, -6.5f}, nullptr},
        Case{"Link Storage Window", TraversalType::Teleport, {10, 0, -13}, {10, 0, -7}, nullptr},
        Case{"Window Link", TraversalType::Parabola, {-7.5f, 0, 19.6f}, {-7.5f, 0.25f, 12}, "Barricade Office West"}}) {
    SCOPED_TRACE(c.link);
    if (c.openWindow) {
      AIBarricade* window = barricadeNamed(c.openWindow);
      ASSERT_NE(window, nullptr);
      while (window->planksLeft > 0) window->Damage({});
      world.stepFrames(2);
    }
    eng::GameObject* link = eng::findObject(c.link);
    ASSERT_NE(link, nullptr);
    auto* config = link->getComponent<VKLAILinkTraversalConfig>();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->GetTraversalType(), c.type);
    auto* navLink = link->getComponent<eng::NavLink>();
    ASSERT_NE(navLink, nullptr);
    EXPECT_TRUE(navLink->isOpen());

    VKLZombieAI* zombie = spawnZombieAt(c.from);
    ASSERT_NE(zombie, nullptr);
    auto* nav = zombie->gameObject().getComponent<eng::NavAgent>();
    zombie->SetTarget(nullptr);
    bool crossed = false, sawCrossing = false;
    float peak = -1;
    for (int i = 0; i < 60 * 20 && !crossed; ++i) {
      nav->setDestination(c.to);
      world.step();
      if (nav->isCrossingLink()) {
        sawCrossing = true;
        peak = std::max(peak, zombie->transform().position().y);
      }
      crossed = sawCrossing && !nav->isCrossingLink();
    }
    ASSERT_TRUE(crossed) << "the zombie should cross the link on its way";
    if (c.type == TraversalType::Parabola) EXPECT_GT(peak, 0.9f) << "over the sill";
    else EXPECT_LT(peak, 0.2f) << "a teleport does not fly";
    bool arrived = false;
    for (int i = 0; i < 60 * 10 && !arrived; ++i) {
      nav->setDestination(c.to);
      world.step();
      arrived = glm::length(zombie->transform().position() - c.to) < 1.f;
    }
    EXPECT_TRUE(arrived) << "it walks on along its path";
    zombie->DieSilently();
  }
}

}  // namespace
