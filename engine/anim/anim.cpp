/*
 * Registers the animation types with the engine and builds clips and controllers from JSON
 * documents. Both public loaders go through one template that reads the "fields" object using the
 * type's registered field set and then validates the result. Problems go into the LoadReport, and
 * the returned pointer is never null, so callers must look at the report to learn whether loading
 * went well.
 */
#include "engine/anim/anim.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/registry.hpp"

namespace eng {

// The strings are separate from the C++ enumerators: data refers to the strings, so changing one
// breaks files that use it.
void registerAnimation(Registry& reg) {
  reg.enumType<ParameterType>({{"Float", ParameterType::Float},
                               {"Int", ParameterType::Int},
                               {"Bool", ParameterType::Bool},
                               {"Trigger", ParameterType::Trigger}});
  reg.enumType<ConditionMode>({{"If", ConditionMode::If},
                               {"IfNot", ConditionMode::IfNot},
                               {"Greater", ConditionMode::Greater},
                               {"Less", ConditionMode::Less},
                               {"Equals", ConditionMode::Equals},
                               {"NotEqual", ConditionMode::NotEqual}});
  reg.enumType<LayerBlending>({{"Override", LayerBlending::Override}, {"Additive", LayerBlending::Additive}});
  reg.enumType<StateLoop>({{"FromClip", StateLoop::FromClip}, {"Loop", StateLoop::Loop}, {"Once", StateLoop::Once}});
  reg.asset<AnimationClip>("AnimationClip");
  reg.asset<AnimatorController>("AnimatorController");
  reg.asset<AnimatorOverride>("AnimatorOverride");
  reg.component<Animator>("eng.Animator");
}

void shutdownAnimation() {}

namespace anim {

namespace {

template <class T>
std::unique_ptr<T> fromJson(const nlohmann::json& doc, std::string_view typeName, LoadReport& report) {
  auto out = std::make_unique<T>();
  // A document such as an array still yields a default object, which is validated too, so the
  // report may hold more than this one error.
  if (!doc.is_object()) {
    report.error("", "expected a JSON object");
    out->validate(report);
    return out;
  }
  // A missing "type" is accepted. A wrong one is reported but does not stop the read: a clip
  // document marked "AnimatorController" still has its fields read as a clip. The string check
  // comes first because get would throw on another kind of value.
  if (auto t = doc.find("type"); t != doc.end() && !(t->is_string() && t->get<std::string>() == typeName))
    report.error("type", eng::format("expected \"{0}\"", typeName));
  if (auto f = doc.find("fields"); f != doc.end()) {
    if (f->is_object()) {
      ReadContext ctx(report);
      // Must live through the read, so that errors found inside are placed under "fields".
      FieldScope scope(report, "fields");
      FieldSet::of<T>().read(out.get(), *f, ctx);
    } else {
      report.error("fields", "expected an object");
    }
  }
  // Runs even after earlier errors or with no fields at all, so defaults are checked as well.
  out->validate(report);
  return out;
}

}  // namespace

std::unique_ptr<AnimationClip> clipFromJson(const nlohmann::json& doc, LoadReport& report) {
  return fromJson<AnimationClip>(doc, "AnimationClip", report);
}

std::unique_ptr<AnimatorController> controllerFromJson(const nlohmann::json& doc, LoadReport& report) {
  return fromJson<AnimatorController>(doc, "AnimatorController", report);
}

}  // namespace anim
}  // namespace eng
