/*
 * Turns JSON values into C++ values and back, reporting problems through the ReadContext's report.
 * FieldSet::read walks its declared fields and lets each read its own value; the readers in detail
 * check single kinds of value and mostly leave the old value in place when they refuse a new one.
 * A reference to another object can't be followed during reading, so defer queues it and
 * resolvePending works through the queue once the objects exist. The writers produce the JSON
 * forms, which the readers also use to quote the value being kept.
 */
#include "engine/core/fields.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"

namespace eng {

using nlohmann::json;
using nlohmann::ordered_json;

// ---------------- context and pending references ----------------

bool ReadContext::defer(std::string objectId, std::function<bool(GameObject&, LoadReport&)> resolve) {
  // Both are needed: scope finds the object by id later, and pending holds the request until then.
  // A true result means only that the request is queued; whether the reference holds is known when
  // resolvePending runs.
  if (!scope || !pending) {
    report.error("", "object references resolve only inside scenes and templates; the reference stays none");
    return false;
  }
  PendingRef p;
  p.scope = scope;
  p.objectId = std::move(objectId);
  // File, object and field path are copied now because the report will have moved on when the
  // reference is resolved, and an error must still name this place.
  p.file = report.file();
  p.object = report.object();
  p.field = report.fieldPath();
  // Ties the reference to the required field being read, so a failure found later still counts
  // against it. The RequiredState is held by pointer and must outlive the queue.
  if (currentRequired) {
    p.required = currentRequired;
    p.requiredKey = currentRequiredKey;
  }
  p.resolve = std::move(resolve);
  pending->push_back(std::move(p));
  return true;
}

// Resolves the queued references in the order they were queued. The target objects must exist by
// now, and the scopes, the RequiredStates and whatever the resolve functions point to must still
// be alive at the same address. The report's file and object are borrowed for each entry and put
// back at the end.
void resolvePending(std::vector<PendingRef>& pending, LoadReport& report) {
  const std::string file = report.file(), object = report.object();
  // Resolving may not add more (references are resolved against finished objects), but be safe.
  std::vector<PendingRef> list;
  // Leaves pending empty at once; a request queued while this loop runs stays there for a later
  // call.
  list.swap(pending);
  for (auto& p : list) {
    report.setFile(p.file);
    report.setObject(p.object);
    FieldScope scope(report, p.field);
    bool ok = false;
    GameObject* g = p.scope ? p.scope->find(p.objectId) : nullptr;
    if (!g) {
      report.error("", eng::format("no object '{0}' in this file; the reference stays none", p.objectId));
    } else {
      try {
        ok = p.resolve(*g, report);
      } catch (const std::exception& e) {
        report.error("", std::string("reference could not be resolved: ") + e.what());
      }
    }
    // A missing object, a false result and an exception all leave ok false, so each of them fails
    // the required field.
    if (!ok && p.required) p.required->failed.insert(p.requiredKey);
  }
  report.setFile(file);
  report.setObject(object);
}

// ---------------- FieldSet ----------------

const FieldBase* FieldSet::find(std::string_view key) const {
  // Present keys are tried across all fields before any old key, so an old key of one field can't
  // hide the present key of another.
  for (auto& f : fields_)
    if (f->key() == key) return f.get();
  for (auto& f : fields_)
    for (auto& k : f->rule().oldKeys)
      if (k == key) return f.get();
  return nullptr;
}

FieldRule& FieldSet::add(std::unique_ptr<FieldBase> f) {
  for (auto& existing : fields_) {
    if (existing->key() == f->key()) {
      log::warning("fields of {0}: the key '{1}' is declared twice; the later one wins", typeName_, f->key());
      // Replaced in place, so the field keeps its earlier position, and with it its turn in read
      // and write.
      existing = std::move(f);
      return existing->rule();
    }
  }
  fields_.push_back(std::move(f));
  return fields_.back()->rule();
}

// Fields are read in declared order, not in the order of the JSON, and an absent key leaves its
// member as it was. With ctx.required set, a missing required field is not reported here: its key
// just stays out of seen, so the owner of the RequiredState can judge after several reads. Without
// it the error comes at once, unless this is an overlay.
void FieldSet::read(void* obj, const json& j, ReadContext& ctx) const {
  if (!j.is_object()) {
    detail::reportWrongType(ctx, "an object of fields", j, detail::noValue());
    return;
  }
  RequiredState* req = ctx.required;
  ctx.required = nullptr;   // nested records check their own required fields at once
  for (auto& f : fields_) {
    const json* v = nullptr;
    if (auto it = j.find(f->key()); it != j.end()) {
      v = &*it;
    } else {
      // Old keys count only when the present key is absent; the first one in the list that exists
      // wins.
      for (auto& k : f->rule().oldKeys) {
        if (auto old = j.find(k); old != j.end()) {
          v = &*old;
          break;
        }
      }
    }
    const bool required = f->rule().isRequired;
    if (!v) {
      if (required && !req && !ctx.overlay) ctx.report.error(f->key(), "required field is missing");
      continue;
    }
    FieldScope scope(ctx.report, f->key());
    RequiredState* savedReq = ctx.currentRequired;
    std::string savedKey = ctx.currentRequiredKey;
    // Names the field that deferred references are charged to. Nested records run with
    // ctx.required null and so leave this alone, which means a bad reference deep inside a
    // required record fails the outer field.
    if (req && required) {
      ctx.currentRequired = req;
      ctx.currentRequiredKey = f->key();
    }
    const std::size_t before = ctx.report.errorCount();
    try {
      f->read(obj, *v, ctx);
    } catch (const std::exception& e) {
      ctx.report.error("", std::string("could not be read: ") + e.what());
    }
    // Judged by the error count because a reader may report an error and still store something, as
    // readLayerMask does for an array with one unknown name.
    const bool ok = ctx.report.errorCount() == before;
    ctx.currentRequired = savedReq;
    ctx.currentRequiredKey = std::move(savedKey);
    if (req && required) {
      req->seen.insert(f->key());
      // The latest read decides: a good value clears a failure that an earlier read left under the
      // same key.
      if (ok) req->failed.erase(f->key());
      else req->failed.insert(f->key());
    }
  }
  // find also knows the old keys, so an outdated spelling is not called unknown, even when the
  // present key is given beside it.
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (!find(it.key())) ctx.report.warning(it.key(), "unknown field; ignored");
  }
  // Put back so that the caller's next read through the same context records into the same
  // RequiredState.
  ctx.required = req;
}

