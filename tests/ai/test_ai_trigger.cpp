// Scripted AI triggers: who they act on, the retarget to a window barricade and the vault it gates, the
// yaw-only facing along the marker, and the checks made at load.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../game/game_test.hpp"
#include "ai/ai_agent.hpp"
#include "ai/ai_trigger.hpp"
#include "ai/barricade.hpp"
#include "engine/core/load_report.hpp"
#include "engine/physics/collider.hpp"

using namespace holdout;

namespace {

struct TriggerAgent : VKLAI {
  void StartAction() { actionPlaying = true; }
};

class AITrigger : public holdout::testing::GameTest {
 protected:
  TriggerAgent& makeAgent() {
    eng::GameObject& g = eng::createObject("Agent");
    g.addComponent<eng::BoxCollider>();
    return g.addComponent<TriggerAgent>();
  }
  AIBarricade& makeBarricade(int planksLeft) {
    AIBarricade& b = eng::createObject("Window").addComponent<AIBarricade>();
    b.planksLeft = planksLeft;
    return b;
  }
  // A trigger that faces, retargets to `target` and vaults along a marker turned by `markerEuler`.
  VKLAITrigger& makeTrigger(eng::Component* target, eng::vec3 markerEuler = {0, 90, 0}) {
    eng::GameObject& marker = eng::createObject("Marker");
    marker.transform().setPosition({5, 0, 5});
    marker.transform().setRotation(eng::fromEulerDeg(markerEuler));
    VKLAITrigger& t = eng::createObject("Trigger").addComponent<VKLAITrigger>();
    t.faceDirection = t.setTarget = t.playVaultAnimation = true;
    t.newTarget = eng::Ref<eng::Component>(target);
    t.faceTarget = eng::Ref<eng::Transform>(&marker.transform());
    return t;
  }
  static bool facesPlusX(const VKLAI& a) {
    const eng::vec3 f = a.transform().forward();
    return std::abs(f.x - 1.f) < 1e-4f && std::abs(f.y) < 1e-4f && std::abs(f.z) < 1e-4f;
  }
};

TEST_F(AITrigger, EntryTable) {
  struct Case {
    const char* name;
    bool colliderOnAgent;   // else on an object that belongs to no agent (the player)
    bool enabled;
    int planksLeft;
    bool midAction;
    bool faces, retargets, acting;
  };
  const Case cases[] = {
      {"non-agent", false, true, 5, false, false, false, false},
      {"disabled", true, false, 5, false, false, false, false},
      {"open barricade", true, true, 0, false, true, false, false},
      {"closed barricade", true, true, 3, false, true, true, true},
      {"agent mid-action", true, true, 3, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TriggerAgent& agent = makeAgent();
    if (c.midAction) agent.StartAction();
    AIBarricade& window = makeBarricade(c.planksLeft);
    VKLAITrigger& trigger = makeTrigger(&window);
    trigger.setEnabled(c.enabled);
    eng::Collider& entering = c.colliderOnAgent ? *agent.gameObject().getComponent<eng::Collider>()
                                                : eng::createObject("Part").addComponent<eng::BoxCollider>();
    trigger.onTriggerEnter(entering);
    EXPECT_EQ(facesPlusX(agent), c.faces);
    EXPECT_EQ(agent.CurrentTarget() == &window, c.retargets);
    EXPECT_EQ(agent.ActionPlaying(), c.acting) << "the vault starts only after a retarget to a closed window";
  }
}

TEST_F(AITrigger, FacesTheMarkersYawOnly) {
  struct Case {
    const char* name;
    eng::vec3 markerEuler;
    bool turns;
  };
  const Case cases[] = {
      {"level marker", {0, 90, 0}, true},
      {"tilted marker", {-30, 90, 0}, true},
      {"marker straight down", {90, 0, 0}, false},
      {"marker straight up", {-90, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TriggerAgent& agent = makeAgent();
    const eng::quat before = eng::fromEulerDeg({0, 45, 0});
    agent.transform().setRotation(before);
    VKLAITrigger& trigger = makeTrigger(nullptr, c.markerEuler);
    trigger.setTarget = trigger.playVaultAnimation = false;
    trigger.onTriggerEnter(*agent.gameObject().getComponent<eng::Collider>());
    if (c.turns) {
      EXPECT_TRUE(facesPlusX(agent));
    } else {
      EXPECT_NEAR(std::abs(glm::dot(agent.transform().rotation(), before)), 1.f, 1e-5f)
          << "no yaw to turn to: the agent keeps its facing";
    }
  }
}

TEST_F(AITrigger, NewTargetWithoutAITargetIsReportedAndSkipped) {
  eng::Component& notATarget = eng::createObject("Crate").addComponent<eng::BoxCollider>();
  VKLAITrigger& trigger = makeTrigger(&notATarget);
  eng::LoadReport report;
  trigger.validate(report);
  EXPECT_TRUE(report.hasErrors());

  TriggerAgent& agent = makeAgent();
  trigger.onTriggerEnter(*agent.gameObject().getComponent<eng::Collider>());
  EXPECT_EQ(agent.CurrentTarget(), nullptr);
  EXPECT_FALSE(agent.ActionPlaying()) << "no vault without a target to retarget to";
  EXPECT_TRUE(facesPlusX(agent));

  // A trigger that only faces needs no target; one that faces or vaults needs its marker.
  VKLAITrigger& plain = makeTrigger(nullptr);
  plain.setTarget = plain.playVaultAnimation = false;
  eng::LoadReport fine;
  plain.validate(fine);
  EXPECT_FALSE(fine.hasErrors());
  plain.faceTarget = {};
  plain.validate(fine);
  EXPECT_TRUE(fine.hasErrors());
}

}  // namespace

namespace {

// A zombie's body parts each report their own entry: the agent above them is scripted once when its first
// part comes in, again only after its last part has left, and afresh in a new life or none at all dead.
TEST_F(AITrigger, AnAgentsBodyPartsEnterAsOneAgent) {
  TriggerAgent& agent = makeAgent();
  eng::Collider& torso = eng::createObject("Torso").addComponent<eng::BoxCollider>();
  eng::Collider& leg = eng::createObject("Leg").addComponent<eng::BoxCollider>();
  torso.transform().setParent(&agent.transform());
  leg.transform().setParent(&agent.transform());
  VKLAITrigger& trigger = makeTrigger(nullptr);
  trigger.setTarget = trigger.playVaultAnimation = false;
  const eng::quat away = eng::fromEulerDeg({0, 45, 0});
  auto scripted = [&] {
    const bool turned = facesPlusX(agent);
    agent.transform().setRotation(away);
    return turned;
  };
  agent.transform().setRotation(away);

  trigger.onTriggerEnter(torso);
  EXPECT_TRUE(scripted()) << "the first part in scripts the agent";
  trigger.onTriggerEnter(leg);
  EXPECT_FALSE(scripted()) << "a second part of the same agent does not";
  trigger.onTriggerExit(torso);
  trigger.onTriggerEnter(torso);
  EXPECT_FALSE(scripted()) << "the leg is still inside";
  trigger.onTriggerExit(torso);
  trigger.onTriggerExit(leg);
  trigger.onTriggerEnter(leg);
  EXPECT_TRUE(scripted()) << "in again after the last part left";

  agent.Spawn({1, 100, 0});   // the pool's next life, without an exit for the last one
  trigger.onTriggerEnter(torso);
  EXPECT_TRUE(scripted()) << "a new life enters afresh";
  trigger.onTriggerExit(torso);
  trigger.onTriggerExit(leg);

  agent.SetHealth(0);
  trigger.onTriggerEnter(torso);
  EXPECT_FALSE(scripted()) << "a corpse's parts script nothing";
}

}  // namespace
