/*
 * Reads a TrueType font and bakes its characters, one at a time as they are asked for, into a
 * single-channel distance-field atlas. fromFile passes the bytes to fromBytes, which keeps the
 * font only if init accepts them; builtin holds the engine's two faces. glyph() looks in its
 * caches, bakes on a miss and lets place() copy the bitmap into the atlas. The baked state sits
 * behind impl_, so the const methods can add to it.
 */
#include "engine/ui/font.hpp"

#include <stb_truetype.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unordered_map>

#include "engine/core/assets.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/log.hpp"

namespace eng::ui {

namespace {

// Glyphs are baked once at this height; the distance field scales to every size.
constexpr float kBakePx = 40.f;
constexpr int kPadding = 5;
constexpr unsigned char kOnEdge = 128;
// The value drops by 128 / 5 = 25.6 per pixel, from 128 on the outline to 0 at 5 pixels outside
// it, where the padding ends.
constexpr float kDistScale = 128.f / static_cast<float>(kPadding);
// Fixed, so texture coordinates handed out never change: about 700 glyphs of Latin text fit.
constexpr int kAtlasSize = 1024;

}  // namespace

bool isZeroWidth(char32_t c) {
  return c == 0x200B || c == 0x200C || c == 0x200D || c == 0x2060 || c == 0xFEFF || c == 0x00AD;
}

struct Font::Impl {
  // stb_truetype keeps a pointer into these bytes in info, so they must stay unchanged as long as
  // the font lives.
  std::vector<std::uint8_t> bytes;
  stbtt_fontinfo info{};
  float scale = 1;
  // Growing an unordered_map does not move its elements, so glyph references handed out earlier
  // stay valid.
  std::unordered_map<char32_t, Glyph> glyphs;
  Glyph ascii[128];
  bool asciiBaked[128] = {};
  UiTexture atlas;
  // The next free spot on the current shelf, and the height of the tallest glyph on it so far.
  int shelfX = 1, shelfY = 1, shelfH = 0;
  bool full = false;
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

bool Font::init(std::vector<std::uint8_t> bytes, std::string& why) {
  impl_->bytes = std::move(bytes);
  const unsigned char* data = impl_->bytes.data();
  if (impl_->bytes.size() < 12) {
    why = "not a TrueType font (too short)";
    return false;
  }
  const int offset = stbtt_GetFontOffsetForIndex(data, 0);
  if (offset < 0 || !stbtt_InitFont(&impl_->info, data, offset)) {
    why = "not a TrueType font";
    return false;
  }
  int a = 0, d = 0, g = 0;
  stbtt_GetFontVMetrics(&impl_->info, &a, &d, &g);
  // The sum divides the metrics below. With ascent 1900 and descent -500, h is 2400, so ascent_
  // becomes 0.79 and descent_ -0.21.
  if (a - d <= 0) {
    why = "the font has no vertical metrics";
    return false;
  }
  impl_->scale = stbtt_ScaleForPixelHeight(&impl_->info, kBakePx);
  const float h = static_cast<float>(a - d);
  ascent_ = static_cast<float>(a) / h;
  descent_ = static_cast<float>(d) / h;
  lineGap_ = static_cast<float>(g) / h;
  UiTexture& t = impl_->atlas;
  t.width = kAtlasSize;
  t.height = kAtlasSize;
  t.channels = 1;
  t.sdf = true;
  t.pixels.assign(static_cast<std::size_t>(t.width * t.height), 0);
  t.name = name_ + " atlas";
  return true;
}

std::unique_ptr<Font> Font::fromBytes(std::vector<std::uint8_t> bytes, std::string name, std::string& why) {
  auto f = std::unique_ptr<Font>(new Font());
  f->name_ = std::move(name);
  if (!f->init(std::move(bytes), why)) return nullptr;
  return f;
}

std::unique_ptr<Font> Font::fromFile(const std::filesystem::path& file, LoadReport& report) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    report.error("", "cannot open the font file");
    return nullptr;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string why;
  auto f = fromBytes(std::move(bytes), file.stem().string(), why);
  if (!f) report.error("", why);
  return f;
}

const Font* Font::builtin(bool bold) {
  static std::mutex mutex;
  static std::unique_ptr<Font> faces[2];
  static bool tried[2] = {false, false};
  std::lock_guard lock(mutex);
  const int i = bold ? 1 : 0;
  if (!tried[i]) {
    // Set before loading, so a face that fails is not read and logged again; later calls return
    // null.
    tried[i] = true;
    const auto file = assets().root() / (bold ? "fonts/DejaVuSans-Bold.ttf" : "fonts/DejaVuSans.ttf");
    LoadReport report(file.string());
    faces[i] = fromFile(file, report);
    report.flushToLog();
  }
  return faces[i].get();
}

// Packs glyphs left to right on shelves with a pixel between them. At shelfX 1000 a glyph 30 wide
// needs 1031 of 1024 columns, so a new shelf starts below the tallest glyph of the old one. A
// glyph that finds no room keeps w == 0: it draws nothing but still advances the pen.
void Font::place(Glyph& g, int w, int h, const std::uint8_t* pixels) const {
  Impl& m = *impl_;
  UiTexture& t = m.atlas;
  if (w + 2 > t.width) return;
  if (m.shelfX + w + 1 > t.width) {
    m.shelfY += m.shelfH + 1;
    m.shelfX = 1;
    m.shelfH = 0;
  }
  if (m.shelfY + h + 1 > t.height) {
    if (!m.full) log::warning("Font '{0}': the glyph atlas is full; further characters draw as nothing", name_);
    m.full = true;
    return;
  }
  for (int row = 0; row < h; ++row)
    std::memcpy(&t.pixels[static_cast<std::size_t>((m.shelfY + row) * t.width + m.shelfX)],
                pixels + static_cast<std::size_t>(row * w), static_cast<std::size_t>(w));
  g.x = m.shelfX;
  g.y = m.shelfY;
  g.w = w;
  g.h = h;
  m.shelfX += w + 1;
  if (h > m.shelfH) m.shelfH = h;
  // The drawer compares this number and uploads the atlas again when it has changed.
  ++t.version;
}

const Font::Glyph& Font::glyph(char32_t cp) const {
  static const Glyph kNothing{0.f, vec2(0.f), vec2(0.f), 0, 0, 0, 0, true};
  if (isZeroWidth(cp)) return kNothing;
  Impl& m = *impl_;
  if (cp < 128 && m.asciiBaked[cp]) return m.ascii[cp];
  if (cp >= 128) {
    if (auto it = m.glyphs.find(cp); it != m.glyphs.end()) return it->second;
  }
  Glyph g;
  int index = stbtt_FindGlyphIndex(&m.info, static_cast<int>(cp));
  // Leaving out '?' and U+FFFD ends the recursion: a font without either bakes its glyph 0 for
  // '?'. The replacement is cached under cp too, pointing at the same atlas pixels.
  if (index == 0 && cp != U'?' && cp != U'\uFFFD') {
    // Missing: draw what the font has for U+FFFD, else a question mark.
    Glyph r = glyph(stbtt_FindGlyphIndex(&m.info, 0xFFFD) ? U'\uFFFD' : U'?');
    r.present = false;
    g = r;
  } else {
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&m.info, index, &adv, &lsb);
    g.advance = static_cast<float>(adv) * m.scale / kBakePx;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* bmp = stbtt_GetGlyphSDF(&m.info, m.scale, index, kPadding, kOnEdge, kDistScale, &w, &h, &xoff, &yoff);
    if (bmp && w > 0 && h > 0) {
      // stb_truetype measures y downwards, the box upwards. A yoff of -30 and h of 35 give a
      // bottom of -5 and a top of 30 pixels, or -0.125 and 0.75 per unit of size.
      g.boxMin = vec2(static_cast<float>(xoff), static_cast<float>(-(yoff + h))) / kBakePx;
      g.boxMax = vec2(static_cast<float>(xoff + w), static_cast<float>(-yoff)) / kBakePx;
      place(g, w, h, bmp);
    }
    if (bmp) stbtt_FreeSDF(bmp, nullptr);
    g.present = index != 0;
  }
  if (cp < 128) {
    m.ascii[cp] = g;
    m.asciiBaked[cp] = true;
    return m.ascii[cp];
  }
  return m.glyphs.emplace(cp, g).first->second;
}

const UiTexture& Font::atlas() const { return impl_->atlas; }

}  // namespace eng::ui
