#pragma once
// The type registry: what data files may name. Component types with their execution order and fields,
// data asset types, custom asset file formats, enums, media loaders, and the operations that event
// lists may bind. Registration is explicit (each game folder lists its types) and idempotent.
//
//   reg.component<AIBarricade>("AIBarricade");
//   reg.asset<GunData>("GunData");
//   reg.enumType<FireMode>({{"SemiAuto", FireMode::SemiAuto}, {"FullAuto", FireMode::FullAuto}});
//   reg.op<AIBarricade>("RepairOnce", &AIBarricade::RepairOnce);
//   reg.op<UIMenuManager, std::string>("OpenMenu", &UIMenuManager::OpenMenu);
//
// Built in for every target: "SetActive"(bool) on an object, "SetEnabled"(bool) on any component.
// Register at start-up, before loading starts: look-ups may run on the scene loader's worker.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/asset.hpp"
#include "engine/core/component_type.hpp"
#include "engine/core/current.hpp"
#include "engine/core/event_list.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/object.hpp"

namespace eng {

struct AssetType {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Asset>()> create;   // empty for abstract classes
  const FieldSet* fields = nullptr;
};

// A file format of its own for an asset type (templates): the parsed file in, the asset out.
struct AssetFormat {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Asset>(const nlohmann::json& doc, std::string_view id, LoadReport&)> load;
};

using MediaFactory = std::function<std::unique_ptr<Asset>(const std::filesystem::path& file, LoadReport&)>;
struct MediaLoader {
  std::vector<std::string> extensions;   // lower case, with the dot: ".wav"
  MediaFactory load;
  bool anyThread = true;                 // false: never run on the scene loader's worker
};

struct EnumInfo {
  std::string name;
  std::vector<std::pair<std::string, std::int64_t>> values;   // in registration order
  const std::string* nameOf(std::int64_t v) const;
  const std::int64_t* valueOf(std::string_view n) const;
};

// makeCurrent() makes a registry the one registry() returns while it lives. A test world owns one, so
// that what one test registers is gone for the next.
class Registry : public detail::CurrentInstance<Registry> {
 public:
  Registry();
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  // A concrete component class: created by name from files, fields from T::describe when present.
  template <class T> const ComponentType& component(std::string_view name, int order = 0);
  // A base class or interface that files may name in references ("component": "IHittable") and that
  // operations may target; never created.
  template <class T> const ComponentType& abstractComponent(std::string_view name);
  template <class T> const AssetType& asset(std::string_view name);
  template <class T>
  void assetFormat(std::string_view name,
                   std::function<std::unique_ptr<T>(const nlohmann::json&, std::string_view id, LoadReport&)> load);
  template <class E> void enumType(std::initializer_list<std::pair<std::string_view, E>> values);
  // Argument-free: `void T::Method()` (any return type is ignored).
  template <class T, class M> void op(std::string_view name, M method);
  // One argument: Arg is bool, int, float or std::string.
  template <class T, class Arg, class M> void op(std::string_view name, M method);
  // How a media file becomes an asset, by extension (".wav", ".png", ...).
  void mediaLoader(std::vector<std::string> extensions, MediaFactory factory, bool anyThread = true);

  // ---- look-ups ----
  const ComponentType* findComponent(std::string_view name) const;
  const ComponentType* findComponent(std::type_index type) const;
  // True when c is of that type, derives from it or implements it.
  bool isA(const ComponentType& type, const Component& c) const;
  const AssetType* findAsset(std::string_view name) const;
  const AssetType* findAsset(std::type_index type) const;
  const AssetFormat* findFormat(std::type_index type) const;
  const AssetFormat* findFormat(std::string_view name) const;
  const EnumInfo* findEnum(std::type_index type) const;
  std::string_view enumName(std::type_index type, std::int64_t value) const;   // "" when unknown
  // The operation of that name that applies to this component (its own class first, then bases).
  const Operation* findOp(std::string_view name, const Component& target) const;
  const Operation* findObjectOp(std::string_view name) const;
  bool hasOpNamed(std::string_view name) const;
  const MediaLoader* findMediaLoader(std::string_view extension) const;   // case-insensitive
  std::vector<std::string> mediaExtensions() const;                        // in registration order
  // The registered name (component, asset or enum), else the C++ name.
  std::string typeName(const std::type_info&) const;

  // The entry for a type, registered or not (unregistered: its C++ name, order 0, no factory).
  const ComponentType* typeFor(const std::type_info&);

 private:
  struct ComponentEntry {
    ComponentType type;
    std::function<bool(const Component&)> isA;
  };
  const ComponentType& addComponent(const std::type_info& t, std::string_view name, int order,
                                    std::function<std::unique_ptr<Component>()> create, const FieldSet* fields,
                                    std::function<bool(const Component&)> isA, bool concrete);
  const AssetType& addAsset(const std::type_info& t, std::string_view name,
                            std::function<std::unique_ptr<Asset>()> create, const FieldSet* fields);
  void addFormat(AssetFormat f);
  void addEnum(const std::type_info& t, std::vector<std::pair<std::string, std::int64_t>> values);
  void addOp(Operation op);

