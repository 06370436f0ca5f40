// Listener actions on the real player, each delivered through a generic interactable: a value set (not
// added) with its log line, a teleport that keeps the view, a timed disable in game time that outlives the
// listener's object, an item handed over at capacity, a sound on the player, and missing references
// reported at load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../game/player_world.hpp"
#include "engine/audio/audio.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "player/player_input.hpp"
#include "player/player_inventory.hpp"
#include "player/player_values.hpp"
#include "weapons/gun_data.hpp"
#include "world/generic_interactable.hpp"
#include "world/listener_actions.hpp"

using namespace holdout;

namespace {

// Each test drives a listener action through one press: the fixture loads an empty level, the test
// spawns the player, listener() puts a GenericInteractable and the action on one new object, and
// use() calls Interact and steps the world once. Checks after use() therefore see the state one
// step after the press. The interactable pointer follows the latest object made by listener(), so
// a test that made two would press only the second. The last test instead loads its objects from
// JSON entries, because the reports it looks for come out of the load.
class ListenerActions : public holdout::testing::PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    loadLevel(nlohmann::json::array());
  }

  // A free interactable with one listener of type T beside it.
  template <class T>
  T& listener(const char* name = "Station") {
    auto& g = eng::createObject(name);
    interactable = &g.addComponent<GenericInteractable>();
    interactable->interactionRate = 0;   // every use in these tests is accepted
    return g.addComponent<T>();
  }
  void use() {
    interactable->Interact(*hub);
    world.step();
  }
  // Both pointers are checked before the name is read, so an empty hand or an item without data
  // shows up as a failed comparison, not a null dereference.
  std::string held() const {
    auto* e = hub->GetInventory()->GetCurrentEquipable();
    return e && e->GetItemData() ? e->GetItemData()->itemName : "";
  }

  GenericInteractable* interactable = nullptr;
};

TEST_F(ListenerActions, ModifyPlayerValueReplacesTheValueAndLogsIt) {
  spawnPlayer();
  auto& modify = listener<ModifyPlayerValue>();
  modify.valueName = "PointsMultiplier";
  modify.valueChange = 2;
  VKLPlayerValues* values = hub->GetPlayerValues();
  VKLPlayerInventory* inventory = hub->GetInventory();
  // Starting from 3 tells the possible results apart: setting gives 2, adding would give 5 and
  // multiplying 6.
  values->SetPlayerValue("PointsMultiplier", 3);

  use();
  EXPECT_TRUE(world.log().contains(eng::log::Level::Info, "Modifying player value: PointsMultiplier by 2"))
      << world.log().dump();
  EXPECT_EQ(values->GetPlayerValue("PointsMultiplier", 1).value, 2);
  use();
  EXPECT_EQ(values->GetPlayerValue("PointsMultiplier", 1).value, 2);   // set again, not added
  EXPECT_EQ(world.log().countContaining("Modifying player value: PointsMultiplier by 2"), 2u);

  // The new value is put to work: 10 points granted at a multiplier of 2 raise the balance by 20.
  // Taking the difference keeps the check free of the points the player started with.
  const int before = inventory->Points();
  inventory->AddPoints(10);
  EXPECT_EQ(inventory->Points() - before, 20);

  // The action reads valueChange at each press, so an edit between two presses shows in the next
  // log line.
  modify.valueChange = 1.5f;
  use();
  EXPECT_TRUE(world.log().contains("Modifying player value: PointsMultiplier by 1.5"));
}