ordered_json FieldSet::write(const void* obj) const {
  ordered_json out = ordered_json::object();
  for (auto& f : fields_) out[f->key()] = f->write(obj);
  return out;
}

// ---------------- helpers ----------------

namespace detail {

namespace {

// Appends j to out as text. A negative indent gives one line with no spaces; otherwise each level
// adds indent spaces, so an item at depth 3 with indent 2 starts after 6. Empty arrays and objects
// stay on one line as [] and {}.
void dumpInto(std::string& out, const ordered_json& j, int indent, int depth) {
  auto newline = [&](int d) {
    if (indent < 0) return;
    out += '\n';
    out.append(static_cast<std::size_t>(indent * d), ' ');
  };
  switch (j.type()) {
    case ordered_json::value_t::null: out += "null"; break;
    case ordered_json::value_t::boolean: out += j.get<bool>() ? "true" : "false"; break;
    case ordered_json::value_t::number_integer: out += std::to_string(j.get<std::int64_t>()); break;
    case ordered_json::value_t::number_unsigned: out += std::to_string(j.get<std::uint64_t>()); break;
    case ordered_json::value_t::number_float: {
      const double d = j.get<double>();
      // JSON has no number for infinity or NaN. writeFloat turns infinities into strings, so this
      // catches doubles that did not go through it.
      if (!std::isfinite(d)) {
        out += "null";
        break;
      }
      char buf[40];
      // Nine significant digits bring any float back exactly and hide the tail it gains as a
      // double: 0.1f prints as 0.100000001, not 0.10000000149011612. A value that was a double
      // from the start may lose digits here. The longest result fits the buffer easily.
      auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 9);
      out.append(buf, r.ptr);
      break;
    }
    case ordered_json::value_t::string: out += j.dump(); break;
    case ordered_json::value_t::array: {
      out += '[';
      bool first = true;
      for (auto& e : j) {
        if (!first) out += ',';
        first = false;
        newline(depth + 1);
        dumpInto(out, e, indent, depth + 1);
      }
      if (!j.empty()) newline(depth);
      out += ']';
      break;
    }
    case ordered_json::value_t::object: {
      out += '{';
      bool first = true;
      for (auto it = j.begin(); it != j.end(); ++it) {
        if (!first) out += ',';
        first = false;
        newline(depth + 1);
        out += ordered_json(it.key()).dump();
        out += indent >= 0 ? ": " : ":";
        dumpInto(out, it.value(), indent, depth + 1);
      }
      if (!j.empty()) newline(depth);
      out += '}';
      break;
    }
    default: out += "null"; break;
  }
}

// Only these exact spellings count. NaN is recognised so that numberOf can refuse it by name
// instead of calling it a wrong type.
bool parseSpecialFloat(const std::string& s, double& v) {
  if (s == "Infinity" || s == "+Infinity" || s == "inf" || s == "+inf") {
    v = std::numeric_limits<double>::infinity();
    return true;
  }
  if (s == "-Infinity" || s == "-inf") {
    v = -std::numeric_limits<double>::infinity();
    return true;
  }
  if (s == "NaN" || s == "nan") {
    v = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  return false;
}

// A number, or one of the strings for infinity. Reports and returns false otherwise.
bool numberOf(const json& j, double& v, ReadContext& ctx, bool infiniteAllowed, std::string_view expected,
              const ordered_json& keeping) {
  // v may be written even when the result is false, for example with an infinity that is not
  // allowed. Callers therefore pass a temporary and store it only on success.
  if (j.is_number()) {
    v = j.get<double>();
  } else if (j.is_string() && parseSpecialFloat(j.get<std::string>(), v)) {
  } else {
    reportWrongType(ctx, expected, j, keeping);
    return false;
  }
  if (std::isnan(v)) {
    ctx.report.error("", "NaN is not a usable number; keeping " + preview(keeping));
    return false;
  }
  if (std::isinf(v) && !infiniteAllowed) {
    ctx.report.error("", "infinity is not allowed here; keeping " + preview(keeping));
    return false;
  }
  return true;
}

std::string num(double v) { return general(v, 9); }

// min and max clamp with a warning; greater rejects.
bool applyRange(double& v, ReadContext& ctx, const FieldRule& rule, const ordered_json& keeping) {
  // Tested on the raw value, before a clamp could lift it over the limit: with greaterThan 0 and
  // minimum 0.1, a 0 is refused while 0.05 becomes 0.1. An infinity that was allowed is still
  // clamped if there is a maximum.
  if (rule.greaterThan && !(v > *rule.greaterThan)) {
    ctx.report.error("", eng::format("{0} is not greater than {1}; keeping {2}", num(v), num(*rule.greaterThan),
                                     preview(keeping)));
    return false;
  }
  if (rule.minimum && v < *rule.minimum) {
    ctx.report.warning("", eng::format("{0} is below the minimum {1}; clamped", num(v), num(*rule.minimum)));
    v = *rule.minimum;
  }
  if (rule.maximum && v > *rule.maximum) {
    ctx.report.warning("", eng::format("{0} is above the maximum {1}; clamped", num(v), num(*rule.maximum)));
    v = *rule.maximum;
  }
  return true;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Marks "no old value to quote". It is kept apart from null, which is a real value that preview
// shows as none.
ordered_json noValue() { return ordered_json(ordered_json::value_t::discarded); }

std::string dumpJson(const ordered_json& j, int indent) {
  std::string out;
  dumpInto(out, j, indent, 0);
  return out;
}

std::string jsonTypeName(const json& j) {
  switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a bool";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: return "a number";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    default: return "an unreadable value";
  }
}

std::string preview(const ordered_json& j) {
  if (j.is_discarded()) return "the value as it was";
  if (j.is_null()) return "none";
  std::string s = dumpJson(j);
  // Keeps messages short: a text of 61 bytes or more is cut to 57 plus the dots, 60 in all.
  if (s.size() > 60) s = s.substr(0, 57) + "...";
  return s;
}

void reportWrongType(ReadContext& ctx, std::string_view expected, const json& got, const ordered_json& keeping) {
  std::string msg = eng::format("expected {0}, got {1}", expected, jsonTypeName(got));
  // Where the caller passed noValue there is nothing to quote, so the message ends after the
  // types.
  if (!keeping.is_discarded()) msg += "; keeping " + preview(keeping);
  ctx.report.error("", std::move(msg));
}

void checkNonEmpty(ReadContext& ctx, std::size_t size, const FieldRule& rule) {
  // Only warns: the empty value has been accepted by then and stays.
  if (rule.mustBeNonEmpty && size == 0) ctx.report.warning("", "is empty, but should not be");
}

void reportRequiredNone(ReadContext& ctx) { ctx.report.error("", "is required, but none was given"); }

bool readBool(bool& out, const json& j, ReadContext& ctx) {
  if (!j.is_boolean()) {
    reportWrongType(ctx, "true or false", j, out);
    return false;
  }
  out = j.get<bool>();
  return true;
}

bool readDouble(double& out, const json& j, ReadContext& ctx, const FieldRule& rule) {
  double v = 0;
  if (!numberOf(j, v, ctx, rule.infiniteAllowed, "a number", writeFloat(out))) return false;
  if (!applyRange(v, ctx, rule, writeFloat(out))) return false;
  out = v;
  return true;
}

bool readFloat(float& out, const json& j, ReadContext& ctx, const FieldRule& rule) {
  const ordered_json keeping = writeFloat(static_cast<double>(out));
  double v = 0;
  if (!numberOf(j, v, ctx, rule.infiniteAllowed, "a number", keeping)) return false;
  // Comes before the range rule, so 1e39 is refused even where a maximum of 10 would have clamped
  // it. Infinity passes here because numberOf has already ruled on it.
  if (std::isfinite(v) && std::abs(v) > static_cast<double>(std::numeric_limits<float>::max())) {
    ctx.report.error("", eng::format("{0} is out of range; keeping {1}", num(v), preview(keeping)));
    return false;
  }
  if (!applyRange(v, ctx, rule, keeping)) return false;
  out = static_cast<float>(v);
  return true;
}

bool readInt(std::int32_t& out, const json& j, ReadContext& ctx, const FieldRule& rule) {
  const ordered_json keeping = out;
  double v = 0;
  // Must come before the next test, as is_number_integer is true for unsigned values too, and one
  // above the int64 maximum would turn negative if read as signed. Such a value becomes 1e300,
  // which the int32 limits below refuse.
  if (j.is_number_unsigned()) {
    const auto u = j.get<std::uint64_t>();
    v = u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ? 1e300 : static_cast<double>(u);
  } else if (j.is_number_integer()) {
    v = static_cast<double>(j.get<std::int64_t>());
  } else if (j.is_number_float()) {
    v = j.get<double>();
    // A whole value written as a float is fine: 3.0 is read as 3, while 3.5 is refused rather than
    // rounded.
    if (!std::isfinite(v) || v != std::trunc(v)) {
      ctx.report.error("", eng::format("expected a whole number, got {0}; keeping {1}", num(v), preview(keeping)));
      return false;
    }
  } else {
    reportWrongType(ctx, "a whole number", j, keeping);
    return false;
  }
  // A double holds every int32 exactly, so this comparison is precise: 2147483647 passes and
  // 2147483648 is refused.
  if (v < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
      v > static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    ctx.report.error("", eng::format("{0} is out of range; keeping {1}", num(v), preview(keeping)));
    return false;
  }
  if (!applyRange(v, ctx, rule, keeping)) return false;
  out = static_cast<std::int32_t>(std::trunc(v));
  return true;
}

bool readString(std::string& out, const json& j, ReadContext& ctx, const FieldRule& rule) {
  if (!j.is_string()) {
    reportWrongType(ctx, "a string", j, out);
    return false;
  }
  out = j.get<std::string>();
  checkNonEmpty(ctx, out.size(), rule);
  return true;
}

// Reads exactly n numbers, all or nothing. The range rule applies to each number on its own, so
// with a minimum of 0 the array [-1, 2, 3] is stored as [0, 2, 3]. out must have room for n floats
// and already hold values, since they are quoted in errors.
bool readFloats(float* out, int n, const json& j, ReadContext& ctx, const FieldRule& rule) {
  ordered_json keeping = ordered_json::array();
  for (int i = 0; i < n; ++i) keeping.push_back(writeFloat(static_cast<double>(out[i])));
  const std::string expected = eng::format("an array of {0} numbers", n);
  if (!j.is_array() || j.size() != static_cast<std::size_t>(n)) {
    // A wrong length has its own message because reportWrongType would only say that it got an
    // array.
    if (j.is_array())
      ctx.report.error("", eng::format("expected {0}, got {1} values; keeping {2}", expected, j.size(), preview(keeping)));
    else
      reportWrongType(ctx, expected, j, keeping);
    return false;
  }
  // Collected here first, so a bad third number can't leave out with two new values and one old.
  std::vector<float> tmp(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    double v = 0;
    if (!numberOf(j[static_cast<std::size_t>(i)], v, ctx, rule.infiniteAllowed, expected, keeping)) return false;
    if (!applyRange(v, ctx, rule, keeping)) return false;
    tmp[static_cast<std::size_t>(i)] = static_cast<float>(v);
  }
  for (int i = 0; i < n; ++i) out[i] = tmp[static_cast<std::size_t>(i)];
  return true;
}

bool readColor(Color& out, const json& j, ReadContext& ctx) {
  const ordered_json keeping = writeColor(out);
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      float ch[4] = {1, 1, 1, 1};
      bool ok = true;
      // i counts the digits after the '#', two per channel. For "#FF8000" it takes 0, 2 and 4,
      // giving 255, 128 and 0, so ch becomes 1, about 0.502 and 0, and alpha keeps its 1. The
      // accepted lengths, 7 and 9, leave whole pairs, which keeps s[i + 2] inside the string.
      for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
        if (hi < 0 || lo < 0) {
          ok = false;
          break;
        }
        ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.f;
      }
      if (ok) {
        out = {ch[0], ch[1], ch[2], ch[3]};
        return true;
      }
    }
    ctx.report.error("", "'" + s + "' is not a colour (\"#RRGGBB\" or \"#RRGGBBAA\"); keeping " + preview(keeping));
    return false;
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) {
    reportWrongType(ctx, "a colour ([r, g, b], [r, g, b, a] or \"#RRGGBB\")", j, keeping);
    return false;
  }
  // Three numbers leave alpha at 1. Unlike the hex form, which can only give 0 to 1, numbers here
  // are stored as given, without a clamp.
  float ch[4] = {1, 1, 1, 1};
  for (std::size_t i = 0; i < j.size(); ++i) {
    double v = 0;
    if (!numberOf(j[i], v, ctx, false, "a colour of numbers", keeping)) return false;
    ch[i] = static_cast<float>(v);
  }
  out = {ch[0], ch[1], ch[2], ch[3]};
  return true;
}

