/*
 * Turns images and text into textured, coloured quads on the draw list. Image::emit cuts its rect
 * into cells, a strip or wedges, and Text::emit draws the glyphs that layoutText has placed; both
 * go through DrawContext, which applies the screen transform and the clip. Text parses and lays
 * out on demand and caches the results, so measuring and drawing repeat the work only after an
 * input has changed.
 */
#include "engine/ui/graphic.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/internal/ui_state.hpp"

namespace eng::ui {

namespace detail {

// Tint and node alpha multiply in: alpha 0.8 under a tint of 0.5 and a node alpha of 0.5 draws at
// 0.2.
Color DrawContext::finalColor(Color c) const {
  const Color t = node->graphic->tint();
  return {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a * node->alpha};
}

// The corners must run around the quad in order, because the drawer joins them as 0-1-2 and 0-2-3.
void DrawContext::quad(const vec2 (&local)[4], const vec2 (&uv)[4], Color c, const UiTexture* tex) const {
  // Written as a negation so that a NaN alpha is dropped as well.
  if (!(c.a > 0.f)) return;
  UiDrawCmd cmd;
  // Bounds of the transformed corners, so the clip test also holds for a rotated frame. A quad
  // partly inside is kept whole and carries its clip to the drawer.
  vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (int i = 0; i < 4; ++i) {
    cmd.pos[i] = node->frame.toScreen.apply(local[i]);
    cmd.uv[i] = uv[i];
    lo = glm::min(lo, cmd.pos[i]);
    hi = glm::max(hi, cmd.pos[i]);
  }
  if (node->clipped) {
    const vec4& k = node->clip;
    if (hi.x <= k.x || hi.y <= k.y || lo.x >= k.z || lo.y >= k.w) return;   // wholly outside
    cmd.clipped = true;
    cmd.clip = k;
  }
  cmd.color = c;
  cmd.texture = tex;
  cmd.canvas = node->canvas;
  cmd.source = node->graphic;
  out->push_back(cmd);
}

void DrawContext::rectQuad(const Rect& r, vec2 uvMin, vec2 uvMax, Color c, const UiTexture* tex) const {
  const vec2 a = r.min, b = r.max();
  const vec2 local[4] = {a, {b.x, a.y}, b, {a.x, b.y}};
  const vec2 uv[4] = {uvMin, {uvMax.x, uvMin.y}, uvMax, {uvMin.x, uvMax.y}};
  quad(local, uv, c, tex);
}

}  // namespace detail

namespace {

template <class S>
void graphicFields(Fields<S>& f) {
  f.field("color", &Graphic::color);
  f.field("raycastTarget", &Graphic::raycastTarget);
}

// The largest centred rect of the given aspect inside r: 200 by 100 with aspect 1 gives 100 by
// 100. An empty rect or an unusable aspect returns r unchanged.
Rect aspectFit(const Rect& r, float aspect) {
  if (!(aspect > 0) || !(r.size.x > 0) || !(r.size.y > 0)) return r;
  vec2 s = r.size;
  if (s.x / s.y > aspect) s.x = s.y * aspect;
  else s.y = s.x / aspect;
  return {r.center() - s * 0.5f, s};
}

// A quarter turn, counterclockwise with y up for a positive sign: (1, 0) becomes (0, 1).
vec2 rot90(vec2 v, float sign) { return sign > 0 ? vec2(-v.y, v.x) : vec2(v.y, -v.x); }

}  // namespace

// ---------------- Image ----------------

void Image::setFillAmount(float v) {
  if (!std::isfinite(v)) {
    log::warning("Image.setFillAmount: non-finite amount ignored on '{0}'", gameObject().path());
    return;
  }
  fillAmount = clamp01(v);
}

vec2 Image::nativeSize() const { return sprite ? sprite->nativeSize() : vec2(0.f); }

void Image::setNativeSize() {
  if (!sprite) return;
  if (auto* rt = rectTransform()) rt->setRectSize(nativeSize());
}

float Image::preferredSize(int axis, const Rect&) const { return nativeSize()[axis]; }

void Image::emit(detail::DrawContext& ctx) const {
  const Sprite* s = sprite.get();
  const UiTexture* tex = s ? s->textureData() : nullptr;
  // Without texture data the quad gets a null texture and is drawn as plain colour.
  const vec2 uv0 = tex ? s->uvMin() : vec2(0.f), uv1 = tex ? s->uvMax() : vec2(1.f);
  const Color c = ctx.finalColor(color);
  Rect r = ctx.node->frame.rect;
  if (preserveAspect && s && type != ImageType::Sliced) r = aspectFit(r, s->aspect());

  // A sliced image without borders falls through to the single quad below.
  if (type == ImageType::Sliced && s && tex && s->border != vec4(0.f)) {
    const vec2 px = s->pixelSize();
    const float ppu = s->pixelsPerUnit > 0 ? s->pixelsPerUnit : 1.f;
    vec4 b = s->border / ppu;   // left, bottom, right, top in canvas units
    // Opposite borders wider than the rect shrink together: 30 and 10 in a width of 20 become 15
    // and 5. The middle column then has no width and is skipped.
    if (b.x + b.z > r.size.x && b.x + b.z > 0) {
      const float k = r.size.x / (b.x + b.z);
      b.x *= k;
      b.z *= k;
    }
    if (b.y + b.w > r.size.y && b.y + b.w > 0) {
      const float k = r.size.y / (b.y + b.w);
      b.y *= k;
      b.w *= k;
    }
    const float xs[4] = {r.min.x, r.min.x + b.x, r.max().x - b.z, r.max().x};
    const float ys[4] = {r.min.y, r.min.y + b.y, r.max().y - b.w, r.max().y};
    // Texture coordinates per sprite pixel. The cuts use the unscaled border, so a shrunken corner
    // still shows its whole piece of the sprite.
    const vec2 d = (uv1 - uv0) / glm::max(px, vec2(1.f));
    const float us[4] = {uv0.x, uv0.x + s->border.x * d.x, uv1.x - s->border.z * d.x, uv1.x};
    const float vs[4] = {uv0.y, uv0.y + s->border.y * d.y, uv1.y - s->border.w * d.y, uv1.y};
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) {
        if (x == 1 && y == 1 && !fillCenter) continue;
        const Rect cell{{xs[x], ys[y]}, {xs[x + 1] - xs[x], ys[y + 1] - ys[y]}};
        if (cell.size.x <= 0 || cell.size.y <= 0) continue;
        ctx.rectQuad(cell, {us[x], vs[y]}, {us[x + 1], vs[y + 1]}, c, tex);
      }
    return;
  }