TEST_F(ListenerActions, TeleportMovesTheCharacterAndKeepsTheView) {
  spawnPlayer({0, 0, 0}, 30);
  auto& teleport = listener<TeleportPlayer>();
  auto& mark = eng::createObject("Mark");
  mark.transform().setPosition({6, 0, -4});
  // The mark is turned so that a teleport copying the target's rotation as well as its position
  // would turn the view and fail the checks below.
  mark.transform().setRotation(eng::angleAxisDeg(120, {0, 1, 0}));
  teleport.target = eng::Ref<eng::Transform>(&mark.transform());
  const float yawBefore = yawDeg();
  const eng::vec3 eyeBefore = character->eyeForward();

  use();
  // With the step in use() this makes four steps, so a new position that later frames overwrite
  // would not pass.
  world.stepFrames(3);
  EXPECT_NEAR(feet().x, 6, 0.05f);
  EXPECT_NEAR(feet().z, -4, 0.05f);
  EXPECT_NEAR(yawDeg(), yawBefore, 0.01f);
  // Yaw alone would miss a change of pitch; the forward vector covers both.
  EXPECT_NEAR(glm::distance(character->eyeForward(), eyeBefore), 0, 1e-4f);
}

TEST_F(ListenerActions, DisablePlayerSuspendsForItsTimeInGameTime) {
  spawnPlayer({2, 0, 1});
  auto& disable = listener<DisablePlayer>();
  EXPECT_EQ(disable.disableTime, 6);
  VKLPlayerInput* input = hub->GetInput();
  eng::CapsuleCollider* capsule = character->capsule();
  ASSERT_TRUE(input && capsule);
  const eng::vec3 at = feet();

  use();
  EXPECT_TRUE(hub->gameObject().activeSelf());   // suspended, not deactivated
  EXPECT_TRUE(hub->GetInventory()->gameObject().activeInHierarchy());
  EXPECT_FALSE(hub->IsValid());                  // zombies neither pick nor hurt it
  // The input component, the character's own input flag and the capsule are separate switches. All
  // three go off here and must all be back on at the end.
  EXPECT_FALSE(input->enabled());
  EXPECT_FALSE(character->InputEnabled());
  EXPECT_FALSE(capsule->enabled());
  // Health is read after the press, so the comparison covers just the 25 points of damage dealt to
  // a suspended player.
  const float health = vitals->Health().currentValue;
  hub->Damage(AIDamageInfo{25});
  EXPECT_EQ(vitals->Health().currentValue, health);

  // The listener's object going away does not leave the player off for good.
  interactable->gameObject().setActive(false);
  // Of the 6 s, 3 s pass here, none in the 10 s at scale 0, then 2.8 s: at 5.8 s the player is
  // still off, and 0.4 s more brings it back. A timer counting real time would have ended during
  // the pause.
  world.stepSeconds(3);
  eng::time::setScale(0);   // paused: no game time passes
  world.stepSeconds(10);
  // The time scale is global and the timer runs on game time; left at 0, the disable would not
  // end.
  eng::time::setScale(1);
  world.stepSeconds(2.8f);
  EXPECT_FALSE(hub->IsValid());
  world.stepSeconds(0.4f);
  EXPECT_TRUE(hub->IsValid());
  EXPECT_TRUE(input->enabled());
  EXPECT_TRUE(character->InputEnabled());
  EXPECT_TRUE(capsule->enabled());
  // Half a second with the capsule on again shows whether the player fell or was pushed away while
  // suspended.
  world.stepSeconds(0.5f);
  EXPECT_NEAR(glm::distance(feet(), at), 0, 0.05f);   // where it was
}

TEST_F(ListenerActions, ASecondDisableEndsAtTheLaterTimeAndRestoresOnlyWhatItSwitchedOff) {
  spawnPlayer();
  auto& disable = listener<DisablePlayer>();
  disable.disableTime = 2;
  auto& hidden = eng::createObject("Badge");
  hidden.transform().setParent(&hub->transform(), false);
  auto& shown = eng::createObject("Visor");
  shown.transform().setParent(&hub->transform(), false);
  auto& off = hidden.addComponent<eng::MeshRenderer>();
  auto& on = shown.addComponent<eng::MeshRenderer>();
  // Switched off before the press, so a restore that simply enabled every renderer would be caught
  // here.
  off.setEnabled(false);

  use();
  EXPECT_FALSE(on.enabled());
  world.stepSeconds(1.6f);
  disable.disableTime = 3;
  // The second press comes at 1.6 s for 3 s, so the end moves from 2 s to about 4.6 s; the checks
  // fall at 3.1 s and 5.1 s. It also finds the renderers already off, and must not take that as
  // the state to restore.
  use();
  world.stepSeconds(1.5f);   // the first would have ended
  EXPECT_FALSE(hub->IsValid());
  world.stepSeconds(2);
  EXPECT_TRUE(hub->IsValid());
  EXPECT_TRUE(on.enabled());
  EXPECT_FALSE(off.enabled());   // it was off before the disable
}

