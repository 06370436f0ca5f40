#pragma once
// The game window: an SDL2 window with an OpenGL ES 3.0 context, windowed or fullscreen, high-DPI aware.
// It is the renderer's surface in windowed runs.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/renderer.hpp"

struct SDL_Window;
union SDL_Event;

namespace eng {

struct WindowConfig {
  std::string title = "Holdout";
  DisplayMode mode;
  bool resizable = true;
  bool hidden = false;   // for runs that want a real window they never show
};

class Window final : public RenderSurface {
 public:
  // Null with a reason when SDL video, the window or a GLES 3 context cannot be had.
  static std::unique_ptr<Window> open(const WindowConfig& config, std::string& why);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  ivec2 drawableSize() const override;   // pixels, which on a high-DPI screen exceed the window's points
  ivec2 windowSize() const;              // the window's own units, in which SDL reports mouse positions
  float pixelRatio() const;              // drawable pixels per window unit
  void makeCurrent() override;
  void swap() override;
  void applyDisplay(const DisplayMode& mode) override;
  std::vector<DisplayMode> displayModes() const override;

  const DisplayMode& mode() const { return mode_; }
  bool minimized() const;
  bool hasFocus() const;
  std::uint32_t id() const;
  SDL_Window* sdl() const { return window_; }
  // Window events (resize, focus); false for events of other kinds or other windows.
  bool handleEvent(const SDL_Event& e);

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  DisplayMode mode_;
  bool ownsVideo_ = false;
};

}  // namespace eng
