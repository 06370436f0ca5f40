// The interaction probe: what the view ray finds, when a target is told to stop, the prompt's verb and
// refusal text, and when the "Interact" input reaches the target.
#include <gtest/gtest.h>

#include "test_interaction_world.hpp"
#include "world/generic_interactable.hpp"

using namespace holdout;
using holdout::testing::FakeArmKinematics;
using holdout::testing::InteractionWorld;
using holdout::testing::ProbeTarget;

namespace {

using Interaction = InteractionWorld;

TEST_F(Interaction, ReachIsTwoMetresAlongTheView) {
  start();
  ProbeTarget& far = addTarget<ProbeTarget>("Far", 2.1f);
  world.step();
  EXPECT_EQ(probe->CurrentInteractable(), nullptr);
  EXPECT_FALSE(promptShown());

  placeAt(far.gameObject(), 1.9f);
  world.step();
  EXPECT_EQ(probe->CurrentInteractable(), &far);
  EXPECT_TRUE(promptShown());
}

TEST_F(Interaction, AnInteractableOnTheParentOfTheStruckColliderIsNotFound) {
  start();
  ProbeTarget& parentTarget = addTarget<ProbeTarget>("Parent", 5.f);
  eng::GameObject& child = eng::createObject("Child");
  child.transform().setParent(&parentTarget.transform());
  child.addComponent<eng::BoxCollider>().setSize({0.6f, 0.6f, 0.2f});
  placeAt(child, 1.f);
  world.step();
  EXPECT_EQ(probe->CurrentInteractable(), nullptr);
  EXPECT_FALSE(promptShown());
}

// Turning from one target onto another stops the first before the second is taken, and turning away
// stops the last one once.
TEST_F(Interaction, ChangingTargetStopsThePreviousOneFirst) {
  start();
  ProbeTarget& a = addTarget<ProbeTarget>("A", 1.f);
  ProbeTarget& b = addTarget<ProbeTarget>("B", 1.f);
  moveAway(b.gameObject());
  world.step();
  ASSERT_EQ(probe->CurrentInteractable(), &a);

  moveAway(a.gameObject());
  placeAt(b.gameObject(), 1.f);
  world.step();
  EXPECT_EQ(probe->CurrentInteractable(), &b);
  EXPECT_EQ(a.stops, 1);
  EXPECT_EQ(b.stops, 0);

  world.stepFrames(3);
  EXPECT_EQ(a.stops, 1);
  EXPECT_EQ(b.stops, 0);

  moveAway(b.gameObject());
  world.stepFrames(3);
  EXPECT_EQ(b.stops, 1);
  EXPECT_EQ(probe->CurrentInteractable(), nullptr);
  EXPECT_FALSE(promptShown());
}

// The fault this guards against: a hold on one station kept charging after the view moved straight
// onto another station.
TEST_F(Interaction, AHoldEndsWhenTheViewMovesStraightOntoAnotherStation) {
  start();
  hub->GetInventory()->AddPoints(1000);
  auto& hold = addTarget<GenericInteractable>("Hold Station", 1.f);
  hold.isHoldInteraction = true;
  hold.pointsCost = 10;
  ProbeTarget& other = addTarget<ProbeTarget>("Other", 1.f);
  moveAway(other.gameObject());
  world.step();

  press("<Keyboard>/e");
  world.stepSeconds(1.2f);   // uses at 0, 0.55 and 1.1 s
  EXPECT_TRUE(hold.IsHolding());
  EXPECT_EQ(hub->GetInventory()->Points(), 970);

  moveAway(hold.gameObject());
  placeAt(other.gameObject(), 1.f);
  world.step();
  EXPECT_FALSE(hold.IsHolding());
  world.stepSeconds(2.f);   // the key is still down
  EXPECT_EQ(hub->GetInventory()->Points(), 970);
  EXPECT_EQ(other.interacts, 0);
  release("<Keyboard>/e");
  world.step();
  EXPECT_EQ(other.stops, 1);   // the release reaches the new target
}

TEST_F(Interaction, ADisabledTargetIsStoppedEveryFrameAndShowsNoPrompt) {
  start();
  ProbeTarget& t = addTarget<ProbeTarget>("Off", 1.f);
  t.setEnabled(false);
  world.stepFrames(4);
  EXPECT_EQ(t.stops, 4);
  EXPECT_EQ(probe->CurrentInteractable(), nullptr);
  EXPECT_FALSE(promptShown());
  tap("<Keyboard>/e");
  EXPECT_EQ(t.interacts, 0);
}

TEST_F(Interaction, PromptVerbFollowsTheHoldFlagAndARefusalShowsAlone) {
  start();
  auto& generic = addTarget<GenericInteractable>("Generic", 1.f);
  world.step();
  EXPECT_EQ(prompt(), "Press <sprite name=\"e\"/> to do the thing. ");

  generic.isHoldInteraction = true;
  world.step();
  EXPECT_EQ(prompt(), "Hold <sprite name=\"e\"/> to do the thing. ");

  generic.requiresPower = true;   // not interactable until powered
  world.step();
  EXPECT_EQ(prompt(), GenericInteractable::kNeedsPowerText);
  EXPECT_TRUE(promptShown());

  moveAway(generic.gameObject());
  ProbeTarget& t = addTarget<ProbeTarget>("Plain", 1.f);
  world.step();
  EXPECT_EQ(prompt(), "Press <sprite name=\"e\"/> to use it.");
  t.hold = true;   // the verb comes from the contract, whatever implements it
  world.step();
  EXPECT_EQ(prompt(), "Hold <sprite name=\"e\"/> to use it.");
  t.interactable = false;
  t.text = "ignored";
  world.step();
  EXPECT_EQ(prompt(), "Not now.");
}

TEST_F(Interaction, InteractWaitsForAFreeLeftHandAndNoReloadButTheReleaseAlwaysStops) {
  start();
  auto& arms = hub->gameObject().addComponent<FakeArmKinematics>();
  auto& item = holdReloadingItem();
  ProbeTarget& t = addTarget<ProbeTarget>("Target", 1.f);
  world.step();

  tap("<Keyboard>/e");
  EXPECT_EQ(t.interacts, 1);
  EXPECT_EQ(t.stops, 1);

  arms.busy = true;
  tap("<Keyboard>/e");
  EXPECT_EQ(t.interacts, 1);
  EXPECT_EQ(t.stops, 2);

  arms.busy = false;
  item.reloading = true;
  tap("<Keyboard>/e");
  EXPECT_EQ(t.interacts, 1);
  EXPECT_EQ(t.stops, 3);

  item.reloading = false;
  tap("<Keyboard>/e");
  EXPECT_EQ(t.interacts, 2);
}

}  // namespace