TEST_F(ListenerActions, AddPlayerItemAtCapacityReplacesTheItemInHand) {
  auto* rifle = eng::assets().load<VKLGunData>("data/guns/rifle");
  auto* shotgun = eng::assets().load<VKLGunData>("data/guns/shotgun");
  ASSERT_TRUE(rifle && shotgun);
  spawnPlayer({0, 0, 0}, 0, false);
  hub->Initialize(PlayerSpawnInfo({0, 0, 0}, {1, 0, 0, 0}, rifle, 0));
  world.stepSeconds(1.5f);
  ASSERT_EQ(held(), rifle->itemName);
  // Capacity drops to 1 only once the rifle is in hand, so the handover meets a full inventory.
  hub->GetPlayerValues()->SetPlayerValue("MaxEquipableCount", 1);

  listener<AddPlayerItem>().item = shotgun;
  use();
  world.stepSeconds(1.5f);
  EXPECT_EQ(hub->GetInventory()->GetEquipableCount(), 1);
  EXPECT_EQ(held(), shotgun->itemName);
}

TEST_F(ListenerActions, PlayPlayerSoundPlaysOnThePlayersSource) {
  spawnPlayer();
  auto* clip = eng::assets().load<eng::AudioClip>("audio/beep.wav");
  ASSERT_NE(clip, nullptr);
  eng::AudioSource* source = hub->GetAudioSource();
  ASSERT_NE(source, nullptr);
  listener<PlayPlayerSound>().soundToPlay = clip;
  // Clearing after the spawn leaves only sounds of the press. Comparing the whole list then
  // demands exactly one one-shot, from the player's own source.
  eng::audio::recording()->clear();
  use();
  std::vector<std::string> played;
  for (const auto& e : eng::audio::recording()->filter(eng::audio::AudioEventKind::OneShot))
    if (e.clip == clip) played.push_back(e.source);
  EXPECT_EQ(played, std::vector<std::string>{source->gameObject().path()});
}

TEST_F(ListenerActions, MissingReferencesAreReportedAtLoadAndSkipped) {
  // Both components get an empty fields object, so the action's reference is left unset.
  auto entry = [](const char* id, const char* type) {
    return nlohmann::json{{"id", id},
                          {"name", id},
                          {"components",
                           {{{"type", "GenericInteractable"}, {"fields", nlohmann::json::object()}},
                            {{"type", type}, {"fields", nlohmann::json::object()}}}}};
  };
  eng::LoadReport report = loadLevel({entry("sound", "PlayPlayerSound"), entry("teleport", "TeleportPlayer"),
                                      entry("item", "AddPlayerItem")});
  std::string text;
  // Joining the problems into one text keeps the check independent of their order and number.
  for (const eng::LoadProblem& p : report.problems()) text += p.line() + "\n";
  for (const char* field : {"soundToPlay", "target", "item"}) EXPECT_NE(text.find(field), std::string::npos) << text;

  spawnPlayer({1, 0, 1});
  const eng::vec3 at = feet();
  const int items = hub->GetInventory()->GetEquipableCount();
  // The objects exist despite the report, and pressing them must neither move the player nor
  // change the item count.
  for (const char* id : {"sound", "teleport", "item"})
    eng::findObject(id)->getComponent<GenericInteractable>()->Interact(*hub);
  world.stepSeconds(1.5f);
  EXPECT_NEAR(glm::distance(feet(), at), 0, 0.05f);
  EXPECT_EQ(hub->GetInventory()->GetEquipableCount(), items);
}

}  // namespace
