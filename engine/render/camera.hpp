#pragma once
// A camera draws the objects whose layer is in its culling mask into its viewport of the screen. Every
// live camera renders once per frame in the render phase, in ascending depth (ties by creation order);
// `beginRendering` fires for each just before it draws, headless runs included.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/core/layers.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/render/render_types.hpp"

namespace eng {

template <class T> class Fields;

struct Ray {
  vec3 origin{0.f}, direction{0.f, 0.f, 1.f};
};

class Camera : public Component {
 public:
  float fovDeg = 60.f;                 // vertical
  float nearClip = 0.1f, farClip = 1000.f;
  ClearMode clear = ClearMode::Skybox;
  Color background{0.19f, 0.30f, 0.47f, 1.f};
  LayerMask cullingMask = 0xFFFFFFFFu;
  std::int32_t depth = 0;
  vec4 viewport{0.f, 0.f, 1.f, 1.f};   // x, y, width, height as fractions of the screen, from bottom-left

  static Event<Camera&> beginRendering;

  // The live camera of lowest depth (the first created among equals): the one virtual cameras drive and
  // debug lines show in. Null when none is live.
  static Camera* main();

  // Renders this camera now, into the current frame (fires beginRendering). Does nothing headless.
  void renderOnce();
  // Reads pixels of the current frame, rows bottom to top, 4 bytes each. False, and `rgba` empty, when no
  // frame is drawn (headless without pictures) or the rectangle misses the screen; a rectangle partly
  // outside is clipped.
  bool readPixels(IRect rect, std::vector<std::uint8_t>& rgba) const;

  // Copies the settings (not the object) of another camera: the frame recorder's background copies.
  void copySettings(const Camera& other);

  // The pose the frame is drawn from: the transform, moved by a shaker on this object.
  vec3 renderPosition() const;
  quat renderRotation() const;
  mat4 viewMatrix() const;                        // world to camera (camera looks along +Z)
  mat4 projectionMatrix(float aspect) const;
  float aspect() const;                           // of its viewport on the current screen
  // Screen pixels from bottom-left, plus the distance along the view axis; z < 0 is behind.
  vec3 worldToScreenPoint(vec3 world) const;
  Ray screenPointToRay(vec2 pixel) const;
  IRect pixelRect() const;                        // its viewport on the current screen

  void onEnable() override;
  void onDisable() override;
  void validate(LoadReport&) override;
  static void describe(Fields<Camera>& f);
};

}  // namespace eng
