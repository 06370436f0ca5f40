/*
 * Turns numbers, patterns and names into text without consulting the locale. The number functions
 * share one path: special values are written as words, finite ones go through std::to_chars into a
 * stack buffer, and the result loses the sign of a negative zero. Patterns are expanded in one
 * left-to-right scan over arguments already converted to strings. Case folding and trim touch
 * ASCII bytes alone, so multi-byte UTF-8 passes through them unchanged, while sanitizeName decodes
 * the sequences first. No state is kept between calls.
 */
#include "engine/core/text.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace eng {
namespace {

// Special values get words a player can read; "-0" and "-0.00" lose their sign.
template <class F>
bool appendSpecial(std::string& out, F v) {
  if (std::isnan(v)) {
    out += "NaN";
    return true;
  }
  if (std::isinf(v)) {
    out += v < 0 ? "-Infinity" : "Infinity";
    return true;
  }
  return false;
}

std::string dropNegativeZero(std::string s) {
  // The text is tested rather than the number, because rounding also makes zeros: -0.004 with two
  // decimals arrives as "-0.00" and leaves as "0.00", while "-0.01" keeps its sign because of the
  // 1.
  if (s.size() > 1 && s[0] == '-' &&
      std::all_of(s.begin() + 1, s.end(), [](char c) { return c == '0' || c == '.'; }))
    s.erase(0, 1);
  return s;
}

template <class F>
std::string generalImpl(F v, int significant) {
  std::string out;
  if (appendSpecial(out, v)) return out;
  significant = std::clamp(significant, 1, 17);
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, significant);
  if (r.ec != std::errc{}) return "0";
  return dropNegativeZero(std::string(buf, r.ptr));
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool isAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Tab and newline are absent because sanitizeName drops them as control characters before it asks.
// The zero-width U+200B and U+FEFF count as space, so a name made of them alone ends up empty.
bool isUnicodeSpace(char32_t cp) {
  return cp == U' ' || cp == 0x00A0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200B) || cp == 0x2028 ||
         cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000 || cp == 0xFEFF;
}

// Reads one well-formed UTF-8 sequence at s[i]; returns its length, or 0 when the bytes there are not one.
std::size_t decodeUtf8(std::string_view s, std::size_t i, char32_t& cp) {
  // char may be signed; without the cast a byte such as 0xE2 would be negative and pass for ASCII
  // below.
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  std::size_t len;
  unsigned char lo = 0x80, hi = 0xBF;   // allowed range of the second byte (no overlongs, no surrogates)
  // 0xC0 and 0xC1 could only start overlong forms, and 0xF5 upwards would exceed U+10FFFF, so they
  // fall through to the 0 return.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    cp = b0 & 0x1Fu;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    cp = b0 & 0x0Fu;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    cp = b0 & 0x07u;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    unsigned char b = byte(i + k);
    unsigned char kLo = k == 1 ? lo : 0x80, kHi = k == 1 ? hi : 0xBF;
    if (b < kLo || b > kHi) return 0;
    // Each continuation byte adds six bits: E2 80 8B goes 0x2, 0x80, 0x200B.
    cp = (cp << 6) | (b & 0x3Fu);
  }
  return len;
}

}  // namespace

namespace detail {

// Inserted arguments are not scanned again, so an argument containing "{1}" appears literally.
void formatInto(std::string& out, std::string_view pattern, const std::vector<std::string>& args) {
  out.reserve(out.size() + pattern.size());
  std::size_t i = 0;
  while (i < pattern.size()) {
    char c = pattern[i];
    if (c == '}') {
      out += '}';
      i += (i + 1 < pattern.size() && pattern[i + 1] == '}') ? 2 : 1;
      continue;
    }
    if (c != '{') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < pattern.size() && pattern[i + 1] == '{') {
      out += '{';
      i += 2;
      continue;
    }
    // "{digits}" with an index in range is replaced; anything else stays as written.
    std::size_t j = i + 1;
    std::size_t index = 0;
    bool overflow = false;
    while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9') {
      // Stops the index growing long before it could wrap: the largest value reachable is 1000009,
      // and one more digit sets overflow.
      if (index > 100000) overflow = true;
      else index = index * 10 + static_cast<std::size_t>(pattern[j] - '0');
      ++j;
    }
    if (j > i + 1 && j < pattern.size() && pattern[j] == '}' && !overflow && index < args.size()) {
      out += args[index];
      i = j + 1;
    } else {
      // Emits the brace alone and resumes right after it, so the rest of a malformed placeholder
      // is scanned as ordinary text.
      out += '{';
      ++i;
    }
  }
}

}  // namespace detail

