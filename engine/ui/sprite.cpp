/*
 * Turns texture paths and pixel rects into sprites with texture coordinates, and groups sprites
 * under names. Sprites and sets both get their pixels through loadTexture, which decodes a path
 * once and shares the result through a process-wide cache behind a mutex. Validation resolves a
 * sprite, or builds a set's name index, and passes problems to the load report. A set that was
 * never validated builds its index on the first lookup, without a report.
 */
#include "engine/ui/sprite.hpp"

#include <mutex>
#include <unordered_map>

#include "engine/core/assets.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/log.hpp"
#include "engine/render/image.hpp"

namespace eng::ui {

namespace {

// Entries are never erased, and each texture sits behind its own pointer, so addresses handed out
// by loadTexture survive later insertions.
struct TextureCache {
  std::mutex mutex;
  std::unordered_map<std::string, std::unique_ptr<UiTexture>> loaded;   // null entries: failed
};

TextureCache& cache() {
  static TextureCache c;
  return c;
}

}  // namespace

const UiTexture* loadTexture(std::string_view path) {
  if (path.empty()) return nullptr;
  TextureCache& c = cache();
  // Held through the decode as well, so two threads asking for the same path cannot both load it.
  std::lock_guard lock(c.mutex);
  const std::string key(path);
  if (auto it = c.loaded.find(key); it != c.loaded.end()) return it->second.get();
  std::unique_ptr<UiTexture> tex;
  if (!Assets::isSafeId(path)) {
    log::error("UI texture '{0}': not a path under the assets root", path);
  } else {
    eng::Image img;
    std::string why;
    if (loadImage(assets().root() / key, img, why)) {
      tex = std::make_unique<UiTexture>();
      tex->width = img.width;
      tex->height = img.height;
      tex->pixels = std::move(img.rgba);
      tex->name = key;
    } else {
      log::error("UI texture '{0}': {1}", path, why);
    }
  }
  const UiTexture* out = tex.get();
  // A failed load is stored as null, so a bad path costs one attempt and one log line.
  c.loaded.emplace(key, std::move(tex));
  return out;
}

// ---------------- Sprite ----------------

std::unique_ptr<Sprite> Sprite::fromTexture(const UiTexture* tex, vec4 rect) {
  auto s = std::make_unique<Sprite>();
  s->tex_ = tex;
  s->rect = rect;
  s->resolve(nullptr);
  return s;
}

void Sprite::resolve(LoadReport* r) {
  if (!tex_ && !texture.empty()) tex_ = loadTexture(texture);
  if (!tex_) {
    if (r && !texture.empty()) r->error("texture", "'" + texture + "' could not be read; the sprite draws as a plain rect");
    uvMin_ = vec2(0.f);
    uvMax_ = vec2(1.f);
    return;
  }
  const vec2 ts(static_cast<float>(tex_->width), static_cast<float>(tex_->height));
  // A width or height that is not positive, NaN included, selects the whole picture and discards
  // the given x and y too.
  if (!(rect.z > 0) || !(rect.w > 0)) rect = vec4(0.f, 0.f, ts.x, ts.y);
  // On a 64 by 64 picture the rect (48, 0, 32, 16) gives lo (48, 0) and hi (64, 16), is cut to
  // (48, 0, 16, 16), and ends with uvMin (0.75, 0.25) and uvMax (1, 0).
  const vec2 lo = glm::clamp(vec2(rect.x, rect.y), vec2(0.f), ts);
  const vec2 hi = glm::clamp(vec2(rect.x + rect.z, rect.y + rect.w), lo, ts);
  if (lo != vec2(rect.x, rect.y) || hi != vec2(rect.x + rect.z, rect.y + rect.w)) {
    if (r) r->warning("rect", "reaches outside the picture; cut to it");
    rect = vec4(lo, hi - lo);
  }
  // Rows are stored from the top, so the bottom edge has the larger v.
  uvMin_ = vec2(lo.x / ts.x, hi.y / ts.y);
  uvMax_ = vec2(hi.x / ts.x, lo.y / ts.y);
  border = glm::max(border, vec4(0.f));
}

vec2 Sprite::nativeSize() const {
  const float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 1.f;
  return pixelSize() / ppu;
}

float Sprite::aspect() const {
  const vec2 s = pixelSize();
  return s.x > 0 && s.y > 0 ? s.x / s.y : 1.f;
}

void Sprite::validate(LoadReport& r) { resolve(&r); }

void Sprite::describe(Fields<Sprite>& f) {
  f.field("texture", &Sprite::texture);
  f.field("rect", &Sprite::rect);
  f.field("border", &Sprite::border);
  f.field("pixelsPerUnit", &Sprite::pixelsPerUnit).greater(0);
}

// ---------------- SpriteSet ----------------

void SpriteSetEntry::describe(Fields<SpriteSetEntry>& f) {
  f.field("name", &SpriteSetEntry::name).nonEmpty();
  f.field("rect", &SpriteSetEntry::rect);
  f.field("sprite", &SpriteSetEntry::sprite);
}

// Starts from the sprites added in code, which therefore win over listed entries of the same name,
// as emplace keeps what is there. Clearing owned_ destroys the sprites cut by the previous build,
// so pointers to those must not be kept across a rebuild.
void SpriteSet::rebuild(LoadReport* r) const {
  owned_.clear();
  byName_ = added_;
  const UiTexture* tex = texture.empty() ? nullptr : loadTexture(texture);
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    const SpriteSetEntry& e = sprites[i];
    if (e.name.empty()) continue;
    const Sprite* s = e.sprite.get();
    if (!s) {
      if (!tex) {
        if (r) r->error("sprites[" + std::to_string(i) + "]", "'" + e.name + "' has neither a sprite nor a readable texture");
        continue;
      }
      owned_.push_back(Sprite::fromTexture(tex, e.rect));
      s = owned_.back().get();
    }
    if (!byName_.emplace(e.name, s).second && r)
      r->warning("sprites[" + std::to_string(i) + "]", "'" + e.name + "' is listed twice; the first one is used");
  }
  builtFrom_ = sprites.size();
}

const Sprite* SpriteSet::find(std::string_view name) const {
  // Only a changed entry count triggers this; after an edit that keeps the count, validate has to
  // run before find sees it.
  if (builtFrom_ != sprites.size()) rebuild(nullptr);
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

void SpriteSet::add(std::string name, const Sprite* sprite) {
  if (!sprite) return;
  // byName_ serves lookups at once, while added_ carries the sprite through the next rebuild.
  added_[name] = sprite;
  byName_[std::move(name)] = sprite;
}

void SpriteSet::validate(LoadReport& r) { rebuild(&r); }

void SpriteSet::describe(Fields<SpriteSet>& f) {
  f.field("texture", &SpriteSet::texture);
  f.field("sprites", &SpriteSet::sprites);
  f.field("scale", &SpriteSet::scale).greater(0);
}

}  // namespace eng::ui