  if (type != ImageType::Filled) {
    ctx.rectQuad(r, uv0, uv1, c, tex);
    return;
  }
  const float f = clamp01(fillAmount);
  if (f <= 0.f) return;
  if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
    const int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
    Rect part = r;
    vec2 a = uv0, b = uv1;
    part.size[axis] = r.size[axis] * f;
    // The texture range is cut along with the rect, so the picture is uncovered rather than
    // squeezed. With amount 0.25, origin 1 and a width of 200, the last 50 units show the last
    // quarter of the texture.
    if (fillOrigin == 1) {
      part.min[axis] = r.max()[axis] - part.size[axis];
      a[axis] = uv1[axis] + (uv0[axis] - uv1[axis]) * f;
    } else {
      b[axis] = uv0[axis] + (uv1[axis] - uv0[axis]) * f;
    }
    ctx.rectQuad(part, a, b, c, tex);
    return;
  }
  // Radial: up to four quarter wedges around the centre, each one quad (a collapsed corner for a triangle).
  static const vec2 kStarts[4] = {{0.f, -1.f}, {1.f, 0.f}, {0.f, 1.f}, {-1.f, 0.f}};
  // Origins 0 to 3 start at the middle of the bottom, right, top and left edge.
  const vec2 d0 = kStarts[std::clamp(fillOrigin, 0, 3)];
  const float sign = fillClockwise ? -1.f : 1.f;
  // Directions live in a square from -1 to 1 that is stretched over the rect, so (1, 1) is its top
  // right corner whatever its shape.
  auto toLocal = [&](vec2 n) { return r.center() + n * r.size * 0.5f; };
  auto toUv = [&](vec2 n) { return uv0 + (uv1 - uv0) * ((n + 1.f) * 0.5f); };
  const float total = f * 360.f;
  vec2 start = d0;
  for (int q = 0; q < 4; ++q, start = rot90(start, sign)) {
    // The share of this quarter: an amount of 0.375 is 135 degrees, so the first quarter gets 90,
    // the second 45, and the third ends the loop.
    const float theta = std::clamp(total - 90.f * static_cast<float>(q), 0.f, 90.f);
    if (theta <= 0.f) break;
    const vec2 next = rot90(start, sign);
    const vec2 corner = start + next;
    vec2 p;
    if (theta >= 90.f) {
      p = next;
    } else {
      const float a = glm::radians(theta) * sign;
      const vec2 dir(start.x * std::cos(a) - start.y * std::sin(a), start.x * std::sin(a) + start.y * std::cos(a));
      // Dividing by the larger component moves the point from the circle to the edge of the
      // square: 30 degrees from (1, 0) is (0.866, 0.5), which becomes (1, 0.577).
      p = dir / std::max(std::fabs(dir.x), std::fabs(dir.y));
    }
    // Past 45 degrees the edge of the wedge goes round the corner of the square; before that the
    // third point repeats p and the quad is a triangle.
    const vec2 third = theta > 45.f ? corner : p;
    const vec2 n[4] = {vec2(0.f), start, third, p};
    const vec2 local[4] = {toLocal(n[0]), toLocal(n[1]), toLocal(n[2]), toLocal(n[3])};
    const vec2 uv[4] = {toUv(n[0]), toUv(n[1]), toUv(n[2]), toUv(n[3])};
    ctx.quad(local, uv, c, tex);
  }
}