bool readQuat(quat& out, const json& j, ReadContext& ctx) {
  // Rotations are stored in JSON as three Euler angles in degrees. The current one is converted
  // first so that an error can quote the angles being kept; on failure out itself is never
  // touched, so it doesn't pick up rounding from the conversion.
  vec3 e = toEulerDeg(out);
  FieldRule plain;
  if (!readFloats(&e[0], 3, j, ctx, plain)) return false;
  out = fromEulerDeg(e);
  return true;
}

bool readLayerMask(LayerMask& out, const json& j, ReadContext& ctx) {
  const ordered_json keeping = writeLayerMask(out);
  if (j.is_number_integer()) {
    // Sorts out large unsigned values before the signed read, which could not hold them all.
    // Negative numbers down to the int32 minimum are taken as bit patterns: -1 ends up as
    // 0xffffffff, the same mask as 4294967295.
    const bool big = j.is_number_unsigned() && j.get<std::uint64_t>() > 0xffffffffull;
    const std::int64_t v = big ? 0 : j.get<std::int64_t>();
    if (big || v < std::numeric_limits<std::int32_t>::min() || v > static_cast<std::int64_t>(0xffffffffll)) {
      ctx.report.error("", "the layer mask is out of range; keeping " + preview(keeping));
      return false;
    }
    out = static_cast<LayerMask>(static_cast<std::uint64_t>(v) & 0xffffffffull);
    return true;
  }
  // Adds the bit of one layer, given by name or index, to m; index 3 adds 8. On a bad entry it
  // reports the error and leaves m alone.
  auto bitOf = [&](const json& e, LayerMask& m) {
    if (e.is_string()) {
      const int i = layers::index(e.get<std::string>());
      if (i < 0) {
        ctx.report.error("", "unknown layer '" + e.get<std::string>() + "'; left out of the mask");
        return false;
      }
      m |= LayerMask(1) << i;
      return true;
    }
    if (e.is_number_integer() && e.get<std::int64_t>() >= 0 && e.get<std::int64_t>() < layers::kCount) {
      m |= LayerMask(1) << e.get<std::int64_t>();
      return true;
    }
    ctx.report.error("", "a layer is a name or an index 0..31; got " + jsonTypeName(e) + ", left out of the mask");
    return false;
  };
  if (j.is_string()) {
    LayerMask m = 0;
    if (!bitOf(j, m)) return false;
    out = m;
    return true;
  }
  if (!j.is_array()) {
    reportWrongType(ctx, "a layer mask (an integer, or an array of layer names)", j, keeping);
    return false;
  }
  // A bad entry costs only itself: the other layers are still stored and the result is true, with
  // the reported error left to tell FieldSet::read. A single bad name outside an array, by
  // contrast, changes nothing. An empty array is valid and gives a mask with no layers.
  LayerMask m = 0;
  for (std::size_t i = 0; i < j.size(); ++i) {
    FieldScope scope(ctx.report, eng::indexSegment(i));
    bitOf(j[i], m);
  }
  out = m;
  return true;
}

