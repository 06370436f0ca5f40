#pragma once
// Materials are data assets under assets/materials/: {"type": "Material", "fields": {...}}.
//
//   { "type": "Material", "fields": { "name": "Concrete", "color": [0.8, 0.8, 0.8],
//     "texture": "textures/concrete.png", "intProperties": [{"name": "_Index", "value": 0}] } }
//
// The texture is a PNG path under the assets root, decoded with stb_image on first draw. An atlas
// material splits its texture into atlasColumns x atlasRows cells, and the int property "_Index" (of the
// material, or set per renderer) picks the cell, counted left to right from the top row.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.hpp"
#include "engine/core/math.hpp"

namespace eng {

template <class T> class Fields;
class LoadReport;

struct IntProperty {
  std::string name;
  std::int32_t value = 0;
  static void describe(Fields<IntProperty>& f);
};

class Material : public Asset {
 public:
  std::string displayName;            // "name" in data; the file name when empty
  Color color;
  std::string texture;                // main texture, a path under the assets root; empty for none
  std::vector<IntProperty> intProperties;
  bool unlit = false;
  bool transparent = false;           // blended, drawn after the opaque pass, far to near
  bool additive = false;              // with transparent: adds light (muzzle flashes, sparks)
  bool doubleSided = false;
  std::int32_t atlasColumns = 1, atlasRows = 1;

  const std::string& name() const;
  // The file name, without folder or extension, of the texture bound to a property: the main texture
  // answers to "", "texture" and "mainTexture". Empty when none.
  std::string_view textureName(std::string_view property = {}) const;
  int intProperty(std::string_view name, int fallback = 0) const;
  void setIntProperty(std::string_view name, int value);

  void validate(LoadReport&) override;
  static void describe(Fields<Material>& f);

  // The material of renderers that name none: white, lit.
  static const Material& fallback();

 private:
  mutable std::string nameCache_;
  mutable std::string textureStem_;
};

}  // namespace eng
