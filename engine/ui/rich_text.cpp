/*
 * Turns UI text into a flat list of styled items and turns such a list back into plain UTF-8.
 * parseRichText walks the text once and gives each new item the innermost styles held in a local
 * Style. At a '<' it asks tryTag, which either consumes a whole tag, changing the style stacks or
 * emitting a sprite, or returns 0 so that the '<' is decoded as an ordinary character. No error is
 * reported to the caller: malformed markup stays visible and bad bytes become U+FFFD.
 */
#include "engine/ui/rich_text.hpp"

#include <charconv>
#include <cmath>

#include "engine/ui/font.hpp"

namespace eng::ui {

namespace {

// Decodes one UTF-8 sequence at s[i]; invalid bytes give U+FFFD and advance by one.
char32_t decode(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int len = 0;
  char32_t cp = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  // Checked before any continuation byte is read, so a sequence cut off by the end of the text
  // never reads past it. Only the lead byte is consumed; the bytes after it are decoded on their
  // own.
  if (i + static_cast<std::size_t>(len) > s.size()) {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Smallest code point that needs each length, indexed by len. It rejects overlong forms: C0 80
  // decodes to 0, below 0x80, so it gives U+FFFD for C0 and another for the stray 80.
  static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += static_cast<std::size_t>(len);
  return cp;
}

// Only s is lowered, so word must be given in lower case. This is a prefix test; callers that need
// the whole word compare the sizes too.
bool startsWithNoCase(std::string_view s, std::size_t at, std::string_view word) {
  if (at + word.size() > s.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k) {
    char c = s[at + k];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[k]) return false;
  }
  return true;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The styles open at the current position. The back of each vector is in force and a closing tag
// uncovers the one before; bold needs only a depth, so in "<b><b>x</b>y</b>" the y is still bold.
struct Style {
  std::vector<Color> colors;
  std::vector<std::pair<float, float>> sizes;   // (absolute, factor)
  int bold = 0;
};

// The size test keeps a lone quote from counting as both the opening and the closing one.
std::string_view unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
  return v;
}

// A tag at text[i] == '<'. On success applies it (or emits a sprite) and returns the index after '>'.
std::size_t tryTag(std::string_view text, std::size_t i, Style& st, std::vector<RichItem>& out, const RichItem& proto) {
  const std::size_t n = text.size();
  if (i + 1 >= n) return 0;
  const char next = text[i + 1];
  const bool closing = next == '/';
  const char first = closing ? (i + 2 < n ? text[i + 2] : '\0') : next;
  if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'))) return 0;   // also stops "<\u200B"

  // Handled before the general search for '>', which would end the tag inside a name such as
  // "<Mouse>/leftButton". Each failure returns before anything is pushed, so out is unchanged when
  // the tag is shown as text.
  if (!closing && startsWithNoCase(text, i + 1, "sprite")) {
    // <sprite name="…"/>: the name may hold '<', '>' and '/', so it is read up to its closing quote.
    std::size_t k = i + 7;
    while (k < n && text[k] == ' ') ++k;
    if (!startsWithNoCase(text, k, "name")) return 0;
    k += 4;
    while (k < n && text[k] == ' ') ++k;
    if (k >= n || text[k] != '=') return 0;
    ++k;
    while (k < n && text[k] == ' ') ++k;
    if (k >= n || text[k] != '"') return 0;
    const std::size_t nameStart = k + 1;
    const std::size_t nameEnd = text.find('"', nameStart);
    if (nameEnd == std::string_view::npos) return 0;
    k = nameEnd + 1;
    while (k < n && text[k] == ' ') ++k;
    if (k < n && text[k] == '/') ++k;
    if (k >= n || text[k] != '>') return 0;
    const std::string_view name = text.substr(nameStart, nameEnd - nameStart);
    if (!isSafeSpriteName(name)) return 0;
    // Starts from the caller's item so that the sprite carries the bold, colour and size in force
    // around it.
    RichItem item = proto;
    item.kind = RichItem::Kind::Sprite;
    item.sprite = std::string(name);
    out.push_back(std::move(item));
    return k + 1;
  }

  const std::size_t close = text.find('>', i + 1);
  if (close == std::string_view::npos) return 0;
  const std::string_view body = text.substr(i + 1, close - i - 1);
  // In "<x <b>" the first '>' belongs to the second tag. Refusing here shows "<x " as text and
  // lets <b> be parsed when the walk reaches it.
  if (body.find('<') != std::string_view::npos) return 0;
  if (closing) {
    const std::string_view name = body.substr(1);
    // The size test turns the prefix match into an exact one, so "</bold>" or "</b >" falls
    // through and stays visible.
    if (startsWithNoCase(name, 0, "b") && name.size() == 1) {
      if (st.bold > 0) --st.bold;
    } else if (startsWithNoCase(name, 0, "color") && name.size() == 5) {
      if (!st.colors.empty()) st.colors.pop_back();
    } else if (startsWithNoCase(name, 0, "size") && name.size() == 4) {
      if (!st.sizes.empty()) st.sizes.pop_back();
    } else {
      return 0;
    }
    return close + 1;
  }
  if (body.size() == 1 && (body[0] == 'b' || body[0] == 'B')) {
    ++st.bold;
    return close + 1;
  }
  const std::size_t eq = body.find('=');
  if (eq == std::string_view::npos) return 0;
  const std::string_view key = body.substr(0, eq);
  const std::string_view value = unquote(body.substr(eq + 1));
  if (key.size() == 5 && startsWithNoCase(key, 0, "color")) {
    Color c;
    if (!parseTagColor(value, c)) return 0;
    st.colors.push_back(c);
    return close + 1;
  }
  if (key.size() == 4 && startsWithNoCase(key, 0, "size")) {
    const bool percent = !value.empty() && value.back() == '%';
    const std::string_view num = percent ? value.substr(0, value.size() - 1) : value;
    float v = 0;
    auto [p, ec] = std::from_chars(num.data(), num.data() + num.size(), v);
    // The number must use up the whole value, so "12px" is refused, as are infinities, NaN, zero
    // and negative sizes.
    if (ec != std::errc() || p != num.data() + num.size() || !std::isfinite(v) || v <= 0) return 0;
    // "24" is stored as (24, 1) and "150%" as (0, 1.5); a first member of 0 tells the reader of
    // the item to use the factor.
    st.sizes.emplace_back(percent ? 0.f : v, percent ? v / 100.f : 1.f);
    return close + 1;
  }
  return 0;
}

}  // namespace

// The ranges are compared by hand, so the result does not depend on the locale, and bytes from
// 0x80 up fail whether char is signed or not.
bool isSafeSpriteName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '<' ||
                    c == '>' || c == '/' || c == '.' || c == '-';
    if (!ok) return false;
  }
  return true;
}

