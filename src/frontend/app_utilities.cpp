/*
 * Checks and opens links, builds the version label, toggles a debug panel and fills its read-out
 * with live figures. Both ways of opening a link pass through one address check before the engine
 * gets it. The panel's state lives in a flag that is pushed to the bound object, at start and on
 * each toggle. The read-out looks up the wave system and the player every frame, so it also works
 * in scenes that have neither.
 */
#include "frontend/app_utilities.hpp"

#include "ai/ai_wave_system.hpp"
#include "engine/core/app.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/text.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/graphic.hpp"
#include "player/player.hpp"
#include "player/player_manager.hpp"

namespace holdout {

// ---- OpenURL ----

void OpenURL::describe(eng::Fields<OpenURL>& f) { f.field("url", &OpenURL::url); }

bool OpenURL::IsOpenable(std::string_view address) {
  std::string_view rest;
  // Eight characters cover the longer prefix, and substr clamps on a shorter address, so an empty
  // or short one simply fails both tests.
  const std::string lower = eng::toLower(address.substr(0, 8));
  if (lower.starts_with("https://")) rest = address.substr(8);
  else if (lower.starts_with("http://")) rest = address.substr(7);
  else return false;
  // Without a path, query or fragment, end is npos and the whole rest counts as the host.
  const std::size_t end = rest.find_first_of("/?#");
  const std::string_view host = rest.substr(0, end);
  // An @ before the first slash marks user info, which can disguise the real host, so it is
  // refused; one later in the path passes.
  if (host.empty() || host.find('@') != std::string_view::npos) return false;
  for (char c : address) {
    // Where char is signed, bytes from 0x80 up would be negative and fall under the 0x20 test; the
    // cast lets them pass while spaces, control characters and DEL are refused.
    const auto b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b == 0x7F) return false;
  }
  return true;
}

void OpenURL::OpenURLMethod(const std::string& address) {
  if (!IsOpenable(address)) {
    eng::log::warning("OpenURL on '{0}': refused \"{1}\" (only http and https addresses with a host open)",
                      gameObject().path(), eng::sanitizeName(address, 200));
    return;
  }
  eng::app::openUrl(address);
}

// ---- VersionTextSetter ----

void VersionTextSetter::describe(eng::Fields<VersionTextSetter>& f) { f.field("text", &VersionTextSetter::text); }

std::string VersionTextSetter::Label(std::string_view version, std::string_view platform) {
  return "Holdout v" + std::string(version) + " (" + std::string(platform) + ")";
}

// Android is tested first because its compilers define __linux__ as well.
std::string_view VersionTextSetter::Platform() {
#if defined(__ANDROID__)
  return "Android";
#elif defined(__linux__)
  return "Linux";
#elif defined(_WIN32)
  return "Windows";
#elif defined(__APPLE__)
  return "macOS";
#else
  return "Unknown";
#endif
}

void VersionTextSetter::start() {
  if (eng::ui::Text* t = text.get()) t->setText(Label(eng::app::version(), Platform()));
}

// ---- VKLDebugUI ----

void VKLDebugUI::describe(eng::Fields<VKLDebugUI>& f) {
  f.field("debugUI", &VKLDebugUI::debugUI);
  f.field("toggleKey", &VKLDebugUI::toggleKey);
}

// Applies the flag whatever active state the scene saved for the panel.
void VKLDebugUI::start() {
  if (eng::GameObject* panel = debugUI.get()) panel->setActive(isVisible);
}

void VKLDebugUI::ToggleDebugUI() {
  isVisible = !isVisible;
  if (eng::GameObject* panel = debugUI.get()) panel->setActive(isVisible);
}

void VKLDebugUI::update() {
  if (toggleKey.empty()) return;
  const bool down = eng::input::controlValue(toggleKey) > 0.5f;
  // Toggles only on the frame the control rises past half: readings of 0, 1, 1, 0, 1 toggle twice,
  // not three times.
  if (down && !keyWasDown_) ToggleDebugUI();
  keyWasDown_ = down;
}

// ---- VKLDebugReadout ----

void VKLDebugReadout::describe(eng::Fields<VKLDebugReadout>& f) { f.field("text", &VKLDebugReadout::text); }

void VKLDebugReadout::update() {
  // Unscaled, so a slowed or stopped game clock does not distort the figure; 0.02 s gives 20 ms.
  const float ms = eng::time::unscaledDt() * 1000.f;
  std::string s = eng::format("Frame: {0} ms\n", ms);
  if (AIWaveSystem* director = eng::findFirst<AIWaveSystem>()) {
    // The round is shown one above the counter: a counter of 4 reads as round 5.
    s += eng::format("Round: {0}\nZombies alive: {1}\n", director->GetCurrentWaveCounter() + 1,
                     director->GetAliveAICount());
  } else {
    s += "Round: -\nZombies alive: -\n";
  }
  const VKLPlayerManager* manager = VKLPlayerManager::Instance();
  if (const VKLPlayer* player = manager ? manager->GetPlayer() : nullptr) {
    const eng::vec3 p = player->transform().position();
    s += eng::format("Position: {0}, {1}, {2}\n", p.x, p.y, p.z);
  } else {
    s += "Position: -\n";
  }
  // Stored even when no label is bound, so Readout still returns the latest text.
  readout_ = std::move(s);
  if (eng::ui::Text* t = text.get()) t->setText(readout_);
}

// ---- VKLRichPresenceUpdater ----

void VKLRichPresenceUpdater::HandleRoundStart(WaveRoundStartInfo) {}

void VKLRichPresenceUpdater::onEnable() {
  VKLGameplayEvents::OnWaveSystemRoundStart.subscribe(*this, &VKLRichPresenceUpdater::HandleRoundStart);
}

void VKLRichPresenceUpdater::onDisable() {
  VKLGameplayEvents::OnWaveSystemRoundStart.unsubscribe(*this, &VKLRichPresenceUpdater::HandleRoundStart);
}

void registerAppUtilities(eng::Registry& reg) {
  reg.component<OpenURL>("OpenURL");
  reg.component<VersionTextSetter>("VersionTextSetter");
  reg.component<VKLDebugUI>("VKLDebugUI");
  reg.component<VKLDebugReadout>("VKLDebugReadout");
  reg.component<VKLRichPresenceUpdater>("VKLRichPresenceUpdater");
  // The cast picks the overload without arguments, which opens the url field; the bare name would
  // be ambiguous.
  reg.op<OpenURL>("OpenURLMethod", static_cast<void (OpenURL::*)()>(&OpenURL::OpenURLMethod));
  reg.op<VKLDebugUI>("ToggleDebugUI", &VKLDebugUI::ToggleDebugUI);
  reg.op<VKLRichPresenceUpdater>("OnReady", &VKLRichPresenceUpdater::OnReady);
}

}  // namespace holdout