void Image::describe(Fields<Image>& f) {
  graphicFields(f);
  f.field("sprite", &Image::sprite);
  f.field("type", &Image::type);
  f.field("fillMethod", &Image::fillMethod);
  f.field("fillOrigin", &Image::fillOrigin).min(0).max(3);
  f.field("fillClockwise", &Image::fillClockwise);
  f.field("fillAmount", &Image::fillAmount).min(0).max(1);
  f.field("preserveAspect", &Image::preserveAspect);
  f.field("fillCenter", &Image::fillCenter);
}

// ---------------- text layout ----------------

namespace {

// An item with its advance already scaled to its size. A character has a glyph, an inline sprite
// has a sprite, and a line break has neither.
struct Measured {
  float adv = 0, size = 0;
  const Font* font = nullptr;
  const Font::Glyph* glyph = nullptr;
  const Sprite* sprite = nullptr;
  bool space = false, lineBreak = false;
  char32_t cp = 0;
  Color color;
};

struct Line {
  std::size_t begin = 0, end = 0;   // measured items [begin, end)
  float width = 0;                  // without trailing spaces
  float size = 0;                   // largest size on the line
};

float widthOf(const std::vector<Measured>& m, std::size_t b, std::size_t e) {
  while (e > b && m[e - 1].space) --e;   // trailing spaces do not count
  float w = 0;
  for (std::size_t i = b; i < e; ++i) w += m[i].adv;
  return w;
}

}  // namespace

