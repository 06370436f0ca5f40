// Power in stages: the staged counter and the door that follows it, the switch's listener powering what it
// lists (and skipping what it cannot power), and the checks made when a level loads.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../game/game_test.hpp"
#include "../game/outpost_world.hpp"
#include "../game/player_world.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/load_report.hpp"
#include "engine/nav/nav.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/platform/services.hpp"
#include "engine/scene/scene_file.hpp"
#include "player/player_inventory.hpp"
#include "world/generic_interactable.hpp"
#include "world/power_objects.hpp"

using namespace holdout;
using nlohmann::json;

namespace {

// Loads small levels written as JSON, sends power through them by direct calls or by the player's
// presses, and measures what follows: the counter's level, how far a door has travelled, the
// problems in the load report and how close a path gets to its goal. One fixture pairs a counter
// with a door, one puts a switch before a mixed list of targets, and one loads the wing template
// and bakes navigation for it if none is active. This helper matches both field and message by
// substring, so an empty text accepts any message on that field.
bool hasProblem(const eng::LoadReport& r, const std::string& field, const std::string& text) {
  for (const eng::LoadProblem& p : r.problems())
    if (p.field.find(field) != std::string::npos && p.message.find(text) != std::string::npos) return true;
  return false;
}

// Open and closed differ only in y, by 3 units, which lets doorStage() read the travel from height
// alone. The other coordinates are not all zero, so a door that dropped its placed position would
// be noticed.
const eng::vec3 kClosed{1, 0, 2};
const eng::vec3 kOpen{1, 3, 2};

class StagedDoor : public holdout::testing::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    eng::registerEngine(world.registry());
  }

  // A counter and a door following it, loaded as a level would be and past its first frame.
  void load(json powerFields) {
    // The door finds its counter through the object id "power". Its closed position is simply
    // where its transform places it; the open one is a field.
    json objects = json::array(
        {{{"id", "power"}, {"name", "Power"},
          {"components", {{{"type", "IncrementalPowerable"}, {"fields", powerFields}}}}},
         {{"id", "door"}, {"name", "Door"},
          {"transform", {{"position", {kClosed.x, kClosed.y, kClosed.z}}}},
          {"components", {{{"type", "IncrementalDoor"},
                           {"fields", {{"powerable", {{"object", "power"}}}, {"poweredPosition", {kOpen.x, kOpen.y, kOpen.z}}}}}}}}});
    json doc = {{"format", 1}, {"name", "Staged"}, {"objects", objects}};
    ASSERT_NE(eng::scenes::loadFromJson(doc, "Staged", report), nullptr);
    world.step();   // the scene before is gone, this one has started
    // Looked up after the step, since before it the search could still find the previous scene's
    // objects. Each load replaces both pointers.
    powerable = eng::findFirst<IncrementalPowerable>(true);
    door = eng::findFirst<IncrementalDoor>(true);
    ASSERT_TRUE(powerable && door);
    // Every load subscribes to a new counter, but fullyPowered keeps its value, so a test that
    // loads repeatedly resets it.
    powerable->OnFullyPowered.subscribe(*this, &StagedDoor::CountFull);
  }
  void CountFull() { ++fullyPowered; }

  // How far up its travel the door stands, 0 closed to 1 open.
  float doorStage() const { return (door->transform().position().y - kClosed.y) / (kOpen.y - kClosed.y); }

  eng::LoadReport report;
  IncrementalPowerable* powerable = nullptr;
  IncrementalDoor* door = nullptr;
  int fullyPowered = 0;
};

// The two lists run in parallel with one entry for each call, and the length of the first sets how
// many calls are made.
struct StageCase {
  const char* name;
  int stages;
  int disabledBeforeCall;      // the door is disabled for this call (1-based), 0 for never
  std::vector<float> after;    // where the door stands after each call
  std::vector<int> full;       // OnFullyPowered raised so far, after each call
};

