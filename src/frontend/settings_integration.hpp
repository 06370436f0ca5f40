#pragma once
// The game's side of the settings: the start-up initializer that creates every setting the game reads
// with its real default, checks what the preferences hold, applies it and keeps changes stored; the row
// binding that puts one setting on a widget; the row validator that hides rows of inactive settings; and
// the limits of the render-scale slider.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/input/subscription.hpp"
#include "engine/settings/builtin_connections.hpp"
#include "engine/settings/setting_row.hpp"
#include "engine/settings/settings_collection.hpp"

namespace eng::ui {
class Slider;
class Text;
}

namespace holdout {

struct VolumeSettingEntry {
  std::string settingId;
  eng::AssetRef<eng::MixerVolumeConnectionAsset> connection;
  static void describe(eng::Fields<VolumeSettingEntry>& f);
};

class VKLSettingsInitializer : public eng::Component {
 public:
  static constexpr const char* kMobileControls = "enableMobileControls";
  static constexpr const char* kUsername = "username";

  // Optional: a provider to hand the collection to, for rows that ask it.
  eng::Ref<eng::SettingsProvider> settingsProvider;
  std::vector<VolumeSettingEntry> volumes;
  eng::AssetRef<eng::RenderScaleConnectionAsset> renderScaleConnection;
  eng::AssetRef<eng::UpscalingConnectionAsset> upscalingConnection;
  eng::AssetRef<eng::DisplayConnectionAsset> resolutionConnection, refreshRateConnection, vSyncConnection,
      fullscreenConnection;
  // Whose bindings 0 (keyboard and mouse) and 1 (gamepad) can be rebound; empty means the game's actions.
  std::vector<eng::AssetRef<eng::InputActionAsset>> rebindableActions;

  eng::SettingsCollection* Collection() const { return collection_.get(); }
  // The id of the rebinding setting of an action's binding: "binding/<action>/<index>".
  static std::string BindingSettingId(std::string_view action, int bindingIndex);

  void awake() override;
  void start() override;
  void lateUpdate() override;
  void onDestroy() override;

  static void describe(eng::Fields<VKLSettingsInitializer>& f);

 private:
  void createSettings();
  void onSettingChanged(const eng::Setting&);
  std::unique_ptr<eng::SettingsCollection> collection_;
  bool dirty_ = false;
};

// The settings a widget on this object shows and edits: a toggle (bool), a slider (number), a dropdown
// (option), a text field (text) or a button that, pressed, takes the next key or gamepad button as the
// binding (its child text shows the binding).
class VKLSettingRow : public eng::SettingRow {
 public:
  eng::Ref<eng::ui::Text> valueText;   // shows a binding; none: the first text under the row
  void start() override;
  void onDestroy() override;
  static void describe(eng::Fields<VKLSettingRow>& f);

  // Rebinding rows: waiting for the control to bind.
  bool IsListening() const { return listening_.active(); }
  void StartListening();

 private:
  eng::Setting* setting() const;
  void showValue(const eng::Setting&);
  void onToggle(bool on);
  void onSlider(float v);
  void onDropdown(int index);
  void onText(const std::string& text);
  eng::SettingsCollection* bound_ = nullptr;
  eng::Subscription listening_;
  bool showing_ = false;
};

// Hides its row when the row's setting is missing or inactive.
class VKLSettingValidator : public eng::Component {
 public:
  void start() override;

 private:
  eng::Ref<eng::SettingRow> settingResolver;
};

class LimitResSlider : public eng::Component {
 public:
  eng::Ref<eng::ui::Slider> slider;
  float minResolution = 0.1f;
  float maxResolution = 1.f;
  void start() override;
  static void describe(eng::Fields<LimitResSlider>& f);
};

// The collection rows and readers use: the live initializer's, else the engine's global one.
eng::SettingsCollection* GameSettings();

}  // namespace holdout
