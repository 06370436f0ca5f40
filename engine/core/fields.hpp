#pragma once
// Serialized fields. Every component, data asset and stored record lists its fields once, in a static
// `describe`, and the loaders read JSON into them through that list. The type's header declares it on
// engine/core/fields_fwd.hpp alone; the body lives in the type's .cpp file, which includes this header
// (and with it nlohmann/json), so a change to the fields rebuilds that one unit:
//
//   void GunData::describe(eng::Fields<GunData>& f) {
//     f.field("rpm", &GunData::rpm).greater(0);
//     f.field("fireModes", &GunData::fireModes).nonEmpty();
//     f.field("range", &GunData::range).min(0).allowInfinite();
//   }
//
// Load rules: a missing key keeps the member's initializer; an unknown key warns; a value of the wrong
// type, or a non-finite float without allowInfinite(), is an error and keeps the default; min/max clamp
// (warning), greater rejects (error, default kept); nonEmpty warns on an empty string or list. Infinity is
// written in data as the string "Infinity" (or "-Infinity"), since JSON has no literal for it.
//
// Field kinds: bool, int32_t, float, double, std::string, vec2/vec3/vec4 ([x, y, ...]), Color ([r, g, b],
// [r, g, b, a] or "#RRGGBB[AA]"), quat (Euler degrees [x, y, z]), enums (an integer, or the member's name
// when the enum is registered), std::vector of any kind, nested records (any struct with a static
// describe), Ref<GameObject>, Ref<Transform>, Ref<Component or interface>, AssetRef<T>, TemplateRef,
// EventList, LayerMask (uint32_t: an integer, a layer name or an array of names) and AnimationCurve
// ([{time, value, inTangent, outTangent}] or {"keys": [...]}).
//
// A base class shares its fields by writing its describe as a template,
//   template <class S> static void describe(eng::Fields<S>& f) { f.field("speed", &Base::speed); }
// which a derived class without fields of its own inherits, and a derived describe calls. Such a template
// stays in the base's header on fields_fwd.hpp alone: it is compiled where a derived describe calls it.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/assets.hpp"
#include "engine/core/curve.hpp"
#include "engine/core/event_list.hpp"
#include "engine/core/layers.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/text.hpp"

namespace eng {

class Asset;
class FieldSet;
template <class T> class Fields;

class FieldRule {
 public:
  FieldRule& min(double v) { minimum = v; return *this; }        // below: clamped, with a warning
  FieldRule& max(double v) { maximum = v; return *this; }        // above: clamped, with a warning
  FieldRule& greater(double v) { greaterThan = v; return *this; }// not above: rejected, default kept
  FieldRule& nonEmpty() { mustBeNonEmpty = true; return *this; } // empty string or list: a warning
  FieldRule& required() { isRequired = true; return *this; }     // missing, none or bad: component disabled
  FieldRule& allowInfinite() { infiniteAllowed = true; return *this; }
  FieldRule& oldKey(std::string_view k) { oldKeys.emplace_back(k); return *this; }   // read when the key is missing

  std::optional<double> minimum, maximum, greaterThan;
  bool mustBeNonEmpty = false, isRequired = false, infiniteAllowed = false;
  std::vector<std::string> oldKeys;
};

// The object ids of one scene file or one template instance; references resolve against it.
class RefScope {
 public:
  virtual ~RefScope() = default;
  virtual GameObject* find(std::string_view id) const = 0;
};

// Which required fields of one component were given, and which of them failed.
struct RequiredState {
  std::set<std::string, std::less<>> seen, failed;
};

// A reference read from data, resolved once every object of its scope exists.
struct PendingRef {
  const RefScope* scope = nullptr;
  std::string objectId;
  std::string file, object, field;     // where the reference was written, for the report
  RequiredState* required = nullptr;   // set when the field is required
  std::string requiredKey;
  std::function<bool(GameObject&, LoadReport&)> resolve;
};

// Resolves and clears `pending`: each dangling reference is one error naming file, object and field.
void resolvePending(std::vector<PendingRef>& pending, LoadReport& report);

struct ReadContext {
  explicit ReadContext(LoadReport& r) : report(r) {}
  LoadReport& report;
  const RefScope* scope = nullptr;            // null: object references are refused (assets, records)
  std::vector<PendingRef>* pending = nullptr;
  RequiredState* required = nullptr;          // set by loaders that check required fields at the end
  bool overlay = false;                       // overrides: missing keys are normal
  // Set while a required top-level field is read, so that its references carry it.
  RequiredState* currentRequired = nullptr;
  std::string currentRequiredKey;