// Measures the items, breaks them into lines, trims those to the box, then places glyphs from the
// top line down. The box may be infinite in either direction, which turns off the limits on that
// axis. The output is cleared first, so without a font it stays empty.
void layoutText(const std::vector<RichItem>& items, const TextSettings& s, const Rect& box, TextLayout& out) {
  out.glyphs.clear();
  out.extent = vec2(0.f);
  out.lineCount = 0;
  out.truncated = false;
  const Font* regular = s.font ? s.font : Font::builtin(false);
  if (!regular) return;
  // The built-in bold face goes only with the built-in regular one; a custom font without a bold
  // partner is used for both.
  const Font* boldFace = s.boldFont ? s.boldFont : (s.font ? s.font : Font::builtin(true));
  if (!boldFace) boldFace = regular;

  std::vector<Measured> m;
  m.reserve(items.size() + 1);
  for (const RichItem& it : items) {
    Measured x;
    // An absolute size on the item wins over its factor of the text's size.
    x.size = it.size > 0 ? it.size : s.fontSize * it.sizeFactor;
    x.font = (s.bold || it.bold) ? boldFace : regular;
    x.color = s.color;
    // A colour from the markup keeps the text's alpha as a factor, so fading the text fades
    // coloured parts too.
    if (it.hasColor) x.color = {it.color.r, it.color.g, it.color.b, it.color.a * s.color.a};
    switch (it.kind) {
      case RichItem::Kind::LineBreak: x.lineBreak = true; break;
      case RichItem::Kind::Sprite: {
        x.sprite = s.spriteSet ? s.spriteSet->find(it.sprite) : nullptr;
        if (!x.sprite) {
          // The continue goes on with the next item, so an unknown sprite takes up no room.
          log::warnOnce("ui.sprite." + it.sprite, "Text: no sprite named '{0}' in the text's sprite set", it.sprite);
          continue;
        }
        const float h = x.size * (s.spriteSet ? s.spriteSet->scale : 1.f);
        x.adv = h * x.sprite->aspect();
        x.color = {1.f, 1.f, 1.f, s.color.a};
        break;
      }
      case RichItem::Kind::Char: {
        // A tab becomes a space four advances wide, so lines can break at it and it does not count
        // at a line's end.
        x.cp = it.codepoint == U'\t' ? U' ' : it.codepoint;
        x.glyph = &x.font->glyph(x.cp);
        x.adv = x.glyph->advance * x.size * (it.codepoint == U'\t' ? 4.f : 1.f);
        x.space = x.cp == U' ';
        break;
      }
    }
    m.push_back(x);
  }

  // Lines: greedy, breaking after spaces; a word wider than the line breaks between characters.
  const float limit = s.wrapping && std::isfinite(box.size.x) ? std::max(box.size.x, 0.f) : std::numeric_limits<float>::infinity();
  std::vector<Line> lines;
  std::size_t start = 0;
  float x = 0;
  // The largest index value means that the current line has no space yet.
  std::size_t lastSpace = static_cast<std::size_t>(-1);
  // Closes the line before end and starts the following one at next. The two differ by one for a
  // line break, which belongs to neither line.
  auto endLine = [&](std::size_t end, std::size_t next) {
    lines.push_back({start, end, widthOf(m, start, end), 0});
    start = next;
    lastSpace = static_cast<std::size_t>(-1);
    x = 0;
  };
  for (std::size_t i = 0; i < m.size(); ++i) {
    if (m[i].lineBreak) {
      endLine(i, i + 1);
      continue;
    }
    // Spaces may hang over the edge and do not cause a break. Requiring i > start puts at least
    // one item on a line, even in a box of no width. The small tolerance keeps rounding from
    // wrapping text in a box of exactly its own width.
    if (x + m[i].adv > limit + 1e-3f && i > start && !m[i].space) {
      // With items 10 wide and a limit of 40, "ab cd" overflows at d. The line ends before the
      // space at index 2, the next starts at c, and x is counted again as 10 before d is added.
      if (lastSpace != static_cast<std::size_t>(-1) && lastSpace >= start) {
        const std::size_t sp = lastSpace;
        lines.push_back({start, sp, widthOf(m, start, sp), 0});
        start = sp + 1;
        lastSpace = static_cast<std::size_t>(-1);
        x = 0;
        for (std::size_t k = start; k < i; ++k) x += m[k].adv;
      } else {
        endLine(i, i);
      }
    }
    x += m[i].adv;
    if (m[i].space) lastSpace = i;
  }
  // Added even when nothing is left, so empty text has one line and a final line break leaves an
  // empty one.
  lines.push_back({start, m.size(), widthOf(m, start, m.size()), 0});

  const float lineFactor = regular->lineHeight() * s.lineSpacing;
  // An empty line takes the size of the line before it, or the font size if it is the first, so
  // blank lines keep their height.
  float lastSize = s.fontSize;
  for (Line& l : lines) {
    float sz = 0;
    for (std::size_t i = l.begin; i < l.end; ++i) sz = std::max(sz, m[i].size);
    if (l.end == l.begin || sz <= 0) sz = lastSize;
    l.size = sz;
    lastSize = sz;
  }

  // Vertical overflow: keep the lines that fit whole.
  const bool cut = s.overflow != TextOverflow::Overflow && std::isfinite(box.size.y);
  if (cut) {
    float h = 0;
    std::size_t keep = 0;
    for (; keep < lines.size(); ++keep) {
      const float lh = lines[keep].size * lineFactor;
      if (h + lh > box.size.y + 1e-3f) break;
      h += lh;
    }
    if (keep < lines.size()) {
      out.truncated = true;
      lines.resize(keep);
    }
  }
  // Horizontal overflow (and the ellipsis) on the lines that remain.
  const float maxWidth = std::isfinite(box.size.x) ? box.size.x : std::numeric_limits<float>::infinity();
  bool ellipsis = false;
  if (s.overflow != TextOverflow::Overflow) {
    for (std::size_t li = 0; li < lines.size(); ++li) {
      Line& l = lines[li];
      const bool last = li + 1 == lines.size();
      // The last line left gets the dots once anything has been truncated, even if it fits itself;
      // the others get them only when too wide.
      const bool wantDots = s.overflow == TextOverflow::Ellipsis && ((last && out.truncated) || l.width > maxWidth + 1e-3f);
      if (l.width <= maxWidth + 1e-3f && !wantDots) continue;
      float dots = 0;
      // The dots' width is set aside before cutting: with a limit of 50 and characters and dots 10
      // wide each, four characters stay.
      if (wantDots) dots = regular->glyph(U'\u2026').advance * l.size;
      while (l.end > l.begin && widthOf(m, l.begin, l.end) + dots > maxWidth + 1e-3f) --l.end;
      l.width = widthOf(m, l.begin, l.end);
      out.truncated = true;
      if (wantDots && last) ellipsis = true;
      else if (wantDots) {
        // Marks a cut line as well.
        Measured d;
        d.cp = U'\u2026';
        d.size = l.size;
        d.font = regular;
        d.glyph = &regular->glyph(d.cp);
        d.adv = d.glyph->advance * l.size;
        d.color = s.color;
        m.insert(m.begin() + static_cast<std::ptrdiff_t>(l.end), d);
        // The inserted item moves everything after it in m, so the ranges of the later lines shift
        // by one.
        for (std::size_t k = li + 1; k < lines.size(); ++k) {
          ++lines[k].begin;
          ++lines[k].end;
        }
        ++l.end;
        l.width += d.adv;
      }
    }
  }
  if (ellipsis && !lines.empty()) {
    Line& l = lines.back();
    Measured d;
    d.cp = U'\u2026';
    d.size = l.size;
    d.font = regular;
    d.glyph = &regular->glyph(d.cp);
    d.adv = d.glyph->advance * l.size;
    d.color = l.end > l.begin ? m[l.end - 1].color : s.color;
    // Done after the loop; this is the last line, so no later range has to shift.
    m.insert(m.begin() + static_cast<std::ptrdiff_t>(l.end), d);
    ++l.end;
    l.width += d.adv;
  }

  float total = 0, widest = 0;
  for (const Line& l : lines) {
    total += l.size * lineFactor;
    widest = std::max(widest, l.width);
  }
  out.extent = {widest, total};
  out.lineCount = static_cast<int>(lines.size());

  // The alignment values must run row by row from the top left: 5 gives row 1 and column 2, the
  // middle right.
  const int row = static_cast<int>(s.alignment) / 3, col = static_cast<int>(s.alignment) % 3;
  // An unbounded axis uses the text's own size, which keeps the positions finite.
  const float boxW = std::isfinite(box.size.x) ? box.size.x : widest;
  const float boxH = std::isfinite(box.size.y) ? box.size.y : total;
  const vec2 lo = box.min;
  // Top edge of the text block: in a box 100 high, a block of 40 set to the middle starts at 70
  // and ends at 30 above the box's bottom.
  float top = row == 0 ? lo.y + boxH : row == 1 ? lo.y + (boxH + total) * 0.5f : lo.y + total;
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const Line& l = lines[li];
    const float lh = l.size * lineFactor;
    // Extra line spacing is split above and below. At size 20 with a line height of 1.2 and a
    // spacing of 1.5, the line is 36 high and its text 24, so 6 go on top. The regular font sets
    // the baseline for bold text too.
    const float baseline = top - l.size * regular->ascent() - (lh - l.size * regular->lineHeight()) * 0.5f;
    float pen = col == 0 ? lo.x : col == 1 ? lo.x + (boxW - l.width) * 0.5f : lo.x + boxW - l.width;
    for (std::size_t i = l.begin; i < l.end; ++i) {
      const Measured& q = m[i];
      if (q.sprite) {
        const float h = q.size * (s.spriteSet ? s.spriteSet->scale : 1.f);
        // Sprites are centred halfway between ascent and descent instead of standing on the
        // baseline.
        const float mid = baseline + q.size * (regular->ascent() + regular->descent()) * 0.5f;
        TextGlyph g;
        g.box = {{pen, mid - h * 0.5f}, {q.adv, h}};
        g.color = q.color;
        g.sprite = q.sprite;
        g.line = static_cast<int>(li);
        out.glyphs.push_back(g);
      } else if (q.glyph && q.glyph->w > 0) {
        TextGlyph g;
        g.codepoint = q.cp;
        g.box = {{pen + q.glyph->boxMin.x * q.size, baseline + q.glyph->boxMin.y * q.size},
                 (q.glyph->boxMax - q.glyph->boxMin) * q.size};
        g.color = q.color;
        g.font = q.font;
        g.glyph = q.glyph;
        g.line = static_cast<int>(li);
        out.glyphs.push_back(g);
      }
      // Spaces and glyphs without pixels produce no output but still move the pen.
      pen += q.adv;
    }
    top -= lh;
  }
}

