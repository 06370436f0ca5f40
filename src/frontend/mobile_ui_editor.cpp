/*
 * Lets touch controls be moved, resized and faded, and keeps the result as JSON in the
 * preferences. Pressing or selecting an element hands it to its editor, which puts the element's
 * values on the two sliders; slider changes then go back through applyScale and applyOpacity. Save
 * collects the elements, writes the text and makes the other enabled editors load it. Enabling an
 * editor applies the mobile-controls setting first and loads the layout shortly after. Elements
 * must have woken before a layout is applied, because awake records both the id used for matching
 * and the values ResetUI returns to.
 */
#include "frontend/mobile_ui_editor.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/prefs.hpp"
#include "engine/core/text.hpp"
#include "engine/input/touch.hpp"
#include "engine/settings/setting_row.hpp"
#include "engine/settings/settings_collection.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/ui.hpp"

namespace holdout {

namespace {

// Both floors are applied in Load alone; values from the sliders or from ResetUI pass through as
// they are.
constexpr float kMinScale = 0.5f;
constexpr float kMinOpacity = 0.1f;

// Every enabled layout component, so a save can re-apply the layout on the others.
std::vector<eng::Ref<MobileUIEditor>>& liveEditors() {
  // Allocated once and never deleted, so the list is still there for components torn down during
  // program exit. Each access first drops handles whose component is gone.
  static auto* list = new std::vector<eng::Ref<MobileUIEditor>>();
  std::erase_if(*list, [](const eng::Ref<MobileUIEditor>& r) { return !r; });
  return *list;
}

const char* trueFalse(bool b) { return b ? "True" : "False"; }

// A number that is finite as a float (a double beyond float range is not).
bool readFinite(const nlohmann::json& obj, const char* key, float& out) {
  // The contains test has to come before the indexing: operator[] on a const JSON object requires
  // the key to exist.
  if (!obj.is_object() || !obj.contains(key) || !obj[key].is_number()) return false;
  out = obj[key].get<float>();
  return std::isfinite(out);
}

// Raises a value below the floor to it; NaN goes to the floor too.
float atLeast(float v, float floor) { return v >= floor ? v : floor; }

}  // namespace

// ---------------- element ----------------

void MobileUIElement::describe(eng::Fields<MobileUIElement>& f) {
  f.field("id", &MobileUIElement::id);
  f.field("scale", &MobileUIElement::scale);
  f.field("opacity", &MobileUIElement::opacity).min(0).max(1);
  f.field("buttonIcon", &MobileUIElement::buttonIcon);
  f.field("isDraggable", &MobileUIElement::isDraggable);
  f.field("MobileUIEditor", &MobileUIElement::mobileUIEditor);
}

// The object's name replaces any id set through the fields, and Load matches saved entries by it.
// Renaming an object therefore orphans its saved entry, and of two elements with the same name in
// one editor only the first is found.
void MobileUIElement::awake() {
  // Taken at wake (these wake before the layout components) so a layout applied later is never
  // mistaken for the authored one.
  id = gameObject().name();
  startPos = transform().localPosition();
  // Reading x is enough for a uniform scale; applyScale writes one number to all three axes, so
  // differing authored axes are not brought back by a reset.
  startScale = transform().localScale().x;
  startOpacity = buttonIcon ? buttonIcon->color.a : 1.f;
  if (auto* own = getComponent<eng::ui::Image>()) buttonIcon = own;
}

// Save reads the scale field and not the transform, so a size set on the transform directly would
// not be saved.
void MobileUIElement::applyScale(float s) {
  scale = s;
  transform().setLocalScale(eng::vec3(s));
}

// The icon's whole colour is replaced by white with this alpha, so a tint does not survive the
// call. The field is updated even without an icon, and Save writes the field.
void MobileUIElement::applyOpacity(float a) {
  opacity = a;
  if (buttonIcon) buttonIcon->color = eng::Color{1.f, 1.f, 1.f, a};
}

void MobileUIElement::onDrag(const eng::ui::PointerEvent& e) {
  if (!isDraggable) return;
  // The delta is in screen pixels, the position in canvas units.
  auto* rt = getComponent<eng::ui::RectTransform>();
  const eng::ui::Canvas* canvas = rt ? rt->canvas() : nullptr;
  const float k = canvas ? canvas->scaleFactor() : 1.f;
  // The negated comparison also refuses NaN. A factor of zero would turn the delta into an
  // infinite or NaN position.
  if (!(k > 0.f) || !std::isfinite(k)) return;
  eng::vec3 p = transform().localPosition();
  // With a scale factor of 2, a drag of 30 pixels moves the element 15 canvas units.
  p.x += e.delta.x / k;
  p.y += e.delta.y / k;
  // Set before the corners are read, so the check below judges the dragged position and not the
  // previous one.
  transform().setLocalPosition(p);
  if (!rt) return;
  // Kept on the screen: its centre goes no further than the screen's edge.
  const auto corners = rt->worldCorners();
  const eng::vec2 centre = (corners[0] + corners[2]) * 0.5f;
  const eng::vec2 screen(eng::ui::screenSize());
  const eng::vec2 inside = glm::clamp(centre, eng::vec2(0.f), screen);
  if (inside == centre) return;
  // The overshoot is in pixels and is converted like the delta. On a screen 1920 wide with a
  // factor of 2, a centre at 1950 is clamped to 1920, so x changes by -30 / 2 = -15 units.
  p.x += (inside.x - centre.x) / k;
  p.y += (inside.y - centre.y) / k;
  transform().setLocalPosition(p);
}

// Reached from both selection and pointer-down. Running it twice for one element does no harm,
// since the editor just stores the reference and sets the sliders without notifying.
void MobileUIElement::select() {
  if (MobileUIEditor* editor = mobileUIEditor.get()) editor->OnElementSelected(this);
}

void MobileUIElement::onSelect(const eng::ui::UiEvent&) { select(); }
void MobileUIElement::onPointerDown(const eng::ui::PointerEvent&) { select(); }

// ---------------- saved form ----------------

std::string WriteMobileUIData(const MobileUIData& data) {
  // The ordered JSON type keeps keys in insertion order, so the text comes out in the order
  // written here.
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const MobileUIElementData& e : data.elements) {
    nlohmann::ordered_json pos;
    pos["x"] = e.position.x;
    pos["y"] = e.position.y;
    pos["z"] = e.position.z;
    nlohmann::ordered_json j;
    j["id"] = e.id;
    j["position"] = std::move(pos);
    // The library dumps a non-finite number as null, which ReadMobileUIData then rejects along
    // with its entry.
    j["scale"] = e.scale;
    j["opacity"] = e.opacity;
    list.push_back(std::move(j));
  }
  nlohmann::ordered_json doc;
  doc["elements"] = std::move(list);
  return doc.dump();
}

