#pragma once
// Small components that menu buttons and labels bind: opening a web page, the version label, the debug
// panel and its read-out, and the hook a platform presence service would hear round starts through.
// Quitting is the menus' CloseApplication (frontend/ui_menu.hpp).
#include <string>
#include <string_view>

#include "core/gameplay_events.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"

namespace eng {
class Registry;
}
namespace eng::ui {
class Text;
}

namespace holdout {

class OpenURL : public eng::Component {
 public:
  std::string url;
  // Only http and https addresses with a host open, in the system browser, never through a shell;
  // anything else is refused with a log line.
  void OpenURLMethod(const std::string& address);
  void OpenURLMethod() { OpenURLMethod(url); }
  static bool IsOpenable(std::string_view address);
  static void describe(eng::Fields<OpenURL>& f);
};

class VersionTextSetter : public eng::Component {
 public:
  eng::Ref<eng::ui::Text> text;
  // The game's name, its version and the platform it runs on: "Holdout v0.1.0 (Linux)".
  static std::string Label(std::string_view version, std::string_view platform);
  static std::string_view Platform();
  void start() override;
  static void describe(eng::Fields<VersionTextSetter>& f);
};

class VKLDebugUI : public eng::Component {
 public:
  eng::Ref<eng::GameObject> debugUI;
  std::string toggleKey = "<Keyboard>/f2";   // a control path; F3 and F12 belong to the run loop

  void ToggleDebugUI();
  bool IsVisible() const { return isVisible; }
  void start() override;
  void update() override;
  static void describe(eng::Fields<VKLDebugUI>& f);

 private:
  bool isVisible = false;
  bool keyWasDown_ = false;
};

// On the debug panel: frame time, round, zombies alive and the player's position, refreshed every frame
// while the panel shows.
class VKLDebugReadout : public eng::Component {
 public:
  eng::Ref<eng::ui::Text> text;
  void update() override;
  const std::string& Readout() const { return readout_; }
  static void describe(eng::Fields<VKLDebugReadout>& f);

 private:
  std::string readout_;
};

class VKLRichPresenceUpdater : public eng::Component {
 public:
  void OnReady() {}
  void HandleRoundStart(WaveRoundStartInfo info);   // the round for a presence service; nothing here uses it
  void onEnable() override;
  void onDisable() override;
  static void describe(eng::Fields<VKLRichPresenceUpdater>&) {}
};

void registerAppUtilities(eng::Registry& reg);

}  // namespace holdout
