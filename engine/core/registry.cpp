/*
 * Maps C++ types and display names to the descriptions of components, assets, formats, enums,
 * operations and media loaders. Registration calls fill the tables, and the look-ups return
 * pointers into them or null. Entries are allocated one by one, so a pointer handed out earlier
 * keeps its address while the tables grow, though a repeated registration may rewrite what it
 * points at. One mutex guards the tables after construction. Components may be looked up by type
 * before they are registered, in which case a placeholder entry is made and filled in later.
 */
#include "engine/core/registry.hpp"

#include <algorithm>
#include <cxxabi.h>

#include "engine/core/log.hpp"
#include "engine/core/text.hpp"

namespace eng {

namespace detail {

// The demangler allocates its result with malloc, hence the free(); on failure the mangled name is
// returned instead. No registry state is touched, so this can be called while mutex_ is held.
std::string demangle(const char* mangled) {
  int status = 0;
  char* out = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string s = status == 0 && out ? out : mangled;
  std::free(out);
  return s;
}

std::string typeNameOf(const std::type_info& t) { return registry().typeName(t); }

const ComponentType* typeFor(const std::type_info& t) { return registry().typeFor(t); }

}  // namespace detail

// When two enumerators share a value, the first one listed gives the name. The pointer refers into
// values, so it lasts only until addEnum() replaces that list.
const std::string* EnumInfo::nameOf(std::int64_t v) const {
  for (auto& [n, x] : values)
    if (x == v) return &n;
  return nullptr;
}

const std::int64_t* EnumInfo::valueOf(std::string_view n) const {
  for (auto& [name, x] : values)
    if (name == n) return &x;
  return nullptr;
}

// Installs the two built-in operations. SetActive has no accepts predicate, which marks it as an
// operation on the object itself: findObjectOp() finds it and findOp() skips it.
Registry::Registry() : CurrentInstance(this) {
  Operation setActive;
  setActive.name = "SetActive";
  setActive.arg = ArgKind::Bool;
  setActive.ownerName = "GameObject";
  setActive.owner = typeid(GameObject);
  setActive.call = [](GameObject& g, Component*, const OpValue& v) { g.setActive(v.b); };
  ops_.push_back(std::make_unique<Operation>(std::move(setActive)));

  Operation setEnabled;
  setEnabled.name = "SetEnabled";
  setEnabled.arg = ArgKind::Bool;
  setEnabled.ownerName = "Component";
  setEnabled.owner = typeid(Component);
  // Accepting every component makes this the general SetEnabled, which findOp() uses when no more
  // specific operation applies.
  setEnabled.accepts = [](const Component&) { return true; };
  setEnabled.call = [](GameObject&, Component* c, const OpValue& v) {
    if (c) c->setEnabled(v.b);
  };
  ops_.push_back(std::make_unique<Operation>(std::move(setEnabled)));
}

Registry& registry() { return Registry::current(); }

const ComponentType& Registry::addComponent(const std::type_info& t, std::string_view name, int order,
                                            std::function<std::unique_ptr<Component>()> create,
                                            const FieldSet* fields, std::function<bool(const Component&)> isA,
                                            bool concrete) {
  std::lock_guard lock(mutex_);
  // The slot may already be filled, either by an earlier registration or by a placeholder from
  // typeFor().
  auto& slot = components_[std::type_index(t)];
  if (!slot) {
    slot = std::make_unique<ComponentEntry>();
    slot->type.type = std::type_index(t);
  }
  ComponentEntry& e = *slot;
  // Registering a class again changes only its order; the name, factory, fields and isA predicate
  // of the first registration stay.
  if (e.type.registered) {
    if (e.type.name != name) {
      log::warning("registry: {0} is already registered as '{1}'; the name '{2}' is ignored", e.type.name, e.type.name,
                   name);
    }
    e.type.order = order;
    return e.type;
  }
  auto taken = componentNames_.find(name);
  if (taken != componentNames_.end() && taken->second != &e) {
    log::error("registry: the component name '{0}' is taken by another class; {1} stays unregistered", name,
               detail::demangle(t.name()));
    return e.type;
  }
  // An entry made earlier for an unregistered class (addComponent before registration) becomes this one,
  // so components that already point at it see the name.
  e.type.name = std::string(name);
  // The order of a class that is not concrete is stored as 0, whatever the caller passed.
  e.type.order = concrete ? order : 0;
  e.type.create = std::move(create);
  e.type.fields = fields;
  e.type.registered = true;
  e.isA = std::move(isA);
  // Only this line makes a component findable by name, and it runs only once the name is known to
  // be free.
  componentNames_[e.type.name] = &e;
  return e.type;
}

// Never returns null: an unknown class gets a placeholder carrying its C++ name. The placeholder
// is not entered in componentNames_, and both findComponent() overloads ignore it until
// addComponent() completes it.
const ComponentType* Registry::typeFor(const std::type_info& t) {
  std::lock_guard lock(mutex_);
  auto& slot = components_[std::type_index(t)];
  if (!slot) {
    slot = std::make_unique<ComponentEntry>();
    slot->type.type = std::type_index(t);
    slot->type.name = detail::demangle(t.name());
    slot->type.order = 0;
  }
  return &slot->type;
}

const AssetType& Registry::addAsset(const std::type_info& t, std::string_view name,
                                    std::function<std::unique_ptr<Asset>()> create, const FieldSet* fields) {
  std::lock_guard lock(mutex_);
  auto& slot = assets_[std::type_index(t)];
  // The first registration wins entirely: a later factory or field set for the same type is
  // dropped, even when the name matches.
  if (slot) {
    if (slot->name != name)
      log::warning("registry: asset type {0} is already registered; the name '{1}' is ignored", slot->name, name);
    return *slot;
  }
  auto taken = assetNames_.find(name);
  if (taken != assetNames_.end()) {
    log::error("registry: the asset type name '{0}' is taken by another class", name);
    static const AssetType none;
    // Removes the empty slot that the [] look-up created. typeName() dereferences what it finds in
    // assets_, so a null entry must not stay behind.
    assets_.erase(std::type_index(t));
    return none;
  }
  slot = std::make_unique<AssetType>();
  slot->name = std::string(name);
  slot->type = std::type_index(t);
  slot->create = std::move(create);
  slot->fields = fields;
  assetNames_[slot->name] = slot.get();
  return *slot;
}

void Registry::addFormat(AssetFormat f) {
  std::lock_guard lock(mutex_);
  // A match on either type or name is overwritten in place, so pointers from findFormat() stay
  // valid but now see the new format.
  for (auto& existing : formats_) {
    if (existing->type == f.type || existing->name == f.name) {
      *existing = std::move(f);
      return;
    }
  }
  formats_.push_back(std::make_unique<AssetFormat>(std::move(f)));
}

void Registry::addEnum(const std::type_info& t, std::vector<std::pair<std::string, std::int64_t>> values) {
  std::lock_guard lock(mutex_);
  auto& slot = enums_[std::type_index(t)];
  if (!slot) slot = std::make_unique<EnumInfo>();
  slot->name = detail::demangle(t.name());
  // Keeps only the part after the last scope: game::Door::State becomes State.
  auto colon = slot->name.rfind("::");
  if (colon != std::string::npos) slot->name = slot->name.substr(colon + 2);
  slot->values = std::move(values);
}

void Registry::addOp(Operation op) {
  std::lock_guard lock(mutex_);
  // The owner's display name: its registered component name if any, else the C++ name.
  auto it = components_.find(op.owner);
  // The name is settled now and not refreshed later, so a component must be registered before its
  // operations for its display name to appear here.
  op.ownerName = it != components_.end() && it->second->type.registered ? it->second->type.name
                                                                        : detail::demangle(op.owner.name());
  // An operation is identified by name and owner together. The same name under another owner is
  // added beside it, and findOp() chooses between them.
  for (auto& existing : ops_) {
    if (existing->name == op.name && existing->owner == op.owner) {
      *existing = std::move(op);
      return;
    }
  }
  ops_.push_back(std::make_unique<Operation>(std::move(op)));
}

void Registry::mediaLoader(std::vector<std::string> extensions, MediaFactory factory, bool anyThread) {
  std::lock_guard lock(mutex_);
  for (auto& e : extensions) {
    e = toLower(e);
    // Extensions are stored with a leading dot, so png and .png end up the same; findMediaLoader()
    // normalises its argument likewise.
    if (!e.empty() && e[0] != '.') e.insert(e.begin(), '.');
  }
  // A later loader for an extension replaces the earlier one for that extension.
  // Loaders stay allocated (a load may hold one), but lose the extensions a newer loader takes over.
  for (auto& m : media_) {
    // Must run before the new loader is added, or it would lose its own extensions too, and before
    // the list is moved from below.
    std::erase_if(m->extensions, [&](const std::string& x) {
      return std::find(extensions.begin(), extensions.end(), x) != extensions.end();
    });
  }
  media_.push_back(std::make_unique<MediaLoader>(MediaLoader{std::move(extensions), std::move(factory), anyThread}));
}

// ---------------- look-ups ----------------

const ComponentType* Registry::findComponent(std::string_view name) const {
  std::lock_guard lock(mutex_);
  auto it = componentNames_.find(name);
  return it == componentNames_.end() ? nullptr : &it->second->type;
}

const ComponentType* Registry::findComponent(std::type_index type) const {
  std::lock_guard lock(mutex_);
  auto it = components_.find(type);
  return it == components_.end() || !it->second->type.registered ? nullptr : &it->second->type;
}

bool Registry::isA(const ComponentType& type, const Component& c) const {
  // An identical type entry answers without taking the lock.
  if (c.type() == &type) return true;
  std::lock_guard lock(mutex_);
  auto it = components_.find(type.type);
  if (it == components_.end()) return false;
  // The registered predicate can recognise derived classes; without one, only an object of exactly
  // this class matches. It runs while mutex_ is held.
  if (it->second->isA) return it->second->isA(c);
  return std::type_index(typeid(c)) == type.type;
}

const AssetType* Registry::findAsset(std::string_view name) const {
  std::lock_guard lock(mutex_);
  auto it = assetNames_.find(name);
  return it == assetNames_.end() ? nullptr : it->second;
}

const AssetType* Registry::findAsset(std::type_index type) const {
  std::lock_guard lock(mutex_);
  auto it = assets_.find(type);
  return it == assets_.end() ? nullptr : it->second.get();
}

const AssetFormat* Registry::findFormat(std::type_index type) const {
  std::lock_guard lock(mutex_);
  for (auto& f : formats_)
    if (f->type == type) return f.get();
  return nullptr;
}

const AssetFormat* Registry::findFormat(std::string_view name) const {
  std::lock_guard lock(mutex_);
  for (auto& f : formats_)
    if (f->name == name) return f.get();
  return nullptr;
}

const EnumInfo* Registry::findEnum(std::type_index type) const {
  std::lock_guard lock(mutex_);
  auto it = enums_.find(type);
  return it == enums_.end() ? nullptr : it->second.get();
}

// findEnum() takes and releases the lock itself. An unknown enum or value gives an empty view;
// otherwise the view points into the registry's own string and does not outlive a new addEnum()
// for that type.
std::string_view Registry::enumName(std::type_index type, std::int64_t value) const {
  const EnumInfo* e = findEnum(type);
  if (!e) return {};
  const std::string* n = e->nameOf(value);
  return n ? std::string_view(*n) : std::string_view();
}

const Operation* Registry::findOp(std::string_view name, const Component& target) const {
  std::lock_guard lock(mutex_);
  const Operation* fallback = nullptr;
  const std::type_index exact(typeid(target));
  // Operations are scanned in registration order, and one owned by the target's exact class ends
  // the search. Otherwise the fallback changes only while it is unset or owned by Component: given
  // SetEnabled from Component, then from base A, then from base B, A's is returned.
  for (auto& op : ops_) {
    if (op->name != name || !op->accepts || !op->accepts(target)) continue;
    if (op->owner == exact) return op.get();
    // Among bases, the latest registration wins, except that the built-ins yield to game operations.
    if (!fallback || fallback->owner == typeid(Component)) fallback = op.get();
  }
  return fallback;
}

const Operation* Registry::findObjectOp(std::string_view name) const {
  std::lock_guard lock(mutex_);
  for (auto& op : ops_)
    if (op->name == name && !op->accepts) return op.get();
  return nullptr;
}

bool Registry::hasOpNamed(std::string_view name) const {
  std::lock_guard lock(mutex_);
  for (auto& op : ops_)
    if (op->name == name) return true;
  return false;
}

const MediaLoader* Registry::findMediaLoader(std::string_view extension) const {
  std::string ext = toLower(extension);
  if (!ext.empty() && ext[0] != '.') ext.insert(ext.begin(), '.');
  std::lock_guard lock(mutex_);
  // The first match is enough, because mediaLoader() leaves an extension with one loader at most.
  for (auto& m : media_)
    if (std::find(m->extensions.begin(), m->extensions.end(), ext) != m->extensions.end()) return m.get();
  return nullptr;
}

std::vector<std::string> Registry::mediaExtensions() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  // Loaders whose extensions were all taken over remain in media_ but add nothing here.
  for (auto& m : media_) out.insert(out.end(), m->extensions.begin(), m->extensions.end());
  return out;
}

std::string Registry::typeName(const std::type_info& t) const {
  std::lock_guard lock(mutex_);
  const std::type_index ti(t);
  // Placeholders count here too, so an unregistered component seen by typeFor() yields its C++
  // name.
  if (auto it = components_.find(ti); it != components_.end()) return it->second->type.name;
  if (auto it = assets_.find(ti); it != assets_.end()) return it->second->name;
  if (auto it = enums_.find(ti); it != enums_.end()) return it->second->name;
  if (ti == typeid(GameObject)) return "GameObject";
  if (ti == typeid(Transform)) return "Transform";
  return detail::demangle(t.name());
}

}  // namespace eng
