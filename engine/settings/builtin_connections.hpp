#pragma once
// The connections the engine ships: mixer volumes, render quality and the display mode. Each asset builds
// its connection on first use; scene and data files name them by the asset types registered in
// registerSettingsConnections ("MixerVolumeConnection", "RenderScaleConnection", "UpscalingConnection",
// "DisplayConnection").
#include <string>
#include <vector>

#include "engine/core/fields_fwd.hpp"
#include "engine/render/render_types.hpp"
#include "engine/settings/connection.hpp"

namespace eng {

class Registry;

// A linear volume in [0, 1] on a mixer parameter in dB: 20 * log10(volume), where 0 (or less) is the
// mixer's silence floor of -80 dB. Reads back 10^(dB / 20), or 0.25 when the parameter does not exist, and
// reports changes made to the parameter elsewhere.
class MixerVolumeConnection : public Connection<float> {
 public:
  static constexpr float kMissingVolume = 0.25f;
  explicit MixerVolumeConnection(std::string parameterName);
  ~MixerVolumeConnection() override;
  MixerVolumeConnection(const MixerVolumeConnection&) = delete;
  MixerVolumeConnection& operator=(const MixerVolumeConnection&) = delete;

  float get() override;
  void set(float volume) override;
  const std::string& parameterName() const { return name_; }

 private:
  void onParameterChanged(std::string name, float dB);
  std::string name_;
};

class MixerVolumeConnectionAsset : public ConnectionAsset {
 public:
  std::string exposedParameterName;
  static void describe(Fields<MixerVolumeConnectionAsset>& f);

 protected:
  std::shared_ptr<ConnectionBase> makeConnection() override;
};

// renderer::setRenderScale (0.1 to 1).
class RenderScaleConnection : public Connection<float> {
 public:
  float get() override;
  void set(float scale) override;
};

class RenderScaleConnectionAsset : public ConnectionAsset {
 protected:
  std::shared_ptr<ConnectionBase> makeConnection() override;
};

// The upscaling filter as an option index: 0 "Auto", 1 "Bilinear", 2 "Nearest-Neighbor", 3 "FSR 1.0",
// 4 "STP (RECOMMENDED)". An index out of range logs a warning and selects Auto.
class UpscalingConnection : public Connection<int> {
 public:
  static constexpr int kLabelCount = 5;
  int get() override;
  void set(int index) override;
  const std::vector<std::string>& optionLabels();
  // Replacing the labels takes exactly five; anything else is refused with a log line.
  bool setOptionLabels(std::vector<std::string> labels);
  void refreshOptionLabels();
  static std::vector<std::string> defaultLabels();

 private:
  std::vector<std::string> labels_;
};

class UpscalingConnectionAsset : public ConnectionAsset {
 protected:
  std::shared_ptr<ConnectionBase> makeConnection() override;
};

// One property of renderer::display(). Resolution and refresh rate are option indices into the distinct
// values of renderer::displayModes() (see resolutionLabels / refreshRateLabels); vSync and fullscreen are
// bools. A set changes that property only and calls renderer::setDisplay.
enum class DisplayProperty { Resolution, RefreshRate, VSync, Fullscreen };

namespace display {
std::vector<ivec2> resolutions();          // distinct, ascending by area
std::vector<int> refreshRates();           // distinct, ascending
std::vector<std::string> resolutionLabels();   // "1280 x 720"
std::vector<std::string> refreshRateLabels();  // "60 Hz"
}  // namespace display

class DisplayOptionConnection : public Connection<int> {
 public:
  explicit DisplayOptionConnection(DisplayProperty p);   // Resolution or RefreshRate
  int get() override;   // the current value's index; -1 when the current value is not in the list
  void set(int index) override;

 private:
  DisplayProperty property_;
};

class DisplayFlagConnection : public Connection<bool> {
 public:
  explicit DisplayFlagConnection(DisplayProperty p);     // VSync or Fullscreen
  bool get() override;
  void set(bool on) override;

 private:
  DisplayProperty property_;
};

class DisplayConnectionAsset : public ConnectionAsset {
 public:
  DisplayProperty property = DisplayProperty::Resolution;
  static void describe(Fields<DisplayConnectionAsset>& f);

 protected:
  std::shared_ptr<ConnectionBase> makeConnection() override;
};

// Registers the connection asset types above and the DisplayProperty enum.
void registerSettingsConnections(Registry&);

}  // namespace eng