bool readCurve(AnimationCurve& out, const json& j, ReadContext& ctx) {
  // A curve is either a bare array of keys or an object holding that array under "keys"; from here
  // on both are read alike.
  const json* keys = &j;
  if (j.is_object()) {
    auto it = j.find("keys");
    if (it == j.end()) {
      ctx.report.error("", "a curve object needs \"keys\"; keeping the curve as it was");
      return false;
    }
    for (auto k = j.begin(); k != j.end(); ++k)
      if (k.key() != "keys") ctx.report.warning(k.key(), "unknown curve setting; ignored");
    keys = &*it;
  }
  if (!keys->is_array()) {
    reportWrongType(ctx, "a curve (an array of keys)", *keys, writeCurve(out));
    return false;
  }
  std::vector<AnimationCurve::Key> list;
  // One bad key is enough to refuse the curve, but the loop goes on so that a single load reports
  // all of them.
  bool ok = true;
  for (std::size_t i = 0; i < keys->size(); ++i) {
    FieldScope scope(ctx.report, eng::indexSegment(i));
    const json& k = (*keys)[i];
    if (!k.is_object()) {
      reportWrongType(ctx, "a key {time, value, inTangent, outTangent}", k, noValue());
      ok = false;
      continue;
    }
    AnimationCurve::Key key;
    // Reads one member of the key into dst. An absent tangent is fine and keeps the default from
    // Key, whereas an absent time or value fails the key. Only tangents may be infinite.
    auto number = [&](const char* name, float& dst, bool needed, bool infiniteOk) {
      auto it = k.find(name);
      if (it == k.end()) {
        if (needed) {
          ctx.report.error(name, "is missing");
          return false;
        }
        return true;
      }
      FieldScope s(ctx.report, name);
      double v = 0;
      if (!numberOf(*it, v, ctx, infiniteOk, "a number", noValue())) return false;
      dst = std::isfinite(v) ? static_cast<float>(v) : 0.f;   // infinite tangents (steps) read as flat
      return true;
    };
    // The single & makes all four calls run, so a key with several bad members reports each of
    // them; && would stop at the first.
    bool keyOk = number("time", key.time, true, false) & number("value", key.value, true, false) &
                 number("inTangent", key.inTangent, false, true) & number("outTangent", key.outTangent, false, true);
    for (auto f = k.begin(); f != k.end(); ++f) {
      const std::string& n = f.key();
      if (n != "time" && n != "value" && n != "inTangent" && n != "outTangent")
        ctx.report.warning(n, "unknown key setting; ignored");
    }
    if (keyOk) list.push_back(key);
    else ok = false;
  }
  if (!ok) return false;   // each bad key is reported; the curve stays as it was
  out = AnimationCurve(std::move(list));
  return true;
}