TEST_F(StagedDoor, EachPowerMovesTheDoorOneStageOfItsTravel) {
  // The fourth call of the first row leaves the door at 1 yet raises the event again, from 1 to 2.
  // In the last row the door misses call one and goes straight from 0 to 2/3 on call two: its
  // target follows the counter's level, not its own last position.
  const StageCase cases[] = {
      {"three stages and a fourth call", 3, 0, {1 / 3.f, 2 / 3.f, 1, 1}, {0, 0, 1, 2}},
      {"six stages take six calls", 6, 0, {1 / 6.f, 2 / 6.f, 3 / 6.f, 4 / 6.f, 5 / 6.f, 1}, {0, 0, 0, 0, 0, 1}},
      {"a disabled door ignores a call, then jumps to the next stage", 3, 1, {0, 2 / 3.f, 1}, {0, 0, 1}},
  };
  for (const StageCase& c : cases) {
    SCOPED_TRACE(c.name);
    fullyPowered = 0;
    load({{"maxPowerLevel", c.stages}});
    // The level starts at the number of stages and counts down towards 0.
    EXPECT_EQ(powerable->PowerLevel(), c.stages);
    EXPECT_EQ(door->ClosedPosition(), kClosed);
    for (std::size_t i = 0; i < c.after.size(); ++i) {
      // Calls are numbered from 1 and i from 0, so a value of 0 never matches.
      const bool disabled = c.disabledBeforeCall == static_cast<int>(i) + 1;
      if (disabled) door->setEnabled(false);
      const float before = doorStage();
      powerable->Power();
      // The door is switched back on before any time passes, so it misses only the call itself and
      // is free to move during the steps below.
      if (disabled) door->setEnabled(true);
      // The count doesn't stop at 0: with three stages, the fourth call gives 3 - 3 - 1 = -1.
      EXPECT_EQ(powerable->PowerLevel(), c.stages - static_cast<int>(i) - 1);
      EXPECT_EQ(fullyPowered, c.full[i]) << "call " << i + 1;
      // The halfway check applies only to calls that should move the door. Half a second in, it
      // must stand strictly between the two stages, which rules out a jump.
      if (c.after[i] > before + 1e-3f) {
        world.stepSeconds(0.5f);   // a stage takes a second
        EXPECT_GT(doorStage(), before + 1e-3f) << "call " << i + 1;
        EXPECT_LT(doorStage(), c.after[i] - 1e-3f) << "call " << i + 1;
      }
      // Makes 1.6 s after a moving call, well past the second a stage takes, so the door is at
      // rest when measured.
      world.stepSeconds(1.1f);
      EXPECT_NEAR(doorStage(), c.after[i], 1e-3f) << "call " << i + 1;
    }
  }
}

TEST_F(StagedDoor, AStageCountBelowOneIsReportedAndOpensInOneStage) {
  for (int stages : {0, -2}) {
    SCOPED_TRACE(stages);
    // A fresh report for each pass, so the problem found for 0 can't satisfy the check for -2.
    report = eng::LoadReport();
    load({{"maxPowerLevel", stages}});
    EXPECT_TRUE(hasProblem(report, "maxPowerLevel", "")) << stages;
    // Both counts are raised to 1, so a single call covers the whole travel.
    EXPECT_EQ(powerable->MaxPowerLevel(), 1);
    powerable->Power();
    world.stepSeconds(1.1f);
    // Tells a height of NaN or infinity apart from a door that merely stopped in the wrong place.
    EXPECT_TRUE(std::isfinite(door->transform().position().y));
    EXPECT_NEAR(doorStage(), 1, 1e-3f);
  }
}

TEST_F(StagedDoor, ADoorWithoutACounterIsReportedAndStaysPut) {
  json doc = {{"format", 1},
              {"name", "Staged"},
              {"objects", json::array({{{"id", "door"}, {"name", "Door"},
                                        {"components", {{{"type", "IncrementalDoor"}, {"fields", json::object()}}}}}})}};
  // The missing counter is a reported problem, not a failed load: the scene still comes back.
  ASSERT_NE(eng::scenes::loadFromJson(doc, "Staged", report), nullptr);
  EXPECT_TRUE(hasProblem(report, "powerable", "never moves"));
  world.step();
  IncrementalDoor* lone = eng::findFirst<IncrementalDoor>(true);
  ASSERT_NE(lone, nullptr);
  // Called directly, as there is no counter to trigger it. The door has to cope without one and
  // stay at the origin, where an object without a transform entry is placed.
  lone->UpdateDoorPosition();
  world.stepSeconds(1.1f);
  EXPECT_EQ(lone->transform().position(), eng::vec3(0.f));
}