  // Records a reference to resolve later; false (and an error) when references cannot resolve here.
  bool defer(std::string objectId, std::function<bool(GameObject&, LoadReport&)> resolve);
};

class FieldBase {
 public:
  FieldBase(std::string key, std::string kind) : key_(std::move(key)), kind_(std::move(kind)) {}
  virtual ~FieldBase() = default;
  FieldBase(const FieldBase&) = delete;
  FieldBase& operator=(const FieldBase&) = delete;

  const std::string& key() const { return key_; }
  const std::string& kind() const { return kind_; }
  FieldRule& rule() { return rule_; }
  const FieldRule& rule() const { return rule_; }
  // obj points at the described type. Problems go to ctx.report at its current field path.
  virtual void read(void* obj, const nlohmann::json& value, ReadContext& ctx) const = 0;
  virtual nlohmann::ordered_json write(const void* obj) const = 0;

 private:
  std::string key_, kind_;
  FieldRule rule_;
};

// The type-erased field list of one type.
class FieldSet {
 public:
  FieldSet() = default;
  FieldSet(FieldSet&&) = default;
  FieldSet& operator=(FieldSet&&) = default;

  template <class T> static const FieldSet& of();

  const std::string& typeName() const { return typeName_; }
  const std::vector<std::unique_ptr<FieldBase>>& fields() const { return fields_; }
  const FieldBase* find(std::string_view key) const;   // by key, then by old key

  // Reads a JSON object of fields into obj (a pointer to the described type).
  void read(void* obj, const nlohmann::json& fields, ReadContext& ctx) const;
  // Every field, in declaration order.
  nlohmann::ordered_json write(const void* obj) const;
  // The fields of a default-constructed instance; null when the type has no default constructor.
  nlohmann::ordered_json defaults() const { return defaults_ ? defaults_() : nlohmann::ordered_json(); }

  // The described object inside a component or an asset; null when it is not of the described type.
  void* fromComponent(Component* c) const { return fromComponent_ ? fromComponent_(c) : nullptr; }
  void* fromAsset(Asset* a) const { return fromAsset_ ? fromAsset_(a) : nullptr; }
  // Runs a record's `validate(LoadReport&)`, when it has one (components and assets validate virtually).
  void validateRecord(void* obj, LoadReport& r) const {
    if (validate_) validate_(obj, r);
  }

  FieldRule& add(std::unique_ptr<FieldBase> f);

