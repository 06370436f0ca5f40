#pragma once
// Lights. The brightest live directional light and the point and spot lights nearest each camera, up to
// the light budget (renderer::setLightBudget), are shaded per pixel; the rest are skipped for that camera.
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/render/render_types.hpp"

namespace eng {

template <class T> class Fields;

class Light : public Component {
 public:
  LightType type = LightType::Point;
  Color color;
  float intensity = 1.f;
  float range = 10.f;          // point and spot: the light fades to nothing at this distance
  float spotAngleDeg = 30.f;   // spot: full cone angle

  void onEnable() override;
  void onDisable() override;
  void validate(LoadReport&) override;
  static void describe(Fields<Light>& f);
};

// Scene-wide look of a level: ambient light and fog, applied while this component is live (the last one
// enabled wins).
class RenderSettings : public Component {
 public:
  Color ambient{0.25f, 0.25f, 0.28f, 1.f};
  Fog fog;

  void onEnable() override;
  static void describe(Fields<RenderSettings>& f);
};

}  // namespace eng