// The real player uses a switch whose listener lists, in order: nothing, an object with nothing to power,
// a station that needs power and a staged door's counter.
class PowerSwitch : public holdout::testing::PlayerWorld {};

TEST_F(PowerSwitch, PowersWhatItListsAndSkipsTheRest) {
  // The interaction rate of 0 lets the second press follow one frame after the first. The two
  // entries that can't be powered come first in the list, so the station and the counter get power
  // only if the listener carries on past them.
  json objects = json::array(
      {{{"id", "switch"}, {"name", "Switch"},
        {"components", {{{"type", "GenericInteractable"}, {"fields", {{"interactionRate", 0}}}},
                        {{"type", "PowerObjects"},
                         {"fields", {{"powerables", {nullptr, {{"object", "crate"}}, {{"object", "station"}},
                                                     {{"object", "power"}}}}}}}}}},
       {{"id", "crate"}, {"name", "Crate"}},
       {{"id", "station"}, {"name", "Station"},
        {"components", {{{"type", "GenericInteractable"}, {"fields", {{"requiresPower", true}}}}}}},
       {{"id", "power"}, {"name", "Power"}, {"components", {{{"type", "IncrementalPowerable"}, {"fields", json::object()}}}}}});
  const eng::LoadReport report = loadLevel(objects);
  EXPECT_TRUE(hasProblem(report, "powerables[0]", "empty")) << report.problems().size();
  EXPECT_TRUE(hasProblem(report, "powerables[1]", "Crate"));
  // The station and the counter are valid targets, so no problem of any kind may name their
  // entries.
  EXPECT_FALSE(hasProblem(report, "powerables[2]", ""));
  EXPECT_FALSE(hasProblem(report, "powerables[3]", ""));
  spawnPlayer();

  eng::GameObject* switchObject = eng::findObject("Switch");
  eng::GameObject* stationObject = eng::findObject("Station");
  ASSERT_TRUE(switchObject && stationObject);
  GenericInteractable* sw = switchObject->getComponent<GenericInteractable>();
  GenericInteractable* station = stationObject->getComponent<GenericInteractable>();
  IncrementalPowerable* power = eng::findFirst<IncrementalPowerable>(true);
  PowerObjects* listener = switchObject->getComponent<PowerObjects>();
  ASSERT_TRUE(sw && station && power && listener);
  // Entries that can't be powered are kept as empty slots, so positions here still match the
  // level's list and the indexes in the report.
  ASSERT_EQ(listener->PowerableComponents().size(), 4u);
  EXPECT_FALSE(listener->PowerableComponents()[0]);
  EXPECT_FALSE(listener->PowerableComponents()[1]);

  EXPECT_EQ(station->GetInteractionText(*hub), "This needs to be powered on first.");
  sw->Interact(*hub);
  EXPECT_TRUE(station->IsPowered());
  EXPECT_EQ(station->GetInteractionText(*hub), "do the thing. ");
  // One press lowers the counter by one stage, and the second press below takes it from 2 to 1.
  EXPECT_EQ(power->PowerLevel(), 2);
  world.step();
  sw->Interact(*hub);
  EXPECT_EQ(power->PowerLevel(), 1);
}

// Outpost's new wing on a floor of its own, behind a wall with the doorway the level cuts for it: the bought
// door opens the way into the first room, the three switches open the staged door a third at a time (the
// far room is reachable only after the third), and the switches power the escape hatch.
class OutpostWing : public holdout::testing::OutpostWorld {   // for its own navigation cache folder
 protected:
  // How far a path stops from its goal: near 0 when the goal is reached, larger when the way is
  // blocked. No path at all gives 1e9, so it counts as out of reach under any limit used here.
  static float shortOf(eng::vec3 from, eng::vec3 to) {
    const std::vector<eng::vec3> path = eng::NavMesh::active()->findPath(from, to);
    return path.empty() ? 1e9f : glm::length(path.back() - to);
  }
};

