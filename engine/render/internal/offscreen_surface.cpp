#include "engine/render/internal/offscreen_surface.hpp"

#include "engine/render/gl_context.hpp"

#include <SDL.h>

#include <cstdlib>

namespace eng::render::detail {

std::unique_ptr<OffscreenSurface> OffscreenSurface::create(std::string& why) {
  std::unique_ptr<OffscreenSurface> s(new OffscreenSurface());
  // The environment may pick another driver (x11 under Xvfb, to watch a test); otherwise no display. A video
  // subsystem already running (a window) is shared: SDL counts its users.
  if (!SDL_WasInit(SDL_INIT_VIDEO) && !std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (!gl::startVideoForEs3(why)) return nullptr;
  s->ownsVideo_ = true;
  SDL_Window* w = SDL_CreateWindow("holdout offscreen", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!w) {
    why = std::string("window: ") + SDL_GetError();
    if (s->ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GLContext c = SDL_GL_CreateContext(w);
  if (!c) {
    why = std::string("GLES 3 context: ") + SDL_GetError();
    SDL_DestroyWindow(w);
    if (s->ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  s->window_ = w;
  s->context_ = c;
  SDL_GL_MakeCurrent(w, c);
  SDL_GL_SetSwapInterval(0);
  return s;
}

OffscreenSurface::~OffscreenSurface() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void OffscreenSurface::makeCurrent() {
  SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_));
}

}  // namespace eng::render::detail
