/*
 * Pins down the exact text that the engine's formatting, number, name and search helpers produce,
 * and the app functions for file names, web addresses and quitting. Many of the tests are tables
 * of inputs and expected results run through a loop, where a new edge case is one more row. The
 * web address and quit tests work on state that outlives a single call, so they put it back before
 * they end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/app.hpp"
#include "engine/core/log.hpp"
#include "engine/core/text.hpp"

namespace {

struct FormatCase {
  const char* pattern;
  const char* expected;
};

TEST(Format, PatternsAgainstThreeArguments) {
  // Only a plain index within range is replaced. Doubled braces become single ones, and whatever
  // else is malformed is copied unchanged, so a bad pattern shows up in the text instead of
  // failing. "{{{0}}}" reads as "{{", "{0}", "}}" and gives "{7}"; the twenty-digit index must not
  // overflow into a valid one.
  const FormatCase cases[] = {
      {"{0} / {1}", "7 / ammo"},
      {"{1}{0}{1}", "ammo7ammo"},
      {"{2}", "True"},
      {"{{0}} is {0}", "{0} is 7"},
      {"}} and }", "} and }"},
      {"{3}", "{3}"},                 // out of range
      {"{}", "{}"},
      {"{x}", "{x}"},
      {"{-1}", "{-1}"},
      {"{0", "{0"},                   // unterminated
      {"{99999999999999999999}", "{99999999999999999999}"},
      {"{{{0}}}", "{7}"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(eng::format(c.pattern, 7, "ammo", true), c.expected) << c.pattern;
}

TEST(Format, ArgumentKinds) {
  // The float 1.03f must print as 1.03, without the extra digits it gains when widened to double,
  // and booleans are written with a capital.
  EXPECT_EQ(eng::format("{0} {1} {2} {3}", -12345678, 1.03f, false, std::string("s")), "-12345678 1.03 False s");
  EXPECT_EQ(eng::format("{0}", 0.1), "0.1");
  EXPECT_EQ(eng::format("{0}", std::numeric_limits<float>::quiet_NaN()), "NaN");
}

struct NumberCase {
  float v;
  const char* general;
  const char* shortest;
  const char* fixed2;
};

TEST(NumberText, GeneralShortestFixed) {
  const float inf = std::numeric_limits<float>::infinity();
  // Floats near 123456789 are 8 apart, so the stored value is 123456792. general() keeps seven
  // significant digits and goes to an exponent, while shortest() writes the number out.
  const NumberCase cases[] = {
      {1.03f, "1.03", "1.03", "1.03"},
      {2.f, "2", "2", "2.00"},
      {0.5f, "0.5", "0.5", "0.50"},
      {0.1f, "0.1", "0.1", "0.10"},
      {1.5f, "1.5", "1.5", "1.50"},
      {-3.25f, "-3.25", "-3.25", "-3.25"},
      {1e10f, "1e+10", "1e+10", "10000000000.00"},
      {123456789.f, "1.234568e+08", "123456792", "123456792.00"},
      {0.f, "0", "0", "0.00"},
      {-0.f, "0", "0", "0.00"},
      {-0.001f, "-0.001", "-0.001", "0.00"},   // rounds to zero: no "-0.00"
      {std::numeric_limits<float>::quiet_NaN(), "NaN", "NaN", "NaN"},
      {inf, "Infinity", "Infinity", "Infinity"},
      {-inf, "-Infinity", "-Infinity", "-Infinity"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(eng::general(c.v), c.general) << c.general;
    EXPECT_EQ(eng::shortest(c.v), c.shortest) << c.shortest;
    EXPECT_EQ(eng::fixed(c.v, 2), c.fixed2) << c.fixed2;
  }
  // The second argument counts significant digits, not decimals, so 3 gives 3.14.
  EXPECT_EQ(eng::general(3.14159265f, 3), "3.14");
  EXPECT_EQ(eng::general(0.1 + 0.2), "0.3");
  EXPECT_EQ(eng::fixed(2.5f, 0), "2");        // round half to even, like printf
  EXPECT_EQ(eng::fixed(1.f, -4), "1");        // bad decimals clamp
  // The largest float has 39 digits before the point; with the point and 30 decimals the text is
  // 70 characters, none of which may be cut off.
  EXPECT_EQ(eng::fixed(std::numeric_limits<float>::max(), 30).size(), 39u + 1 + 30);
}

struct NameCase {
  std::string in;
  std::size_t maxLen;
  std::string out;
};

TEST(SanitizeName, ControlsTrimmingAndUtf8) {
  // Control characters are removed, not turned into spaces, and the ends are trimmed again after
  // the cut: "ab cd" cut to 3 is "ab ", then "ab". Some literals are split because a hex escape
  // would otherwise swallow a following letter such as the A of "Ana".
  const NameCase cases[] = {
      {"  Rick  ", 32, "Rick"},
      {"Ri\tc\nk\x7f\x01", 32, "Rick"},
      {"\xc2\x85" "Ana", 32, "Ana"},                           // C1 control (NEL)
      {"\xe3\x80\x80Kai\xc2\xa0", 32, "Kai"},                  // ideographic space, no-break space
      {"Zo\xc3\xab", 32, "Zo\xc3\xab"},                        // valid UTF-8 kept
      {"a\xff" "b\xc3" "c", 32, "abc"},                        // stray and cut sequences dropped
      {"\xc0\xaf" "x\xed\xa0\x80y", 32, "xy"},                 // overlong and surrogate dropped
      {"\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac", 2, "\xe2\x82\xac\xe2\x82\xac"},   // cap counts code points
      {"ab cd", 3, "ab"},                                      // the cut leaves no trailing space
      {"abcdef", 0, ""},
      {" \t\x01 ", 32, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(eng::sanitizeName(c.in, c.maxLen), c.out) << c.in;
  // Without a second argument the cap is 32.
  EXPECT_EQ(eng::sanitizeName(std::string(100, 'x')).size(), 32u);
}

TEST(TextHelpers, SearchReplaceTrimEscape) {
  EXPECT_TRUE(eng::containsIgnoreCase("Semi-Auto Rifle", "auto"));
  EXPECT_TRUE(eng::containsIgnoreCase("abc", ""));
  EXPECT_FALSE(eng::containsIgnoreCase("ab", "abc"));
  EXPECT_EQ(eng::toLower("MixED 9_"), "mixed 9_");
  // Matches are taken from left to right without overlapping, so "aaaa" holds two. An empty search
  // text matches nothing and leaves the input as it is.
  EXPECT_EQ(eng::replaceAll("aaaa", "aa", "b"), "bb");
  EXPECT_EQ(eng::replaceAll("a.b.c", ".", "::"), "a::b::c");
  EXPECT_EQ(eng::replaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(eng::replaceAll("abc", "z", "x"), "abc");
  EXPECT_EQ(eng::trim(" \t x y \n"), "x y");
  EXPECT_EQ(eng::trim("   "), "");
  // A zero-width space (E2 80 8B in UTF-8) goes in after each "<", so the text looks the same but
  // no longer reads as a tag. A lone ">" is left alone.
  EXPECT_EQ(eng::escapeRichText("<color=red>x</color>"),
            "<\xE2\x80\x8B" "color=red>x<\xE2\x80\x8B/color>");
  EXPECT_EQ(eng::escapeRichText("a > b"), "a > b");
}

TEST(AppText, SafeFileName) {
  // Separators and reserved characters become "_" one for one, and each ".." becomes a single "_",
  // so "../../" turns into four of them. A name with nothing left becomes "_", so the result is
  // not empty.
  const std::pair<const char*, const char*> cases[] = {
      {"screenshot 1.png", "screenshot 1.png"},
      {"../../etc/passwd", "____etc_passwd"},
      {"a\\b/c", "a_b_c"},
      {"...", "_."},
      {"..", "_"},
      {".", "_"},
      {"", "_"},
      {" \x01\n", "_"},
      {"what?*<>|:\"", "what_______"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(eng::app::safeFileName(in), out) << in;
  EXPECT_EQ(eng::app::safeFileName(std::string(300, 'n')).size(), 100u);
}

TEST(AppText, OpenUrlRecordsOnlyWebAddresses) {
  std::vector<std::string> opened;
  eng::app::setOpenUrlRecorder([&](std::string_view u) { opened.emplace_back(u); });
  int warnings = 0;
  // The sink and the recorder capture local variables by reference, so both are removed before
  // this test returns; a later call would otherwise write to dead variables.
  int sink = eng::log::addSink([&](eng::log::Level l, std::string_view) { warnings += l == eng::log::Level::Warning; });

  EXPECT_TRUE(eng::app::openUrl("https://example.org/board?id=1"));
  EXPECT_TRUE(eng::app::openUrl("HTTP://example.org"));
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "https://", "https://a b", "http://x\n", "", "ftp://x"})
    EXPECT_FALSE(eng::app::openUrl(bad)) << bad;

  eng::log::removeSink(sink);
  eng::app::setOpenUrlRecorder({});
  // The scheme is matched without regard to case, but the address is passed on exactly as written.
  // Each of the seven refused addresses logs one warning.
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/board?id=1", "HTTP://example.org"}));
  EXPECT_EQ(warnings, 7);
}

TEST(AppText, QuitFlag) {
  // The flag is reset before and after, so the result does not depend on which tests ran earlier
  // and later ones do not see a quit request.
  eng::app::resetQuit();
  EXPECT_FALSE(eng::app::quitRequested());
  eng::app::quit();
  EXPECT_TRUE(eng::app::quitRequested());
  eng::app::resetQuit();
  EXPECT_FALSE(eng::app::quitRequested());
  EXPECT_EQ(eng::app::version(), HOLDOUT_VERSION);
}

}  // namespace
