/*
 * Turns template documents into Template assets and builds live object trees from them. fromJson
 * checks the outer document and hands its root entry to fromEntry, while the public instantiate
 * variants all go through instantiateTemplate. That function builds, places, resolves and then
 * wakes the instance, and the order matters because waking code sees whatever was set before it.
 */
#include "engine/scene/template.hpp"

#include <stdexcept>

#include "engine/core/engine.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/registry.hpp"
#include "engine/scene/internal/builder.hpp"

namespace eng {

using nlohmann::json;

// TemplateRef lives in engine/core, which cannot see Template; these two need the complete class.
TemplateRef::TemplateRef(const Template* t) : asset_(t) {}
// The cast is unchecked, so it relies on asset_ holding a Template or null.
const Template* TemplateRef::get() const { return static_cast<const Template*>(asset_); }

std::unique_ptr<Template> Template::fromJson(const json& doc, std::string_view id, LoadReport& report) {
  if (!doc.is_object()) {
    report.error("", "a template file is an object {\"format\": 1, \"root\": {...}}");
    return nullptr;
  }
  if (auto f = doc.find("format"); f != doc.end()) {
    if (!f->is_number_integer() || f->get<std::int64_t>() != 1)
      report.warning("format", "unknown template format; reading it as format 1");
  }
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "format" && it.key() != "root") report.warning(it.key(), "unknown template key; ignored");
  auto root = doc.find("root");
  if (root == doc.end() || !root->is_object()) {
    report.error("root", "a template needs a \"root\" object entry");
    return nullptr;
  }
  // The extension is put back for report lines: id "templates/zombie" gives
  // "templates/zombie.json".
  auto t = fromEntry(*root, std::string(id) + ".json");
  return t;
}

// The name is the entry's string "name", else its string "id", else empty. The entry itself is
// stored without validation.
std::unique_ptr<Template> Template::fromEntry(json entry, std::string file) {
  auto t = std::make_unique<Template>();
  t->root_ = std::move(entry);
  t->file_ = std::move(file);
  if (auto n = t->root_.find("name"); t->root_.is_object() && n != t->root_.end() && n->is_string())
    t->name_ = n->get<std::string>();
  else if (auto i = t->root_.find("id"); t->root_.is_object() && i != t->root_.end() && i->is_string())
    t->name_ = i->get<std::string>();
  return t;
}

namespace scenes {
void install() {
  // Once per registry: a test world brings a fresh one.
  if (registry().findFormat("Template")) return;
  registry().assetFormat<Template>("Template", [](const json& doc, std::string_view id, LoadReport& r) {
    return Template::fromJson(doc, id, r);
  });
}
}  // namespace scenes

// Without a parent the instance goes to the active scene. Throws std::logic_error when no engine
// is current.
GameObject& instantiateTemplate(const Template& t, Transform* parent, const vec3* position, const quat* rotation,
                                bool inactive) {
  scenes::install();
  Engine* e = Engine::current();
  if (!e) throw std::logic_error("instantiate needs a running engine");
  Scene& scene = parent ? parent->gameObject().scene() : e->activeScene();
  LoadReport report(t.file());
  detail::Builder builder(*e, scene, report);
  GameObject* root = builder.buildInstance(t, parent, 0);
  if (!root) {
    // A broken template still gives the caller an object to hold, empty and named after it.
    root = &e->createObject(t.name().empty() ? std::string("Template") : t.name(), &scene, true);
    if (parent) root->transform().setParent(parent, false);
  }
  // Placed after parenting and before waking, so the pose is already final when the objects wake.
  if (position) root->transform().setPosition(*position);
  if (rotation) root->transform().setRotation(*rotation);
  builder.finish();
  // Must come before wakeBatch: with the root inactive, the batch leaves the instance asleep until
  // someone activates it.
  if (inactive) root->setActive(false);
  // The flag sits on the template, not the instance, so spawning the same template a hundred times
  // logs its problems once.
  if (!t.reported_) {
    t.reported_ = true;
    report.flushToLog();
  }
  e->wakeBatch({root});
  return *root;
}

GameObject& instantiate(const Template& t, Transform* parent) {
  return instantiateTemplate(t, parent, nullptr, nullptr, false);
}

GameObject& instantiate(const Template& t, vec3 position, quat rotation, Transform* parent) {
  return instantiateTemplate(t, parent, &position, &rotation, false);
}

GameObject& instantiateInactive(const Template& t, Transform* parent) {
  return instantiateTemplate(t, parent, nullptr, nullptr, true);
}

GameObject& instantiateInactive(const Template& t, vec3 position, quat rotation, Transform* parent) {
  return instantiateTemplate(t, parent, &position, &rotation, true);
}

}  // namespace eng