  mutable std::recursive_mutex mutex_;
  std::map<std::type_index, std::unique_ptr<ComponentEntry>> components_;
  std::map<std::string, ComponentEntry*, std::less<>> componentNames_;
  std::map<std::type_index, std::unique_ptr<AssetType>> assets_;
  std::map<std::string, AssetType*, std::less<>> assetNames_;
  std::vector<std::unique_ptr<AssetFormat>> formats_;
  std::map<std::type_index, std::unique_ptr<EnumInfo>> enums_;
  std::vector<std::unique_ptr<Operation>> ops_;
  std::vector<std::unique_ptr<MediaLoader>> media_;
};

// The current registry: the one made current last that still lives, else the program's own.
Registry& registry();

// "SemiAuto" for a registered enum value; "" otherwise.
template <class E>
std::string_view enumName(E v) {
  static_assert(std::is_enum_v<E>);
  return registry().enumName(typeid(E), static_cast<std::int64_t>(v));
}

// ---------------------------------------------------------------------------------------------------------

namespace detail {
template <class A> constexpr ArgKind argKindOf() {
  if constexpr (std::is_same_v<A, bool>) return ArgKind::Bool;
  else if constexpr (std::is_same_v<A, int> || std::is_same_v<A, std::int32_t>) return ArgKind::Int;
  else if constexpr (std::is_same_v<A, float>) return ArgKind::Float;
  else if constexpr (std::is_same_v<A, std::string>) return ArgKind::String;
  else return ArgKind::None;
}
template <class A> decltype(auto) argOf(const OpValue& v) {
  if constexpr (std::is_same_v<A, bool>) return v.b;
  else if constexpr (std::is_same_v<A, float>) return v.f;
  else if constexpr (std::is_same_v<A, std::string>) return (v.s);
  else return static_cast<A>(v.i);
}
}  // namespace detail

template <class T>
const ComponentType& Registry::component(std::string_view name, int order) {
  static_assert(std::is_base_of_v<Component, T>, "component<T>: T derives from eng::Component");
  std::function<std::unique_ptr<Component>()> create;
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
    create = [] { return std::unique_ptr<Component>(new T()); };
  }
  const FieldSet* fields = nullptr;
  if constexpr (Describable<T>) fields = &FieldSet::of<T>();
  return addComponent(typeid(T), name, order, std::move(create), fields,
                      [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; }, true);
}

template <class T>
const ComponentType& Registry::abstractComponent(std::string_view name) {
  static_assert(std::is_polymorphic_v<T>, "abstractComponent<T>: T has virtual functions");
  return addComponent(typeid(T), name, 0, {}, nullptr,
                      [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; }, false);
}

template <class T>
const AssetType& Registry::asset(std::string_view name) {
  static_assert(std::is_base_of_v<Asset, T>, "asset<T>: T derives from eng::Asset");
  std::function<std::unique_ptr<Asset>()> create;
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
    create = [] { return std::unique_ptr<Asset>(new T()); };
  }
  const FieldSet* fields = nullptr;
  if constexpr (Describable<T>) fields = &FieldSet::of<T>();
  return addAsset(typeid(T), name, std::move(create), fields);
}

template <class T>
void Registry::assetFormat(std::string_view name,
                           std::function<std::unique_ptr<T>(const nlohmann::json&, std::string_view, LoadReport&)> load) {
  static_assert(std::is_base_of_v<Asset, T>);
  AssetFormat f;
  f.name = std::string(name);
  f.type = typeid(T);
  f.load = [load = std::move(load)](const nlohmann::json& doc, std::string_view id, LoadReport& r)
      -> std::unique_ptr<Asset> { return load(doc, id, r); };
  addFormat(std::move(f));
}

template <class E>
void Registry::enumType(std::initializer_list<std::pair<std::string_view, E>> values) {
  static_assert(std::is_enum_v<E>);
  std::vector<std::pair<std::string, std::int64_t>> v;
  for (auto& [n, e] : values) v.emplace_back(std::string(n), static_cast<std::int64_t>(e));
  addEnum(typeid(E), std::move(v));
}

template <class T, class M>
void Registry::op(std::string_view name, M method) {
  static_assert(std::is_member_function_pointer_v<M>, "op<T>: pass &T::Method");
  static_assert(std::is_polymorphic_v<T>, "op<T>: T is a component class or interface");
  static_assert(std::is_invocable_v<M, T&>, "op<T>: the method takes no argument (use op<T, Arg> for one)");
  Operation o;
  o.name = std::string(name);
  o.arg = ArgKind::None;
  o.owner = typeid(T);
  o.accepts = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
  o.call = [method](GameObject&, Component* c, const OpValue&) {
    if (auto* t = dynamic_cast<T*>(c)) std::invoke(method, *t);
  };
  addOp(std::move(o));
}

template <class T, class Arg, class M>
void Registry::op(std::string_view name, M method) {
  static_assert(std::is_member_function_pointer_v<M>, "op<T, Arg>: pass &T::Method");
  static_assert(std::is_polymorphic_v<T>, "op<T, Arg>: T is a component class or interface");
  static_assert(detail::argKindOf<Arg>() != ArgKind::None, "op<T, Arg>: Arg is bool, int, float or std::string");
  static_assert(std::is_invocable_v<M, T&, const Arg&>, "op<T, Arg>: the method takes one Arg");
  Operation o;
  o.name = std::string(name);
  o.arg = detail::argKindOf<Arg>();
  o.owner = typeid(T);
  o.accepts = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
  o.call = [method](GameObject&, Component* c, const OpValue& v) {
    if (auto* t = dynamic_cast<T*>(c)) std::invoke(method, *t, detail::argOf<Arg>(v));
  };
  addOp(std::move(o));
}

}  // namespace eng
