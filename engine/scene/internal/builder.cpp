/*
 * Builds live game objects from the JSON entries of scenes and templates. buildEntry() makes a
 * plain object or a template instance, reads its keys, then its components, then its children,
 * which recurse into it. References are gathered in a pending list, because they may name an
 * object that is built later; each template instance has its own ids and list, settled in
 * buildInstance(). Per-component state collects in the builder until finish(), which has to run
 * after the last override. Bad input is reported and skipped, and the rest is still built.
 */
#include "engine/scene/internal/builder.hpp"

#include "engine/core/component_type.hpp"
#include "engine/core/layers.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/scene/template.hpp"

namespace eng::detail {

using nlohmann::json;

namespace {

// An entry at depth 64 is still built; one at 65 is reported and dropped with its children, which
// bounds the recursion.
constexpr int kMaxDepth = 64;          // object nesting, templates included
constexpr int kMaxTemplateDepth = 16;  // templates inside templates

// Gives null both for a missing key and for a value that is not an object. A key whose value is
// JSON null counts as present, so "template": null still takes the template path and is reported
// there. The pointer leads into o and lives no longer than it.
const json* member(const json& o, const char* key) {
  if (!o.is_object()) return nullptr;
  auto it = o.find(key);
  return it == o.end() ? nullptr : &*it;
}

bool isKnownObjectKey(const std::string& k, bool instance) {
  static const char* plain[] = {"id", "name", "tag", "layer", "active", "transform", "components", "children"};
  for (const char* p : plain)
    if (k == p) return true;
  // "overrides" only has meaning on an instance, so a plain entry that carries it gets the
  // unknown-key warning.
  if (instance) return k == "template" || k == "overrides";
  return k == "template";
}

}  // namespace

// Null for an unknown id and also for one whose object has since been destroyed.
GameObject* IdMap::find(std::string_view id) const {
  auto it = ids_.find(id);
  return it == ids_.end() ? nullptr : it->second.get();
}

// The first live holder keeps an id, and a second one gets false. If the first object is gone, the
// newcomer takes over its slot and the call succeeds.
bool IdMap::add(const std::string& id, GameObject& g) {
  auto [it, inserted] = ids_.emplace(id, Ref<GameObject>(&g));
  if (!inserted && !it->second) {
    it->second = Ref<GameObject>(&g);
    return true;
  }
  return inserted;
}

// ---------------- entries ----------------

GameObject* Builder::buildEntry(const json& entry, Transform* parent, IdMap& scope, std::vector<PendingRef>& pending,
                                const std::string& where, int depth) {
  report_->setObject(where);
  if (!entry.is_object()) {
    report_->error("", "an object entry is a JSON object, got " + jsonTypeName(entry) + "; skipped");
    return nullptr;
  }
  if (depth > kMaxDepth) {
    report_->error("", "objects nest too deeply; this subtree is skipped");
    return nullptr;
  }
  // Messages name the entry by its path until an id is known, and by the id after that. Children
  // build on the same label, so the second child of "door" is reported as "door.children[1]".
  std::string label = where;
  std::string id;
  if (const json* v = member(entry, "id")) {
    if (v->is_string() && !v->get<std::string>().empty()) {
      id = v->get<std::string>();
      label = id;
    } else {
      report_->error("id", "an id is a non-empty string; the object gets none");
    }
  }
  report_->setObject(label);

  GameObject* g = nullptr;
  if (member(entry, "template")) {
    g = buildTemplateEntry(entry, parent, scope, pending, label, depth);
    // A failed template ends the entry here, before its own children are read, so the whole
    // subtree is left out.
    if (!g) return nullptr;
  } else {
    // The name falls back to the id, or to the path when there is no id. A name of the wrong type
    // is reported later by readObjectKeys().
    std::string name = label;
    if (const json* n = member(entry, "name")) {
      if (n->is_string()) name = n->get<std::string>();
    }
    g = &engine_.createObject(name, &scene_, true);
    // Counted only in this branch: an instance's root comes through here in its own nested
    // buildEntry() call, and counting it in the template branch too would count it twice.
    ++objects_;
    if (parent) g->transform().setParent(parent, false);
    for (auto it = entry.begin(); it != entry.end(); ++it)
      if (!isKnownObjectKey(it.key(), false)) report_->warning(it.key(), "unknown object key; ignored");
    readObjectKeys(*g, entry, false);
    if (const json* comps = member(entry, "components")) buildComponents(*g, *comps, scope, pending, label);
    if (const json* kids = member(entry, "children")) buildChildren(*g, *kids, scope, pending, label, depth);
  }
  // Building components and children has pointed the report at other objects, so it is set back
  // before the id is checked.
  report_->setObject(label);
  // The id is added after the children are built, so a child that shares its parent's id is the
  // one that holds it.
  if (!id.empty() && !scope.add(id, *g)) {
    report_->error("id", "the id '" + id + "' is used twice in this file; references reach the first one");
  }
  return g;
}

GameObject* Builder::buildTemplateEntry(const json& entry, Transform* parent, IdMap& scope,
                                        std::vector<PendingRef>& pending, const std::string& label, int depth) {
  // buildEntry() has found this key before calling, so the lookup cannot give null.
  const json& ref = *member(entry, "template");
  std::string tid;
  // Two spellings are accepted: "template": "templates/zombie", or an object that holds the same
  // string under its own "template" key.
  if (ref.is_string()) tid = ref.get<std::string>();
  else if (const json* t = member(ref, "template"); t && t->is_string()) tid = t->get<std::string>();
  if (tid.empty()) {
    report_->error("template", "expected a template id such as \"templates/zombie\"; object skipped");
    return nullptr;
  }
  for (auto it = entry.begin(); it != entry.end(); ++it)
    if (!isKnownObjectKey(it.key(), true)) report_->warning(it.key(), "unknown object key; ignored");
  std::string why;
  Asset* a = assets().loadFormat("Template", tid, why);
  // The cast also yields null when nothing was loaded. The message below tells the cases apart: a
  // loaded asset of another type is "not a template", otherwise the loader's reason is given.
  auto* t = dynamic_cast<Template*>(a);
  if (!t) {
    report_->error("template", eng::format("template '{0}': {1}; object skipped", tid, a ? "not a template" : why));
    return nullptr;
  }
  GameObject* root = buildInstance(*t, parent, depth + 1);
  report_->setObject(label);
  if (!root) {
    report_->error("template", eng::format("template '{0}' has no usable root; object skipped", tid));
    return nullptr;
  }
  // The entry's own keys override the template root's.
  readObjectKeys(*root, entry, true);
  // Overrides go first, so they reach only what the template itself built, not the components and
  // children this entry adds below. They get the outer scope, so references in them name ids of
  // the file that holds the entry, not ids inside the template.
  if (const json* ov = member(entry, "overrides")) applyOverrides(*root, *ov, scope, pending, label);
  if (const json* comps = member(entry, "components")) buildComponents(*root, *comps, scope, pending, label);
  if (const json* kids = member(entry, "children")) buildChildren(*root, *kids, scope, pending, label, depth);
  return root;
}

GameObject* Builder::buildInstance(const Template& t, Transform* parent, int depth) {
  if (depth > kMaxTemplateDepth) {
    report_->error("template", "templates nest too deeply (does a template contain itself?); skipped");
    return nullptr;
  }
  // Messages from inside the template go to a report of their own that carries the template's file
  // name. report_ is a member that nested calls write through, so it must be put back before
  // returning.
  LoadReport* outer = report_;
  LoadReport local(t.file());
  report_ = &local;
  // A fresh id map per instance lets two instances of one template both contain an id such as
  // "head" without a clash.
  IdMap scope;
  std::vector<PendingRef> pending;
  GameObject* root = buildEntry(t.root(), parent, scope, pending, "root", depth);
  // Ids are local to the instance: its references resolve now, before any override is read.
  resolvePending(pending, local);
  report_ = outer;
  // Only the first instance of a template passes its messages on: fifty copies of a faulty
  // template report its mistakes once, not fifty times.
  if (reportedTemplates_.insert(&t).second) outer->merge(local);
  return root;
}

// ---------------- object keys ----------------

void Builder::readObjectKeys(GameObject& g, const json& entry, bool overlay) {
  // On an instance, a key that is absent leaves the template's value in place. On a plain object
  // the name was already given at creation, so only a wrong type is left to report.
  if (overlay) {
    if (const json* n = member(entry, "name")) {
      if (n->is_string()) g.setName(n->get<std::string>());
      else report_->error("name", "a name is a string; keeping '" + g.name() + "'");
    }
  } else if (const json* n = member(entry, "name"); n && !n->is_string()) {
    report_->error("name", "a name is a string; the object is named after its id");
  }
  if (const json* tag = member(entry, "tag")) {
    if (tag->is_string()) g.setTag(tag->get<std::string>());
    else report_->error("tag", "a tag is a string; keeping '" + g.tag() + "'");
  }
  if (const json* layer = member(entry, "layer")) {
    if (layer->is_string()) {
      const int i = layers::index(layer->get<std::string>());
      if (i >= 0) g.setLayer(i);
      else report_->error("layer", "unknown layer '" + layer->get<std::string>() + "'; keeping " + std::string(layers::name(g.layer())));
    } else if (layer->is_number_integer() && layer->get<std::int64_t>() >= 0 && layer->get<std::int64_t>() < layers::kCount) {
      // The range is tested on the 64-bit value before narrowing, so 4294967296 is refused instead
      // of wrapping to 0. A float such as 3.0 is not an integer to the JSON library and is refused
      // too.
      g.setLayer(static_cast<Layer>(layer->get<std::int64_t>()));
    } else {
      report_->error("layer", "a layer is a name or an index 0..31; keeping " + std::string(layers::name(g.layer())));
    }
  }
  if (const json* active = member(entry, "active")) {
    if (active->is_boolean()) g.setActive(active->get<bool>());
    else report_->error("active", "expected true or false; the object stays active");
  }
  if (const json* t = member(entry, "transform")) readTransform(g, *t);
}

// Keys that are left out keep their current values, so an instance that gives only "position"
// keeps the rotation and scale of its template.
void Builder::readTransform(GameObject& g, const json& t) {
  FieldScope scope(*report_, "transform");
  if (!t.is_object()) {
    report_->error("", "a transform is an object {position, euler, scale}; ignored");
    return;
  }
  ReadContext ctx(*report_);
  FieldRule plain;
  Transform& tr = g.transform();
  for (auto it = t.begin(); it != t.end(); ++it) {
    const std::string& k = it.key();
    FieldScope field(*report_, k);
    if (k == "position") {
      // Reads into a copy that starts from the current value and is stored only on success, so a
      // bad value leaves the transform as it was.
      vec3 v = tr.localPosition();
      if (readValue(v, it.value(), ctx, plain)) tr.setLocalPosition(v);
    } else if (k == "euler") {
      vec3 v = tr.localEulerAngles();
      if (readValue(v, it.value(), ctx, plain)) tr.setLocalEulerAngles(v);
    } else if (k == "scale") {
      vec3 v = tr.localScale();
      if (readValue(v, it.value(), ctx, plain)) tr.setLocalScale(v);
    } else {
      report_->warning("", "unknown transform key; ignored (use position, euler, scale)");
    }
  }
}

// ---------------- components ----------------

void Builder::buildComponents(GameObject& g, const json& list, IdMap& scope, std::vector<PendingRef>& pending,
                              const std::string& label) {
  report_->setObject(label);
  if (!list.is_array()) {
    report_->error("components", "expected an array of components, got " + jsonTypeName(list) + "; none added");
    return;
  }
  // A bad element is skipped with a message and the loop goes on; the index in the message counts
  // skipped elements too, so it matches the file.
  for (std::size_t i = 0; i < list.size(); ++i) {
    report_->setObject(label);
    const json& ce = list[i];
    const std::string at = "components[" + std::to_string(i) + "]";
    if (!ce.is_object()) {
      report_->error(at, "a component is {\"type\", \"fields\"}, got " + jsonTypeName(ce) + "; skipped");
      continue;
    }
    const json* type = member(ce, "type");
    if (!type || !type->is_string()) {
      report_->error(at + ".type", "a component needs its type name; skipped");
      continue;
    }
    const std::string typeName = type->get<std::string>();
    const ComponentType* ct = registry().findComponent(typeName);
    if (!ct) {
      report_->error(at, "unknown component type '" + typeName + "'; skipped");
      continue;
    }
    if (!ct->create) {
      report_->error(at, "the component type '" + typeName + "' cannot be created (abstract, or no default constructor); skipped");
      continue;
    }
    std::unique_ptr<Component> made;
    try {
      made = ct->create();
    } catch (const std::exception& e) {
      report_->error(at, "creating " + typeName + " failed: " + e.what() + "; skipped");
      continue;
    }
    if (!made) continue;
    // The object owns the component from here on, so the later steps work through a reference.
    // What is recorded below is a Ref, which lets finish() notice a component that has been
    // destroyed in the meantime.
    Component& c = g.attach(std::move(made), ct);
    CompState& state = comps_.emplace_back();
    state.comp = Ref<Component>(&c);
    state.type = ct;
    // File and label are stored per component because an instance's local report no longer exists
    // when finish() runs.
    state.file = report_->file();
    state.object = label;
    // Stores the address of an element of comps_, so that container must not move its elements as
    // it grows. applyOverrides() uses this map to get back to the state.
    stateOf_[&c] = &state;

    FieldScope scope1(*report_, typeName);
    for (auto it = ce.begin(); it != ce.end(); ++it) {
      const std::string& k = it.key();
      if (k != "type" && k != "fields" && k != "enabled") report_->warning(k, "unknown component key; ignored");
    }
    if (const json* en = member(ce, "enabled")) {
      if (en->is_boolean()) c.setEnabled(en->get<bool>());
      else report_->error("enabled", "expected true or false; the component stays enabled");
    }
    const json* fields = member(ce, "fields");
    // Leaving out "fields" is no error at this point: the state is already recorded, and finish()
    // reports any required field that was not seen.
    if (!fields) continue;
    if (!ct->fields) {
      if (!fields->is_object()) {
        report_->error("", "fields are a JSON object, got " + jsonTypeName(*fields));
      } else {
        for (auto it = fields->begin(); it != fields->end(); ++it)
          report_->warning(it.key(), typeName + " has no fields; ignored");
      }
      continue;
    }
    // The context carries what outlives this read: the id scope and pending list for references,
    // and the component's record of required fields for finish().
    ReadContext ctx(*report_);
    ctx.scope = &scope;
    ctx.pending = &pending;
    ctx.required = &state.required;
    if (void* obj = ct->fields->fromComponent(&c)) ct->fields->read(obj, *fields, ctx);
  }
}

void Builder::applyOverrides(GameObject& root, const json& overrides, IdMap& scope, std::vector<PendingRef>& pending,
                             const std::string& label) {
  report_->setObject(label);
  FieldScope top(*report_, "overrides");
  if (!overrides.is_object()) {
    report_->error("", "overrides are an object {\"Type\": {fields}}; ignored");
    return;
  }
  for (auto it = overrides.begin(); it != overrides.end(); ++it) {
    report_->setObject(label);
    const std::string& key = it.key();
    FieldScope at(*report_, key);
    // "Type" is on the instance root; "Child/Grandchild:Type" on an object inside it.
    GameObject* target = &root;
    std::string typeName = key;
    // Splits at the last colon: "Body/Arm:eng.Light" gives the path "Body/Arm" and the type
    // "eng.Light". Without a colon the whole key is the type and the target is the root.
    if (auto colon = key.rfind(':'); colon != std::string::npos) {
      const std::string path = key.substr(0, colon);
      typeName = key.substr(colon + 1);
      Transform* t = root.transform().find(path);
      if (!t) {
        report_->error("", "no object '" + path + "' inside the instance; override ignored");
        continue;
      }
      target = &t->gameObject();
    }
    std::string why;
    Component* c = findComponentNamed(*target, label, typeName, why);
    if (!c) {
      report_->error("", why + "; override ignored");
      continue;
    }
    const ComponentType* ct = c->type();
    if (!ct || !ct->fields) {
      report_->error("", typeName + " has no fields to override");
      continue;
    }
    auto st = stateOf_.find(c);
    ReadContext ctx(*report_);
    ctx.scope = &scope;
    ctx.pending = &pending;
    // Shares the record made when the component was built, so an override can supply a required
    // field that the template leaves out. It is null for a component this builder holds no state
    // for.
    ctx.required = st != stateOf_.end() ? &st->second->required : nullptr;
    ctx.overlay = true;
    if (void* obj = ct->fields->fromComponent(c)) ct->fields->read(obj, it.value(), ctx);
  }
}

void Builder::buildChildren(GameObject& g, const json& children, IdMap& scope, std::vector<PendingRef>& pending,
                            const std::string& label, int depth) {
  report_->setObject(label);
  if (!children.is_array()) {
    report_->error("children", "expected an array of object entries, got " + jsonTypeName(children) + "; none added");
    return;
  }
  // buildEntry() has already reported a child it could not build, so its null result is dropped
  // and the siblings are still built.
  for (std::size_t i = 0; i < children.size(); ++i)
    buildEntry(children[i], &g.transform(), scope, pending, label + ".children[" + std::to_string(i) + "]", depth + 1);
}

// ---------------- finish ----------------

void Builder::finish() {
  // The loop points the report at each component's own file and object, so the caller's values are
  // saved here and restored at the end.
  const std::string file = report_->file(), object = report_->object();
  for (CompState& s : comps_) {
    Component* c = s.comp.get();
    if (!c) continue;
    report_->setFile(s.file);
    report_->setObject(s.object);
    FieldScope scope(*report_, s.type->name);
    if (s.type->fields) {
      for (auto& f : s.type->fields->fields()) {
        // Runs this late because a field may be given by the template, by the entry or by an
        // override; only now is it certain that none of them did.
        if (f->rule().isRequired && !s.required.seen.count(f->key())) {
          report_->error(f->key(), "required field is missing");
          // A missing field is treated like one that failed to read, so both lead to the disabling
          // below.
          s.required.failed.insert(f->key());
        }
      }
    }
    // Validation also runs for a component that is about to be disabled, so its other problems
    // show up in the same load. An exception becomes a report line and does not stop the remaining
    // components.
    try {
      c->validate(*report_);
    } catch (const std::exception& e) {
      report_->error("", std::string("validate failed: ") + e.what());
    }
    if (!s.required.failed.empty()) {
      std::string list;
      for (auto& k : s.required.failed) list += (list.empty() ? "" : ", ") + k;
      // Comes after the entry's own "enabled" was applied, so a component with a failed required
      // field is off even if the file says true.
      c->setEnabled(false);
      report_->warning("", "loads disabled: its required field " + list + " has an error");
    }
  }
  // stateOf_ points into comps_, so the two are emptied together.
  comps_.clear();
  stateOf_.clear();
  report_->setFile(file);
  report_->setObject(object);
}

}  // namespace eng::detail