bool readTemplateRef(TemplateRef& out, const json& j, ReadContext& ctx, const FieldRule& rule) {
  if (j.is_null()) {
    // Cleared before the required check, so null empties the reference even when it is then
    // reported as an error.
    out = TemplateRef();
    if (rule.isRequired) {
      reportRequiredNone(ctx);
      return false;
    }
    return true;
  }
  std::string id;
  if (j.is_object()) {
    auto it = j.find("template");
    // "asset" is tried only when "template" is absent. A "template" that is not a string leaves id
    // empty and is refused below, just like an empty id.
    if (it == j.end()) it = j.find("asset");
    if (it != j.end() && it->is_string()) id = it->get<std::string>();
  }
  if (id.empty()) {
    reportWrongType(ctx, "a template reference {\"template\": \"templates/...\"} or null", j, writeTemplateRef(out));
    return false;
  }
  std::string why;
  Asset* a = assets().loadFormat("Template", id, why);
  if (!a) {
    ctx.report.error("", eng::format("template '{0}': {1}; the reference stays none", id, why));
    return false;
  }
  out = TemplateRef(static_cast<const Asset*>(a));
  return true;
}

// Takes a name if the enum is registered, or a number. For a registered enum the number must have
// a name of its own, so a combination of flags without one is refused; for an unregistered enum
// any number from lo to hi will do.
bool readEnum(std::int64_t& out, const std::type_info& type, const json& j, ReadContext& ctx, std::int64_t lo,
              std::int64_t hi, std::int64_t current) {
  const EnumInfo* info = registry().findEnum(type);
  const ordered_json keeping = writeEnum(type, current);
  const std::string typeName = typeNameOf(type);
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if (!info) {
      ctx.report.error("", eng::format("the enum {0} is not registered, so '{1}' cannot be read by name; keeping {2}",
                                       typeName, s, preview(keeping)));
      return false;
    }
    if (const std::int64_t* v = info->valueOf(s)) {
      out = *v;
      return true;
    }
    std::string options;
    for (auto& [n, v] : info->values) options += (options.empty() ? "" : ", ") + n;
    ctx.report.error("", eng::format("'{0}' is not a {1} (one of: {2}); keeping {3}", s, typeName, options,
                                     preview(keeping)));
    return false;
  }
  if (j.is_number_integer()) {
    // An unsigned number above hi might not fit an int64, so it is flagged and not converted. The
    // hi put into v is never stored, because known is then false, and the message prints j itself.
    const bool big = j.is_number_unsigned() && j.get<std::uint64_t>() > static_cast<std::uint64_t>(hi);
    const std::int64_t v = big ? hi : j.get<std::int64_t>();
    const bool known = !big && (info ? info->nameOf(v) != nullptr : v >= lo && v <= hi);
    if (!known) {
      ctx.report.error("", eng::format("{0} is not a {1} value; keeping {2}", big ? dumpJson(j) : std::to_string(v),
                                       typeName, preview(keeping)));
      return false;
    }
    out = v;
    return true;
  }
  reportWrongType(ctx, "a " + typeName + " name or number", j, keeping);
  return false;
}

