#pragma once
// Button pictures for prompts. TMPSpriteAssets holds one inline-sprite set per controller kind;
// SettingsProviderConverter maps an input action's name to the binding connections of its keyboard-and-mouse
// and gamepad bindings. A connection reads the binding's effective path, so a key the player rebound in the
// settings shows its own picture on the next prompt.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/input/action.hpp"
#include "engine/settings/connection.hpp"
#include "engine/ui/sprite.hpp"

namespace holdout {

enum class ControlType : std::int32_t;   // player/player_input.hpp

class TMPSpriteAssets : public eng::Asset {
 public:
  eng::AssetRef<const eng::ui::SpriteSet> keyboardMouseSpriteAsset;
  eng::AssetRef<const eng::ui::SpriteSet> xboxSpriteAsset;        // also serves Other
  eng::AssetRef<const eng::ui::SpriteSet> playstationSpriteAsset;

  // Mobile has no set: touch buttons carry their own pictures. Null when the set is not filled in.
  const eng::ui::SpriteSet* GetSpriteAsset(ControlType type) const;

  static void describe(eng::Fields<TMPSpriteAssets>& f);
};

// One binding of an action, named in data by the action ("Interact" or "Player/Interact") and the binding
// index (0 keyboard and mouse, 1 gamepad) in an action asset; no asset means the game's actions.
struct InputBindingConnectionData {
  eng::AssetRef<eng::InputActionAsset> inputActions;
  std::string action;
  std::int32_t bindingIndex = 0;

  // The settings framework's connection to that binding, whose value is its current control path; null
  // when the action does not exist. Made on first use and again when the action it read is gone.
  eng::Connection<std::string>* Connection() const;

  static void describe(eng::Fields<InputBindingConnectionData>& f);

 private:
  mutable std::shared_ptr<eng::InputBindingConnection> connection_;
};

struct SettingsProviderConverterData {
  std::string inputActionName;
  InputBindingConnectionData inputBindingKeyboardMouse;
  InputBindingConnectionData inputBindingGamepad;

  // Xbox and PlayStation read the gamepad binding; every other kind the keyboard-and-mouse one.
  eng::Connection<std::string>* GetBindingConnection(ControlType type) const;

  static void describe(eng::Fields<SettingsProviderConverterData>& f);
};

class SettingsProviderConverter : public eng::Asset {
 public:
  std::vector<SettingsProviderConverterData> settingsProviderConverterData;

  // The first entry whose action name equals the name exactly; null when none does.
  const SettingsProviderConverterData* GetData(std::string_view actionName) const;

  static void describe(eng::Fields<SettingsProviderConverter>& f);
};

// The sprite name of a control path: "<Gamepad>/" and "<Keyboard>/" removed wherever they occur; other
// layouts keep their prefix, so a mouse button's name is its whole path.
std::string GlyphSpriteName(std::string_view controlPath);
// "<sprite name="e"/>"; empty when the name is empty or holds anything but [A-Za-z0-9_<>/.-], so that no
// path can close the tag early or add markup of its own.
std::string GlyphSpriteTag(std::string_view spriteName);

// The glyph of an action for a control type: the sprite tag when the converter has an entry for the action,
// the binding has a path and the control type's set holds a sprite of that name; otherwise the action's
// name in brackets ("[Interact]"), so the prompt still reads without a picture.
struct Glyph {
  const eng::ui::SpriteSet* spriteSet = nullptr;   // the control type's set, to give the text
  std::string text;                                // the tag, or the bracketed name
  bool isSprite = false;
};
Glyph ResolveGlyph(const TMPSpriteAssets* sprites, const SettingsProviderConverter* converter,
                   std::string_view actionName, ControlType type);

}  // namespace holdout