 private:
  std::string typeName_;
  std::vector<std::unique_ptr<FieldBase>> fields_;
  std::function<nlohmann::ordered_json()> defaults_;
  void* (*fromComponent_)(Component*) = nullptr;
  void* (*fromAsset_)(Asset*) = nullptr;
  void (*validate_)(void*, LoadReport&) = nullptr;
};

template <class T>
concept Describable = requires(Fields<T>& f) { T::describe(f); };

// ---------------------------------------------------------------------------------------------------------
namespace detail {

template <class> inline constexpr bool kAlwaysFalse = false;
template <class> struct IsVector : std::false_type {};
template <class E, class A> struct IsVector<std::vector<E, A>> : std::true_type { using Element = E; };
template <class> struct IsRef : std::false_type {};
template <class C> struct IsRef<Ref<C>> : std::true_type { using Target = C; };
template <class> struct IsAssetRef : std::false_type {};
template <class A> struct IsAssetRef<AssetRef<A>> : std::true_type { using Target = A; };

std::string demangle(const char* mangled);
// The registered name of a type (component, asset or enum), else its C++ name.
std::string typeNameOf(const std::type_info&);
std::string jsonTypeName(const nlohmann::json&);
std::string preview(const nlohmann::ordered_json&);   // short text of a value for messages
nlohmann::ordered_json noValue();                      // "nothing to keep" for reportWrongType
void reportWrongType(ReadContext& ctx, std::string_view expected, const nlohmann::json& got,
                     const nlohmann::ordered_json& keeping);
void checkNonEmpty(ReadContext& ctx, std::size_t size, const FieldRule& rule);

bool readBool(bool& out, const nlohmann::json& j, ReadContext& ctx);
bool readInt(std::int32_t& out, const nlohmann::json& j, ReadContext& ctx, const FieldRule& rule);
bool readDouble(double& out, const nlohmann::json& j, ReadContext& ctx, const FieldRule& rule);
bool readFloat(float& out, const nlohmann::json& j, ReadContext& ctx, const FieldRule& rule);
bool readString(std::string& out, const nlohmann::json& j, ReadContext& ctx, const FieldRule& rule);
bool readFloats(float* out, int n, const nlohmann::json& j, ReadContext& ctx, const FieldRule& rule);
bool readColor(Color& out, const nlohmann::json& j, ReadContext& ctx);
bool readQuat(quat& out, const nlohmann::json& j, ReadContext& ctx);
bool readLayerMask(LayerMask& out, const nlohmann::json& j, ReadContext& ctx);
bool readCurve(AnimationCurve& out, const nlohmann::json& j, ReadContext& ctx);
bool readEventList(EventList& out, const nlohmann::json& j, ReadContext& ctx);
bool readTemplateRef(TemplateRef& out, const nlohmann::json& j, ReadContext& ctx, const FieldRule& rule);
// An enum value by registered name or integer; `lo`/`hi` bound the integers the enum can hold.
bool readEnum(std::int64_t& out, const std::type_info& type, const nlohmann::json& j, ReadContext& ctx,
              std::int64_t lo, std::int64_t hi, std::int64_t current);

// {"object": "id"} or {"object": "id", "component": "Type"}, or null.
struct ObjectRefText {
  bool isNull = false;
  std::string object, component;
};
bool parseObjectRef(const nlohmann::json& j, ReadContext& ctx, ObjectRefText& out);
// {"asset": "id"} or null.
bool parseAssetRef(const nlohmann::json& j, ReadContext& ctx, std::string& id, bool& isNull);
Asset* loadAssetFor(std::string_view id, std::type_index hint, std::string& why);
std::string assetTypeName(const Asset&);
// The first component on g of the registered type (or a type derived from it); null and `why` otherwise.
// `objectLabel` names g in the message (its id in the file).
Component* findComponentNamed(GameObject& g, std::string_view objectLabel, std::string_view typeName, std::string& why);
// Compact JSON with floats as "%.9g" (locale-independent); indent >= 0 pretty-prints.
std::string dumpJson(const nlohmann::ordered_json& j, int indent = -1);
void reportRequiredNone(ReadContext& ctx);

nlohmann::ordered_json writeFloat(double v);
nlohmann::ordered_json writeColor(const Color& c);
nlohmann::ordered_json writeQuat(const quat& q);
nlohmann::ordered_json writeLayerMask(LayerMask m);
nlohmann::ordered_json writeCurve(const AnimationCurve& c);
nlohmann::ordered_json writeEventList(const EventList& e);
nlohmann::ordered_json writeTemplateRef(const TemplateRef& t);
nlohmann::ordered_json writeEnum(const std::type_info& type, std::int64_t v);
nlohmann::ordered_json writeObjectRef(const GameObject* g);

template <class V> bool readValue(V& out, const nlohmann::json& j, ReadContext& ctx, const FieldRule& rule);
template <class V> nlohmann::ordered_json writeValue(const V& v);

// Kinds that can hold no reference to resolve later: a bad element of a list of them is dropped.
template <class V>
constexpr bool isPlainKind() {
  return std::is_arithmetic_v<V> || std::is_enum_v<V> || std::is_same_v<V, std::string> ||
         std::is_same_v<V, vec2> || std::is_same_v<V, vec3> || std::is_same_v<V, vec4> ||
         std::is_same_v<V, quat> || std::is_same_v<V, Color> || std::is_same_v<V, AnimationCurve> ||
         std::is_same_v<V, TemplateRef> || IsAssetRef<V>::value;
}

template <class C>
bool resolveRefTo(Ref<C>& slot, GameObject& g, const std::string& objectId, const std::string& component,
                  LoadReport& r) {
  if constexpr (std::is_same_v<C, GameObject>) {
    slot = Ref<GameObject>(&g);
    return true;
  } else if constexpr (std::is_same_v<C, Transform>) {
    slot = Ref<Transform>(&g.transform());
    return true;
  } else {
    C* c = nullptr;
    if (component.empty()) {
      c = g.getComponent<C>();
      if (!c) {
        r.error("", eng::format("object '{0}' has no {1}; the reference stays none", objectId, typeNameOf(typeid(C))));
        return false;
      }
    } else {
      std::string why;
      Component* raw = findComponentNamed(g, objectId, component, why);
      if (!raw) {
        r.error("", why + "; the reference stays none");
        return false;
      }
      c = dynamic_cast<C*>(raw);
      if (!c) {
        r.error("", eng::format("component {0} on object '{1}' is not a {2}; the reference stays none", component,
                                objectId, typeNameOf(typeid(C))));
        return false;
      }
    }
    slot = Ref<C>(c);
    return true;
  }
}

template <class C>
bool readRef(Ref<C>& out, const nlohmann::json& j, ReadContext& ctx, const FieldRule& rule) {
  ObjectRefText ref;
  if (!parseObjectRef(j, ctx, ref)) return false;
  out.reset();
  if (ref.isNull) {
    if (rule.isRequired) {
      reportRequiredNone(ctx);
      return false;
    }
    return true;
  }
  Ref<C>* slot = &out;
  std::string id = ref.object, comp = ref.component;
  return ctx.defer(ref.object, [slot, id, comp](GameObject& g, LoadReport& r) {
    return resolveRefTo<C>(*slot, g, id, comp, r);
  });
}

template <class T>
bool readAssetRef(AssetRef<T>& out, const nlohmann::json& j, ReadContext& ctx, const FieldRule& rule) {
  std::string id;
  bool isNull = false;
  if (!parseAssetRef(j, ctx, id, isNull)) return false;
  if (isNull) {
    out = AssetRef<T>();
    if (rule.isRequired) {
      reportRequiredNone(ctx);
      return false;
    }
    return true;
  }
  using Plain = std::remove_const_t<T>;
  std::string why;
  Asset* a = loadAssetFor(id, std::type_index(typeid(Plain)), why);
  if (!a) {
    ctx.report.error("", eng::format("asset '{0}': {1}; the reference stays none", id, why));
    return false;
  }
  auto* t = dynamic_cast<Plain*>(a);
  if (!t) {
    ctx.report.error("", eng::format("asset '{0}' is a {1}, not a {2}; the reference stays none", id,
                                     assetTypeName(*a), typeNameOf(typeid(Plain))));
    return false;
  }
  out = AssetRef<T>(t);
  return true;
}

template <class E>
bool readVector(std::vector<E>& out, const nlohmann::json& j, ReadContext& ctx, const FieldRule& rule) {
  if (!j.is_array()) {
    reportWrongType(ctx, "an array", j, writeValue(out));
    return false;
  }
  FieldRule elementRule = rule;
  elementRule.mustBeNonEmpty = false;
  elementRule.isRequired = false;
  // Elements are read in place: pending references point into this buffer, which the move below keeps.
  std::vector<E> tmp(j.size());
  std::vector<char> bad(j.size(), 0);
  for (std::size_t i = 0; i < j.size(); ++i) {
    FieldScope scope(ctx.report, eng::indexSegment(i));
    if constexpr (std::is_same_v<E, bool>) {
      bool b = false;
      bad[i] = !readValue(b, j[i], ctx, elementRule);
      tmp[i] = b;
    } else {
      bad[i] = !readValue(tmp[i], j[i], ctx, elementRule);
    }
  }
  if constexpr (isPlainKind<E>()) {
    std::vector<E> kept;
    kept.reserve(tmp.size());
    for (std::size_t i = 0; i < tmp.size(); ++i)
      if (!bad[i]) kept.push_back(std::move(tmp[i]));
    out = std::move(kept);
  } else {
    out = std::move(tmp);
  }
  checkNonEmpty(ctx, out.size(), rule);
  return true;
}

template <class R>
bool readRecord(R& out, const nlohmann::json& j, ReadContext& ctx) {
  if (!j.is_object()) {
    reportWrongType(ctx, "an object", j, writeValue(out));
    return false;
  }
  const FieldSet& set = FieldSet::of<R>();
  set.read(&out, j, ctx);
  set.validateRecord(&out, ctx.report);
  return true;
}

template <class V>
bool readValue(V& out, const nlohmann::json& j, ReadContext& ctx, const FieldRule& rule) {
  if constexpr (std::is_same_v<V, bool>) {
    return readBool(out, j, ctx);
  } else if constexpr (std::is_same_v<V, float>) {
    return readFloat(out, j, ctx, rule);
  } else if constexpr (std::is_same_v<V, double>) {
    return readDouble(out, j, ctx, rule);
  } else if constexpr (std::is_same_v<V, std::int32_t>) {
    return readInt(out, j, ctx, rule);
  } else if constexpr (std::is_same_v<V, LayerMask>) {
    return readLayerMask(out, j, ctx);
  } else if constexpr (std::is_same_v<V, std::string>) {
    return readString(out, j, ctx, rule);
  } else if constexpr (std::is_same_v<V, vec2> || std::is_same_v<V, vec3> || std::is_same_v<V, vec4>) {
    V tmp = out;
    if (!readFloats(&tmp[0], static_cast<int>(V::length()), j, ctx, rule)) return false;
    out = tmp;
    return true;
  } else if constexpr (std::is_same_v<V, Color>) {
    return readColor(out, j, ctx);
  } else if constexpr (std::is_same_v<V, quat>) {
    return readQuat(out, j, ctx);
  } else if constexpr (std::is_same_v<V, AnimationCurve>) {
    return readCurve(out, j, ctx);
  } else if constexpr (std::is_same_v<V, EventList>) {
    return readEventList(out, j, ctx);
  } else if constexpr (std::is_same_v<V, TemplateRef>) {
    return readTemplateRef(out, j, ctx, rule);
  } else if constexpr (std::is_enum_v<V>) {
    using U = std::underlying_type_t<V>;
    std::int64_t v = 0;
    constexpr std::int64_t lo = static_cast<std::int64_t>(std::numeric_limits<U>::min());
    constexpr std::int64_t hi = std::is_unsigned_v<U> && sizeof(U) >= sizeof(std::int64_t)
                                    ? std::numeric_limits<std::int64_t>::max()
                                    : static_cast<std::int64_t>(std::numeric_limits<U>::max());
    if (!readEnum(v, typeid(V), j, ctx, lo, hi, static_cast<std::int64_t>(out)))
      return false;
    out = static_cast<V>(static_cast<U>(v));
    return true;
  } else if constexpr (IsVector<V>::value) {
    return readVector(out, j, ctx, rule);
  } else if constexpr (IsRef<V>::value) {
    return readRef(out, j, ctx, rule);
  } else if constexpr (IsAssetRef<V>::value) {
    return readAssetRef(out, j, ctx, rule);
  } else if constexpr (Describable<V>) {
    return readRecord(out, j, ctx);
  } else {
    static_assert(kAlwaysFalse<V>, "this member type is not a field kind (see fields.hpp)");
    return false;
  }
}

template <class V>
nlohmann::ordered_json writeValue(const V& v) {
  if constexpr (std::is_same_v<V, bool> || std::is_same_v<V, std::int32_t> || std::is_same_v<V, std::string>) {
    return nlohmann::ordered_json(v);
  } else if constexpr (std::is_same_v<V, float> || std::is_same_v<V, double>) {
    return writeFloat(static_cast<double>(v));
  } else if constexpr (std::is_same_v<V, LayerMask>) {
    return writeLayerMask(v);
  } else if constexpr (std::is_same_v<V, vec2> || std::is_same_v<V, vec3> || std::is_same_v<V, vec4>) {
    auto a = nlohmann::ordered_json::array();
    for (int i = 0; i < static_cast<int>(V::length()); ++i) a.push_back(writeFloat(static_cast<double>(v[i])));
    return a;
  } else if constexpr (std::is_same_v<V, Color>) {
    return writeColor(v);
  } else if constexpr (std::is_same_v<V, quat>) {
    return writeQuat(v);
  } else if constexpr (std::is_same_v<V, AnimationCurve>) {
    return writeCurve(v);
  } else if constexpr (std::is_same_v<V, EventList>) {
    return writeEventList(v);
  } else if constexpr (std::is_same_v<V, TemplateRef>) {
    return writeTemplateRef(v);
  } else if constexpr (std::is_enum_v<V>) {
    return writeEnum(typeid(V), static_cast<std::int64_t>(v));
  } else if constexpr (IsVector<V>::value) {
    auto a = nlohmann::ordered_json::array();
    for (const auto& e : v) {
      if constexpr (std::is_same_v<typename IsVector<V>::Element, bool>) a.push_back(static_cast<bool>(e));
      else a.push_back(writeValue(e));
    }
    return a;
  } else if constexpr (IsRef<V>::value) {
    using C = typename IsRef<V>::Target;
    C* p = v.get();
    if (!p) return nullptr;
    if constexpr (std::is_same_v<C, GameObject>) return writeObjectRef(p);
    else if constexpr (std::is_same_v<C, Transform>) return writeObjectRef(&p->gameObject());
    else {
      auto* c = dynamic_cast<Component*>(p);
      return writeObjectRef(c ? &c->gameObject() : nullptr);
    }
  } else if constexpr (IsAssetRef<V>::value) {
    if (!v.get()) return nullptr;
    return nlohmann::ordered_json{{"asset", v.get()->assetId()}};
  } else if constexpr (Describable<V>) {
    return FieldSet::of<V>().write(&v);
  } else {
    static_assert(kAlwaysFalse<V>, "this member type is not a field kind (see fields.hpp)");
    return nullptr;
  }
}

template <class V>
std::string kindName() {
  if constexpr (std::is_same_v<V, bool>) return "bool";
  else if constexpr (std::is_same_v<V, std::int32_t>) return "int";
  else if constexpr (std::is_same_v<V, float>) return "float";
  else if constexpr (std::is_same_v<V, double>) return "double";
  else if constexpr (std::is_same_v<V, LayerMask>) return "LayerMask";
  else if constexpr (std::is_same_v<V, std::string>) return "string";
  else if constexpr (std::is_same_v<V, vec2>) return "vec2";
  else if constexpr (std::is_same_v<V, vec3>) return "vec3";
  else if constexpr (std::is_same_v<V, vec4>) return "vec4";
  else if constexpr (std::is_same_v<V, Color>) return "Color";
  else if constexpr (std::is_same_v<V, quat>) return "rotation";
  else if constexpr (std::is_same_v<V, AnimationCurve>) return "AnimationCurve";
  else if constexpr (std::is_same_v<V, EventList>) return "EventList";
  else if constexpr (std::is_same_v<V, TemplateRef>) return "TemplateRef";
  else if constexpr (IsVector<V>::value) return "list of " + kindName<typename IsVector<V>::Element>();
  else if constexpr (IsRef<V>::value) return "Ref<" + typeNameOf(typeid(typename IsRef<V>::Target)) + ">";
  else if constexpr (IsAssetRef<V>::value) return "AssetRef<" + typeNameOf(typeid(typename IsAssetRef<V>::Target)) + ">";
  else return typeNameOf(typeid(V));
}

template <class F>
class MemberField final : public FieldBase {
 public:
  MemberField(std::string key, std::function<F*(void*)> access)
      : FieldBase(std::move(key), kindName<F>()), access_(std::move(access)) {}
  void read(void* obj, const nlohmann::json& value, ReadContext& ctx) const override {
    readValue<F>(*access_(obj), value, ctx, rule());
  }
  nlohmann::ordered_json write(const void* obj) const override {
    return writeValue<F>(*access_(const_cast<void*>(obj)));
  }