// Null and {"object": null} both mean no object. isNull is set here but never reset, so out should
// come in fresh. On false the error has been reported and out may be half filled, since object is
// set before the component is checked.
bool parseObjectRef(const json& j, ReadContext& ctx, ObjectRefText& out) {
  if (j.is_null()) {
    out.isNull = true;
    return true;
  }
  if (j.is_object()) {
    auto obj = j.find("object");
    if (obj != j.end() && obj->is_null()) {
      out.isNull = true;
      return true;
    }
    if (obj != j.end() && obj->is_string()) {
      out.object = obj->get<std::string>();
      if (auto c = j.find("component"); c != j.end()) {
        if (!c->is_string()) {
          ctx.report.error("component", "expected a component type name, got " + jsonTypeName(*c) + "; the reference stays none");
          return false;
        }
        out.component = c->get<std::string>();
      }
      for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "object" && it.key() != "component") ctx.report.warning(it.key(), "unknown reference key; ignored");
      return true;
    }
    if (obj != j.end()) {
      ctx.report.error("", "an object reference's \"object\" is an id string, got " + jsonTypeName(*obj) +
                               "; the reference stays none");
      return false;
    }
    // Has its own message because the general one below would only say that it got an object.
    if (j.contains("asset") || j.contains("template")) {
      ctx.report.error("", "expected an object reference {\"object\": id}, got an asset reference; the reference stays none");
      return false;
    }
  }
  reportWrongType(ctx, "an object reference {\"object\": id} or null", j, noValue());
  return false;
}

