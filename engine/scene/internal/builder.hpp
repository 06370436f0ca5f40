#pragma once
// Builds object trees from scene and template entries: objects inactive, components from the registry,
// fields read, references recorded for later resolution. Shared by scene loads and instantiation.
#include <deque>
#include <map>
#include <set>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/load_report.hpp"

namespace eng {
class Template;
}

namespace eng::detail {

// The ids of one file or template instance.
class IdMap : public RefScope {
 public:
  GameObject* find(std::string_view id) const override;
  bool add(const std::string& id, GameObject& g);   // false when the id is taken
  std::size_t size() const { return ids_.size(); }

 private:
  std::map<std::string, Ref<GameObject>, std::less<>> ids_;
};

class Builder {
 public:
  Builder(Engine& engine, Scene& scene, LoadReport& report) : engine_(engine), scene_(scene), report_(&report) {}

  // One object entry (or template instance) and its subtree, under `parent`. Its id goes to `scope`, its
  // references to `pending`; `where` locates an entry without an id ("objects[3]"). Null when skipped.
  GameObject* buildEntry(const nlohmann::json& entry, Transform* parent, IdMap& scope, std::vector<PendingRef>& pending,
                         const std::string& where, int depth);
  // A template instance, whose inner references are resolved before it returns. Null when unusable.
  GameObject* buildInstance(const Template& t, Transform* parent, int depth);
  // Once every reference is resolved: missing required fields, validate, and required failures disable.
  void finish();

  std::size_t objectCount() const { return objects_; }

 private:
  struct CompState {
    Ref<Component> comp;
    const ComponentType* type = nullptr;
    std::string file, object;
    RequiredState required;
  };
  GameObject* buildTemplateEntry(const nlohmann::json& entry, Transform* parent, IdMap& scope,
                                 std::vector<PendingRef>& pending, const std::string& label, int depth);
  void readObjectKeys(GameObject& g, const nlohmann::json& entry, bool overlay);
  void readTransform(GameObject& g, const nlohmann::json& t);
  void buildComponents(GameObject& g, const nlohmann::json& list, IdMap& scope, std::vector<PendingRef>& pending,
                       const std::string& label);
  void applyOverrides(GameObject& root, const nlohmann::json& overrides, IdMap& scope,
                      std::vector<PendingRef>& pending, const std::string& label);
  void buildChildren(GameObject& g, const nlohmann::json& children, IdMap& scope, std::vector<PendingRef>& pending,
                     const std::string& label, int depth);

  Engine& engine_;
  Scene& scene_;
  LoadReport* report_;   // swapped for a scratch report while a template instance is built
  std::deque<CompState> comps_;
  std::set<const Template*> reportedTemplates_;   // a template's own problems are reported once per load
  std::unordered_map<const Component*, CompState*> stateOf_;
  std::size_t objects_ = 0;
};

}  // namespace eng::detail
