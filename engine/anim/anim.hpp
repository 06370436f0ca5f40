#pragma once
// The animation service: clips, controllers, animators, animation events and two-bone IK.
//
//   registerAnimation(reg);   // eng.Animator, the AnimationClip / AnimatorController / AnimatorOverride
//                             // assets and their enums
//   installAnimation(engine); // evaluates animators in the Animation phase (animator.hpp)
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string_view>

#include "engine/anim/anim_events.hpp"
#include "engine/anim/animator.hpp"
#include "engine/anim/clip.hpp"
#include "engine/anim/controller.hpp"
#include "engine/anim/gltf_import.hpp"
#include "engine/anim/ik.hpp"

namespace eng {

class Registry;
class LoadReport;

void registerAnimation(Registry& reg);
void shutdownAnimation();

namespace anim {

// Reads an asset document ({"type": ..., "fields": {...}}) outside the asset store, for assets made in
// code and tests. The type must be `typeName` (or absent); fields go through the registered field rules
// and the asset's validate. Problems go to `report`; the result is never null.
std::unique_ptr<AnimationClip> clipFromJson(const nlohmann::json& doc, LoadReport& report);
std::unique_ptr<AnimatorController> controllerFromJson(const nlohmann::json& doc, LoadReport& report);

}  // namespace anim
}  // namespace eng