 private:
  std::function<F*(void*)> access_;
};

}  // namespace detail

template <class T>
class Fields {
 public:
  explicit Fields(FieldSet& set) : set_(&set), cast_([](void* p) { return static_cast<T*>(p); }) {}
  Fields(FieldSet& set, std::function<T*(void*)> cast) : set_(&set), cast_(std::move(cast)) {}

  template <class F, class B>
    requires std::is_base_of_v<B, T>
  FieldRule& field(std::string_view key, F B::*member) {
    static_assert(!std::is_const_v<F>, "a const member cannot be a field");
    static_assert(!std::is_function_v<F>, "a field is a data member, not a method");
    auto cast = cast_;
    return set_->add(std::make_unique<detail::MemberField<F>>(
        std::string(key), [cast, member](void* o) -> F* { return &(static_cast<B*>(cast(o))->*member); }));
  }

  // The same list seen as a base class, for a base describe that takes Fields<Base>&.
  template <class B>
    requires std::is_base_of_v<B, T>
  Fields<B> base() const {
    auto c = cast_;
    return Fields<B>(*set_, [c](void* p) -> B* { return static_cast<B*>(c(p)); });
  }

 private:
  FieldSet* set_;
  std::function<T*(void*)> cast_;
};

template <class T>
const FieldSet& FieldSet::of() {
  static_assert(Describable<T>, "FieldSet::of<T>() needs a static describe(Fields<T>&)");
  static const FieldSet set = [] {
    FieldSet s;
    s.typeName_ = detail::demangle(typeid(T).name());
    Fields<T> f(s);
    T::describe(f);
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      s.defaults_ = [] {
        T t{};
        return FieldSet::of<T>().write(&t);
      };
    }
    if constexpr (std::is_base_of_v<Component, T>) {
      s.fromComponent_ = [](Component* c) -> void* { return c ? dynamic_cast<T*>(c) : nullptr; };
    } else if constexpr (std::is_base_of_v<Asset, T>) {
      s.fromAsset_ = [](Asset* a) -> void* { return a ? dynamic_cast<T*>(a) : nullptr; };
    } else if constexpr (requires(T& t, LoadReport& r) { t.validate(r); }) {
      s.validate_ = [](void* o, LoadReport& r) { static_cast<T*>(o)->validate(r); };
    }
    return s;
  }();
  return set;
}

}  // namespace eng