// The counterpart of parseObjectRef for assets. On success either isNull is set or id holds the
// text, never both; isNull must come in false, as nothing here resets it.
bool parseAssetRef(const json& j, ReadContext& ctx, std::string& id, bool& isNull) {
  if (j.is_null()) {
    isNull = true;
    return true;
  }
  if (j.is_object()) {
    auto a = j.find("asset");
    if (a != j.end() && a->is_null()) {
      isNull = true;
      return true;
    }
    if (a != j.end() && a->is_string()) {
      id = a->get<std::string>();
      for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "asset") ctx.report.warning(it.key(), "unknown reference key; ignored");
      return true;
    }
    if (a != j.end()) {
      ctx.report.error("", "an asset reference's \"asset\" is an id string, got " + jsonTypeName(*a) +
                               "; the reference stays none");
      return false;
    }
    if (j.contains("object")) {
      ctx.report.error("", "expected an asset reference {\"asset\": id}, got an object reference; the reference stays none");
      return false;
    }
  }
  reportWrongType(ctx, "an asset reference {\"asset\": id} or null", j, noValue());
  return false;
}

Asset* loadAssetFor(std::string_view id, std::type_index hint, std::string& why) {
  return assets().loadRaw(id, hint, why);
}

std::string assetTypeName(const Asset& a) { return registry().typeName(typeid(a)); }

// Returns the first component, in the object's order, that isA accepts and that is not marked for
// destruction. On null, why says whether the type itself is unknown or the object merely lacks
// such a component; objectLabel is used only in that text.
Component* findComponentNamed(GameObject& g, std::string_view objectLabel, std::string_view typeName, std::string& why) {
  const ComponentType* ct = registry().findComponent(typeName);
  if (!ct) {
    why = eng::format("unknown component type '{0}'", typeName);
    return nullptr;
  }
  for (auto& c : g.components()) {
    if (c->isMarkedForDestroy()) continue;
    if (registry().isA(*ct, *c)) return c.get();
  }
  why = eng::format("object '{0}' has no {1}", objectLabel, typeName);
  return nullptr;
}

// ---------------- writers ----------------

ordered_json writeFloat(double v) {
  // Infinities use spellings that parseSpecialFloat accepts, so they read back where the field
  // allows them. NaN has no form that numberOf would take and becomes null.
  if (std::isnan(v)) return nullptr;
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  return v;
}

ordered_json writeColor(const Color& c) {
  return ordered_json::array({writeFloat(static_cast<double>(c.r)), writeFloat(static_cast<double>(c.g)),
                              writeFloat(static_cast<double>(c.b)), writeFloat(static_cast<double>(c.a))});
}

ordered_json writeQuat(const quat& q) {
  const vec3 e = toEulerDeg(q);
  return ordered_json::array({writeFloat(static_cast<double>(e.x)), writeFloat(static_cast<double>(e.y)),
                              writeFloat(static_cast<double>(e.z))});
}

// Lists layer names if every set bit has one and gives the bare number otherwise: bits 0 and 3
// with layer 3 unnamed come out as 9. readLayerMask accepts both forms, and an empty mask becomes
// an empty array.
ordered_json writeLayerMask(LayerMask m) {
  ordered_json names = ordered_json::array();
  for (int i = 0; i < layers::kCount; ++i) {
    if (!(m & (LayerMask(1) << i))) continue;
    const std::string_view n = layers::name(i);
    if (n.empty()) return m;   // an unnamed layer: only the number says it
    names.push_back(std::string(n));
  }
  return names;
}

ordered_json writeCurve(const AnimationCurve& c) {
  ordered_json keys = ordered_json::array();
  for (auto& k : c.keys()) {
    ordered_json o = ordered_json::object();
    o["time"] = writeFloat(static_cast<double>(k.time));
    o["value"] = writeFloat(static_cast<double>(k.value));
    o["inTangent"] = writeFloat(static_cast<double>(k.inTangent));
    o["outTangent"] = writeFloat(static_cast<double>(k.outTangent));
    keys.push_back(std::move(o));
  }
  return keys;
}

ordered_json writeEventList(const EventList& e) {
  // Run-time objects have no file ids: this shows the bindings, by object name, but does not read back.
  ordered_json list = ordered_json::array();
  for (auto& b : e.bindings()) {
    ordered_json o = ordered_json::object();
    GameObject* g = b.target.get();
    o["target"] = g ? ordered_json(g->name()) : ordered_json(nullptr);
    // The key is written for every component binding, as null once the component has gone. An
    // object operation has no such key, so the two can be told apart.
    if (b.onComponent) {
      Component* c = b.component.get();
      o["component"] = c ? ordered_json(std::string(c->typeName())) : ordered_json(nullptr);
    }
    o["op"] = b.op;
    switch (b.arg.kind) {
      case ArgKind::Bool: o["arg"] = b.arg.b; break;
      case ArgKind::Int: o["arg"] = b.arg.i; break;
      case ArgKind::Float: o["arg"] = writeFloat(static_cast<double>(b.arg.f)); break;
      case ArgKind::String: o["arg"] = b.arg.s; break;
      case ArgKind::None: break;
    }
    list.push_back(std::move(o));
  }
  return list;
}

ordered_json writeTemplateRef(const TemplateRef& t) {
  if (!t.asset()) return nullptr;
  return ordered_json{{"template", t.asset()->assetId()}};
}

ordered_json writeEnum(const std::type_info& type, std::int64_t v) {
  // The number is the fallback for a value without a name; readEnum takes numbers as well.
  const std::string_view n = registry().enumName(type, v);
  if (!n.empty()) return std::string(n);
  return v;
}

