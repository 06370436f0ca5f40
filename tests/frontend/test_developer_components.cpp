// Developer components: the damage dummy's read-out over its window, the input toggler, and the example
// walker's fall and mouse look.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/hittable.hpp"
#include "engine/core/engine.hpp"
#include "engine/input/action.hpp"
#include "engine/input/input.hpp"
#include "engine/movement/character_movement.hpp"
#include "engine/physics/collider.hpp"
#include "engine/ui/graphic.hpp"
#include "frontend/developer_components.hpp"
#include "frontend/example_player_controller.hpp"
#include "menus_fixture.hpp"
#include "weapons/hit_surfaces.hpp"

using namespace holdout;

namespace {

class DeveloperComponents : public holdout::testing::MenusWorld {
 protected:
  void TearDown() override {
    eng::input::reset();
    MenusWorld::TearDown();
  }
  static HitInfo hit(float damage) {
    HitInfo info;
    info.damage = damage;
    return info;
  }
};

// Three hits of 20 within a second read 20, 40 and 60 with the highest a hit behind; once the window has
// run out between hits, the next hit starts again from its own damage.
TEST_F(DeveloperComponents, TheDamageTesterReadsOutItsWindow) {
  eng::GameObject& g = eng::createObject("Dummy");
  auto& label = g.addComponent<eng::ui::Text>();
  auto& tester = g.addComponent<DamageTester>();
  tester.text = eng::Ref<eng::ui::Text>(&label);
  world.step();
  struct Row {
    float wait;   // seconds before the hit
    float damage;
    const char* readout;
  };
  const Row rows[] = {
      {0.0f, 20, "DPS: 20\nHighest: 0\n"},
      {0.3f, 20, "DPS: 40\nHighest: 20\n"},
      {0.3f, 20, "DPS: 60\nHighest: 40\n"},
      {1.5f, 15, "DPS: 15\nHighest: 60\n"},   // the window ran out in between
      {0.2f, 50, "DPS: 65\nHighest: 60\n"},
  };
  for (const Row& row : rows) {
    if (row.wait > 0) world.stepSeconds(row.wait);
    tester.Hit(hit(row.damage));
    EXPECT_EQ(tester.Readout(), row.readout);
    EXPECT_EQ(label.text(), row.readout);
  }
  tester.ResetValues();
  EXPECT_EQ(label.text(), "DPS: 0\nHighest damage received: 0\n");
}

TEST_F(DeveloperComponents, TheInputTogglerEnablesFirstThenDisables) {
  eng::InputActionAsset a, b;
  a.addMap("One").addAction("Go", eng::ActionKind::Button);
  b.addMap("Two").addAction("Stop", eng::ActionKind::Button);
  a.disable();
  b.disable();
  auto& toggler = eng::createObject("Toggler").addComponent<EnableDisableInputTest>();
  toggler.actions = {&a, &b};
  toggler.HandleActions();
  EXPECT_TRUE(a.enabled());
  EXPECT_TRUE(b.enabled());
  toggler.HandleActions();
  EXPECT_FALSE(a.enabled());
  EXPECT_FALSE(b.enabled());
}

// On the floor the walker's vertical speed stays small, so walking off a ledge after standing a while
// starts the fall slowly; the mouse turns by the delta alone, whatever the frame time.
TEST_F(DeveloperComponents, TheExampleWalkerFallsFreshOffALedgeAndLooksByTheDelta) {
  eng::GameObject& ledge = eng::createObject("Ledge");
  ledge.transform().setPosition({0, -0.5f, 0});
  ledge.addComponent<eng::BoxCollider>().setSize({4, 1, 4});
  eng::GameObject& body = eng::createObject("Walker");
  body.addComponent<eng::CharacterMovement>();
  auto& walker = body.addComponent<ExamplePlayerController>();
  walker.mouseSensitivity = 1;
  world.stepSeconds(3);   // standing
  EXPECT_GT(walker.verticalVelocity(), -3.f);
  EXPECT_NEAR(body.transform().position().y, 0.f, 0.05f);

  body.transform().setPosition({10, 0, 0});   // off the ledge
  world.step();
  EXPECT_GT(walker.verticalVelocity(), -3.f);

  for (float dt : {1.f / 30.f, 1.f / 120.f}) {
    SCOPED_TRACE(dt);
    const float before = walker.cameraPitch();
    eng::input::setControl2("<Mouse>/delta", {0, 10});   // one unit of the axis
    world.step(dt);
    eng::input::setControl2("<Mouse>/delta", {0, 0});
    EXPECT_NEAR(walker.cameraPitch(), before - 1.f, 1e-3f);
  }
}

}  // namespace
