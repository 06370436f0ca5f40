#pragma once
// A hidden window on SDL's offscreen video driver: a real GLES 3 context with no display, for headless runs
// that want pictures. Frames go to the renderer's own targets, so the window's size does not matter.
#include <memory>
#include <string>

#include "engine/render/renderer.hpp"

namespace eng::render::detail {

class OffscreenSurface : public RenderSurface {
 public:
  static std::unique_ptr<OffscreenSurface> create(std::string& why);
  ~OffscreenSurface() override;
  ivec2 drawableSize() const override { return size_; }
  void makeCurrent() override;
  void swap() override {}
  void setSize(ivec2 s) { size_ = glm::max(s, ivec2(1)); }

 private:
  OffscreenSurface() = default;
  void* window_ = nullptr;
  void* context_ = nullptr;
  ivec2 size_{1280, 720};
  bool ownsVideo_ = false;
};

}  // namespace eng::render::detail
