#pragma once
// Vocabulary shared by the renderer's components, its settings and the window that shows its frames.
#include <cstdint>

#include "engine/core/math.hpp"

namespace eng {

template <class T> class Fields;

// A pixel rectangle with a bottom-left origin, as the GPU reads frames.
struct IRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const IRect&) const = default;
};

enum class ClearMode { Skybox, SolidColor, DepthOnly, Nothing };
enum class LightType { Directional, Point, Spot };
enum class Upscaling { Auto, Linear, Point, Fsr1, Stp };
enum class FogMode { Linear, Exponential, ExponentialSquared };

struct DisplayMode {
  ivec2 resolution{1280, 720};
  int refreshRate = 60;
  bool vSync = true;
  bool fullscreen = false;
  bool operator==(const DisplayMode&) const = default;
};

struct Fog {
  bool enabled = false;
  FogMode mode = FogMode::Linear;
  Color color{0.5f, 0.5f, 0.55f, 1.f};
  float start = 10.f, end = 80.f;   // linear
  float density = 0.02f;            // exponential forms
  static void describe(Fields<Fog>& f);
};

// What the last frame drew; headless frames count cameras and light choices, nothing else.
struct RenderStats {
  std::int64_t frame = 0;
  int cameras = 0;         // cameras rendered (events fired)
  int drawCalls = 0;
  int triangles = 0;
  int lightsShaded = 0;    // point and spot lights within the budget, summed over cameras
  int particles = 0;
  int decals = 0;
  int lines = 0;
  bool gpu = false;        // a real frame was drawn
};

}  // namespace eng