bool ReadMobileUIData(const std::string& text, MobileUIData& out, std::string& error,
                      std::vector<std::string>& dropped) {
  // Cleared first, so a failed read leaves no elements behind. In contrast, dropped is only
  // appended to, and error is written only on failure.
  out.elements.clear();
  // With exceptions turned off, malformed text gives a discarded value, tested next, instead of a
  // throw.
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    error = "it is not JSON";
    return false;
  }
  if (!doc.is_object() || !doc.contains("elements") || !doc["elements"].is_array()) {
    error = "it has no \"elements\" array";
    return false;
  }
  std::size_t index = 0;
  for (const nlohmann::json& j : doc["elements"]) {
    // Counted before the checks, so a message gives the position in the saved array. If the second
    // of three entries is bad, it is reported as entry 1 while entries 0 and 2 are kept.
    const std::size_t i = index++;
    MobileUIElementData e;
    // The chain stops at the first failed test and may leave e half filled; that is harmless
    // because e is local to this pass and is discarded.
    const bool ok = j.is_object() && j.contains("id") && j["id"].is_string() && j.contains("position") &&
                    readFinite(j["position"], "x", e.position.x) && readFinite(j["position"], "y", e.position.y) &&
                    readFinite(j["position"], "z", e.position.z) && readFinite(j, "scale", e.scale) &&
                    readFinite(j, "opacity", e.opacity);
    if (!ok) {
      dropped.push_back(eng::format("entry {0} lacks a finite id, position, scale or opacity", i));
      continue;
    }
    e.id = j["id"].get<std::string>();
    out.elements.push_back(std::move(e));
  }
  return true;
}