// ---------------- Text ----------------

struct Text::Cache {
  // Holds the inputs of a layout. A setting that layoutText newly reads must be added here as
  // well, or changing it would leave the old layout in use. Colour counts because the placed
  // glyphs store it.
  struct Key {
    const void* font = nullptr;
    const void* boldFont = nullptr;
    const void* set = nullptr;
    float size = 0, spacing = 0;
    int align = 0, overflow = 0;
    bool wrap = false, bold = false;
    Color color;
    Rect box;
    std::uint64_t items = 0;
    bool operator==(const Key&) const = default;
  };
  std::string text;
  bool rich = true;
  bool parsed = false;
  // Goes up with each parse and stands in the key for the whole item list.
  std::uint64_t itemsVersion = 0;
  std::vector<RichItem> items;
  struct Slot {
    bool valid = false;
    Key key;
    TextLayout layout;
  };
  // Separate slots keep measuring from discarding the drawn layout within the same frame.
  Slot slots[3];   // the drawn rect, unbounded (preferred width), a width limit (preferred height)
};

const std::vector<RichItem>& Text::items() const {
  if (!cache_) cache_ = std::make_shared<Cache>();
  Cache& c = *cache_;
  // Compares the full text, so text_ can be written without telling the cache.
  if (!c.parsed || c.rich != richText || c.text != text_) {
    c.text = text_;
    c.rich = richText;
    c.parsed = true;
    ++c.itemsVersion;
    parseRichText(text_, richText, c.items);
  }
  return c.items;
}