bool parseTagColor(std::string_view v, Color& out) {
  if (!v.empty() && v[0] == '#') {
    const std::string_view h = v.substr(1);
    int d[8];
    // Checked before the loop because d has room for eight digits.
    if (h.size() != 3 && h.size() != 4 && h.size() != 6 && h.size() != 8) return false;
    for (std::size_t k = 0; k < h.size(); ++k) {
      d[k] = hexDigit(h[k]);
      if (d[k] < 0) return false;
    }
    auto ch = [&](int k) {
      // One digit stands for a doubled pair: 8 gives 8 * 17 = 136, the same as 0x88, and F gives
      // 255.
      if (h.size() <= 4) return static_cast<float>(d[k] * 17) / 255.f;
      return static_cast<float>(d[2 * k] * 16 + d[2 * k + 1]) / 255.f;
    };
    const bool hasAlpha = h.size() == 4 || h.size() == 8;
    out = {ch(0), ch(1), ch(2), hasAlpha ? ch(3) : 1.f};
    return true;
  }
  struct Named {
    const char* name;
    Color c;
  };
  static const Named kNames[] = {
      {"red", {1, 0, 0, 1}},        {"green", {0, 1, 0, 1}},        {"blue", {0, 0, 1, 1}},
      {"white", {1, 1, 1, 1}},      {"black", {0, 0, 0, 1}},        {"yellow", {1, 1, 0, 1}},
      {"orange", {1, 0.5f, 0, 1}},  {"purple", {0.63f, 0.13f, 0.94f, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}},
      {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"cyan", {0, 1, 1, 1}},      {"magenta", {1, 0, 1, 1}},
  };
  for (const Named& n : kNames) {
    const std::string_view name(n.name);
    if (v.size() == name.size() && startsWithNoCase(v, 0, name)) {
      out = n.c;
      return true;
    }
  }
  return false;
}

void parseRichText(std::string_view text, bool markup, std::vector<RichItem>& out) {
  out.clear();
  Style st;
  std::size_t i = 0;
  while (i < text.size()) {
    RichItem item;
    // Filled in before the tag test because tryTag copies this item for a sprite. A style tag
    // changes only st, so it takes effect from the next item on.
    item.bold = st.bold > 0;
    if (!st.colors.empty()) {
      item.hasColor = true;
      item.color = st.colors.back();
    }
    if (!st.sizes.empty()) {
      // Only the innermost size counts: <size=50%> inside <size=24> gives size 0 and factor 0.5,
      // with no trace of the 24.
      item.size = st.sizes.back().first;
      item.sizeFactor = st.sizes.back().second;
    }
    if (markup && text[i] == '<') {
      // 0 can stand for "no tag" because the index after a consumed '>' is always greater than i.
      if (const std::size_t after = tryTag(text, i, st, out, item)) {
        i = after;
        continue;
      }
    }
    const char32_t cp = decode(text, i);
    // Dropping '\r' makes "\r\n" a single LineBreak; a '\r' on its own leaves no item.
    if (cp == U'\r') continue;
    if (cp == U'\n') {
      item.kind = RichItem::Kind::LineBreak;
      item.codepoint = cp;
    } else {
      item.codepoint = cp;
    }
    out.push_back(std::move(item));
  }
}

// Does not validate c, which must be at most 0x10FFFF; what decode returns meets this. U+00E9
// becomes C3 A9: 0xE9 >> 6 is 3 and the low six bits are 0x29.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string plainText(const std::vector<RichItem>& items) {
  std::string s;
  for (const RichItem& it : items) {
    if (it.kind == RichItem::Kind::Sprite) continue;
    if (it.kind == RichItem::Kind::LineBreak) {
      s += '\n';
      continue;
    }
    if (isZeroWidth(it.codepoint)) continue;
    appendUtf8(s, it.codepoint);
  }
  return s;
}

}  // namespace eng::ui
