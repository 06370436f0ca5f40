// The arms animator: its per-frame parameters, what each arm action plays on which layer, the reload
// state choice, when "Reloading" comes down, and the animation events the arm clips send to the props.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/anim.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/object.hpp"
#include "engine/platform/services.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/skinned_mesh_renderer.hpp"
#include "fake_item.hpp"
#include "game_test.hpp"
#include "player/player_inventory.hpp"
#include "player_world.hpp"
#include "weapons/animation_event_handlers.hpp"
#include "weapons/character_kinematics.hpp"
#include "weapons/gun_data.hpp"
#include "weapons/player_viewmodel_animator.hpp"

using namespace holdout;
using Input = VKLPlayerViewmodelAnimator::FrameInput;
using Kind = eng::AnimatorTraceEntry::Kind;

namespace {

// Drives VKLPlayerViewmodelAnimator against real animator controllers and reads the results back
// from the animator, the kinematics and the props. Most tests build a bare "Arms" object by hand
// and call the arms animator's methods directly, so one call's effect can be checked before or
// after a chosen amount of world time. The last two use a spawned player: one wires a fresh arms
// object to its character and inventory, the other takes the arms the player already carries. An
// action travels from a Play call to the animator's states and, for the left hand, to a timed hold
// in CharacterKinematics. Clip events then reach the props through CharacterAnimationEventHandler
// as the world steps.
constexpr const char* kArmsController = "data/arms/arms";

// A held item whose reload state and magazine the test sets, with an animator of its own.
struct ReloadingItem : holdout::testing::FakeAimItem {
  // Plain fields behind the overrides, so a test can set combinations such as a full magazine
  // while the item still reports a reload.
  bool reloading = false;
  std::int32_t current = 0, max = 30;
  eng::Animator* animator = nullptr;
  bool IsReloading() override { return reloading; }
  std::int32_t GetCurrentAmmo() override { return current; }
  std::int32_t GetMaxAmmo() override { return max; }
  eng::Animator* GetAnimator() override { return animator; }
};

// The arms as the player carries them: the animator on the shipped controller, the arms animator, the
// kinematics and the event handler with its props.
class ArmsAnimator : public holdout::testing::GameTest {
 protected:
  // Builds the object before each test. The components are added first and then wired to each
  // other by pointer, and the world takes its first step only once the wiring is complete.
  void SetUp() override {
    GameTest::SetUp();
    eng::registerEngine(world.registry());
    controller = eng::assets().load<eng::AnimatorController>(kArmsController);
    ASSERT_NE(controller, nullptr);
    eng::GameObject& arms = eng::createObject("Arms");
    animator = &arms.addComponent<eng::Animator>();
    animator->setController(controller);
    // The action test reads the trace to see which states were started, on which layer and with
    // what fade.
    animator->setTracing(true);
    kinematics = &arms.addComponent<CharacterKinematics>();
    kinematics->characterAnimator = animator;
    kinematics->alphaLeft = 1;
    events = &arms.addComponent<CharacterAnimationEventHandler>();
    syringe = &prop("Syringe");
    melee = &prop("Melee");
    rock = &prop("Rock");
    events->syringe = syringe;
    events->meleeParent = melee;
    events->elementalRock = rock;
    upgrade = &eng::createObject("Upgrade Sparks").addComponent<eng::ParticleSystem>();
    events->upgradeVFX = upgrade;
    rockBreak = &eng::createObject("Rock Break").addComponent<eng::ParticleSystem>();
    events->elementalRockBreak = rockBreak;
    arms_ = &arms.addComponent<VKLPlayerViewmodelAnimator>();
    arms_->characterAnimator = animator;
    arms_->characterKinematics = kinematics;
    arms_->eventHandler = events;
    world.step();
  }
  // Props start inactive, so one found active later must have been shown by an event.
  eng::GameObject& prop(const char* name) {
    eng::GameObject& g = eng::createObject(name);
    g.setActive(false);
    return g;
  }
  std::string layerName(int layer) const { return std::string(animator->layerName(layer)); }

