/*
 * Connects settings to the mixer, the render scale, the upscaling filter and the display mode.
 * Each connection's get reads the live system instead of a cached value, and set writes to it, so
 * the renderer and mixer remain the source of truth. Option settings travel as indices, which
 * makes the order of the lists and labels here part of the contract. The asset classes build the
 * matching connection, and registerSettingsConnections makes them available to data files by name.
 */
#include "engine/settings/builtin_connections.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/mixer.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/text.hpp"
#include "engine/render/renderer.hpp"

namespace eng {

// ---- mixer volume ----

MixerVolumeConnection::MixerVolumeConnection(std::string parameterName) : name_(std::move(parameterName)) {
  // The subscription refers to this object, so the destructor has to remove it with the same
  // member function.
  mixer::parameterChanged.subscribe(*this, &MixerVolumeConnection::onParameterChanged);
}

MixerVolumeConnection::~MixerVolumeConnection() {
  mixer::parameterChanged.unsubscribe(*this, &MixerVolumeConnection::onParameterChanged);
}

// Converts dB back to linear: a parameter at -20 dB reads as 0.1, and at 0 dB as 1.
float MixerVolumeConnection::get() {
  const auto dB = mixer::getParameter(name_);
  return dB ? mixer::dbToLinear(*dB) : kMissingVolume;
}

// Not a number is refused before the conversion, so it never reaches the mixer. A volume of 0.5 is
// sent as about -6.02 dB.
void MixerVolumeConnection::set(float volume) {
  if (std::isnan(volume)) {
    log::warning("Settings: volume for '{0}' is not a number; ignored", name_);
    return;
  }
  // linearToDb gives 20 * log10(v), with 0 and below at the silence floor.
  mixer::setParameter(name_, mixer::linearToDb(volume));
}

void MixerVolumeConnection::onParameterChanged(std::string name, float dB) {
  // The event carries a parameter name, so changes to other parameters are filtered out here.
  // Listeners get linear volume, the same unit get returns.
  if (name == name_) changed.raise(mixer::dbToLinear(dB));
}

void MixerVolumeConnectionAsset::describe(Fields<MixerVolumeConnectionAsset>& f) {
  f.field("exposedParameterName", &MixerVolumeConnectionAsset::exposedParameterName);
}

std::shared_ptr<ConnectionBase> MixerVolumeConnectionAsset::makeConnection() {
  if (exposedParameterName.empty()) {
    log::warning("Settings: mixer volume connection '{0}' names no parameter", assetId());
    // A null result is not remembered: the owning asset tries again, and warns again, at the next
    // request.
    return nullptr;
  }
  return std::make_shared<MixerVolumeConnection>(exposedParameterName);
}

// ---- render scale ----

float RenderScaleConnection::get() { return renderer::renderScale(); }

void RenderScaleConnection::set(float scale) {
  renderer::setRenderScale(scale);
  // Read back because the renderer may not accept the value as given. Setting 2 with an upper
  // limit of 1 raises changed with 1; a value taken unchanged raises nothing.
  const float applied = renderer::renderScale();
  if (applied != scale) changed.raise(applied);   // clamped: the setting shows what is in use
}

std::shared_ptr<ConnectionBase> RenderScaleConnectionAsset::makeConnection() {
  return std::make_shared<RenderScaleConnection>();
}

// ---- upscaling filter ----

std::vector<std::string> UpscalingConnection::defaultLabels() {
  // The order must match the indices used by get and set below.
  return {"Auto", "Bilinear", "Nearest-Neighbor", "FSR 1.0", "STP (RECOMMENDED)"};
}

// Outside the universal pipeline this reads 0 (Auto), and set does nothing and raises nothing.
int UpscalingConnection::get() {
  if (!renderer::isUniversalPipeline()) return 0;
  switch (renderer::upscaling()) {
    case Upscaling::Auto: return 0;
    case Upscaling::Linear: return 1;
    case Upscaling::Point: return 2;
    case Upscaling::Fsr1: return 3;
    case Upscaling::Stp: return 4;
  }
  return 0;
}

void UpscalingConnection::set(int index) {
  if (!renderer::isUniversalPipeline()) return;
  // The inverse of the switch in get; change both together, along with defaultLabels and
  // kLabelCount.
  static constexpr Upscaling kByIndex[kLabelCount] = {Upscaling::Auto, Upscaling::Linear, Upscaling::Point,
                                                      Upscaling::Fsr1, Upscaling::Stp};
  int applied = index;
  if (index < 0 || index >= kLabelCount) {
    log::warning("Index out of range. Falling back to default upscaling filter.");
    // Index 7, for example, selects Auto and raises changed with 0.
    applied = 0;
  }
  renderer::setUpscaling(kByIndex[applied]);
  // Report what is in use, so a setting fed an odd index shows Auto rather than keeping the bad index.
  changed.raise(applied);
}

// Filled with the defaults on first use. The reference is to the member, so its contents change
// when the labels are replaced or refreshed.
const std::vector<std::string>& UpscalingConnection::optionLabels() {
  if (labels_.empty()) labels_ = defaultLabels();
  return labels_;
}

bool UpscalingConnection::setOptionLabels(std::vector<std::string> labels) {
  if (labels.size() != static_cast<std::size_t>(kLabelCount)) {
    log::error(
        "Invalid new labels. Need to be five (Auto, Bilinear, Nearest-Neighbor, FidelityFX Super Resolution "
        "1.0, Spatial-Temporal Post-Processing).");
    // The previous labels stay in place on refusal.
    return false;
  }
  labels_ = std::move(labels);
  return true;
}

// Drops custom labels too, since an empty list is refilled from the defaults.
void UpscalingConnection::refreshOptionLabels() {
  labels_.clear();
  optionLabels();
}

std::shared_ptr<ConnectionBase> UpscalingConnectionAsset::makeConnection() {
  return std::make_shared<UpscalingConnection>();
}

// ---- display ----

namespace display {

// Display modes can repeat a resolution at several refresh rates, so duplicates are removed first.
// Equal areas are ordered by width: 1440 x 1000 and 1600 x 900 both cover 1,440,000 pixels, and
// the narrower comes first.
std::vector<ivec2> resolutions() {
  std::vector<ivec2> out;
  for (const DisplayMode& m : renderer::displayModes())
    if (std::find(out.begin(), out.end(), m.resolution) == out.end()) out.push_back(m.resolution);
  std::stable_sort(out.begin(), out.end(), [](ivec2 a, ivec2 b) {
    // Widened before multiplying so that large sizes cannot overflow int.
    const long long aa = static_cast<long long>(a.x) * a.y, bb = static_cast<long long>(b.x) * b.y;
    return aa != bb ? aa < bb : a.x < b.x;
  });
  return out;
}

std::vector<int> refreshRates() {
  std::vector<int> out;
  for (const DisplayMode& m : renderer::displayModes())
    if (std::find(out.begin(), out.end(), m.refreshRate) == out.end()) out.push_back(m.refreshRate);
  std::sort(out.begin(), out.end());
  return out;
}

// Built from resolutions() in the same order, so a label's index is also the index
// DisplayOptionConnection takes.
std::vector<std::string> resolutionLabels() {
  std::vector<std::string> out;
  for (ivec2 r : resolutions()) out.push_back(format("{0} x {1}", r.x, r.y));
  return out;
}

std::vector<std::string> refreshRateLabels() {
  std::vector<std::string> out;
  for (int hz : refreshRates()) out.push_back(format("{0} Hz", hz));
  return out;
}

}  // namespace display

DisplayOptionConnection::DisplayOptionConnection(DisplayProperty p) : property_(p) {}

// The list is rebuilt on each call, so an index is only meaningful against the current set of
// display modes.
int DisplayOptionConnection::get() {
  const DisplayMode cur = renderer::display();
  if (property_ == DisplayProperty::Resolution) {
    const auto list = display::resolutions();
    const auto it = std::find(list.begin(), list.end(), cur.resolution);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
  }
  const auto list = display::refreshRates();
  const auto it = std::find(list.begin(), list.end(), cur.refreshRate);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void DisplayOptionConnection::set(int index) {
  // Starts from the current mode so the other properties carry over. With resolutions 1280 x 720
  // and 1920 x 1080, index 1 changes 1280 x 720 at 60 Hz to 1920 x 1080 at 60 Hz.
  DisplayMode mode = renderer::display();
  if (property_ == DisplayProperty::Resolution) {
    const auto list = display::resolutions();
    if (index < 0 || index >= static_cast<int>(list.size())) {
      log::warning("Settings: resolution index {0} is out of range (0 to {1}); keeping the current one", index,
                   static_cast<int>(list.size()) - 1);
      return;
    }
    mode.resolution = list[static_cast<std::size_t>(index)];
  } else {
    const auto list = display::refreshRates();
    if (index < 0 || index >= static_cast<int>(list.size())) {
      log::warning("Settings: refresh rate index {0} is out of range (0 to {1}); keeping the current one", index,
                   static_cast<int>(list.size()) - 1);
      return;
    }
    mode.refreshRate = list[static_cast<std::size_t>(index)];
  }
  renderer::setDisplay(mode);
}

DisplayFlagConnection::DisplayFlagConnection(DisplayProperty p) : property_(p) {}

bool DisplayFlagConnection::get() {
  const DisplayMode cur = renderer::display();
  // Any property other than VSync is treated as fullscreen; makeConnection passes only those two.
  return property_ == DisplayProperty::VSync ? cur.vSync : cur.fullscreen;
}

void DisplayFlagConnection::set(bool on) {
  DisplayMode mode = renderer::display();
  (property_ == DisplayProperty::VSync ? mode.vSync : mode.fullscreen) = on;
  renderer::setDisplay(mode);
}

void DisplayConnectionAsset::describe(Fields<DisplayConnectionAsset>& f) {
  f.field("property", &DisplayConnectionAsset::property);
}

// The property decides the value type: list choices give an int connection, switches a bool one. A
// setting asking connectionAs for the other type gets null.
std::shared_ptr<ConnectionBase> DisplayConnectionAsset::makeConnection() {
  switch (property) {
    case DisplayProperty::Resolution:
    case DisplayProperty::RefreshRate: return std::make_shared<DisplayOptionConnection>(property);
    case DisplayProperty::VSync:
    case DisplayProperty::Fullscreen: return std::make_shared<DisplayFlagConnection>(property);
  }
  // Reached only when property holds a value outside the enum.
  return nullptr;
}

void registerSettingsConnections(Registry& reg) {
  // These strings are the spellings data files use, so renaming one breaks files that contain it.
  reg.enumType<DisplayProperty>({{"Resolution", DisplayProperty::Resolution},
                                 {"RefreshRate", DisplayProperty::RefreshRate},
                                 {"VSync", DisplayProperty::VSync},
                                 {"Fullscreen", DisplayProperty::Fullscreen}});
  reg.asset<MixerVolumeConnectionAsset>("MixerVolumeConnection");
  reg.asset<RenderScaleConnectionAsset>("RenderScaleConnection");
  reg.asset<UpscalingConnectionAsset>("UpscalingConnection");
  reg.asset<DisplayConnectionAsset>("DisplayConnection");
}

}  // namespace eng