TEST_F(OutpostWing, BoughtDoorThenThreeStagesOpenTheWayToTheEscape) {
  using holdout::testing::boxEntry;
  // Each box is given by centre and size. The back room's floor tops out at 0 and the ground at
  // -0.02. The wall pieces at x 14 leave a gap from z 3.6 to 5.6, and the lintel starts at 2.6, so
  // the doorway is 2 wide and 2.6 high.
  json objects = json::array({boxEntry("ground", {14, -0.52f, 3}, {24, 1, 30}),
                              boxEntry("back-room", {10.5f, -0.25f, 9.5f}, {7, 0.5f, 13}),
                              boxEntry("wall-south", {14, 1.8f, -1.2f}, {0.3f, 3.6f, 9.6f}),
                              boxEntry("wall-lintel", {14, 3.1f, 4.6f}, {0.3f, 1, 2}),
                              boxEntry("wall-north", {14, 1.8f, 5.8f}, {0.3f, 3.6f, 0.4f}),
                              {{"id", "wing"}, {"name", "New Wing"}, {"template", "templates/outpost/new_wing"}}});
  json doc = {{"format", 1},
              {"name", "Wing"},
              {"navigation", {{"cellSize", 0.1}, {"agentRadius", 0.4}, {"agentHeight", 1.8}, {"agentClimb", 0.55}, {"layers", {"Default"}}}},
              {"objects", objects}};
  eng::LoadReport report;
  eng::Scene* scene = eng::scenes::loadFromJson(doc, "Wing", report);
  ASSERT_NE(scene, nullptr);
  EXPECT_FALSE(report.hasErrors()) << world.log().dump();
  // Bakes only if loading left no active mesh; the path checks below can't run without one.
  if (!eng::NavMesh::active()) eng::nav::bakeScene(*scene, *eng::scenes::navigationSettings(*scene));
  ASSERT_NE(eng::NavMesh::active(), nullptr);
  // Starts the player on the back room's floor, on the near side of the wall.
  spawnPlayer({10, 0.05f, 6});
  VKLPlayerInventory* inventory = hub->GetInventory();
  // Sets the balance to 10000 whatever the player starts with, so the totals below are exact.
  inventory->RemovePoints(inventory->Points() - 10000);

  const eng::vec3 backRoom{10, 0, 6}, firstRoom{17, 0, 3}, farRoom{17, 0, -3};
  // Checked before anything is bought, to prove that the door is what blocks the way.
  EXPECT_GT(shortOf(backRoom, firstRoom), 1.f);
  eng::GameObject* door = eng::findObject("Door Panel");
  ASSERT_NE(door, nullptr);
  door->getComponent<GenericInteractable>()->Interact(*hub);
  world.stepSeconds(1.5f);
  // The door costs 1000 and opens the first room only; the far room stays out of reach behind the
  // staged door.
  EXPECT_EQ(inventory->Points(), 9000);
  EXPECT_LT(shortOf(backRoom, firstRoom), 0.5f);
  EXPECT_GT(shortOf(backRoom, farRoom), 1.f);

  GenericInteractable* escape = eng::findObject("Escape Hatch")->getComponent<GenericInteractable>();
  ASSERT_NE(escape, nullptr);
  EXPECT_FALSE(escape->IsPowered());
  const char* switches[] = {"Stage Switch North", "Stage Switch East", "Stage Switch South"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(switches[i]);
    eng::GameObject* s = eng::findObject(switches[i]);
    ASSERT_NE(s, nullptr);
    s->getComponent<GenericInteractable>()->Interact(*hub);
    // A little over the second one stage takes, so the door is at rest before the path is
    // measured.
    world.stepSeconds(1.2f);
    // Each switch takes 500, so the balance goes 8500, 8000, 7500.
    EXPECT_EQ(inventory->Points(), 9000 - 500 * (i + 1));
    // Expected from the first switch on: the hatch needs just one of them, unlike the staged door.
    EXPECT_TRUE(escape->IsPowered());
    // After one or two switches the door is open by a third or two thirds, which must not let
    // anyone through yet.
    if (i < 2) {
      EXPECT_GT(shortOf(backRoom, farRoom), 1.f);
    }
  }
  EXPECT_LT(shortOf(backRoom, farRoom), 0.5f);
  // With power on, the hatch shows its offer and price instead of asking for power. It is only
  // read here, not bought.
  EXPECT_EQ(escape->GetInteractionText(*hub), "escape. ($5000)");
}

}  // namespace
