// The player's actions reach the held item and the inventory by name; a missing name is skipped.
#include <gtest/gtest.h>

#include "engine/input/action.hpp"
#include "engine/input/input.hpp"
#include "engine/testing/test_world.hpp"
#include "game_registration.hpp"
#include "game_test.hpp"
#include "player/player_input.hpp"
#include "gun_rig.hpp"

using namespace holdout;
using namespace holdout::fakes;

namespace {

// Counts the melee requests, so a test can tell a press that was routed from one that was dropped.
struct FakeMelee : eng::Component, IQuickMelee {
  int melees = 0;
  void TryMelee() override { ++melees; }
};

// Builds on the plain gtest fixture, so it clears the gameplay events and registers the game's
// types itself. The action asset is a member filled by hand, which lets a test leave an action
// out.
class InputRouting : public ::testing::Test {
 protected:
  void SetUp() override {
    VKLGameplayEvents::ClearAll();
    registerGame(world.registry());
    data->fireModes = {FireMode::FullAuto, FireMode::SemiAuto};
    auto& map = actions.addMap("Player");
    // Every routed action but "Grenade".
    const char* keys[] = {"<Keyboard>/f", "<Keyboard>/r", "<Mouse>/rightButton", "", "<Keyboard>/e",
                          "<Keyboard>/b", "<Keyboard>/q", "<Keyboard>/v"};
    // keys runs parallel to the first eight entries of kActionNames, so a change in that order
    // must be made here too. Index 3 is the one Vector2 action; its empty path leaves it present
    // but unbound, so the router finds the name.
    for (int i = 0; i < 8; ++i) {
      auto& a = map.addAction(std::string(VKLPlayerInput::kActionNames[static_cast<std::size_t>(i)]),
                              i == 3 ? eng::ActionKind::Vector2 : eng::ActionKind::Button);
      if (*keys[i]) a.addBinding(keys[i]);
    }
  }
  void TearDown() override { VKLGameplayEvents::ClearAll(); }
  // Press and release each get a step of their own. Without the first step the control would be
  // back at 0 before the world had run with it down.
  void tap(const char* path) {
    eng::input::setControl(path, 1);
    world.step();
    eng::input::setControl(path, 0);
    world.step();
  }
  eng::testing::TestWorld world;
  std::unique_ptr<VKLGunData> data = makeGunData();
  eng::InputActionAsset actions;
};

TEST_F(InputRouting, EachActionByName) {
  GunRig rig(*data);
  // Health above zero is what lets presses through; the end of the test sets it to 0 and the same
  // key stops working.
  rig.vitals->Health().currentValue = 100;
  auto& melee = rig.root->addComponent<FakeMelee>();
  // The rig's gun is not held by the inventory; hold it as the current item.
  data->itemPrefab = nullptr;
  auto& input = rig.root->addComponent<VKLPlayerInput>();
  // The fields are filled in while the router is disabled, because enabling is when it looks the
  // actions up by name. The missing-name message is therefore in the log before any step.
  input.setEnabled(false);
  input.vklPlayerInputActions = &actions;
  input.playerQuickMelee = &melee;
  input.setEnabled(true);
  EXPECT_TRUE(world.log().contains("\"Grenade\" is missing"));
  world.step();
  EXPECT_EQ(rig.inventory->GetCurrentEquipable(), nullptr);   // nothing held: routed calls do nothing
  tap("<Keyboard>/f");
  tap("<Keyboard>/v");
  // Melee goes to playerQuickMelee and not through the held item, so it counts even with empty
  // hands.
  EXPECT_EQ(melee.melees, 1);

  // Hold the gun and route again.
  rig.inventory->SetStartingItem(nullptr);
  // PlayerItems() gives a const list. The cast puts the rig's existing gun straight into it, and
  // the inventory then reports that gun as the current item.
  const_cast<std::vector<eng::Ref<VKLPlayerEquipable>>&>(rig.inventory->PlayerItems()).emplace_back(rig.gun);
  eng::input::setControl("<Keyboard>/f", 1);
  world.step();
  EXPECT_TRUE(rig.gun->IsShooting());
  // Fire mode 0 is full auto, so the gun keeps shooting while the key is down. The check below
  // asks for fewer than 30 rounds and not an exact count, which would depend on the step in which
  // each shot falls.
  world.stepSeconds(0.25f);
  eng::input::setControl("<Keyboard>/f", 0);
  world.step();
  EXPECT_FALSE(rig.gun->IsShooting());
  EXPECT_LT(rig.gun->GetCurrentAmmo(), 30);

  eng::input::setControl("<Mouse>/rightButton", 1);
  world.step();
  EXPECT_TRUE(rig.gun->IsAiming());
  eng::input::setControl("<Mouse>/rightButton", 0);
  world.step();
  EXPECT_FALSE(rig.gun->IsAiming());

  // Moves from entry 0 of fireModes, full auto, to entry 1.
  tap("<Keyboard>/b");
  EXPECT_EQ(rig.gun->GetCurrentFireMode(), FireMode::SemiAuto);
  const int before = rig.gun->GetCurrentAmmo();
  tap("<Keyboard>/r");
  EXPECT_TRUE(rig.gun->IsReloading());
  // Just longer than the one-second reload. Rounds were left in the magazine, so the result is a
  // full 30 plus the chambered one, 31.
  world.stepSeconds(1.1f);
  EXPECT_EQ(rig.gun->GetCurrentAmmo(), 31);
  EXPECT_LT(before, 31);

  // A dead player's presses route nowhere.
  rig.vitals->Health().currentValue = 0;
  // This key raised the count to 1 earlier without needing a held item, so an unchanged count
  // comes from the health alone.
  tap("<Keyboard>/v");
  EXPECT_EQ(melee.melees, 1);
}

// ---- the kind of controller in use, for the prompts' glyphs ----

class ControllerKind : public holdout::testing::GameTest {
 protected:
  // Input state lives in eng::input and not in the fixture, so it is reset before and after each
  // test to keep controls and devices from carrying over.
  void SetUp() override {
    GameTest::SetUp();
    eng::input::reset();
  }
  void TearDown() override {
    eng::input::reset();
    GameTest::TearDown();
  }
  // Disabled during setup so that the router is enabled with its start kind and actions already in
  // place.
  VKLPlayerInput& makeInput(ControlType start) {
    eng::GameObject& g = eng::createObject("Player Input");
    auto& input = g.addComponent<VKLPlayerInput>();
    input.setEnabled(false);
    input.vklPlayerInputActions = &actions;   // none routed: only the controller kind matters here
    input.currentControlType = start;         // the scene's value
    input.setEnabled(true);
    return input;
  }
  // Sends the device along with the path, since the kind can depend on both. The release matters
  // too: several cases share a path, and a control still held down would not give the next one a
  // fresh press.
  void press(const char* path, const eng::DeviceInfo& device) {
    eng::input::pushControl(path, 1, device);
    world.step();
    eng::input::pushControl(path, 0, device);
    world.step();
  }
  void change(const eng::DeviceInfo& device, eng::DeviceChange what) {
    eng::input::pushDeviceChange(device, what);
    world.step();
  }
  eng::InputActionAsset actions;
  const eng::DeviceInfo sony{eng::DeviceClass::Gamepad, "Sony Interactive Entertainment", "Wireless Controller", 3};
  const eng::DeviceInfo otherPad{eng::DeviceClass::Gamepad, "Microsoft", "Controller", 4};
  const eng::DeviceInfo keyboard{eng::DeviceClass::Keyboard, "", "Keyboard", 1};
  const eng::DeviceInfo mouse{eng::DeviceClass::Mouse, "", "Mouse", 2};
  const eng::DeviceInfo touch{eng::DeviceClass::Touchscreen, "", "Touch", 5};
};

// No button is pressed, so the start kind stands and its index can be read directly. Mobile shares
// index 0 with keyboard and mouse; Other shares index 1 with the pads.
TEST_F(ControllerKind, BindingIndexPerKind) {
  for (auto [type, index] : {std::pair{ControlType::KeyboardMouse, 0}, std::pair{ControlType::Xbox, 1},
                             std::pair{ControlType::PlayStation, 1}, std::pair{ControlType::Mobile, 0},
                             std::pair{ControlType::Other, 1}}) {
    VKLPlayerInput& input = makeInput(type);
    EXPECT_EQ(input.GetBindingIndex(), index) << static_cast<int>(type);
    EXPECT_EQ(input.GetBindingPathIndex(), index);
  }
}

// Any button press: the force flags first, in their order; then the control's path, and for a gamepad its
// maker. Touch and the scene's Mobile or Other kinds are left alone.
TEST_F(ControllerKind, AnyButtonPressPicksTheKind) {
  // Bit values, so one case can set several flags: all three make 7, and 7 & 2 is nonzero, which
  // turns the second flag on.
  enum Force { None = 0, KeyboardMouse = 1, Xbox = 2, PlayStation = 4 };
  struct Case {
    const char* what;
    ControlType start;
    int force;
    const char* path;
    const eng::DeviceInfo* device;
    ControlType expected;
  };
  // Where a change is expected, the start kind differs from the result, so a router that ignored
  // the press would fail. The joystick row pairs a gamepad device with a path that does not say
  // so, and the kind stays. The last two rows press a pad that would give PlayStation unforced, so
  // their results can come from the flags alone.
  const Case cases[] = {
      {"a pad of that maker", ControlType::KeyboardMouse, None, "<Gamepad>/buttonSouth", &sony, ControlType::PlayStation},
      {"any other pad", ControlType::PlayStation, None, "<Gamepad>/buttonSouth", &otherPad, ControlType::Xbox},
      {"a key", ControlType::Xbox, None, "<Keyboard>/space", &keyboard, ControlType::KeyboardMouse},
      {"a mouse button", ControlType::PlayStation, None, "<Mouse>/leftButton", &mouse, ControlType::KeyboardMouse},
      {"touch keeps Mobile", ControlType::Mobile, None, "<Touchscreen>/press", &touch, ControlType::Mobile},
      {"touch keeps Other", ControlType::Other, None, "<Touchscreen>/press", &touch, ControlType::Other},
      {"a pad button whose path lacks the word", ControlType::PlayStation, None, "<Joystick>/trigger", &otherPad,
       ControlType::PlayStation},
      {"forced Xbox, a key", ControlType::KeyboardMouse, Xbox, "<Keyboard>/space", &keyboard, ControlType::Xbox},
      {"forced PlayStation, a key", ControlType::Mobile, PlayStation, "<Keyboard>/space", &keyboard,
       ControlType::PlayStation},
      {"keyboard wins over the other flags", ControlType::Xbox, KeyboardMouse | Xbox | PlayStation,
       "<Gamepad>/buttonSouth", &sony, ControlType::KeyboardMouse},
      {"Xbox wins over PlayStation", ControlType::KeyboardMouse, Xbox | PlayStation, "<Gamepad>/buttonSouth", &sony,
       ControlType::Xbox},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VKLPlayerInput& input = makeInput(c.start);
    input.forceKeyboardMouseUI = c.force & KeyboardMouse;
    input.forceXboxUI = c.force & Xbox;
    input.forcePlaystationUI = c.force & PlayStation;
    press(c.path, *c.device);
    EXPECT_EQ(input.CurrentControlType(), c.expected);
    // Removes this router before the next case, so that a single one reacts to each press.
    eng::destroy(input.gameObject());
    world.step();
  }
}

// Devices coming and going: a pad of that maker gives PlayStation and any other pad Xbox, each logged once
// per change of kind; the force flags play no part. A removal falls back to the last device left that has
// glyphs, keyboard and mouse when none has.
TEST_F(ControllerKind, DeviceChangesFollowTheDevicesLeft) {
  VKLPlayerInput& input = makeInput(ControlType::KeyboardMouse);
  // If device changes honoured this flag, the first check below would find KeyboardMouse.
  input.forceKeyboardMouseUI = true;
  change(sony, eng::DeviceChange::Added);
  EXPECT_EQ(input.CurrentControlType(), ControlType::PlayStation);
  EXPECT_TRUE(world.log().contains("New device added"));
  change(sony, eng::DeviceChange::Reconnected);
  EXPECT_TRUE(world.log().contains("Device reconnected"));
  // The reconnect logs its own message, but the kind was already PlayStation, so the detection
  // line is not written a second time.
  EXPECT_EQ(world.log().countContaining("Playstation Controller Detected"), 1u);

  change(otherPad, eng::DeviceChange::Added);
  EXPECT_EQ(input.CurrentControlType(), ControlType::Xbox);
  EXPECT_EQ(world.log().countContaining("Xbox Controller Detected"), 1u);
  change(touch, eng::DeviceChange::Added);
  EXPECT_EQ(input.CurrentControlType(), ControlType::Xbox) << "touch has no glyphs of its own";
  change(keyboard, eng::DeviceChange::Added);
  EXPECT_EQ(input.CurrentControlType(), ControlType::KeyboardMouse);
  // Treated as an arrival, this would switch the kind back to Xbox; other changes leave it as it
  // is.
  change(otherPad, eng::DeviceChange::Other);
  EXPECT_EQ(input.CurrentControlType(), ControlType::KeyboardMouse);

  // Left in order: the Sony pad, touch, the keyboard.
  change(otherPad, eng::DeviceChange::Removed);
  EXPECT_TRUE(world.log().contains("Device disconnected"));
  EXPECT_EQ(input.CurrentControlType(), ControlType::KeyboardMouse);
  // Leaves the first pad and touch. Touch came last but has no glyphs, so the search goes on back
  // to the pad.
  change(keyboard, eng::DeviceChange::Removed);
  EXPECT_EQ(input.CurrentControlType(), ControlType::PlayStation);
  // Touch is now the one device left, so the keyboard and mouse default applies.
  change(sony, eng::DeviceChange::Removed);
  EXPECT_EQ(input.CurrentControlType(), ControlType::KeyboardMouse);

  // A disabled router hears nothing.
  input.setEnabled(false);
  // An enabled router would switch to PlayStation here, as it did for the first change.
  change(sony, eng::DeviceChange::Added);
  EXPECT_EQ(input.CurrentControlType(), ControlType::KeyboardMouse);
}

}  // namespace
