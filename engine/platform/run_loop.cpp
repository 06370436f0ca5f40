/*
 * Runs the game in an SDL window and supplies the paths and stop signals that go with it.
 * runWindowed sets up the window, the renderer surface and the input backend in that order, loops
 * over events and frames, and lets go of the window only after the other two have dropped it. The
 * signal handler and the loop share a single flag, which the loop polls.
 */
#include "engine/platform/run_loop.hpp"

#include <SDL.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "engine/core/app.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/debug_draw.hpp"
#include "engine/platform/sdl_input.hpp"
#include "engine/render/renderer.hpp"

namespace eng {

namespace {
// A handler may interrupt the program at any point, so it only stores a number of the type meant
// for this, and the loop does the real work.
volatile std::sig_atomic_t g_stopSignal = 0;
void onStopSignal(int sig) { g_stopSignal = sig; }
}  // namespace

void catchStopSignals() {
  // SDL would otherwise turn them into quit events, which only a windowed loop reads.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction action {};
  action.sa_handler = &onStopSignal;
  sigemptyset(&action.sa_mask);
  // Not reset after the first: tools such as timeout send the signal to the process and to its group.
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int stopSignal() { return g_stopSignal; }

std::filesystem::path defaultDataFolder() {
  // A variable that is set but empty counts as unset; otherwise the result would be a relative
  // path.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "holdout";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "holdout";
  return std::filesystem::current_path() / "holdout-data";
}

std::filesystem::path screenshotPath(const std::filesystem::path& folder) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  // The remainder is the part within the second, 1234567 giving 567, and it tells apart shots
  // taken in the same second.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  localtime_r(&t, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  char name[64];
  std::snprintf(name, sizeof name, "holdout-%s-%03d.png", stamp, static_cast<int>(ms));
  return folder / name;
}

int runWindowed(Engine& engine, const RunLoopConfig& config) {
  std::string why;
  std::unique_ptr<Window> window = Window::open(config.window, why);
  if (!window) {
    log::error("cannot open the game window: {0}", why);
    return 1;
  }
  renderer::attachSurface(window.get());
  // The GPU is asked for only once the surface is attached. On failure the surface is detached
  // before the return destroys the window.
  if (!renderer::hasGpu()) {
    renderer::attachSurface(nullptr);
    log::error("cannot draw into the game window");
    return 1;
  }
  renderer::setDisplay(window->mode());

  auto backend = std::make_unique<SdlInputBackend>(window.get());
  // Ownership moves to the input system on the next line; this pointer stays behind to feed it
  // events.
  SdlInputBackend* input = backend.get();
  input::setBackend(std::move(backend));
  input->applyCursor(input::cursorLock(), input::cursorVisible());

  const std::filesystem::path shots = (config.dataDir.empty() ? defaultDataFolder() : config.dataDir) / "screenshots";
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  // Read just before the loop, so the first delta does not include the start-up time.
  Uint64 last = SDL_GetPerformanceCounter();
  long long frames = 0;
  while (!app::quitRequested() && !stopSignal()) {
    bool screenshot = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) app::quit();
      window->handleEvent(e);
      if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.scancode == SDL_SCANCODE_F12) screenshot = true;
      if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.scancode == SDL_SCANCODE_F3) debugdraw::toggle();
      // F3 and F12 are passed on as well, so the game sees them as ordinary keys.
      input->handleEvent(e);
    }
    // Asked again because the events just handled may have requested the quit, and no further
    // frame should run then.
    if (app::quitRequested() || stopSignal()) break;
    const Uint64 now = SDL_GetPerformanceCounter();
    const double dt = static_cast<double>(now - last) / frequency;
    last = now;
    engine.frame(dt);
    // The screenshot takes the finished frame, before it goes to the window.
    if (screenshot) renderer::saveScreenshot(screenshotPath(shots));
    if (window->minimized()) SDL_Delay(16);   // nothing to show: do not spin
    else renderer::present();
    // Counted after the frame, so a limit of 0 still runs one; a negative limit is never reached.
    if (config.maxFrames >= 0 && ++frames >= config.maxFrames) break;
  }

  // Clears the backend only if it is still this one. Backend and renderer both hold the window's
  // pointer, so they are released before the window goes.
  if (input::backend() == input) input::setBackend(nullptr);
  renderer::attachSurface(nullptr);
  window.reset();
  return 0;
}

}  // namespace eng
