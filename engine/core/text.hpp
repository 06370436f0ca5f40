#pragma once
// Text formatting without <format> (g++ 12 lacks it): "{0} / {1}" patterns on std::to_chars.
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace eng {

// Number to text, never locale-dependent. NaN is "NaN", infinities "Infinity" / "-Infinity", and a
// negative zero prints without its sign.
std::string general(float v, int significant = 7);   // like %.7g without trailing zeros: "1.03", "2", "1e+10"
std::string general(double v, int significant = 15);
std::string shortest(float v);                       // shortest text that reads back the same: 2 -> "2", 0.1 -> "0.1"
std::string fixed(float v, int decimals);            // "0.00", always with '.'; decimals clamped to [0, 30]

namespace detail {
template <class T>
void appendArg(std::string& out, const T& v) {
  if constexpr (std::is_same_v<T, bool>) {
    out += v ? "True" : "False";
  } else if constexpr (std::is_integral_v<T>) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
  } else if constexpr (std::is_floating_point_v<T>) {
    out += general(v);
  } else if constexpr (std::is_enum_v<T>) {
    appendArg(out, static_cast<std::underlying_type_t<T>>(v));
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    out += std::string_view(v);
  } else {
    out += toString(v);   // found by argument-dependent look-up
  }
}
void formatInto(std::string& out, std::string_view pattern, const std::vector<std::string>& args);
}  // namespace detail

// "{N}" is replaced by argument N; "{{" and "}}" are literal braces; a bad index is left as written.
template <class... A>
std::string format(std::string_view pattern, const A&... args) {
  std::vector<std::string> parts;
  parts.reserve(sizeof...(A));
  (([&] { std::string s; detail::appendArg(s, args); parts.push_back(std::move(s)); })(), ...);
  std::string out;
  detail::formatInto(out, pattern, parts);
  return out;
}

// Case folding is ASCII only: names and keys are compared, not prose.
bool containsIgnoreCase(std::string_view haystack, std::string_view needle);   // an empty needle is found
std::string toLower(std::string_view);
// Ordinal, left to right, non-overlapping; an empty `from` returns s unchanged.
std::string replaceAll(std::string s, std::string_view from, std::string_view to);

// Makes outside text (user and leaderboard names) inert in rich-text widgets: every '<' is followed by a
// zero-width space (U+200B, UTF-8 E2 80 8B), so no tag can form, and the text still looks the same.
std::string escapeRichText(std::string_view);

// For names typed by players: drops control characters (bytes below 0x20, 0x7F, U+0080..U+009F) and
// invalid UTF-8, trims white space at both ends (ASCII and the Unicode spaces), and keeps at most maxLen
// code points without cutting a UTF-8 sequence.
std::string sanitizeName(std::string_view, std::size_t maxLen = 32);

// Removes ASCII white space at both ends.
std::string trim(std::string_view);

}  // namespace eng