// ---------------- editor ----------------

void MobileUIEditor::describe(eng::Fields<MobileUIEditor>& f) {
  f.field("settingsProvider", &MobileUIEditor::settingsProvider);
  f.field("elements", &MobileUIEditor::elements);
  f.field("pauseElement", &MobileUIEditor::pauseElement);
  f.field("scaleSlider", &MobileUIEditor::scaleSlider);
  f.field("opacitySlider", &MobileUIEditor::opacitySlider);
}

// With create set, a missing setting is made with the value false. Without it the collection is
// only searched, and the result is null when the setting is absent or is not a bool.
eng::TypedSetting<bool>* MobileUIEditor::mobileSetting(bool create) const {
  eng::SettingsCollection* c = settingsProvider ? settingsProvider->collection() : eng::globalSettings();
  if (!c) return nullptr;
  if (create) return &c->getOrCreateBool(kMobileControls, false);
  return dynamic_cast<eng::TypedSetting<bool>*>(c->find(kMobileControls));
}

void MobileUIEditor::onEnable() {
  liveEditors().push_back(eng::Ref<MobileUIEditor>(this));
  eng::TypedSetting<bool>* setting = mobileSetting(true);
  const bool on = setting && setting->get();
  eng::log::info("<color=yellow>Mobile controls enabled: {0}</color>", trueFalse(on));
  if (setting) {
    setting->changed.subscribe(*this, &MobileUIEditor::onSettingChanged);
    listenedSetting_ = setting;
  }
  eng::log::info(on ? "<color=green>Mobile controls enabled</color>" : "<color=red>Mobile controls disabled</color>");
  SetMobileControlsVisible(on);
  eng::log::info("Mobile UI Editor enabled");
  startRoutine(LoadAfterDelay());
  // Both sliders must be present for either to be hooked; an editor without them still loads and
  // shows its layout.
  if (scaleSlider && opacitySlider) {
    scaleSlider->valueChanged.subscribe(*this, &MobileUIEditor::OnScaleSliderChanged);
    opacitySlider->valueChanged.subscribe(*this, &MobileUIEditor::OnOpacitySliderChanged);
    slidersHooked_ = true;
  }
}

void MobileUIEditor::onDisable() {
  std::erase(liveEditors(), eng::Ref<MobileUIEditor>(this));
  // The setting is looked up again and the remembered pointer is merely compared, never
  // dereferenced, so a setting that has since gone away is not touched.
  if (eng::TypedSetting<bool>* s = mobileSetting(false); s && s == listenedSetting_)
    s->changed.unsubscribe(*this, &MobileUIEditor::onSettingChanged);
  listenedSetting_ = nullptr;
  // Only this component's claim goes: another layout component (the HUD's under a layout screen) keeps
  // touch on.
  eng::touch::release(gameObject());
  eng::log::info("Mobile UI Editor disabled");
  if (slidersHooked_) {
    // Each slider is tested separately because either may have been destroyed since both were
    // hooked.
    if (scaleSlider) scaleSlider->valueChanged.unsubscribe(*this, &MobileUIEditor::OnScaleSliderChanged);
    if (opacitySlider) opacitySlider->valueChanged.unsubscribe(*this, &MobileUIEditor::OnOpacitySliderChanged);
    slidersHooked_ = false;
  }
}

void MobileUIEditor::onDestroy() {
  if (eng::SettingsCollection* c = eng::globalSettings()) {
    if (auto* s = dynamic_cast<eng::TypedSetting<bool>*>(c->find(kMobileControls)))
      s->changed.unsubscribe(*this, &MobileUIEditor::onSettingChanged);
  }
}

void MobileUIEditor::onSettingChanged(const eng::Setting& s) {
  if (const auto* b = dynamic_cast<const eng::TypedSetting<bool>*>(&s)) SetMobileControlsVisible(b->get());
}

// The wait uses real time, so the layout also arrives while game time is stopped, and Load runs
// after onEnable has finished.
eng::Routine MobileUIEditor::LoadAfterDelay() {
  co_await eng::realSeconds(0.01f);
  Load();
}

