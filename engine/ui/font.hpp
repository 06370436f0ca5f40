#pragma once
// TrueType fonts for the UI, through stb_truetype. Glyphs are baked on first use as signed distance
// fields into one atlas per font, so one bake serves every text size. Metrics are per unit of font size:
// a font size is the height from the lowest descender to the highest ascender.
//
// The engine's fonts are assets/fonts/DejaVuSans.ttf and DejaVuSans-Bold.ttf; any .ttf under the assets
// root loads as a Font asset ({"asset": "fonts/Other"}).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.hpp"
#include "engine/core/math.hpp"
#include "engine/ui/sprite.hpp"

namespace eng {
class LoadReport;
}

namespace eng::ui {

class Font : public Asset {
 public:
  Font();
  ~Font() override;
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Null (with the reason in the report) when the file is missing or not a TrueType font.
  static std::unique_ptr<Font> fromFile(const std::filesystem::path& file, LoadReport& report);
  static std::unique_ptr<Font> fromBytes(std::vector<std::uint8_t> bytes, std::string name, std::string& why);
  // The engine's regular or bold face, loaded on first use; null (logged once) when the file is missing.
  static const Font* builtin(bool bold = false);

  struct Glyph {
    float advance = 0;
    vec2 boxMin{0.f}, boxMax{0.f};   // relative to the pen on the baseline, y up, per unit of size
    int x = 0, y = 0, w = 0, h = 0;  // atlas pixels (from the top-left); w == 0: nothing to draw
    bool present = true;             // false: the font lacks it and the replacement is drawn
  };
  // Bakes the glyph on first use. Zero-width characters (U+200B and friends) have no box and no advance.
  const Glyph& glyph(char32_t codepoint) const;

  float ascent() const { return ascent_; }       // above the baseline, positive
  float descent() const { return descent_; }     // below the baseline, negative
  float lineGap() const { return lineGap_; }
  float lineHeight() const { return ascent_ - descent_ + lineGap_; }
  const UiTexture& atlas() const;
  const std::string& name() const { return name_; }

 private:
  struct Impl;
  bool init(std::vector<std::uint8_t> bytes, std::string& why);
  void place(Glyph& g, int w, int h, const std::uint8_t* pixels) const;
  std::unique_ptr<Impl> impl_;
  float ascent_ = 0.8f, descent_ = -0.2f, lineGap_ = 0;
  std::string name_;
};

// Zero-width characters: drawn as nothing and skipped in the shown text.
bool isZeroWidth(char32_t c);

}  // namespace eng::ui
