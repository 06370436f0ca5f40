// Field reading rules per kind, problem lines, and the JSON record utility.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/fields.hpp"
#include "engine/core/json_io.hpp"
#include "engine/core/layers.hpp"
#include "engine/core/registry.hpp"

using eng::Color;
using eng::LayerMask;
using eng::LoadReport;
using eng::vec3;

namespace {

enum class Mode { SemiAuto, FullAuto, Burst };

struct Inner {
  float a = 1.f;
  std::string s = "x";
  static void describe(eng::Fields<Inner>& f) {
    f.field("a", &Inner::a).min(0);
    f.field("s", &Inner::s);
  }
};

// The defaults matter: when a value is refused, the field keeps what is set here, and the table
// checks for exactly that, such as 3 for count and 600 for rpm.
struct Sample {
  bool flag = false;
  std::int32_t count = 3;
  float rpm = 600.f;
  float range = 100.f;
  std::string label = "gun";
  vec3 offset{0.f};
  Color tint;
  eng::quat rot{1.f, 0.f, 0.f, 0.f};
  Mode mode = Mode::SemiAuto;
  std::vector<Mode> modes;
  std::vector<float> weights;
  Inner inner;
  std::vector<Inner> inners;
  LayerMask mask = 1;
  eng::AnimationCurve curve;
  std::string renamed;

