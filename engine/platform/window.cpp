/*
 * Creates and owns an SDL window with its GL context, and moves it between windowed and fullscreen
 * display. Window::open builds it in steps (video, window, context) and reports the first that
 * fails. Later mode changes go through applyDisplay, which open also uses to start in fullscreen.
 * mode_ is the shared record of the display state: applyDisplay writes it, and handleEvent updates
 * it when a windowed size changes.
 */
#include "engine/platform/window.hpp"

#include "engine/render/gl_context.hpp"

#include <SDL.h>

#include <algorithm>

#include "engine/core/log.hpp"

namespace eng {

namespace {
// The interval applies to the current GL context, so both callers make this window's context
// current first.
void applySwapInterval(bool vSync) {
  // Adaptive sync first where the driver has it, so a missed frame tears instead of halving the rate.
  if (vSync) {
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  } else {
    SDL_GL_SetSwapInterval(0);
  }
}
}  // namespace

std::unique_ptr<Window> Window::open(const WindowConfig& config, std::string& why) {
  // Made first so that each early return runs the destructor, which frees just what was set up so
  // far.
  std::unique_ptr<Window> w(new Window());
  // SDL counts the users of its video subsystem; the offscreen picture context may be one.
  if (!gl::startVideoForEs3(why)) return nullptr;
  // Set only once video has started, so the destructor gives back exactly the one use taken here.
  w->ownsVideo_ = true;
  // SDL reads these attributes when it creates the window, so they must be set before it.
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  DisplayMode mode = config.mode;
  // Each axis is limited on its own: 100x20000 becomes 320x16384.
  mode.resolution = glm::clamp(mode.resolution, ivec2(320, 200), ivec2(16384, 16384));
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= config.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  const std::string title = config.title.empty() ? "Holdout" : config.title;
  w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, mode.resolution.x,
                                mode.resolution.y, flags);
  if (!w->window_) {
    why = std::string("window: ") + SDL_GetError();
    return nullptr;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    why = std::string("GLES 3.0 context: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GL_MakeCurrent(w->window_, static_cast<SDL_GLContext>(w->context_));
  w->mode_ = mode;
  // The window starts windowed whatever was asked; applyDisplay records fullscreen when it has
  // switched.
  w->mode_.fullscreen = false;
  applySwapInterval(mode.vSync);
  if (mode.fullscreen) w->applyDisplay(mode);
  return w;
}

Window::~Window() {
  // The context goes before the window it was made for, and video goes last.
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

ivec2 Window::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  // At least 1 on each axis, so pixelRatio and aspect calculations never divide by zero.
  return {std::max(w, 1), std::max(h, 1)};
}

ivec2 Window::windowSize() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {std::max(w, 1), std::max(h, 1)};
}

float Window::pixelRatio() const {
  // Taken from the widths alone: 2560 drawable pixels over 1280 window units gives 2.
  return static_cast<float>(drawableSize().x) / static_cast<float>(windowSize().x);
}

void Window::makeCurrent() { SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)); }
void Window::swap() { SDL_GL_SwapWindow(window_); }

bool Window::minimized() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0; }
bool Window::hasFocus() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0; }
std::uint32_t Window::id() const { return SDL_GetWindowID(window_); }

void Window::applyDisplay(const DisplayMode& requested) {
  DisplayMode m = requested;
  m.resolution = glm::clamp(m.resolution, ivec2(320, 200), ivec2(16384, 16384));
  if (m.fullscreen) {
    // Exclusive fullscreen at the monitor's mode closest to the request.
    SDL_DisplayMode want{};
    want.w = m.resolution.x;
    want.h = m.resolution.y;
    want.refresh_rate = m.refreshRate;
    SDL_DisplayMode got{};
    // SDL returns a negative index on failure; display 0 is used then.
    const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
    if (SDL_GetClosestDisplayMode(display, &want, &got)) {
      SDL_SetWindowDisplayMode(window_, &got);
      // Records the mode the monitor offers, so mode() may differ from the request.
      m.resolution = {got.w, got.h};
      m.refreshRate = got.refresh_rate;
    } else {
      log::warning("display: no mode near {0}x{1}; using the desktop's", m.resolution.x, m.resolution.y);
    }
    if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0) {
      log::warning("display: fullscreen refused ({0}); using a borderless window", SDL_GetError());
      SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
  } else {
    // Fullscreen ends first, so the new size applies to the ordinary window.
    SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowSize(window_, m.resolution.x, m.resolution.y);
  }
  makeCurrent();
  applySwapInterval(m.vSync);
  mode_ = m;
}

std::vector<DisplayMode> Window::displayModes() const {
  std::vector<DisplayMode> out;
  const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
  const int n = SDL_GetNumDisplayModes(display);
  // SDL reports failure as a negative count, which skips the loop and returns an empty list.
  for (int i = 0; i < n; ++i) {
    SDL_DisplayMode dm{};
    if (SDL_GetDisplayMode(display, i, &dm) != 0) continue;
    // Starting from the current mode carries over vSync and fullscreen, so an entry can be handed
    // to applyDisplay as it is.
    DisplayMode m = mode_;
    m.resolution = {dm.w, dm.h};
    m.refreshRate = dm.refresh_rate;
    // SDL can list one size and rate several times, once per pixel format; the first is kept.
    if (std::find_if(out.begin(), out.end(), [&](const DisplayMode& o) {
          return o.resolution == m.resolution && o.refreshRate == m.refreshRate;
        }) == out.end())
      out.push_back(m);
  }
  return out;
}

bool Window::handleEvent(const SDL_Event& e) {
  if (e.type != SDL_WINDOWEVENT || e.window.windowID != id()) return false;
  switch (e.window.event) {
    // SDL sends this for resizes by the user and by the program alike. In fullscreen the
    // resolution set by applyDisplay stays.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // The renderer reads the drawable size each frame; the mode keeps the window size for settings.
      if (!mode_.fullscreen) mode_.resolution = windowSize();
      break;
    default: break;
  }
  return true;
}

}  // namespace eng
