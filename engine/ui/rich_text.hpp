#pragma once
// The rich-text markup of UI texts, parsed into a flat list of characters and inline sprites.
//
//   <color=#RRGGBB>, <color=#RRGGBBAA>, <color=#RGB>, <color=red> ... </color>
//   <b> ... </b>
//   <size=N> (canvas units) or <size=N%> ... </size>
//   <sprite name="e"/>
//
// A sprite name is accepted only if it is made of [A-Za-z0-9_<>/.-] (so "<Mouse>/leftButton" works);
// otherwise, and for every unknown or malformed tag, the text shows as written. A '<' followed by a
// zero-width space (what escapeRichText writes) never starts a tag. Closing tags pop the innermost style of
// their kind; unmatched ones are dropped. With markup off every character shows as written.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace eng::ui {

struct RichItem {
  enum class Kind : std::uint8_t { Char, Sprite, LineBreak };
  Kind kind = Kind::Char;
  char32_t codepoint = 0;
  bool bold = false;
  bool hasColor = false;
  Color color;            // when hasColor
  float size = 0;         // > 0: absolute size from a tag
  float sizeFactor = 1;   // from a percent tag (when size is 0)
  std::string sprite;     // Sprite: its name
};

bool isSafeSpriteName(std::string_view name);
// Replaces `out`. Invalid UTF-8 bytes become U+FFFD.
void parseRichText(std::string_view text, bool markup, std::vector<RichItem>& out);
// The characters of the items as UTF-8 (line breaks as '\n'), without sprites and zero-width characters.
std::string plainText(const std::vector<RichItem>& items);
// A colour by tag value: "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or a name (red, green, blue, white, black,
// yellow, orange, purple, grey / gray, cyan, magenta); false when it is none of these.
bool parseTagColor(std::string_view value, Color& out);

void appendUtf8(std::string& out, char32_t c);

}  // namespace eng::ui
