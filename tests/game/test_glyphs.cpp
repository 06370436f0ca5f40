// Input glyphs in the prompt: the sprite set and sprite name per controller kind, rebinding, and the
// prompt without a picture when the data has no entry, no set or no safe sprite name.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/assets.hpp"
#include "engine/platform/services.hpp"
#include "engine/settings/settings_collection.hpp"
#include "player/input_glyphs.hpp"
#include "test_interaction_world.hpp"

using namespace holdout;
using holdout::testing::InteractionWorld;
using holdout::testing::ProbeTarget;

namespace {

const TMPSpriteAssets* shippedSprites() { return eng::assets().load<TMPSpriteAssets>("data/glyphs/tmp_sprite_assets"); }

TEST(GlyphNames, PrefixesOfKeyboardAndGamepadGoOtherLayoutsStay) {
  struct Case {
    const char* path;
    const char* name;
  };
  for (const Case& c : {Case{"<Keyboard>/e", "e"}, Case{"<Gamepad>/buttonWest", "buttonWest"},
                        Case{"<Gamepad>/dpad/down", "dpad/down"}, Case{"<Mouse>/leftButton", "<Mouse>/leftButton"},
                        Case{"<keyboard>/e", "<keyboard>/e"}, Case{"", ""}})
    EXPECT_EQ(GlyphSpriteName(c.path), c.name) << c.path;
  EXPECT_EQ(GlyphSpriteTag("<Mouse>/leftButton"), "<sprite name=\"<Mouse>/leftButton\"/>");
  for (const char* unsafe : {"", "e\"/><color=red>x", "e f", "e=1"}) EXPECT_EQ(GlyphSpriteTag(unsafe), "") << unsafe;
}

// The shipped data, read through the game's registry.
using GlyphData = holdout::testing::PlayerWorld;

// Every control name the shipped bindings produce has a picture in the sets that show it.
TEST_F(GlyphData, ShippedSetsCoverEveryShippedBinding) {
  const TMPSpriteAssets* sprites = shippedSprites();
  ASSERT_NE(sprites, nullptr);
  eng::InputActionAsset* actions = eng::gameActions();
  ASSERT_NE(actions, nullptr);
  const eng::ui::SpriteSet* keyboard = sprites->GetSpriteAsset(ControlType::KeyboardMouse);
  const eng::ui::SpriteSet* pads[] = {sprites->GetSpriteAsset(ControlType::Xbox),
                                      sprites->GetSpriteAsset(ControlType::PlayStation)};
  ASSERT_TRUE(keyboard && pads[0] && pads[1]);
  EXPECT_EQ(sprites->GetSpriteAsset(ControlType::Other), pads[0]);
  EXPECT_EQ(sprites->GetSpriteAsset(ControlType::Mobile), nullptr);
  for (const auto& map : actions->maps())
    for (const auto& action : map->actions())
      for (int i = 0; i < action->bindingCount(); ++i) {
        const std::string path = action->effectivePath(i);
        if (path.empty()) continue;   // composites
        const std::string name = GlyphSpriteName(path);
        if (path.starts_with("<Gamepad>/")) {
          for (const eng::ui::SpriteSet* pad : pads) EXPECT_NE(pad->find(name), nullptr) << path;
        } else {
          EXPECT_NE(keyboard->find(name), nullptr) << path;
        }
      }
}

TEST(GlyphConverter, TheFirstEntryOfAnActionWins) {
  SettingsProviderConverter converter;
  converter.settingsProviderConverterData.resize(2);
  converter.settingsProviderConverterData[0].inputActionName = "Interact";
  converter.settingsProviderConverterData[1].inputActionName = "Interact";
  EXPECT_EQ(converter.GetData("Interact"), &converter.settingsProviderConverterData[0]);
  EXPECT_EQ(converter.GetData("interact"), nullptr);
  EXPECT_EQ(converter.GetData("Reload"), nullptr);
}

class Glyphs : public InteractionWorld {
 protected:
  void TearDown() override {
    if (eng::InputAction* a = interact()) a->removeOverride(0);
    InteractionWorld::TearDown();
  }
  static eng::InputAction* interact() { return eng::gameActions() ? eng::gameActions()->find("Player/Interact") : nullptr; }
  void lookAtTarget() {
    start();
    addTarget<ProbeTarget>("Target", 1.f);
    world.step();
  }
};

TEST_F(Glyphs, EachControlTypeShowsItsBindingFromItsSet) {
  lookAtTarget();
  const TMPSpriteAssets* sprites = shippedSprites();
  struct Case {
    ControlType type;
    const eng::ui::SpriteSet* set;
    const char* prompt;
  };
  const Case cases[] = {
      {ControlType::KeyboardMouse, sprites->keyboardMouseSpriteAsset.get(), "Press <sprite name=\"e\"/> to use it."},
      {ControlType::Xbox, sprites->xboxSpriteAsset.get(), "Press <sprite name=\"buttonWest\"/> to use it."},
      {ControlType::PlayStation, sprites->playstationSpriteAsset.get(), "Press <sprite name=\"buttonWest\"/> to use it."},
      // Other reads the keyboard binding from the gamepad set, which has no key caps.
      {ControlType::Other, sprites->xboxSpriteAsset.get(), "Press [Interact] to use it."},
      {ControlType::Mobile, nullptr, "Press [Interact] to use it."},
  };
  for (const Case& c : cases) {
    input->currentControlType = c.type;
    world.step();
    EXPECT_EQ(prompt(), c.prompt) << static_cast<int>(c.type);
    EXPECT_EQ(promptSprites(), c.set) << static_cast<int>(c.type);
  }
}

TEST_F(Glyphs, ARebindInTheSettingsShowsOnTheNextPrompt) {
  lookAtTarget();
  eng::SettingsCollection settings;
  eng::KeyBindingSetting& key = settings.getOrCreateKeyBinding("interactKeyboard", interact(), 0);
  key.set("<Keyboard>/f");
  world.step();
  EXPECT_EQ(prompt(), "Press <sprite name=\"f\"/> to use it.");
  key.set("<Mouse>/middleButton");
  world.step();
  EXPECT_EQ(prompt(), "Press <sprite name=\"<Mouse>/middleButton\"/> to use it.");
}

TEST_F(Glyphs, MissingDataOrAnUnsafePathGivesAPromptWithoutAPicture) {
  lookAtTarget();
  const std::string plain = "Press [Interact] to use it.";

  // A binding path that would close the sprite tag and add markup of its own.
  interact()->overridePath(0, "<Keyboard>/e\"/><color=red>x");
  ASSERT_EQ(interact()->effectivePath(0), "<Keyboard>/e\"/><color=red>x");
  world.step();
  EXPECT_EQ(prompt(), plain);
  interact()->removeOverride(0);

  // A key with no picture in the set.
  interact()->overridePath(0, "<Keyboard>/f13");
  world.step();
  EXPECT_EQ(prompt(), plain);
  interact()->removeOverride(0);

  // No set for the control type.
  TMPSpriteAssets noKeyboard;
  noKeyboard.xboxSpriteAsset = shippedSprites()->xboxSpriteAsset;
  input->spriteAssets = &noKeyboard;
  world.step();
  EXPECT_EQ(prompt(), plain);
  EXPECT_EQ(promptSprites(), nullptr);
  input->spriteAssets = shippedSprites();

  // No entry for the action, and no converter at all.
  SettingsProviderConverter empty;
  probe->settingsProviderConverter = &empty;
  world.step();
  EXPECT_EQ(prompt(), plain);
  probe->settingsProviderConverter = nullptr;
  world.step();
  EXPECT_EQ(prompt(), plain);
}

}  // namespace