std::string general(float v, int significant) { return generalImpl(v, significant); }
std::string general(double v, int significant) { return generalImpl(v, significant); }

std::string shortest(float v) {
  std::string out;
  if (appendSpecial(out, v)) return out;
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  if (r.ec != std::errc{}) return "0";
  return dropNegativeZero(std::string(buf, r.ptr));
}

std::string fixed(float v, int decimals) {
  std::string out;
  if (appendSpecial(out, v)) return out;
  // The upper limit keeps the result inside the buffer: sign, 39 digits, point and 30 decimals
  // make 71 characters.
  decimals = std::clamp(decimals, 0, 30);
  char buf[128];   // the largest float has 39 integer digits
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  if (r.ec != std::errc{}) return "0";
  return dropNegativeZero(std::string(buf, r.ptr));
}

bool containsIgnoreCase(std::string_view haystack, std::string_view needle) {
  if (needle.empty()) return true;
  auto it = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                        [](char a, char b) { return lowerAscii(a) == lowerAscii(b); });
  return it != haystack.end();
}

std::string toLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lowerAscii(c);
  return out;
}

std::string replaceAll(std::string s, std::string_view from, std::string_view to) {
  if (from.empty()) return s;
  std::string out;
  std::size_t pos = 0;
  while (true) {
    std::size_t hit = s.find(from, pos);
    if (hit == std::string::npos) break;
    out.append(s, pos, hit - pos);
    out += to;
    // The search resumes in the source after the match, so text from `to` is not matched again and
    // replacing "a" with "aa" ends. "aaa" with "aa" replaced by "b" gives "ba".
    pos = hit + from.size();
  }
  // `from` is not empty here, so a hit would have moved pos; 0 means nothing was found.
  if (pos == 0) return s;
  out.append(s, pos, std::string::npos);
  return out;
}

std::string escapeRichText(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    out += c;
    if (c == '<') out += "\xE2\x80\x8B";
  }
  return out;
}

std::string sanitizeName(std::string_view s, std::size_t maxLen) {
  struct Cp {
    char32_t cp;
    std::size_t at, len;
  };
  std::vector<Cp> kept;
  kept.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp = 0;
    std::size_t len = decodeUtf8(s, i, cp);
    if (len == 0) {   // not UTF-8: drop this byte and resynchronise on the next
      ++i;
      continue;
    }
    // Controls go before trimming, so a space hidden behind a leading control character is still
    // trimmed. An inner tab vanishes without leaving a space: "a\tb" becomes "ab".
    bool control = cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F);
    if (!control) kept.push_back({cp, i, len});
    i += len;
  }
  std::size_t begin = 0, end = kept.size();
  while (begin < end && isUnicodeSpace(kept[begin].cp)) ++begin;
  // The limit counts from the first kept non-space, and the trailing trim runs after the cut: "abc
  // def" with maxLen 4 is cut to "abc " and ends as "abc".
  end = std::min(end, begin + maxLen);
  while (end > begin && isUnicodeSpace(kept[end - 1].cp)) --end;
  std::string out;
  for (std::size_t k = begin; k < end; ++k) out.append(s.substr(kept[k].at, kept[k].len));
  return out;
}

std::string trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && isAsciiSpace(s[b])) ++b;
  while (e > b && isAsciiSpace(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

}  // namespace eng