void MobileUIEditor::SetMobileControlsVisible(bool visible) {
  for (const auto& e : elements)
    if (e) e->gameObject().setActive(visible);
  if (pauseElement) pauseElement->gameObject().setActive(visible);
  if (visible) eng::touch::claim(gameObject());
  else eng::touch::release(gameObject());
  // Comes last so that it undoes the hiding above, even when the pause element is also listed in
  // elements.
  if (pauseElement) pauseElement->gameObject().setActive(true);
}

void MobileUIEditor::Save() {
  MobileUIData data;
  for (const auto& e : elements) {
    if (!e) continue;
    // Position comes from the transform because dragging changes nothing else; scale and opacity
    // come from the fields kept by the apply methods.
    data.elements.push_back({e->id, e->transform().localPosition(), e->scale, e->opacity});
  }
  eng::prefs().setString(kLayoutKey, WriteMobileUIData(data));
  eng::prefs().save();
  // Iterates over a copy, so a component joining or leaving the live list during a Load cannot
  // invalidate the loop. This editor is skipped, as it already shows what it saved.
  const std::vector<eng::Ref<MobileUIEditor>> others = liveEditors();
  for (const auto& other : others)
    if (other && other.get() != this) other->Load();
}

void MobileUIEditor::Load() {
  if (!eng::prefs().hasKey(kLayoutKey)) {
    eng::log::warning("No saved data found.");
    return;
  }
  MobileUIData data;
  std::string error;
  std::vector<std::string> dropped;
  if (!ReadMobileUIData(eng::prefs().getString(kLayoutKey), data, error, dropped)) {
    eng::log::warning("MobileUIEditor: the saved touch layout \"{0}\" is unreadable ({1}); keeping the authored "
                      "layout",
                      kLayoutKey, error);
    return;
  }
  for (const std::string& why : dropped)
    eng::log::warning("MobileUIEditor: the saved touch layout: {0}; that entry is ignored", why);
  // Elements without an entry keep their current state, and entries without an element are passed
  // over. If an id occurs twice in the saved list, the later entry wins.
  for (MobileUIElementData& entry : data.elements) {
    auto it = std::find_if(elements.begin(), elements.end(),
                           [&](const eng::Ref<MobileUIElement>& e) { return e && e->id == entry.id; });
    if (it == elements.end()) continue;
    MobileUIElement& el = **it;
    // A saved scale of 0.3 is applied as 0.5, and an opacity of 0.05 as 0.1; there is no upper
    // limit here.
    entry.scale = atLeast(entry.scale, kMinScale);
    entry.opacity = atLeast(entry.opacity, kMinOpacity);
    el.transform().setLocalPosition(entry.position);
    el.applyScale(entry.scale);
    el.applyOpacity(entry.opacity);
  }
}

// Changes what is on screen but not the preferences: the saved layout stays until Save is called,
// and a Load before that brings it back.
void MobileUIEditor::ResetUI() {
  for (const auto& ref : elements) {
    MobileUIElement* e = ref.get();
    if (!e) continue;
    e->transform().setLocalPosition(e->startPos);
    // The authored alpha is what shows and what a save then writes, so the layout stays as reset.
    e->applyScale(e->startScale);
    e->applyOpacity(e->startOpacity);
    if (e == selectedElement.get()) {
      if (scaleSlider) scaleSlider->setValue(e->startScale, false);
      if (opacitySlider) opacitySlider->setValue(e->startOpacity, false);
    }
  }
}

// Null clears the selection and leaves the sliders where they are; with nothing selected, the
// slider callbacks do nothing.
void MobileUIEditor::OnElementSelected(MobileUIElement* element) {
  selectedElement = eng::Ref<MobileUIElement>(element);
  if (!element) return;
  // Quietly: a slider's range would otherwise clamp the element's own value and write it back.
  if (scaleSlider) scaleSlider->setValue(element->scale, false);
  if (opacitySlider) opacitySlider->setValue(element->opacity, false);
}

void MobileUIEditor::OnScaleSliderChanged(float value) {
  if (MobileUIElement* e = selectedElement.get()) e->applyScale(value);
}

void MobileUIEditor::OnOpacitySliderChanged(float value) {
  if (MobileUIElement* e = selectedElement.get()) e->applyOpacity(value);
}

}  // namespace holdout