const TextLayout& Text::layoutIn(const Rect& box, int slotIndex) const {
  // Must come first, because items() creates the cache that the next line dereferences.
  const auto& list = items();
  Cache& c = *cache_;
  Cache::Key key;
  key.font = font.get();
  key.boldFont = boldFont.get();
  key.set = spriteSet.get();
  key.size = fontSize;
  key.spacing = lineSpacing;
  key.align = static_cast<int>(alignment);
  key.overflow = static_cast<int>(overflow);
  key.wrap = wrapping;
  key.bold = bold;
  key.color = color;
  key.box = box;
  key.items = c.itemsVersion;
  Cache::Slot& slot = c.slots[slotIndex];
  // The returned reference is overwritten when the same slot is laid out again with other inputs.
  if (slot.valid && slot.key == key) return slot.layout;
  TextSettings ts;
  ts.font = font.get();
  ts.boldFont = boldFont.get();
  // An unusable size becomes 0 here, while the key keeps the raw value.
  ts.fontSize = fontSize > 0 && std::isfinite(fontSize) ? fontSize : 0.f;
  ts.alignment = alignment;
  ts.wrapping = wrapping;
  ts.overflow = overflow;
  ts.bold = bold;
  ts.lineSpacing = std::isfinite(lineSpacing) ? lineSpacing : 1.f;
  ts.color = color;
  ts.spriteSet = spriteSet.get();
  layoutText(list, ts, box, slot.layout);
  slot.key = key;
  slot.valid = true;
  return slot.layout;
}

