#pragma once
// A polyline drawn as a camera-facing ribbon: shot trails, lightning arcs. Points are world positions, or
// local to this object when useWorldSpace is false.
#include <vector>

#include "engine/core/assets.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace eng {

template <class T> class Fields;
class Material;

class LineRenderer : public Component {
 public:
  std::vector<vec3> positions;
  bool useWorldSpace = true;
  float width = 0.1f;
  float widthMultiplier = 1.f;
  Color color;
  AssetRef<const Material> material;   // its colour and texture tint the line; none draws plain colour

  void setPositionCount(int n);        // negative counts as 0; new points are at the origin
  int positionCount() const { return static_cast<int>(positions.size()); }
  void setPosition(int i, vec3 p);     // out of range or non-finite: ignored, logged once
  vec3 position(int i) const;          // zero when out of range
  vec3 worldPosition(int i) const;

  void onEnable() override;
  void onDisable() override;
  static void describe(Fields<LineRenderer>& f);
};

// Projects its material onto whatever lies inside its box (size, centred on the object; the projection
// runs along the object's +Z). Drawn after the opaque pass: blood splats, scorch marks.
class DecalProjector : public Component {
 public:
  AssetRef<const Material> material;
  vec3 size{1.f, 1.f, 1.f};

  void onEnable() override;
  void onDisable() override;
  void validate(LoadReport&) override;
  static void describe(Fields<DecalProjector>& f);
};

}  // namespace eng
