/*
 * Binds a material's data fields, replaces unusable values in validate(), and looks up its names
 * and int properties. name() and textureName() can write derived text into mutable members and
 * hand out a reference or view to it, so a caller that keeps the text should copy it.
 */
#include "engine/render/material.hpp"

#include <filesystem>

#include "engine/core/fields.hpp"

namespace eng {

void IntProperty::describe(Fields<IntProperty>& f) {
  f.field("name", &IntProperty::name).nonEmpty();
  f.field("value", &IntProperty::value);
}

void Material::describe(Fields<Material>& f) {
  f.field("name", &Material::displayName);
  f.field("color", &Material::color);
  f.field("texture", &Material::texture);
  f.field("intProperties", &Material::intProperties);
  f.field("unlit", &Material::unlit);
  f.field("transparent", &Material::transparent);
  f.field("additive", &Material::additive);
  f.field("doubleSided", &Material::doubleSided);
  f.field("atlasColumns", &Material::atlasColumns).min(1).max(64);
  f.field("atlasRows", &Material::atlasRows).min(1).max(64);
}

void Material::validate(LoadReport& r) {
  if (!isFinite(color)) {
    r.error("color", "not finite; white is used");
    color = Color{};
  }
  // This tests the text, not the path parts, so a file name such as "wall..old.png" is refused
  // too.
  if (texture.find("..") != std::string::npos || (!texture.empty() && texture.front() == '/')) {
    r.error("texture", "must be a path under the assets folder; no texture is used");
    texture.clear();
  }
  if (atlasColumns < 1) atlasColumns = 1;
  if (atlasRows < 1) atlasRows = 1;
}

const std::string& Material::name() const {
  if (!displayName.empty()) return displayName;
  nameCache_ = std::filesystem::path(assetId()).stem().string();
  return nameCache_;
}

std::string_view Material::textureName(std::string_view property) const {
  if (texture.empty()) return {};
  if (!(property.empty() || property == "texture" || property == "mainTexture"))
    return {};
  // "textures/concrete.png" gives "concrete". The view points into textureStem_, which the next
  // such call overwrites.
  textureStem_ = std::filesystem::path(texture).stem().string();
  return textureStem_;
}

int Material::intProperty(std::string_view n, int fallback) const {
  for (const IntProperty& p : intProperties)
    if (p.name == n) return p.value;
  return fallback;
}

void Material::setIntProperty(std::string_view n, int value) {
  // Changes the first match, the same entry intProperty() reads, so the two agree even when data
  // lists a name twice.
  for (IntProperty& p : intProperties)
    if (p.name == n) {
      p.value = value;
      return;
    }
  intProperties.push_back({std::string(n), value});
}

const Material& Material::fallback() {
  // Built on the first call and shared by all callers, hence const.
  static const Material m = [] {
    Material x;
    x.displayName = "Default";
    return x;
  }();
  return m;
}

}  // namespace eng