// Uses slot 0 as emit does, so asking for the layout and drawing share one result while the rect
// is the same.
const TextLayout& Text::layout() const { return layoutIn(detail::frameOf(gameObject()).rect, 0); }

std::string Text::shownText() const { return plainText(items()); }

vec2 Text::preferredExtent() const {
  const Rect current = detail::frameOf(gameObject()).rect;
  return {preferredSize(0, current), preferredSize(1, current)};
}

float Text::preferredSize(int axis, const Rect& current) const {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  if (axis == 0) return layoutIn({vec2(0.f), vec2(kInf, kInf)}, 1).extent.x;
  // The height of wrapping text depends on the current width, so the width has to be settled
  // before the height is asked for.
  const float w = wrapping ? current.size.x : kInf;
  return layoutIn({vec2(0.f), vec2(w, kInf)}, 2).extent.y;
}

void Text::emit(detail::DrawContext& ctx) const {
  const TextLayout& l = layoutIn(ctx.node->frame.rect, 0);
  for (const TextGlyph& g : l.glyphs) {
    if (g.sprite) {
      const UiTexture* tex = g.sprite->textureData();
      ctx.rectQuad(g.box, tex ? g.sprite->uvMin() : vec2(0.f), tex ? g.sprite->uvMax() : vec2(1.f), ctx.finalColor(g.color), tex);
      continue;
    }
    const UiTexture& atlas = g.font->atlas();
    const float w = static_cast<float>(atlas.width), h = static_cast<float>(atlas.height);
    const Font::Glyph& q = *g.glyph;
    // Atlas rows count from the top while the box has y up, so the lower corner takes the larger
    // v. A glyph at y 100 and 30 high in 1024 rows runs from 130 / 1024 at its bottom to 100 /
    // 1024 at its top.
    const vec2 uvMin(static_cast<float>(q.x) / w, static_cast<float>(q.y + q.h) / h);
    const vec2 uvMax(static_cast<float>(q.x + q.w) / w, static_cast<float>(q.y) / h);
    ctx.rectQuad(g.box, uvMin, uvMax, ctx.finalColor(g.color), &atlas);
  }
}

void Text::describe(Fields<Text>& f) {
  graphicFields(f);
  f.field("text", &Text::text_);
  f.field("font", &Text::font);
  f.field("boldFont", &Text::boldFont);
  f.field("fontSize", &Text::fontSize).greater(0);
  f.field("alignment", &Text::alignment);
  f.field("wrapping", &Text::wrapping);
  f.field("overflow", &Text::overflow);
  f.field("bold", &Text::bold);
  f.field("richText", &Text::richText);
  f.field("spriteSet", &Text::spriteSet);
  f.field("lineSpacing", &Text::lineSpacing).greater(0);
}

}  // namespace eng::ui
