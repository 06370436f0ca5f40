/*
 * Keeps settings, stored preferences and widgets in step. VKLSettingsInitializer owns the
 * collection: awake builds it, publishes it globally, loads the stored values and applies them;
 * after that a changed setting raises dirty_, which lateUpdate turns into a save. A VKLSettingRow
 * finds its setting in the global collection at start; a widget event writes the setting, whose
 * changed signal brings the value back through showValue. The collection must therefore be
 * published before rows start, and rows compare it with the one they bound to, because another
 * initializer replaces it.
 */
#include "frontend/settings_integration.hpp"

#include <algorithm>
#include <string_view>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/text.hpp"
#include "engine/input/action.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/services.hpp"
#include "engine/ui/ui.hpp"

namespace holdout {

namespace {

constexpr float kMaxSensitivity = 10.f;
// What the look reads when a sensitivity is missing.
constexpr float kDefaultSensitivity = 1.f;
constexpr const char* kSensitivities[] = {"lookSensitivity",       "aimSensitivity",       "lookSensitivityGamepad",
                                          "aimSensitivityGamepad", "lookSensitivityMobile", "aimSensitivityMobile"};
// Display settings change the window: they are pushed only when the player stored a choice.
constexpr std::string_view kDisplaySettings[] = {"resolution", "refreshRate", "vSync", "fullscreen"};

bool hasTouchscreen() {
  for (const eng::DeviceInfo& d : eng::input::devices())
    if (d.cls == eng::DeviceClass::Touchscreen) return true;
  return false;
}

// A missing asset leaves the setting unconnected: it still exists, loads and is saved with the
// rest.
template <class T, class A>
void connectTo(eng::TypedSetting<T>& s, A* asset) {
  if (asset) s.connect(*asset);
}

}  // namespace

eng::SettingsCollection* GameSettings() { return eng::globalSettings(); }

void VolumeSettingEntry::describe(eng::Fields<VolumeSettingEntry>& f) {
  f.field("settingId", &VolumeSettingEntry::settingId).nonEmpty();
  f.field("connection", &VolumeSettingEntry::connection);
}

void VKLSettingsInitializer::describe(eng::Fields<VKLSettingsInitializer>& f) {
  f.field("settingsProvider", &VKLSettingsInitializer::settingsProvider);
  f.field("volumes", &VKLSettingsInitializer::volumes);
  f.field("renderScaleConnection", &VKLSettingsInitializer::renderScaleConnection);
  f.field("upscalingConnection", &VKLSettingsInitializer::upscalingConnection);
  f.field("resolutionConnection", &VKLSettingsInitializer::resolutionConnection);
  f.field("refreshRateConnection", &VKLSettingsInitializer::refreshRateConnection);
  f.field("vSyncConnection", &VKLSettingsInitializer::vSyncConnection);
  f.field("fullscreenConnection", &VKLSettingsInitializer::fullscreenConnection);
  f.field("rebindableActions", &VKLSettingsInitializer::rebindableActions);
}

std::string VKLSettingsInitializer::BindingSettingId(std::string_view action, int bindingIndex) {
  return eng::format("binding/{0}/{1}", action, bindingIndex);
}

void VKLSettingsInitializer::awake() {
  // Each level makes its own collection from the stored preferences, so nothing outlives the scene that
  // made it; the newest initializer is the one readers see.
  collection_ = std::make_unique<eng::SettingsCollection>();
  eng::setGlobalSettings(collection_.get());
  if (eng::SettingsProvider* p = settingsProvider.get()) p->setCollection(collection_.get());
  createSettings();
  // The settings must exist by now: createSettings gave them their ids, ranges and defaults, and a
  // default stands where nothing is stored.
  collection_->loadAll();
  for (const auto& s : collection_->settings()) {
    const bool display =
        std::find(std::begin(kDisplaySettings), std::end(kDisplaySettings), s->id()) != std::end(kDisplaySettings);
    // With no stored vSync the window keeps what it runs now, while renderScale is applied even at
    // its default.
    if (!display || eng::prefs().hasKey(s->prefsKey())) s->apply();
  }
  // Subscribed last, so that loading and applying do not count as changes to save.
  for (const auto& s : collection_->settings()) s->changed.subscribe(*this, &VKLSettingsInitializer::onSettingChanged);
}

void VKLSettingsInitializer::createSettings() {
  eng::SettingsCollection& c = *collection_;
  // Volumes are linear in [0, 1]: below 0.0001 the mixer's connection sends its silence floor of -80 dB,
  // so 0 is mute, shown and stored as 0, and the floor reads back as 0.
  for (const VolumeSettingEntry& v : volumes) {
    auto& s = c.getOrCreateFloat(v.settingId, 1.f, 0.f, 1.f);
    connectTo(s, v.connection.get());
  }
  connectTo(c.getOrCreateFloat("renderScale", 1.f, 0.1f, 1.f), renderScaleConnection.get());
  connectTo(c.getOrCreateOption("upscalingFilter", 0, eng::UpscalingConnection::defaultLabels()),
            upscalingConnection.get());

  // Their defaults are what the display runs now.
  auto option = [&](const char* id, std::vector<std::string> labels, eng::DisplayConnectionAsset* asset) {
    // Without an asset or a connection the default is index 0, and a negative current index is
    // raised to 0.
    auto conn = asset ? asset->connectionAs<int>() : nullptr;
    const int current = conn ? conn->get() : 0;
    connectTo(c.getOrCreateOption(id, std::max(0, current), std::move(labels)), asset);
  };
  option("resolution", eng::display::resolutionLabels(), resolutionConnection.get());
  option("refreshRate", eng::display::refreshRateLabels(), refreshRateConnection.get());
  auto flag = [&](const char* id, eng::DisplayConnectionAsset* asset) {
    auto conn = asset ? asset->connectionAs<bool>() : nullptr;
    connectTo(c.getOrCreateBool(id, conn && conn->get()), asset);
  };
  flag("vSync", vSyncConnection.get());
  flag("fullscreen", fullscreenConnection.get());

  for (const char* id : kSensitivities) c.getOrCreateFloat(id, kDefaultSensitivity, 0.f, kMaxSensitivity);
  c.getOrCreateBool("gore", true);
  c.getOrCreateBool(kMobileControls, hasTouchscreen());
  c.getOrCreateString(kUsername, "VKL Player " + std::to_string(eng::random().rangeInclusive(0, 999)));

  std::vector<eng::InputActionAsset*> assets;
  for (const auto& a : rebindableActions)
    if (a.get()) assets.push_back(a.get());
  // The fallback depends on the list itself: one that holds just empty entries makes no binding
  // settings.
  if (rebindableActions.empty()) assets.push_back(eng::gameActions());
  for (eng::InputActionAsset* asset : assets) {
    if (!asset) continue;
    // An action with three bindings gets settings for 0 and 1 at most, and a composite binding
    // gets none. StartListening treats index 1 as the gamepad one, so the order of an action's
    // bindings matters.
    for (const auto& map : asset->maps())
      for (const auto& action : map->actions())
        for (int i = 0; i < std::min(action->bindingCount(), 2); ++i)
          if (!action->isComposite(i)) c.getOrCreateKeyBinding(BindingSettingId(action->name(), i), action.get(), i);
  }
}

void VKLSettingsInitializer::start() {
  // This is a desktop build: resolution, refresh rate, vSync and fullscreen stay active and shown. The touch
  // controls keep the player's stored choice; only a first run takes the default made above.
  eng::SettingsCollection& c = *collection_;
  // awake has already created this setting, so the call finds it and the default passed here goes
  // unused.
  c.getOrCreateBool(kMobileControls, hasTouchscreen()).apply();
  c.saveAll();
  dirty_ = false;
}

void VKLSettingsInitializer::onSettingChanged(const eng::Setting&) { dirty_ = true; }

void VKLSettingsInitializer::lateUpdate() {
  // One write a frame, however many rows a slider drag changed.
  if (!dirty_) return;
  // Cleared before saving, so a change raised during the save is written next frame rather than
  // lost.
  dirty_ = false;
  collection_->saveAll();
}

void VKLSettingsInitializer::onDestroy() {
  if (!collection_) return;
  // No later lateUpdate will write a pending change, so it is saved now, while the collection
  // still exists.
  if (dirty_) collection_->saveAll();
  for (const auto& s : collection_->settings()) s->changed.unsubscribe(*this, &VKLSettingsInitializer::onSettingChanged);
  // A newer initializer may already have published its own collection, which must stay in place.
  if (eng::globalSettings() == collection_.get()) eng::setGlobalSettings(nullptr);
  collection_.reset();
}

// ---- rows ----

void VKLSettingRow::describe(eng::Fields<VKLSettingRow>& f) {
  f.field("settingId", &VKLSettingRow::settingId).nonEmpty();
  f.field("valueText", &VKLSettingRow::valueText);
}

// Null once the collection this row bound to has been replaced or withdrawn, so the event handlers
// and onDestroy leave its settings alone. bound_ serves just for the comparison and is not
// followed, as the collection it points to may be freed by then.
eng::Setting* VKLSettingRow::setting() const {
  eng::SettingsCollection* c = GameSettings();
  return c && c == bound_ ? c->find(settingId) : nullptr;
}

void VKLSettingRow::start() {
  // Must come first: setting() answers null until bound_ matches the global collection.
  bound_ = GameSettings();
  eng::Setting* s = setting();
  if (!s) {
    eng::log::warning("VKLSettingRow: '{0}' shows the setting '{1}', which does not exist", path(), settingId);
    return;
  }
  eng::GameObject& g = gameObject();
  if (auto* t = g.getComponent<eng::ui::Toggle>()) t->onValueChanged.subscribe(*this, &VKLSettingRow::onToggle);
  if (auto* sl = g.getComponent<eng::ui::Slider>()) sl->valueChanged.subscribe(*this, &VKLSettingRow::onSlider);
  if (auto* d = g.getComponent<eng::ui::Dropdown>()) {
    // The labels go in before showValue selects an index among them.
    if (auto* o = dynamic_cast<eng::OptionSetting*>(s))
      d->setOptions(std::vector<std::string>(o->labels().begin(), o->labels().end()));
    d->valueChanged.subscribe(*this, &VKLSettingRow::onDropdown);
  }
  if (auto* f = g.getComponent<eng::ui::TextField>()) f->onEndEdit.subscribe(*this, &VKLSettingRow::onText);
  if (s->kind() == eng::SettingKind::KeyBinding)
    if (auto* b = g.getComponent<eng::ui::Button>()) {
      eng::Ref<VKLSettingRow> self(this);
      b->onClick.addListener(eng::Ref<eng::GameObject>(&g), [self] {
        if (VKLSettingRow* row = self.get()) row->StartListening();
      });
    }
  s->changed.subscribe(*this, &VKLSettingRow::showValue);
  showValue(*s);
}

void VKLSettingRow::onDestroy() {
  // Comes before the early return, so that a wait for a key press ends even when the setting has
  // gone.
  listening_.dispose();
  eng::Setting* s = setting();
  if (!s) return;
  s->changed.unsubscribe(*this, &VKLSettingRow::showValue);
  eng::GameObject& g = gameObject();
  if (auto* t = g.getComponent<eng::ui::Toggle>()) t->onValueChanged.unsubscribe(*this, &VKLSettingRow::onToggle);
  if (auto* sl = g.getComponent<eng::ui::Slider>()) sl->valueChanged.unsubscribe(*this, &VKLSettingRow::onSlider);
  if (auto* d = g.getComponent<eng::ui::Dropdown>()) d->valueChanged.unsubscribe(*this, &VKLSettingRow::onDropdown);
  if (auto* f = g.getComponent<eng::ui::TextField>()) f->onEndEdit.unsubscribe(*this, &VKLSettingRow::onText);
}

// The setting's type chooses the widget, not what the object carries: a slider on a row for a bool
// setting stays as it was. The key-binding case stands ahead of the text case, so a binding that
// also passes as a string setting reaches the label.
void VKLSettingRow::showValue(const eng::Setting& s) {
  // The widgets are set without notifying, so showing a value never writes it back.
  showing_ = true;
  eng::GameObject& g = gameObject();
  if (auto* b = dynamic_cast<const eng::TypedSetting<bool>*>(&s)) {
    if (auto* t = g.getComponent<eng::ui::Toggle>()) t->setIsOn(b->get(), false);
  } else if (auto* f = dynamic_cast<const eng::FloatSetting*>(&s)) {
    if (auto* sl = g.getComponent<eng::ui::Slider>()) sl->setValue(f->get(), false);
  } else if (auto* o = dynamic_cast<const eng::OptionSetting*>(&s)) {
    if (auto* d = g.getComponent<eng::ui::Dropdown>()) d->setValue(o->get(), false);
  } else if (auto* k = dynamic_cast<const eng::KeyBindingSetting*>(&s)) {
    eng::ui::Text* label = valueText.get();
    if (!label) label = g.getComponentInChildren<eng::ui::Text>();
    if (label) {
      // Off, so that characters in a control path which rich text would take for markup are shown
      // literally.
      label->richText = false;
      // Reads listening_ directly, so StartListening and its callback must change that before they
      // call showValue.
      label->setText(listening_.active() ? "..." : k->get());
    }
  } else if (auto* str = dynamic_cast<const eng::TypedSetting<std::string>*>(&s)) {
    if (auto* t = g.getComponent<eng::ui::TextField>()) t->setText(str->get(), false);
  }
  showing_ = false;
}

// Writes only when the setting really is a bool and the event did not arise inside showValue; the
// three handlers below follow the same pattern.
void VKLSettingRow::onToggle(bool on) {
  if (auto* b = dynamic_cast<eng::TypedSetting<bool>*>(setting()); b && !showing_) b->set(on);
}

void VKLSettingRow::onSlider(float v) {
  if (auto* f = dynamic_cast<eng::FloatSetting*>(setting()); f && !showing_) f->set(v);
}

void VKLSettingRow::onDropdown(int index) {
  if (auto* o = dynamic_cast<eng::OptionSetting*>(setting()); o && !showing_) o->set(index);
}

// The kind test keeps a text field from typing into a string-valued setting of another kind, such
// as a binding.
void VKLSettingRow::onText(const std::string& text) {
  if (auto* t = dynamic_cast<eng::TypedSetting<std::string>*>(setting());
      t && !showing_ && t->kind() == eng::SettingKind::String)
    t->set(text);
}

void VKLSettingRow::StartListening() {
  auto* k = dynamic_cast<eng::KeyBindingSetting*>(setting());
  if (!k) return;
  // Index 0 takes keyboard and mouse controls, index 1 gamepad ones.
  const bool gamepad = k->bindingIndex() == 1;
  // The row may be gone when the press comes, so the callback holds a checked reference and looks
  // the setting up again.
  eng::Ref<VKLSettingRow> self(this);
  listening_ = eng::input::onAnyButtonPress([self, gamepad](const eng::ControlInfo& control) {
    VKLSettingRow* row = self.get();
    if (!row) return;
    const bool isPad = control.device.cls == eng::DeviceClass::Gamepad;
    // The wrong device leaves the wait running: for index 0 a gamepad press is ignored and the
    // next key is still taken.
    if (isPad != gamepad) return;
    auto* setting = dynamic_cast<eng::KeyBindingSetting*>(row->setting());
    // Ended before set, whose changed signal runs showValue and would otherwise still show the
    // dots.
    row->listening_.dispose();
    if (!setting) return;
    setting->set(control.path);
    // Replaces the dots even if set raises no signal, as might happen for an unchanged path.
    row->showValue(*setting);
  });
  showValue(*k);
}

// ---- validator and slider limits ----

void VKLSettingValidator::start() {
  settingResolver = eng::Ref<eng::SettingRow>(getComponent<eng::SettingRow>());
  eng::SettingRow* row = settingResolver.get();
  // Without a row there is no id to check, and the object keeps its current state.
  if (!row) {
    eng::log::error("VKLSettingValidator: no SettingRow found on the scene object '{0}'", gameObject().path());
    return;
  }
  eng::SettingsCollection* c = GameSettings();
  gameObject().setActive(c && c->hasActive(row->settingId));
}

void LimitResSlider::describe(eng::Fields<LimitResSlider>& f) {
  f.field("slider", &LimitResSlider::slider);
  f.field("minResolution", &LimitResSlider::minResolution);
  f.field("maxResolution", &LimitResSlider::maxResolution);
}

void LimitResSlider::start() {
  // The default limits of 0.1 and 1 match the range createSettings gives renderScale; if one
  // changes, the other has to follow.
  if (eng::ui::Slider* s = slider.get()) s->setRange(minResolution, maxResolution);
}

}  // namespace holdout
