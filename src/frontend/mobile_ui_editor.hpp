#pragma once
// The touch HUD's layout: each movable control (MobileUIElement) can be dragged, scaled and faded in the
// layout screen, and the layout component (MobileUIEditor) saves all of them as one JSON text under
// "UIElementsData" in the preferences, applies the saved layout wherever it is enabled (the layout screen
// and the in-game HUD), and shows or hides the touch HUD, claiming the touch list, from the setting
// "enableMobileControls". The pause button always stays shown.
//
// The saved text is data to check: one that does not parse keeps the authored layout (with a warning),
// an entry with a missing, mistyped or non-finite value is dropped, and sizes and alphas too small to use
// are raised (scale to 0.5, opacity to 0.1).
#include <string>
#include <vector>

#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/ui/events.hpp"

namespace eng {
class SettingsProvider;
class Setting;
template <class T> class TypedSetting;
}
namespace eng::ui {
class Image;
class Slider;
}

namespace holdout {

class MobileUIEditor;

class MobileUIElement : public eng::Component,
                        public eng::ui::IDrag,
                        public eng::ui::ISelect,
                        public eng::ui::IPointerDown {
 public:
  std::string id;
  float scale = 1.f;
  float opacity = 1.f;
  eng::Ref<eng::ui::Image> buttonIcon;
  bool isDraggable = true;
  eng::vec3 startPos{0.f};
  float startScale = 0.f;
  float startOpacity = 0.f;
  eng::Ref<MobileUIEditor> mobileUIEditor;   // key "MobileUIEditor"

  // Scale and opacity onto the transform and the icon.
  void applyScale(float s);
  void applyOpacity(float a);

  void awake() override;
  void onDrag(const eng::ui::PointerEvent& e) override;
  void onSelect(const eng::ui::UiEvent&) override;
  void onPointerDown(const eng::ui::PointerEvent&) override;
  static void describe(eng::Fields<MobileUIElement>& f);

 private:
  void select();
};

struct MobileUIElementData {
  std::string id;
  eng::vec3 position{0.f};
  float scale = 1.f;
  float opacity = 1.f;
};

struct MobileUIData {
  std::vector<MobileUIElementData> elements;
};

// The saved form: {"elements": [{"id", "position": {"x", "y", "z"}, "scale", "opacity"}, ...]}.
std::string WriteMobileUIData(const MobileUIData& data);
// False (with `error`) when the text is not that form at all; entries that are not usable are left out,
// each with a line in `dropped`.
bool ReadMobileUIData(const std::string& text, MobileUIData& out, std::string& error,
                      std::vector<std::string>& dropped);

class MobileUIEditor : public eng::Component {
 public:
  static constexpr const char* kLayoutKey = "UIElementsData";
  static constexpr const char* kMobileControls = "enableMobileControls";

  eng::Ref<eng::SettingsProvider> settingsProvider;   // none: the global settings
  std::vector<eng::Ref<MobileUIElement>> elements;
  eng::Ref<MobileUIElement> pauseElement;
  eng::Ref<eng::ui::Slider> scaleSlider;
  eng::Ref<eng::ui::Slider> opacitySlider;

  void Save();
  void Load();
  void ResetUI();
  void OnElementSelected(MobileUIElement* element);
  MobileUIElement* SelectedElement() const { return selectedElement.get(); }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  static void describe(eng::Fields<MobileUIEditor>& f);

 private:
  void SetMobileControlsVisible(bool visible);
  void OnScaleSliderChanged(float value);
  void OnOpacitySliderChanged(float value);
  void onSettingChanged(const eng::Setting& s);
  eng::Routine LoadAfterDelay();
  eng::TypedSetting<bool>* mobileSetting(bool create) const;

  eng::Ref<MobileUIElement> selectedElement;
  eng::TypedSetting<bool>* listenedSetting_ = nullptr;
  bool slidersHooked_ = false;
};

}  // namespace holdout
