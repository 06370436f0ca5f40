#pragma once
// Templates: stored object trees, instantiated whole. A template file is {"format": 1, "root": {...}}
// with one object entry as in a scene file; its ids are local, so references inside it resolve within
// each instance. Templates load through the asset cache (assets().load<Template>("templates/zombie"))
// and are referred to from data as {"template": "templates/zombie"} (a TemplateRef field).
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/core/assets.hpp"
#include "engine/core/object.hpp"
#include "engine/core/types.hpp"

namespace eng {

class LoadReport;

class Template : public Asset {
 public:
  const nlohmann::json& root() const { return root_; }
  const std::string& file() const { return file_; }   // "templates/zombie.json", for report lines
  const std::string& name() const { return name_; }   // the root object's name

  // The file format: {"format": 1, "root": {...}}. Null (problems in the report) when there is no usable root.
  static std::unique_ptr<Template> fromJson(const nlohmann::json& doc, std::string_view id, LoadReport& report);
  // A template from one object entry, made in code (tests, tools).
  static std::unique_ptr<Template> fromEntry(nlohmann::json entry, std::string file = "<template>");

 private:
  friend GameObject& instantiateTemplate(const Template&, Transform*, const vec3*, const quat*, bool);
  nlohmann::json root_;
  std::string file_, name_;
  mutable bool reported_ = false;   // problems are logged at the first instantiation only
};

// Builds the whole instance, applies its fields, resolves the references inside it, validates, and wakes
// it (awake, then onEnable) before returning, so the caller can configure it before its start. The
// instance goes to the parent's scene, or to the active scene.
GameObject& instantiate(const Template& t, Transform* parent = nullptr);
// As above, with the root placed at a world pose.
GameObject& instantiate(const Template& t, vec3 position, quat rotation, Transform* parent = nullptr);
// For the pool: built and resolved, but its root is inactive and nothing has woken; activating the root
// wakes it.
GameObject& instantiateInactive(const Template& t, Transform* parent = nullptr);
GameObject& instantiateInactive(const Template& t, vec3 position, quat rotation, Transform* parent = nullptr);

GameObject& instantiateTemplate(const Template& t, Transform* parent, const vec3* position, const quat* rotation,
                                bool inactive);

namespace scenes {
// Installs the template file format into the registry. Idempotent; every scene and template entry point
// calls it, and the engine's service set-up should too, so that TemplateRef fields read before any scene.
void install();
}  // namespace scenes

}  // namespace eng