  static void describe(eng::Fields<Sample>& f) {
    f.field("flag", &Sample::flag);
    // Limits clamp and warn: 12 becomes 10 and -1 becomes 0. A fraction such as 2.5 or a number
    // too large such as 1e12 is refused, and 3 stays.
    f.field("count", &Sample::count).min(0).max(10);
    // Strict, with no nearest legal value to clamp to, so 0 is an error and 600 stays, unlike
    // min(0), which would accept 0.
    f.field("rpm", &Sample::rpm).greater(0);
    // Lets the string "Infinity" through for this field; "NaN" is still refused.
    f.field("range", &Sample::range).min(0).allowInfinite();
    f.field("label", &Sample::label).nonEmpty();
    f.field("offset", &Sample::offset);
    f.field("tint", &Sample::tint);
    f.field("rot", &Sample::rot);
    f.field("mode", &Sample::mode);
    // An empty list is stored all the same; the rule just adds a warning. A bad element is dropped
    // and the rest close up: FullAuto, Nope, Burst gives two modes.
    f.field("modes", &Sample::modes).nonEmpty();
    // On a list the limit applies to each element: [1, -2, 3] loads as [1, 0, 3], with the warning
    // at weights[1].
    f.field("weights", &Sample::weights).min(0);
    f.field("inner", &Sample::inner);
    // Unlike a bad enum name in modes, an element that is not an object keeps its place with
    // Inner's defaults, so later indices do not shift.
    f.field("inners", &Sample::inners);
    // Accepts layer names or a number taken as bits: Default and Player give 1 | 1 << 5 = 33, 6
    // means layers 1 and 2, and -1 sets all 32 bits. An unknown name is reported and the known
    // ones still count.
    f.field("mask", &Sample::mask);
    f.field("curve", &Sample::curve);
    // A record that still uses the key oldName loads into this field without a problem line.
    f.field("renamed", &Sample::renamed).oldKey("oldName");
  }
};

// A base class sharing its fields through a templated describe.
struct BaseRecord {
  float speed = 1.f;
  // Templated on the record type so that a derived record can register this base member in its own
  // field list, under the same rule.
  template <class S> static void describe(eng::Fields<S>& f) { f.field("speed", &BaseRecord::speed).min(0); }
};
struct DerivedRecord : BaseRecord {
  int32_t extra = 0;
  static void describe(eng::Fields<DerivedRecord>& f) {
    // Called first so that speed stands before extra in the field order, which is also the order
    // of writing.
    BaseRecord::describe(f);
    f.field("extra", &DerivedRecord::extra);
  }
};

class Fields : public ::testing::Test {
 protected:
  void SetUp() override {
    // Mode must be registered before a Sample is read, since names and numbers are matched against
    // this table; the error for an unknown name lists the names in this order.
    eng::registry().enumType<Mode>({{"SemiAuto", Mode::SemiAuto}, {"FullAuto", Mode::FullAuto}, {"Burst", Mode::Burst}});
  }
};

struct Case {
  const char* name;
  const char* json;                                  // the fields object
  const char* problem;                               // expected text in the only problem line; null: none
  // Like field, compared only when problem is set; rows without a problem fill both just to
  // complete the aggregate.
  eng::log::Level level;
  const char* field;                                 // the problem's field path
  std::function<bool(const Sample&)> check;
};

TEST_F(Fields, KindsAndRules) {
  using L = eng::log::Level;
  // Each row is read into a fresh Sample. Some numbers behind the checks: hex alpha 80 is 128, so
  // 128/255; 1e12 is past the int32 maximum 2147483647; a turn of 90 degrees about y takes (0, 0,
  // 1) to (1, 0, 0); a single curve key at time 0 gives its value at time 5 too.
  const Case cases[] = {
      {"bool", R"({"flag": true})", nullptr, L::Error, "", [](auto& s) { return s.flag; }},
      {"bool wrong type", R"({"flag": "yes"})", "expected true or false, got a string; keeping false", L::Error,
       "flag", [](auto& s) { return !s.flag; }},
      {"int", R"({"count": 5})", nullptr, L::Error, "", [](auto& s) { return s.count == 5; }},
      {"int whole float", R"({"count": 4.0})", nullptr, L::Error, "", [](auto& s) { return s.count == 4; }},
      {"int above max clamps", R"({"count": 12})", "above the maximum 10; clamped", L::Warning, "count",
       [](auto& s) { return s.count == 10; }},
      {"int below min clamps", R"({"count": -1})", "below the minimum 0; clamped", L::Warning, "count",
       [](auto& s) { return s.count == 0; }},
      {"int fraction rejected", R"({"count": 2.5})", "expected a whole number", L::Error, "count",
       [](auto& s) { return s.count == 3; }},
      {"int out of range", R"({"count": 1e12})", "out of range", L::Error, "count", [](auto& s) { return s.count == 3; }},
      {"greater rejects", R"({"rpm": 0})", "0 is not greater than 0; keeping 600", L::Error, "rpm",
       [](auto& s) { return s.rpm == 600.f; }},
      {"float wrong type", R"({"rpm": "fast"})", "expected a number, got a string; keeping 600", L::Error, "rpm",
       [](auto& s) { return s.rpm == 600.f; }},
      {"infinity refused", R"({"rpm": "Infinity"})", "infinity is not allowed", L::Error, "rpm",
       [](auto& s) { return s.rpm == 600.f; }},
      {"NaN refused even when infinity is allowed", R"({"range": "NaN"})", "NaN", L::Error, "range",
       [](auto& s) { return s.range == 100.f; }},
      {"infinity allowed", R"({"range": "Infinity"})", nullptr, L::Error, "",
       [](auto& s) { return std::isinf(s.range) && s.range > 0; }},
      {"empty string warns", R"({"label": ""})", "is empty", L::Warning, "label", [](auto& s) { return s.label.empty(); }},
      {"vec3", R"({"offset": [1, 2, 3]})", nullptr, L::Error, "", [](auto& s) { return s.offset == vec3(1, 2, 3); }},
      {"vec3 short", R"({"offset": [1, 2]})", "expected an array of 3 numbers, got 2 values", L::Error, "offset",
       [](auto& s) { return s.offset == vec3(0.f); }},
      {"colour hex", R"({"tint": "#FF000080"})", nullptr, L::Error, "",
       [](auto& s) { return s.tint.r == 1.f && s.tint.g == 0.f && std::abs(s.tint.a - 128.f / 255.f) < 1e-6f; }},
      {"colour rgb", R"({"tint": [0.5, 0.25, 0]})", nullptr, L::Error, "",
       [](auto& s) { return s.tint == Color{0.5f, 0.25f, 0.f, 1.f}; }},
      {"colour bad hex", R"({"tint": "#12345G"})", "is not a colour", L::Error, "tint",
       [](auto& s) { return s.tint == Color{}; }},
      {"rotation as Euler degrees", R"({"rot": [0, 90, 0]})", nullptr, L::Error, "",
       [](auto& s) { return std::abs((s.rot * vec3(0, 0, 1)).x - 1.f) < 1e-5f; }},
      {"enum by name", R"({"mode": "FullAuto"})", nullptr, L::Error, "", [](auto& s) { return s.mode == Mode::FullAuto; }},
      {"enum by number", R"({"mode": 2})", nullptr, L::Error, "", [](auto& s) { return s.mode == Mode::Burst; }},
      {"enum unknown name", R"({"mode": "Sideways"})", "'Sideways' is not a Mode (one of: SemiAuto, FullAuto, Burst)",
       L::Error, "mode", [](auto& s) { return s.mode == Mode::SemiAuto; }},
      {"enum unknown number", R"({"mode": 7})", "7 is not a Mode value", L::Error, "mode",
       [](auto& s) { return s.mode == Mode::SemiAuto; }},
      {"list drops a bad element", R"({"modes": ["FullAuto", "Nope", "Burst"]})", "'Nope' is not a Mode", L::Error,
       "modes[1]", [](auto& s) { return s.modes == std::vector<Mode>{Mode::FullAuto, Mode::Burst}; }},
      {"empty list warns", R"({"modes": []})", "is empty", L::Warning, "modes", [](auto& s) { return s.modes.empty(); }},
      {"list element rules", R"({"weights": [1, -2, 3]})", "below the minimum 0", L::Warning, "weights[1]",
       [](auto& s) { return s.weights == std::vector<float>{1, 0, 3}; }},
      {"list wrong type", R"({"weights": 4})", "expected an array", L::Error, "weights",
       [](auto& s) { return s.weights.empty(); }},
      {"nested record", R"({"inner": {"a": -1, "s": "q"}})", "below the minimum", L::Warning, "inner.a",
       [](auto& s) { return s.inner.a == 0.f && s.inner.s == "q"; }},
      {"list of records keeps a bad element's defaults", R"({"inners": [{"s": "q"}, 5]})", "expected an object",
       L::Error, "inners[1]", [](auto& s) { return s.inners.size() == 2 && s.inners[0].s == "q" && s.inners[1].s == "x"; }},
      {"unknown key in a record", R"({"inner": {"b": 1}})", "unknown field", L::Warning, "inner.b",
       [](auto& s) { return s.inner.a == 1.f; }},
      {"layer mask by names", R"({"mask": ["Default", "Player"]})", nullptr, L::Error, "",
       [](auto& s) { return s.mask == (1u | (1u << 5)); }},
      {"layer mask by number", R"({"mask": 6})", nullptr, L::Error, "", [](auto& s) { return s.mask == 6u; }},
      {"layer mask everything", R"({"mask": -1})", nullptr, L::Error, "", [](auto& s) { return s.mask == 0xffffffffu; }},
      {"layer mask unknown name", R"({"mask": ["Default", "Nope"]})", "unknown layer 'Nope'", L::Error, "mask[1]",
       [](auto& s) { return s.mask == 1u; }},
      {"curve as a key list", R"({"curve": [{"time": 0, "value": 0}, {"time": 1, "value": 2}]})", nullptr, L::Error, "",
       [](auto& s) { return s.curve.keys().size() == 2 && s.curve.evaluate(1.f) == 2.f; }},
      {"curve as an object", R"({"curve": {"keys": [{"time": 0, "value": 3, "inTangent": 0, "outTangent": 0}]}})",
       nullptr, L::Error, "", [](auto& s) { return s.curve.evaluate(5.f) == 3.f; }},
      {"curve key without a value", R"({"curve": [{"time": 0}]})", "is missing", L::Error, "curve[0].value",
       [](auto& s) { return s.curve.empty(); }},
      {"old key", R"({"oldName": "legacy"})", nullptr, L::Error, "", [](auto& s) { return s.renamed == "legacy"; }},
      {"unknown key warns", R"({"bogus": 1})", "unknown field; ignored", L::Warning, "bogus",
       [](auto& s) { return s.count == 3; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sample s;
    LoadReport report("sample.json");
    eng::json::read(s, c.json, report);
    if (!c.problem) {
      EXPECT_TRUE(report.problems().empty()) << (report.problems().empty() ? "" : report.problems()[0].line());
    } else {
      // Fatal, because the next line indexes the list; the test then stops and later rows do not
      // run.
      ASSERT_EQ(report.problems().size(), 1u);
      const auto& p = report.problems()[0];
      EXPECT_EQ(p.level, c.level) << p.line();
      EXPECT_EQ(p.field, c.field) << p.line();
      EXPECT_NE(p.message.find(c.problem), std::string::npos) << p.line();
      EXPECT_NE(p.line().find("sample.json"), std::string::npos);
    }
    // Runs for rows with a problem too, to pin down whether the value was kept, clamped or
    // dropped.
    EXPECT_TRUE(c.check(s));
  }
}

TEST_F(Fields, JsonRecordRoundTripKeepsDeclarationOrderAndFloatBits) {
  Sample s;
  s.flag = true;
  s.count = 7;
  // Nine significant digits are enough to identify a float, so 0.1f is written as 0.100000001 and
  // reads back to the same bits.
  s.rpm = 0.1f;
  // JSON has no number for infinity, so it travels as a string, which range accepts on the way
  // back.
  s.range = std::numeric_limits<float>::infinity();
  s.label = "say \"hi\"";
  s.offset = {1.f / 3.f, -2.5f, 1e-7f};
  s.tint = {0.2f, 0.4f, 0.6f, 0.8f};
  s.mode = Mode::Burst;
  s.modes = {Mode::FullAuto, Mode::SemiAuto};
  s.weights = {0.7f, 3.f};
  s.inner = {2.5f, "in"};
  s.inners = {{0.3f, "a"}, {0.6f, "b"}};
  s.mask = (1u << 0) | (1u << 4);
  s.curve = eng::AnimationCurve({{0.f, 1.f, 0.5f, 0.25f}, {2.f, 3.f, 0.f, 0.f}});
  s.renamed = "r";

  const std::string text = eng::json::write(s);
  // Declaration order, and "%.9g" floats.
  EXPECT_EQ(text.rfind(R"({"flag":true,"count":7,"rpm":0.100000001,"range":"Infinity","label":)", 0), 0u) << text;
  EXPECT_NE(text.find(R"("mode":"Burst","modes":["FullAuto","SemiAuto"])"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("mask":["Default","UI"])"), std::string::npos) << text;

  Sample back;
  LoadReport report("layout.json");
  ASSERT_TRUE(eng::json::read(back, text, report)) << report.problems()[0].line();
  EXPECT_EQ(back.rpm, s.rpm);
  EXPECT_EQ(back.range, s.range);
  EXPECT_EQ(back.label, s.label);
  EXPECT_EQ(back.offset, s.offset);
  EXPECT_EQ(back.tint, s.tint);
  EXPECT_EQ(back.mode, s.mode);
  EXPECT_EQ(back.modes, s.modes);
  EXPECT_EQ(back.weights, s.weights);
  EXPECT_EQ(back.inner.a, s.inner.a);
  ASSERT_EQ(back.inners.size(), 2u);
  EXPECT_EQ(back.inners[1].a, 0.6f);
  EXPECT_EQ(back.mask, s.mask);
  EXPECT_EQ(back.curve.evaluate(1.f), s.curve.evaluate(1.f));
  // Writing the copy again covers the fields not compared above, such as rot, renamed and inner.s.
  EXPECT_EQ(eng::json::write(back), text);
}

TEST_F(Fields, JsonReadRefusesBadTextAndKeepsValues) {
  Sample s;
  // Covers text that does not parse and valid JSON whose root is not an object. Both return false
  // with one error.
  for (const char* text : {"", "{", "[1, 2]", "null", "{\"count\": }"}) {
    LoadReport report("bad.json");
    EXPECT_FALSE(eng::json::read(s, text, report)) << text;
    EXPECT_EQ(report.errorCount(), 1u) << text;
  }
  // One Sample goes through all five reads, the last of which names count, and still holds its
  // default.
  EXPECT_EQ(s.count, 3);
}

TEST_F(Fields, BaseClassFieldsAndDefaults) {
  DerivedRecord d;
  LoadReport report("d.json");
  // -4 is clamped to 0 with a warning, and the read still counts as a success.
  EXPECT_TRUE(eng::json::read(d, R"({"speed": -4, "extra": 9})", report));
  EXPECT_EQ(d.speed, 0.f);
  EXPECT_EQ(d.extra, 9);
  // Comes from the type, not from d, which by now holds 0 and 9.
  const auto defaults = eng::FieldSet::of<DerivedRecord>().defaults();
  EXPECT_EQ(eng::detail::dumpJson(defaults), R"({"speed":1,"extra":0})");
}

TEST_F(Fields, LayerNamesCanBeReplaced) {
  EXPECT_EQ(eng::layers::index("Player"), 5);
  EXPECT_EQ(eng::layers::index("Nope"), -1);
  // Replaces the whole table, so Player is gone rather than kept at 5.
  eng::layers::setNames({"Default", "Walls"});
  EXPECT_EQ(eng::layers::index("Walls"), 1);
  EXPECT_EQ(eng::layers::index("Player"), -1);
  EXPECT_EQ(eng::layers::name(40), "");
  // The names are shared by the whole process; left replaced, they would break the mask rows and
  // the round trip, which need Player at 5 and UI at 4.
  eng::layers::resetNames();
  EXPECT_EQ(eng::layers::name(2), "IgnoreRaycast");
}

}  // namespace