  // Writes one input until the damped values have settled.
  void settle(const Input& in) {
    // 120 writes of 0.05 s make 6 s of damping time. The world is not stepped, so only
    // WriteParameters moves the values.
    for (int i = 0; i < 120; ++i) arms_->WriteParameters(in, 0.05f);
  }

  const eng::AnimatorController* controller = nullptr;
  eng::Animator* animator = nullptr;
  CharacterKinematics* kinematics = nullptr;
  CharacterAnimationEventHandler* events = nullptr;
  VKLPlayerViewmodelAnimator* arms_ = nullptr;
  eng::GameObject* syringe = nullptr;
  eng::GameObject* melee = nullptr;
  eng::GameObject* rock = nullptr;
  eng::ParticleSystem* upgrade = nullptr;
  eng::ParticleSystem* rockBreak = nullptr;
};

TEST_F(ArmsAnimator, PerFrameParameters) {
  // One input with the values the animator must hold once damping has settled.
  struct Case {
    const char* name;
    Input in;
    float leaningForward, movement;
    bool running, crouching;
  };
  // Ground contact and walkable ground go up and down together here, and "moving" is set for
  // forward input only. The backward and sideways rows therefore expect a Movement of 1 with
  // "moving" false.
  const auto input = [](eng::vec2 move, bool sprinting, bool crouching, bool shooting, bool onGround = true) {
    Input in;
    in.move = move;
    in.sprinting = sprinting;
    in.crouching = crouching;
    in.shooting = shooting;
    in.onGround = onGround;
    in.walkableGround = onGround;
    in.moving = move.y > 0;
    return in;
  };
  // About 0.707, which makes {d, d} a diagonal of length 1. The lean follows the forward part
  // alone and stays at 0.707, while Movement reaches 1.
  const float d = std::sqrt(0.5f);
  const Case cases[] = {
      {"full forward", input({0, 1}, false, false, false), 1, 1, false, false},
      {"half forward", input({0, 0.5f}, false, false, false), 0.5f, 0.5f, false, false},
      {"backward leans not at all", input({0, -1}, false, false, false), 0, 1, false, false},
      {"diagonal saturates the movement", input({d, d}, false, false, false), d, 1, false, false},
      {"sideways", input({-1, 0}, false, false, false), 0, 1, false, false},
      {"sprinting forward runs", input({0, 1}, true, false, false), 1, 1, true, false},
      {"sprinting while firing does not run", input({0, 1}, true, false, true), 1, 1, false, false},
      {"sprinting on the spot does not run", input({0, 0}, true, false, false), 0, 0, false, false},
      {"crouching on the ground", input({0, 0}, false, true, false), 0, 0, false, true},
      {"crouching while sprinting is neither", input({0, 1}, true, true, false), 1, 1, false, false},
      {"crouching in the air is not crouching", input({0, 0}, false, true, false, false), 0, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one animator with no reset between them, so settling must also carry each
    // damped value away from the previous row's target. Going from "full forward" to "half
    // forward" takes Movement from 1 down to 0.5.
    settle(c.in);
    EXPECT_NEAR(animator->getFloat("Leaning Forward"), c.leaningForward, 1e-3f);
    EXPECT_NEAR(animator->getFloat("Movement"), c.movement, 1e-3f);
    EXPECT_EQ(animator->getBool("Running"), c.running);
    EXPECT_EQ(animator->getBool("Crouching"), c.crouching);
    // Only the row in the air expects 0, since it is the one without walkable ground.
    EXPECT_NEAR(animator->getFloat("Play Rate Locomotion"), c.in.walkableGround ? 1.f : 0.f, 1e-3f);
  }

  // Aiming, the character's speed and the multiplier; one frame moves a damped value only part way.
  Input aim = input({0, 0}, false, false, false);
  aim.aiming = true;
  aim.moveSpeed = {2, 0, -3};
  arms_->aimingSpeedMultiplier = 0.6f;
  // After a single frame of 1/60 s the "Aim" bool is already up and the multiplier is exactly 0.6,
  // so neither is damped. The "Aiming" float must have left 0 but still be below 0.5.
  arms_->WriteParameters(aim, 1.f / 60.f);
  EXPECT_TRUE(animator->getBool("Aim"));
  EXPECT_GT(animator->getFloat("Aiming"), 0.f);
  EXPECT_LT(animator->getFloat("Aiming"), 0.5f);
  EXPECT_FLOAT_EQ(animator->getFloat("Aiming Speed Multiplier"), 0.6f);
  settle(aim);
  EXPECT_NEAR(animator->getFloat("Aiming"), 1.f, 1e-3f);
  // Horizontal and Vertical take the x and z of moveSpeed with their signs, here 2 and -3, and are
  // not scaled to the range of the stick.
  EXPECT_NEAR(animator->getFloat("Horizontal"), 2.f, 1e-3f);
  EXPECT_NEAR(animator->getFloat("Vertical"), -3.f, 1e-3f);
  EXPECT_NEAR(animator->getFloat("Play Rate Locomotion Forward"), 1.f, 1e-3f);
}

TEST_F(ArmsAnimator, EveryActionPlaysItsStatesOnItsLayers) {
  VKLGunData gun;
  // One state start as the trace should show it.
  struct Expected {
    Kind kind;
    const char* state;
    const char* layer;
    float duration;   // cross-fades: seconds out of the one-second "Default" state
  };
  // The one-handed actions cross-fade on both arm layers.
  const auto arms = [](const char* state, float left, float right) {
    // Results are compared by index, so the left layer has to be started before the right. The two
    // fades are separate because most actions ease the left arm in over 0.15 s and the right over
    // 0.05 s.
    return std::vector<Expected>{{Kind::CrossFade, state, "Layer Actions Arm Left", left},
                                 {Kind::CrossFade, state, "Layer Actions Arm Right", right}};
  };
  struct Case {
    const char* name;
    // Takes the animator as an argument, so the table can be built from plain lambdas and run
    // later on the fixture's instance.
    std::function<void(VKLPlayerViewmodelAnimator&)> op;
    std::vector<Expected> expected;
    float hold;   // the left hand's release, 0 for none
  };
  const std::vector<Case> cases = {
      {"fire", [](auto& a) { a.PlayFireAnimation(); }, {{Kind::CrossFade, "Fire", "Layer Overlay", 0.05f}}, 0},
      {"reload", [&](auto& a) { a.PlayReloadAnimation(gun, 3); }, {{Kind::Play, "Reload", "Layer Actions", 0}}, 0},
      {"open", [](auto& a) { a.PlayOpenAnimation(); }, {{Kind::Play, "Reload Open", "Layer Actions", 0}}, 0},
      {"close", [](auto& a) { a.PlayCloseAnimation(); }, {{Kind::Play, "Reload Close", "Layer Actions", 0}}, 0},
      {"bolt", [&](auto& a) { a.PlayBoltActionAnimation(gun, true); },
       {{Kind::Play, "Bolt Action", "Layer Overlay", 0}}, 0},
      {"equip", [](auto& a) { a.PlayEquipAnimation(); }, {{Kind::Play, "Unholster", "Layer Holster", 0}}, 0},
      {"unequip", [](auto& a) { a.PlayUnequipAnimation(); }, {{Kind::Play, "Holster", "Layer Holster", 0}}, 0},
      {"death", [](auto& a) { a.PlayDeathAnimation(); }, {{Kind::Play, "Die", "Base Layer", 0}}, 0},
      {"melee", [](auto& a) { a.PlayMelee(); }, arms("Knife Attack", 0.05f, 0.05f), 0.7f},
      {"throw", [](auto& a) { a.PlayThrow(); }, arms("Grenade Throw", 0.15f, 0.05f), 0.7f},
      {"interact", [](auto& a) { a.PlayInteractAnimation(); }, arms("Interact", 0.15f, 0.05f), 0.7f},
      {"upgrade", [](auto& a) { a.PlayUpgradeAnimation(); }, arms("Interact", 0.15f, 0.05f), 0.7f},
      {"inject", [](auto& a) { a.PlayInjectAnimation(); }, arms("Inject", 0.15f, 0.05f), 2.5f},
      {"rock smash", [](auto& a) { a.PlayElementalRockSmashAnimation(nullptr, nullptr); },
       arms("Elemental Rock Smash", 0.15f, 0.05f), 3.5f},
      {"rock smash without materials", [](auto& a) { a.PlayElementalRockSmashAnimation(); },
       arms("Elemental Rock Smash", 0.15f, 0.05f), 3.5f},
      {"goofy", [](auto& a) { a.PlayGoofyAnimation(); }, arms("Goofy", 0.15f, 0.05f), 1.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    animator->setController(controller);   // every layer back in its "Default" state
    world.step();
    // Cleared after the step and just before the call, so the trace holds only what this action
    // caused.
    animator->trace().clear();
    c.op(*arms_);
    std::vector<eng::AnimatorTraceEntry> plays;
    // Entries of other kinds are left out, which makes the count below a count of started states.
    for (const auto& e : animator->trace().entries)
      if (e.kind == Kind::Play || e.kind == Kind::CrossFade) plays.push_back(e);
    // Stops the test on a mismatch, because the loop indexes both lists with the same i.
    ASSERT_EQ(plays.size(), c.expected.size());
    for (std::size_t i = 0; i < plays.size(); ++i) {
      EXPECT_EQ(plays[i].kind, c.expected[i].kind);
      EXPECT_EQ(plays[i].name, c.expected[i].state);
      EXPECT_EQ(layerName(plays[i].layer), c.expected[i].layer);
      // A plain Play is expected to trace 0, a cross-fade its length in seconds.
      EXPECT_NEAR(plays[i].value, c.expected[i].duration, 1e-5f);
    }
    // Checked before the world steps: the action itself must take the hand, and actions with a
    // hold of 0 must leave it free.
    EXPECT_EQ(kinematics->LeftHandBusy(), c.hold > 0);
    if (c.hold > 0) {
      // Brackets the release to 0.05 s on either side. For melee the hand is still busy at 0.65 s
      // and free at 0.75 s. It also hands the next row a free left hand.
      world.stepSeconds(c.hold - 0.05f);
      EXPECT_TRUE(kinematics->LeftHandBusy());
      world.stepSeconds(0.1f);
      EXPECT_FALSE(kinematics->LeftHandBusy());
    }
  }
  // Equip and unequip also set "Holstered"; the reloads raise "Reloading".
  arms_->PlayUnequipAnimation();
  EXPECT_TRUE(animator->getBool("Holstered"));
  arms_->PlayEquipAnimation();
  EXPECT_FALSE(animator->getBool("Holstered"));
  arms_->PlayOpenAnimation();
  EXPECT_TRUE(animator->getBool("Reloading"));
  arms_->SetAnimatorFloat("Play Rate Reload", 1.5f);
  EXPECT_FLOAT_EQ(animator->getFloat("Play Rate Reload"), 1.5f);
  // The upgrade shows its sparks.
  arms_->PlayUpgradeAnimation();
  // Checked without a step, so the call itself must start the particles rather than a later clip
  // event.
  EXPECT_TRUE(upgrade->isPlaying());
}

TEST_F(ArmsAnimator, ReloadStateChoice) {
  struct Case {
    ReloadMechanism mechanism;
    int bulletsLeft;
    const char* state;
  };
  // The bullets left matter only for the Normal mechanism, where 0 picks "Reload Empty". Chamber
  // opens the weapon whether 0 or 4 are left.
  for (const Case& c : {Case{ReloadMechanism::Normal, 1, "Reload"}, Case{ReloadMechanism::Normal, 0, "Reload Empty"},
                        Case{ReloadMechanism::Chamber, 0, "Reload Open"},
                        Case{ReloadMechanism::Chamber, 4, "Reload Open"}}) {
    SCOPED_TRACE(c.state);
    VKLGunData gun;
    gun.reloadMechanism = c.mechanism;
    // Lowered before each row, so finding it raised afterwards proves that this call raised it.
    animator->setBool("Reloading", false);
    arms_->PlayReloadAnimation(gun, c.bulletsLeft);
    // Read with no step in between: the chosen state must be current as soon as the call returns.
    EXPECT_TRUE(animator->currentState(animator->layerIndex("Layer Actions")).isName(c.state));
    EXPECT_TRUE(animator->getBool("Reloading"));
    EXPECT_TRUE(world.log().contains(std::string("Playing Reload Animation: ") + c.state));
  }
}

TEST_F(ArmsAnimator, ReloadingComesDownWhenTheReloadIsOver) {
  eng::GameObject& itemObject = eng::createObject("Item");
  ReloadingItem& item = itemObject.addComponent<ReloadingItem>();
  item.animator = &itemObject.addComponent<eng::Animator>();
  // The item borrows the arms' controller, which gives its animator a "Reloading" parameter to
  // lower.
  item.animator->setController(controller);
  struct Case {
    const char* name;
    bool reloading;
    int current;
    bool held;       // the item is in hand
    bool lowered;
  };
  // The magazine size is 30 in every row. 10 of 30 while reloading keeps the flag up, 30 of 30
  // lowers it even though the item still reports a reload, and 12 of 30 lowers it because the
  // reload has ended.
  for (const Case& c : {Case{"still reloading", true, 10, true, false},
                        Case{"magazine full, whatever still plays", true, 30, true, true},
                        Case{"reserve ran out before full", false, 12, true, true},
                        Case{"no item in hand", false, 0, false, true}}) {
    SCOPED_TRACE(c.name);
    item.reloading = c.reloading;
    item.current = c.current;
    // Both animators start raised, so a lowered flag can only come from the call below.
    animator->setBool("Reloading", true);
    item.animator->setBool("Reloading", true);
    // A null item stands for empty hands. The arms' own flag must still come down then.
    arms_->LowerReloadingWhenDone(c.held ? &item : nullptr);
    EXPECT_EQ(animator->getBool("Reloading"), !c.lowered);
    if (c.held) {
      // The item's flag has to move together with the arms' one. With empty hands the item's
      // animator is not part of the call, so it is not checked.
      EXPECT_EQ(item.animator->getBool("Reloading"), !c.lowered);
    }
  }

  // A switch in the middle of a reload: the equip lowers it.
  animator->setBool("Reloading", true);
  arms_->PlayEquipAnimation();
  EXPECT_FALSE(animator->getBool("Reloading"));
  // And the arms leave the reload pose once it is down.
  VKLGunData gun;
  // Raises "Reloading" itself and enters the reload state. After 0.2 s the flag is lowered by
  // hand, and the layer then has 0.3 s to get back to "Default".
  arms_->PlayReloadAnimation(gun, 5);
  world.stepSeconds(0.2f);
  animator->setBool("Reloading", false);
  world.stepSeconds(0.3f);
  EXPECT_TRUE(animator->currentState(animator->layerIndex("Layer Actions")).isName("Default"));
}

TEST_F(ArmsAnimator, ClipEventsShowAndHideTheProps) {
  struct Case {
    const char* name;
    std::function<void()> op;
    eng::GameObject* prop;
    // Seconds after the action starts at which the prop is looked at. They are sampling points,
    // not the exact times of the events.
    float shownAt, hiddenAt;
  };
  for (const Case& c : {Case{"syringe", [&] { arms_->PlayInjectAnimation(); }, syringe, 0.4f, 2.3f},
                        Case{"knife", [&] { arms_->PlayMelee(); }, melee, 0.15f, 0.72f},
                        Case{"rock", [&] { arms_->PlayElementalRockSmashAnimation(); }, rock, 0.5f, 2.2f}}) {
    SCOPED_TRACE(c.name);
    c.op();
    world.stepSeconds(c.shownAt);
    EXPECT_TRUE(c.prop->activeSelf());
    // Steps only the difference, since shownAt has already passed: for the syringe 1.9 s more,
    // reaching 2.3 s.
    world.stepSeconds(c.hiddenAt - c.shownAt);
    EXPECT_FALSE(c.prop->activeSelf());
    if (c.prop == rock) {
      EXPECT_TRUE(rockBreak->isPlaying());   // the burst, just before the rock went
    }
    // For the rock this reaches 3.7 s, past its hold of 3.5 s, so no earlier action runs into the
    // next one.
    world.stepSeconds(1.5f);   // the action and the left hand's hold are over
  }
}

// The real player's character and inventory feed the arms every frame, with or without an item in hand.
class ArmsOnPlayer : public holdout::testing::PlayerWorld {};

// Nothing here calls WriteParameters; the values must arrive through world steps alone. No
// kinematics or event handler is set, as only parameters are read.
TEST_F(ArmsOnPlayer, FollowTheCharacterAndTheItemInHand) {
  loadLevel(nlohmann::json::array());
  VKLPlayer& player = spawnPlayer();
  eng::GameObject& armsObject = eng::createObject("Arms");
  armsObject.transform().setParent(&player.transform());
  eng::Animator& animator = armsObject.addComponent<eng::Animator>();
  animator.setController(eng::assets().load<eng::AnimatorController>(kArmsController));
  auto& arms = armsObject.addComponent<VKLPlayerViewmodelAnimator>();
  arms.characterAnimator = &animator;
  arms.characterBehaviour = character;
  arms.inventoryBehaviour = player.GetInventory();

  press("<Keyboard>/w");
  // Long enough for the character to get up to speed and for the damped values to come within 0.01
  // of their targets.
  world.stepSeconds(3.f);   // no item in hand yet
  EXPECT_NEAR(animator.getFloat("Movement"), 1.f, 1e-2f);
  EXPECT_NEAR(animator.getFloat("Leaning Forward"), 1.f, 1e-2f);
  EXPECT_GT(animator.getFloat("Vertical"), 0.5f);
  EXPECT_FALSE(animator.getBool("Aim"));
  release("<Keyboard>/w");

  holdAimItem().aiming = true;
  // One step is enough because "Aim" is a bool and does not wait for damping.
  world.step();
  EXPECT_TRUE(animator.getBool("Aim"));
}

TEST_F(ArmsOnPlayer, TheShippedPlayerHoldsTheItemWithBothHands) {
  loadLevel(nlohmann::json::array());
  VKLPlayer& player = spawnPlayer();
  auto* arms = dynamic_cast<VKLPlayerViewmodelAnimator*>(player.GetPCHAnimator());
  ASSERT_NE(arms, nullptr);
  auto* kinematics = dynamic_cast<CharacterKinematics*>(player.GetCharacterKinematics());
  ASSERT_NE(kinematics, nullptr);
  auto* skin = player.gameObject().getComponentInChildren<eng::SkinnedMeshRenderer>(true);
  ASSERT_NE(skin, nullptr);
  // Gives the pose some frames to bring the hands onto their targets before they are measured.
  world.stepFrames(10);
  // Distance in world space between a bone of the skin and a target object found by name. It is
  // measured afresh on each call, so it follows the current pose.
  const auto handOn = [&](const char* bone, const char* target) {
    return glm::length(skin->findBone(bone)->position() - eng::findObject(target)->transform().position());
  };
  EXPECT_LT(handOn("hand.R", "Hand Target Right"), 1e-3f);
  EXPECT_LT(handOn("hand.L", "Hand Target Left"), 1e-3f);

  // An interaction takes the left hand away for its time; the right one stays.
  arms->PlayInteractAnimation();
  EXPECT_TRUE(kinematics->LeftHandBusy());
  // Still inside the 0.7 s that an interaction holds the left hand, so the hand must be well off
  // its target.
  world.stepSeconds(0.5f);
  EXPECT_GT(handOn("hand.L", "Hand Target Left"), 0.05f);
  EXPECT_LT(handOn("hand.R", "Hand Target Right"), 1e-3f);
  // 1.3 s after the start: the hold ended at 0.7 s, which leaves 0.6 s for the hand to return.
  world.stepSeconds(0.8f);
  EXPECT_FALSE(kinematics->LeftHandBusy());
  EXPECT_LT(handOn("hand.L", "Hand Target Left"), 1e-3f);
}

}  // namespace
