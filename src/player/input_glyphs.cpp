/*
 * Turns an action name and a controller kind into prompt text. ResolveGlyph picks the sprite set,
 * finds the action's entry, reads the binding's path through a cached connection and reduces the
 * path to a sprite name. When a step yields nothing usable, the text falls back to the action's
 * name in brackets.
 */
#include "player/input_glyphs.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/text.hpp"
#include "engine/platform/services.hpp"
#include "engine/ui/rich_text.hpp"
#include "player/player_input.hpp"

namespace holdout {

void TMPSpriteAssets::describe(eng::Fields<TMPSpriteAssets>& f) {
  f.field("keyboardMouseSpriteAsset", &TMPSpriteAssets::keyboardMouseSpriteAsset);
  f.field("xboxSpriteAsset", &TMPSpriteAssets::xboxSpriteAsset);
  f.field("playstationSpriteAsset", &TMPSpriteAssets::playstationSpriteAsset);
}

void InputBindingConnectionData::describe(eng::Fields<InputBindingConnectionData>& f) {
  f.field("inputActions", &InputBindingConnectionData::inputActions);
  f.field("action", &InputBindingConnectionData::action);
  f.field("bindingIndex", &InputBindingConnectionData::bindingIndex).min(0);
}

void SettingsProviderConverterData::describe(eng::Fields<SettingsProviderConverterData>& f) {
  f.field("inputActionName", &SettingsProviderConverterData::inputActionName);
  f.field("inputBindingKeyboardMouse", &SettingsProviderConverterData::inputBindingKeyboardMouse);
  f.field("inputBindingGamepad", &SettingsProviderConverterData::inputBindingGamepad);
}

void SettingsProviderConverter::describe(eng::Fields<SettingsProviderConverter>& f) {
  f.field("settingsProviderConverterData", &SettingsProviderConverter::settingsProviderConverterData);
}

const eng::ui::SpriteSet* TMPSpriteAssets::GetSpriteAsset(ControlType type) const {
  switch (type) {
    case ControlType::KeyboardMouse: return keyboardMouseSpriteAsset.get();
    case ControlType::Xbox:
    case ControlType::Other: return xboxSpriteAsset.get();
    case ControlType::PlayStation: return playstationSpriteAsset.get();
    case ControlType::Mobile: return nullptr;
  }
  // Reached only by a value outside the listed kinds, which an enum with a fixed integer type can
  // hold.
  return nullptr;
}

// The returned pointer belongs to connection_ and may dangle after a later call replaces or resets
// it, so use it at once and don't store it. Copies of this struct share the connection until one
// of them makes its own.
eng::Connection<std::string>* InputBindingConnectionData::Connection() const {
  eng::InputActionAsset* asset = inputActions.get() ? inputActions.get() : eng::gameActions();
  eng::InputAction* a = asset && !action.empty() ? asset->find(action) : nullptr;
  if (!a || bindingIndex >= a->bindingCount()) {
    // Dropped so that no connection to an action or binding that can't be found any more is kept.
    connection_.reset();
    return nullptr;
  }
  // The actions can be rebuilt (a new test world, a reloaded asset): a connection to another action is
  // replaced.
  if (!connection_ || connection_->action() != a || connection_->bindingIndex() != bindingIndex)
    connection_ = std::make_shared<eng::InputBindingConnection>(*a, bindingIndex);
  return connection_.get();
}

eng::Connection<std::string>* SettingsProviderConverterData::GetBindingConnection(ControlType type) const {
  switch (type) {
    case ControlType::Xbox:
    case ControlType::PlayStation: return inputBindingGamepad.Connection();
    default: return inputBindingKeyboardMouse.Connection();
  }
}

const SettingsProviderConverterData* SettingsProviderConverter::GetData(std::string_view actionName) const {
  for (const SettingsProviderConverterData& d : settingsProviderConverterData)
    if (d.inputActionName == actionName) return &d;
  return nullptr;
}

// "<Gamepad>/buttonSouth" becomes "buttonSouth", while "<Mouse>/leftButton" stays whole.
std::string GlyphSpriteName(std::string_view controlPath) {
  std::string name(controlPath);
  for (std::string_view prefix : {std::string_view("<Gamepad>/"), std::string_view("<Keyboard>/")}) {
    // The search resumes at the same index because erasing moves the rest of the string into that
    // place.
    for (std::size_t at = name.find(prefix); at != std::string::npos; at = name.find(prefix, at))
      name.erase(at, prefix.size());
  }
  return name;
}

std::string GlyphSpriteTag(std::string_view spriteName) {
  if (!eng::ui::isSafeSpriteName(spriteName)) return {};
  return "<sprite name=\"" + std::string(spriteName) + "\"/>";
}

Glyph ResolveGlyph(const TMPSpriteAssets* sprites, const SettingsProviderConverter* converter,
                   std::string_view actionName, ControlType type) {
  Glyph g;
  // Set before the binding is looked up, so the caller gets the control type's set even when the
  // text ends up as the bracketed name.
  g.spriteSet = sprites ? sprites->GetSpriteAsset(type) : nullptr;
  const SettingsProviderConverterData* data = converter ? converter->GetData(actionName) : nullptr;
  eng::Connection<std::string>* connection = data ? data->GetBindingConnection(type) : nullptr;
  if (connection && g.spriteSet) {
    const std::string name = GlyphSpriteName(connection->get());
    std::string tag = GlyphSpriteTag(name);
    // A non-empty tag proves only that the name's characters are allowed; the lookup proves that
    // the set has such a picture.
    if (!tag.empty() && g.spriteSet->find(name)) {
      g.text = std::move(tag);
      g.isSprite = true;
      return g;
    }
    // An empty name also gives an empty tag, but it only means the binding has no path, so it
    // falls back without a warning. The key is built from the sprite name, not the action, so two
    // actions sharing a path share one key.
    if (tag.empty() && !name.empty())
      eng::log::warnOnce("glyph-unsafe:" + name, "Input glyphs: the binding of \"{0}\" is not a safe sprite name; "
                         "the prompt shows the action's name", actionName);
  }
  // Escaped because the prompt is read as rich text, where markup characters in an action name
  // would otherwise act as tags.
  g.text = "[" + eng::escapeRichText(actionName) + "]";
  return g;
}

}  // namespace holdout
