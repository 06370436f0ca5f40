#pragma once
// Pictures of the UI: textures (decoded PNGs and font atlases), sprites cut from them, and the named
// sprite sets that rich text draws inline.
//
// A sprite is a data asset
//   { "type": "Sprite", "fields": { "texture": "textures/ui/bar.png", "rect": [0, 0, 64, 16], "border": [4, 4, 4, 4] } }
// or a PNG named directly ({"asset": "textures/greybox_preview.png"}: the whole picture). Rects are pixels
// [x, y, width, height] from the picture's top-left corner; a zero size takes the whole picture. Borders
// are [left, bottom, right, top] pixels, kept unstretched by sliced images.
//
// A sprite set maps names to sprites, for "<sprite name="e"/>" in rich text:
//   { "type": "SpriteSet", "fields": { "texture": "textures/ui/keys.png",
//     "sprites": [ { "name": "e", "rect": [0, 0, 32, 32] }, { "name": "<Mouse>/leftButton", "sprite": {"asset": "..."} } ] } }
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/math.hpp"

namespace eng {
template <class T> class Fields;
class LoadReport;
}  // namespace eng

namespace eng::ui {

// Pixels the UI draws from. Owned by an asset or the texture cache, so it lives for the whole run.
struct UiTexture {
  int width = 0, height = 0;
  int channels = 4;                   // 4: RGBA; 1: a single channel (font distance fields)
  std::vector<std::uint8_t> pixels;   // rows from the top
  std::uint64_t version = 1;          // bumped on every change, so the drawer uploads again
  bool sdf = false;                   // the channel is a signed distance (font atlases)
  std::string name;                   // for log lines
};

// A PNG under the assets root, decoded once and cached; null (logged once) when it cannot be read.
const UiTexture* loadTexture(std::string_view path);

class Sprite : public Asset {
 public:
  std::string texture;
  vec4 rect{0.f};
  vec4 border{0.f};
  float pixelsPerUnit = 1.f;   // pixels of the picture per canvas unit, for native sizes and borders

  // A sprite over (part of) a texture made in code; a zero rect takes all of it.
  static std::unique_ptr<Sprite> fromTexture(const UiTexture* tex, vec4 rect = vec4(0.f));

  const UiTexture* textureData() const { return tex_; }
  // Texture coordinates of the bottom-left and top-right corners.
  vec2 uvMin() const { return uvMin_; }
  vec2 uvMax() const { return uvMax_; }
  vec2 pixelSize() const { return {rect.z, rect.w}; }   // after validation: the resolved rect
  vec2 nativeSize() const;                               // canvas units
  float aspect() const;                                  // width / height; 1 when empty

  void validate(LoadReport& r) override;
  static void describe(Fields<Sprite>& f);

 private:
  void resolve(LoadReport* r);
  const UiTexture* tex_ = nullptr;
  vec2 uvMin_{0.f}, uvMax_{1.f};
};

struct SpriteSetEntry {
  std::string name;
  vec4 rect{0.f};                   // on the set's texture, when `sprite` is none
  AssetRef<const Sprite> sprite;
  static void describe(Fields<SpriteSetEntry>& f);
};

class SpriteSet : public Asset {
 public:
  std::string texture;
  std::vector<SpriteSetEntry> sprites;
  float scale = 1.f;   // inline height relative to the line height

  // By exact name; null when missing.
  const Sprite* find(std::string_view name) const;
  // Adds (or replaces) a sprite made in code; the set does not own it.
  void add(std::string name, const Sprite* sprite);

  void validate(LoadReport& r) override;
  static void describe(Fields<SpriteSet>& f);

 private:
  void rebuild(LoadReport* r) const;
  mutable std::vector<std::unique_ptr<Sprite>> owned_;
  mutable std::map<std::string, const Sprite*, std::less<>> byName_;
  mutable std::size_t builtFrom_ = static_cast<std::size_t>(-1);
  std::map<std::string, const Sprite*, std::less<>> added_;
};

}  // namespace eng::ui