ordered_json writeObjectRef(const GameObject* g) {
  // Writes the run-time name, while parseObjectRef takes this string for a file id, so the text
  // reads back only where the two agree.
  if (!g) return nullptr;
  return ordered_json{{"object", g->name()}};
}

// ---------------- event lists ----------------

bool readEventList(EventList& out, const json& j, ReadContext& ctx) {
  // Null empties the list, another wrong type leaves it alone, and an array replaces what was
  // there. Faulty bindings are dropped one at a time and the result is still true, so only the
  // report shows the loss.
  if (j.is_null()) {
    out.clearBindings();
    return true;
  }
  if (!j.is_array()) {
    reportWrongType(ctx, "an array of bindings", j, noValue());
    return false;
  }
  out.clearBindings();
  for (std::size_t i = 0; i < j.size(); ++i) {
    FieldScope scope(ctx.report, eng::indexSegment(i));
    const json& b = j[i];
    if (!b.is_object()) {
      reportWrongType(ctx, "a binding {\"target\", \"op\"}", b, noValue());
      continue;
    }
    auto target = b.find("target");
    auto op = b.find("op");
    auto comp = b.find("component");
    auto arg = b.find("arg");
    // Collects the faults instead of leaving at the first, so that one load reports everything
    // wrong with a binding.
    bool ok = true;
    if (target == b.end() || !target->is_string()) {
      ctx.report.error("target", "a binding needs the target object's id; binding dropped");
      ok = false;
    }
    if (op == b.end() || !op->is_string()) {
      ctx.report.error("op", "a binding needs an operation name; binding dropped");
      ok = false;
    }
    if (comp != b.end() && !comp->is_string() && !comp->is_null()) {
      ctx.report.error("component", "expected a component type name; binding dropped");
      ok = false;
    }
    OpValue value;
    // An "arg" of null counts as no argument, the same as leaving it out.
    const bool hasArg = arg != b.end() && !arg->is_null();
    if (hasArg) {
      if (arg->is_boolean()) {
        value.kind = ArgKind::Bool;
        value.b = arg->get<bool>();
      } else if (arg->is_number_integer()) {
        const auto v = arg->is_number_unsigned() ? static_cast<double>(arg->get<std::uint64_t>())
                                                 : static_cast<double>(arg->get<std::int64_t>());
        if (v < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
            v > static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
          ctx.report.error("arg", "the argument is out of range; binding dropped");
          ok = false;
        }
        value.kind = ArgKind::Int;
        // Converting a double outside the int32 range is undefined in C++, so the cast waits on
        // ok. The 0 is never used, because a binding with ok false is dropped below.
        value.i = ok ? static_cast<std::int32_t>(v) : 0;
        value.f = static_cast<float>(v);
      } else if (arg->is_number_float()) {
        const double v = arg->get<double>();
        if (!std::isfinite(v) || std::abs(v) > static_cast<double>(std::numeric_limits<float>::max())) {
          ctx.report.error("arg", "the argument is not a finite number; binding dropped");
          ok = false;
        }
        value.kind = ArgKind::Float;
        value.f = ok ? static_cast<float>(v) : 0.f;
      } else if (arg->is_string()) {
        value.kind = ArgKind::String;
        value.s = arg->get<std::string>();
      } else {
        ctx.report.error("arg", "an argument is a bool, a number or a string, got " + jsonTypeName(*arg) + "; binding dropped");
        ok = false;
      }
    }
    for (auto it = b.begin(); it != b.end(); ++it) {
      const std::string& k = it.key();
      if (k != "target" && k != "op" && k != "component" && k != "arg") ctx.report.warning(k, "unknown binding key; ignored");
    }
    if (!ok) continue;
    const std::string opName = op->get<std::string>();
    // Needs no target, so a misspelt operation is reported right away, even when the target is
    // missing too. Whether the operation suits the component is left to resolveBinding.
    if (!registry().hasOpNamed(opName)) {
      ctx.report.error("op", "unknown operation '" + opName + "'; binding dropped");
      continue;
    }
    const std::string targetId = target->get<std::string>();
    const std::string compName = comp != b.end() && comp->is_string() ? comp->get<std::string>() : std::string();
    // The address is kept until resolvePending runs, so the EventList must not move or be
    // destroyed before then.
    EventList* list = &out;
    // The target may come later in the file, so the binding is finished once it can be found.
    // Requests run in the order they were queued, which keeps the bindings in the order of the
    // JSON. Returning false also fails the field if it is a required one.
    ctx.defer(targetId, [list, targetId, compName, opName, value](GameObject& g, LoadReport& r) {
      std::string why, note;
      auto binding = resolveBinding(g, targetId, compName, opName, value, why, note);
      if (!note.empty()) r.warning("", note);
      if (!binding) {
        r.error("", why + "; binding dropped");
        return false;
      }
      list->addBinding(std::move(*binding));
      return true;
    });
  }
  return true;
}

}  // namespace detail
}  // namespace eng
