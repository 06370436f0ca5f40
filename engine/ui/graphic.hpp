#pragma once
// What the UI draws: images and texts. Both are graphics: a colour, a tint that selectables fade
// (runtime only), and whether pointers hit them.
#include <string>
#include <vector>

#include "engine/core/assets.hpp"
#include "engine/core/math.hpp"
#include "engine/ui/font.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/rich_text.hpp"
#include "engine/ui/sprite.hpp"

namespace eng::ui {

namespace detail {
struct DrawContext;
}

class Graphic : public NodePart {
 public:
  Color color;
  bool raycastTarget = true;

  Kind nodeKind() const override { return Kind::Graphic; }
  // Multiplies the colour when drawn; selectables write it for their colour transitions.
  Color tint() const { return tint_; }
  void setTint(Color c) { tint_ = c; }
  RectTransform* rectTransform() const { return getComponent<RectTransform>(); }

  // Appends this graphic's quads; rect and map come from the layout pass.
  virtual void emit(detail::DrawContext& ctx) const = 0;
  // The size this graphic asks the layout for, on one axis (0 x, 1 y), given its current rect.
  virtual float preferredSize(int axis, const Rect& current) const = 0;


 private:
  Color tint_;
};

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
 public:
  AssetRef<const Sprite> sprite;   // none: a plain colour rect
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin = 0;
  bool fillClockwise = true;
  float fillAmount = 1.f;   // drawn clamped to [0, 1]
  bool preserveAspect = false;
  bool fillCenter = true;   // sliced: draw the middle

  void setFillAmount(float v);   // clamped; non-finite values are ignored (logged)
  vec2 nativeSize() const;       // the sprite's size in canvas units; zero without one
  void setNativeSize();

  void emit(detail::DrawContext& ctx) const override;
  float preferredSize(int axis, const Rect& current) const override;
  static void describe(Fields<Image>& f);
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
// What happens to lines below the rect: drawn anyway, dropped, or dropped with "…" ending the last line.
enum class TextOverflow { Overflow, Truncate, Ellipsis };

// A character or inline sprite as laid out, in the text's rect space (origin at the pivot, canvas units).
struct TextGlyph {
  char32_t codepoint = 0;          // 0 for a sprite
  Rect box;
  Color color;                     // the text colour, or the tag's
  const Font* font = nullptr;      // characters
  const Font::Glyph* glyph = nullptr;
  const Sprite* sprite = nullptr;  // inline sprites
  int line = 0;
};

struct TextLayout {
  std::vector<TextGlyph> glyphs;   // only what is drawn (no spaces)
  vec2 extent{0.f};                // width of the widest line, total height of the lines
  int lineCount = 0;
  bool truncated = false;
};

class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }   // labels let pointers through to their widget

  void setText(std::string s) { text_ = std::move(s); }
  const std::string& text() const { return text_; }

  AssetRef<const Font> font;       // none: the engine's face
  AssetRef<const Font> boldFont;   // none: the engine's bold face (or `font` when that is set)
  float fontSize = 24.f;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrapping = true;
  TextOverflow overflow = TextOverflow::Overflow;
  bool bold = false;
  bool richText = true;            // widgets that show outside text (player names) turn it off
  AssetRef<const SpriteSet> spriteSet;
  float lineSpacing = 1.f;

  // The text laid out in its current rect (cached until an input changes).
  const TextLayout& layout() const;
  // What the text shows, markup removed: tags that took effect are gone, zero-width characters dropped.
  std::string shownText() const;
  // Unwrapped width and the height at the current width.
  vec2 preferredExtent() const;

  void emit(detail::DrawContext& ctx) const override;
  float preferredSize(int axis, const Rect& current) const override;
  static void describe(Fields<Text>& f);

 private:
  struct Cache;
  const TextLayout& layoutIn(const Rect& box, int slot) const;
  const std::vector<RichItem>& items() const;
  std::string text_;
  mutable std::shared_ptr<Cache> cache_;
};

// Lays out rich items in a box; exposed for the bench and tests.
struct TextSettings {
  const Font* font = nullptr;
  const Font* boldFont = nullptr;
  float fontSize = 24.f;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrapping = true;
  TextOverflow overflow = TextOverflow::Overflow;
  bool bold = false;
  float lineSpacing = 1.f;
  Color color;
  const SpriteSet* spriteSet = nullptr;
};
// `box` is the rect in its own space; an infinite width means no wrapping limit.
void layoutText(const std::vector<RichItem>& items, const TextSettings& s, const Rect& box, TextLayout& out);

}  // namespace eng::ui
