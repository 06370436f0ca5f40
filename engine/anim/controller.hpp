#pragma once
// Animator controllers: layered state machines over clips, shared by every animator that uses them.
//
//   { "type": "AnimatorController", "fields": {
//       "parameters": [ { "name": "Speed", "type": "Float", "defaultFloat": 0 },
//                       { "name": "Aim", "type": "Bool", "defaultBool": false },
//                       { "name": "AttackID", "type": "Int", "defaultInt": 0 },
//                       { "name": "Jump", "type": "Trigger" } ],
//       "layers": [
//         { "name": "Base Layer", "defaultState": "Idle",
//           "states": [
//             { "name": "Idle", "clip": { "asset": "anim/zombie/idle" } },
//             { "name": "Move", "speedParameter": "Play Rate", "blend": { "parameter": "Speed",
//                 "children": [ { "clip": { "asset": "anim/zombie/walk" }, "threshold": 0 },
//                               { "clip": { "asset": "anim/zombie/run" }, "threshold": 1, "speed": 1.2 } ] } } ],
//           "transitions": [
//             { "from": "Idle", "to": "Move", "duration": 0.2, "fixedDuration": true,
//               "conditions": [ { "parameter": "Speed", "mode": "Greater", "threshold": 0.1 } ] },
//             { "from": "Any State", "to": "Jump", "canTransitionToSelf": false,
//               "conditions": [ { "parameter": "Jump", "mode": "If" } ] },
//             { "from": "Jump", "to": "Idle", "hasExitTime": true, "exitTime": 0.9 } ] },
//         { "name": "Upper Body", "weight": 1, "blending": "Override", "mask": ["Spine", "Arm_L", "Arm_R"],
//           "defaultState": "Empty", "states": [ { "name": "Empty" }, { "name": "Attack", "clip": ... } ] } ] } }
//
// Layers blend in order; the first always at full weight. A mask lists the names of the bones a layer
// may pose (empty: every bone, and root motion). An additive layer adds each clip's change from its
// first frame. States loop as their clip does unless `loop` says "Loop" or "Once". A state with no clip
// holds its layer's pose from below and lasts one second. Transitions from "Any State" are checked
// before those of the current state; a transition in progress is not interrupted by another one.
// Durations are seconds when `fixedDuration`, else fractions of the source state's length; `offset` is
// the normalized time at which the destination starts. A transition with exit time fires when the
// source passes `exitTime` (every loop when it is below 1) and its conditions hold.
//
//   { "type": "AnimatorOverride", "fields": { "base": { "asset": "anim/zombie" },
//       "overrides": [ { "original": "walk", "clip": { "asset": "anim/zombie/walk_limp" } } ] } }
//
// An override is its base controller with clips swapped by clip name.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/clip.hpp"
#include "engine/core/asset.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"

namespace eng {

enum class ParameterType { Float, Int, Bool, Trigger };
enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };
enum class LayerBlending { Override, Additive };
enum class StateLoop { FromClip, Loop, Once };

struct AnimatorParameter {
  std::string name;
  ParameterType type = ParameterType::Float;
  float defaultFloat = 0;
  std::int32_t defaultInt = 0;
  bool defaultBool = false;
  int hash = 0;   // set by build
  static void describe(Fields<AnimatorParameter>& f);
};

struct TransitionCondition {
  std::string parameter;
  ConditionMode mode = ConditionMode::If;
  float threshold = 0;
  int param = -1;   // index into the controller's parameters, set by build
  static void describe(Fields<TransitionCondition>& f);
};

struct BlendChild {
  AssetRef<AnimationClip> clip;
  float threshold = 0;
  float speed = 1;
  static void describe(Fields<BlendChild>& f);
};

// A one-dimensional blend over a float parameter: children sorted by threshold, the two around the
// value weighted linearly, the ends held past the first and last threshold.
struct BlendTree {
  std::string parameter;
  std::vector<BlendChild> children;
  int param = -1;   // set by build
  static void describe(Fields<BlendTree>& f);
};

struct AnimatorState {
  std::string name;
  AssetRef<AnimationClip> clip;
  BlendTree blend;                 // used when it has children; `clip` is then ignored
  float speed = 1;
  std::string speedParameter;      // a float parameter multiplying `speed`; empty for none
  StateLoop loop = StateLoop::FromClip;
  int hash = 0;                    // set by build
  int speedParam = -1;             // set by build
  static void describe(Fields<AnimatorState>& f);

  bool isBlend() const { return !blend.children.empty(); }
  bool loops() const;
  // Length in seconds of one cycle at speed 1, weighted over the children of a blend by `weights`.
  float length(std::span<const float> weights = {}) const;
};

struct AnimatorTransition {
  std::string from;                // a state name, or "Any State"
  std::string to;
  std::vector<TransitionCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 0.75f;
  float duration = 0.25f;
  bool fixedDuration = false;
  float offset = 0;
  bool canTransitionToSelf = true; // for "Any State" transitions
  int fromState = -1;              // set by build; kAnyState for "Any State"
  int toState = -1;
  static void describe(Fields<AnimatorTransition>& f);
  static constexpr int kAnyState = -2;
};

struct AnimatorLayer {
  std::string name;
  float weight = 1;
  std::vector<std::string> mask;
  LayerBlending blending = LayerBlending::Override;
  std::string defaultState;        // empty: the first state
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  int defaultIndex = 0;            // set by build
  static void describe(Fields<AnimatorLayer>& f);
};

struct ClipInfo {
  std::string name;
  float length = 0;
  const AnimationClip* clip = nullptr;
};

class AnimatorController : public Asset {
 public:
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorLayer> layers;

  static void describe(Fields<AnimatorController>& f);
  void validate(LoadReport& r) override { build(r); }

  // Resolves names into indices, drops what cannot work (with a report line each) and lists the clips.
  // Controllers made in code call it once their data is in. Every controller has at least one layer.
  virtual void build(LoadReport& r);
  bool built() const { return built_; }

  int parameterIndex(int hash) const;              // -1 when missing
  int layerIndex(std::string_view name) const;     // -1 when missing
  int stateIndex(int layer, int hash) const;       // -1 when missing or the layer is out of range
  // Every distinct clip the states use, in order of first use.
  std::span<const ClipInfo> clips() const { return clips_; }

 protected:
  void resolve(LoadReport& r);
  bool built_ = false;
  std::vector<ClipInfo> clips_;
};

struct ClipOverride {
  std::string original;            // clip name in the base controller
  AssetRef<AnimationClip> clip;
  static void describe(Fields<ClipOverride>& f);
};

class AnimatorOverride : public AnimatorController {
 public:
  AssetRef<AnimatorController> base;
  std::vector<ClipOverride> overrides;

  static void describe(Fields<AnimatorOverride>& f);
  // Copies the base's parameters and layers, then swaps the clips named in `overrides`.
  void build(LoadReport& r) override;
};

}  // namespace eng
