/*
 * Registers the fields of animator controllers for loading and turns the names in them into hashes
 * and indices. validate calls the virtual build, which ends in resolve for a plain controller and
 * for an override alike; the override first copies its base and swaps clips. resolve works in a
 * fixed order, parameters first, then for each layer the states, the default state and the
 * transitions, because the later steps look up what the earlier ones stored. Entries that cannot
 * work are dropped with a report line, so indices refer to the lists as they stand after build,
 * and editing those lists calls for another build.
 */
#include "engine/anim/controller.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/anim/hash.hpp"
#include "engine/core/fields.hpp"

namespace eng {

void AnimatorParameter::describe(Fields<AnimatorParameter>& f) {
  f.field("name", &AnimatorParameter::name).nonEmpty();
  f.field("type", &AnimatorParameter::type);
  f.field("defaultFloat", &AnimatorParameter::defaultFloat);
  f.field("defaultInt", &AnimatorParameter::defaultInt);
  f.field("defaultBool", &AnimatorParameter::defaultBool);
}

void TransitionCondition::describe(Fields<TransitionCondition>& f) {
  f.field("parameter", &TransitionCondition::parameter).nonEmpty();
  f.field("mode", &TransitionCondition::mode);
  f.field("threshold", &TransitionCondition::threshold);
}

void BlendChild::describe(Fields<BlendChild>& f) {
  f.field("clip", &BlendChild::clip);
  f.field("threshold", &BlendChild::threshold);
  f.field("speed", &BlendChild::speed);
}

void BlendTree::describe(Fields<BlendTree>& f) {
  f.field("parameter", &BlendTree::parameter);
  f.field("children", &BlendTree::children);
}

void AnimatorState::describe(Fields<AnimatorState>& f) {
  f.field("name", &AnimatorState::name).nonEmpty();
  f.field("clip", &AnimatorState::clip);
  f.field("blend", &AnimatorState::blend);
  f.field("speed", &AnimatorState::speed);
  f.field("speedParameter", &AnimatorState::speedParameter);
  f.field("loop", &AnimatorState::loop);
}

// resolve applies these limits again, since a controller made in code reaches build without
// passing through the fields. exitTime has no upper limit, so 2.5 is accepted.
void AnimatorTransition::describe(Fields<AnimatorTransition>& f) {
  f.field("from", &AnimatorTransition::from).nonEmpty();
  f.field("to", &AnimatorTransition::to).nonEmpty();
  f.field("conditions", &AnimatorTransition::conditions);
  f.field("hasExitTime", &AnimatorTransition::hasExitTime);
  f.field("exitTime", &AnimatorTransition::exitTime).min(0);
  f.field("duration", &AnimatorTransition::duration).min(0);
  f.field("fixedDuration", &AnimatorTransition::fixedDuration);
  f.field("offset", &AnimatorTransition::offset).min(0).max(1);
  f.field("canTransitionToSelf", &AnimatorTransition::canTransitionToSelf);
}

void AnimatorLayer::describe(Fields<AnimatorLayer>& f) {
  f.field("name", &AnimatorLayer::name);
  f.field("weight", &AnimatorLayer::weight).min(0).max(1);
  f.field("mask", &AnimatorLayer::mask);
  f.field("blending", &AnimatorLayer::blending);
  f.field("defaultState", &AnimatorLayer::defaultState);
  f.field("states", &AnimatorLayer::states);
  f.field("transitions", &AnimatorLayer::transitions);
}

void AnimatorController::describe(Fields<AnimatorController>& f) {
  f.field("parameters", &AnimatorController::parameters);
  f.field("layers", &AnimatorController::layers);
}

void ClipOverride::describe(Fields<ClipOverride>& f) {
  f.field("original", &ClipOverride::original).nonEmpty();
  f.field("clip", &ClipOverride::clip);
}

// Only the base and the overrides are read from data; parameters and layers are inherited members
// that build fills from the base.
void AnimatorOverride::describe(Fields<AnimatorOverride>& f) {
  f.field("base", &AnimatorOverride::base).required();
  f.field("overrides", &AnimatorOverride::overrides);
}

// ---------------------------------------------------------------------------------------------------------

bool AnimatorState::loops() const {
  // An explicit setting on the state wins over the clip. A blend takes the flag of its first child
  // that has a clip, which after resolve is the one with the lowest threshold. Without a clip the
  // state does not loop.
  if (loop == StateLoop::Loop) return true;
  if (loop == StateLoop::Once) return false;
  if (isBlend()) {
    for (const BlendChild& c : blend.children)
      if (c.clip) return c.clip->loop;
    return false;
  }
  return clip && clip->loop;
}

// A blend gives the weighted mean of its children's cycle times, each being clip length over
// absolute child speed. With weights 0.5 and 0.5, a 1 s clip at speed 1 and a 0.6 s clip at speed
// 1.2 give 0.5 * 1 + 0.5 * 0.5 = 0.75 s. The state's own speed is not applied here.
float AnimatorState::length(std::span<const float> weights) const {
  if (isBlend()) {
    float sum = 0, wsum = 0;
    for (std::size_t i = 0; i < blend.children.size(); ++i) {
      const BlendChild& c = blend.children[i];
      // Without weights the first child stands for the whole blend; a span shorter than the child
      // list gives the rest weight 0.
      float w = weights.empty() ? (i == 0 ? 1.f : 0.f) : (i < weights.size() ? weights[i] : 0.f);
      // Written as !(w > 0) so that a NaN weight is skipped too. A child without a clip adds
      // neither time nor weight, so it does not shorten the mean.
      if (!(w > 0) || !c.clip) continue;
      float s = std::fabs(c.speed);
      sum += w * (s > 1e-6f ? c.clip->length / s : 0.f);
      wsum += w;
    }
    // Dividing by wsum keeps the mean right when the weights do not add up to 1 or a child was
    // skipped. With nothing to weigh, the blend lasts one second like an empty state, which also
    // avoids 0 / 0.
    return wsum > 0 ? sum / wsum : 1.f;
  }
  return clip ? clip->length : 1.f;
}

namespace {

// Bool and Trigger take the two truth tests, Float and Int the four comparisons; on a mismatch
// resolve drops the transition. The last return covers a value outside the enum.
bool conditionFits(ConditionMode mode, ParameterType type) {
  switch (mode) {
    case ConditionMode::If:
    case ConditionMode::IfNot:
      return type == ParameterType::Bool || type == ParameterType::Trigger;
    case ConditionMode::Greater:
    case ConditionMode::Less:
    case ConditionMode::Equals:
    case ConditionMode::NotEqual:
      return type == ParameterType::Float || type == ParameterType::Int;
  }
  return false;
}

// Extends a report path by an index. resolve passes the index in the incoming list, not in the
// filtered one, so a message points at the entry as it was written even after earlier ones were
// dropped.
std::string at(std::string_view base, std::size_t i) { return std::string(base) + eng::indexSegment(i); }

}  // namespace

// resolve is a separate, non-virtual step so that AnimatorOverride::build can finish with it
// without calling itself.
void AnimatorController::build(LoadReport& r) { resolve(r); }

void AnimatorController::resolve(LoadReport& r) {
  // Parameters: unique, non-empty names.
  {
    std::set<std::string, std::less<>> names;
    // Dropping an entry shifts the later ones down: Speed, Speed, Aim becomes Speed, Aim, and Aim
    // has index 1. No index may therefore be taken before the filtered list is in place.
    std::vector<AnimatorParameter> kept;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      AnimatorParameter& p = parameters[i];
      if (p.name.empty()) {
        r.warning(at("parameters", i), "a parameter needs a name; ignored");
        continue;
      }
      if (!names.insert(p.name).second) {
        r.warning(at("parameters", i), "parameter '" + p.name + "' is listed twice; the second is ignored");
        continue;
      }
      p.hash = animHash(p.name);
      kept.push_back(std::move(p));
    }
    parameters = std::move(kept);
  }
  // Returns -1 both for an empty name and for one that fails, but reports only the second case. It
  // finds parameters by hash, so it works only after the block above has set the hashes.
  auto floatParam = [&](const std::string& name, const std::string& field) -> int {
    if (name.empty()) return -1;
    int idx = parameterIndex(animHash(name));
    if (idx < 0) {
      r.warning(field, "no parameter named '" + name + "'; ignored");
      return -1;
    }
    if (parameters[static_cast<std::size_t>(idx)].type != ParameterType::Float) {
      r.warning(field, "parameter '" + name + "' is not a float; ignored");
      return -1;
    }
    return idx;
  };

  // The added layer has no states, so a defaultIndex of 0 does not prove that a state exists.
  if (layers.empty()) {
    AnimatorLayer base;
    base.name = "Base Layer";
    layers.push_back(std::move(base));
  }
  // Cleared so that a repeated build does not keep entries from the one before.
  clips_.clear();
  // Compares pointers, not names, so two different clips both called walk get an entry each. Name
  // and length are copied here; a clip changed later leaves its entry as it was.
  auto noteClip = [&](const AnimationClip* c) {
    if (!c) return;
    for (const ClipInfo& info : clips_)
      if (info.clip == c) return;
    clips_.push_back({c->clipName(), c->length, c});
  };

  std::set<std::string, std::less<>> layerNames;
  for (std::size_t li = 0; li < layers.size(); ++li) {
    AnimatorLayer& layer = layers[li];
    const std::string lw = at("layers", li);
    // Unlike a repeated state or parameter, a layer with a repeated name is kept, so layer indices
    // match the incoming list.
    if (!layer.name.empty() && !layerNames.insert(layer.name).second)
      r.warning(lw + ".name", "layer '" + layer.name + "' is listed twice; look-ups find the first");
    // std::clamp hands NaN back unchanged, so the finite test has to come first.
    if (!std::isfinite(layer.weight)) layer.weight = 1;
    layer.weight = std::clamp(layer.weight, 0.f, 1.f);
    if (li == 0) layer.weight = 1;

    std::set<std::string, std::less<>> stateNames;
    std::vector<AnimatorState> states;
    for (std::size_t si = 0; si < layer.states.size(); ++si) {
      AnimatorState& s = layer.states[si];
      const std::string sw = lw + at(".states", si);
      if (s.name.empty()) {
        r.warning(sw, "a state needs a name; ignored");
        continue;
      }
      if (!stateNames.insert(s.name).second) {
        r.warning(sw, "state '" + s.name + "' is listed twice in its layer; the second is ignored");
        continue;
      }
      s.hash = animHash(s.name);
      if (!std::isfinite(s.speed)) s.speed = 1;
      s.speedParam = floatParam(s.speedParameter, sw + ".speedParameter");
      if (s.isBlend()) {
        // Weighting between neighbouring thresholds needs the children in ascending order; the
        // sort is stable, so equal thresholds keep their file order. Clips are noted after it and
        // thus listed in sorted order.
        std::stable_sort(s.blend.children.begin(), s.blend.children.end(),
                         [](const BlendChild& a, const BlendChild& b) { return a.threshold < b.threshold; });
        s.blend.param = floatParam(s.blend.parameter, sw + ".blend.parameter");
        if (s.blend.param < 0 && s.blend.children.size() > 1)
          r.warning(sw + ".blend", "a blend without a float parameter plays its first child only");
        for (const BlendChild& c : s.blend.children) noteClip(c.clip.get());
      } else {
        noteClip(s.clip.get());
      }
      states.push_back(std::move(s));
    }
    // stateIndex reads layer.states, so the filtered list must be stored before the default state
    // and the transitions are looked up.
    layer.states = std::move(states);

    layer.defaultIndex = 0;
    if (!layer.defaultState.empty()) {
      int idx = stateIndex(static_cast<int>(li), animHash(layer.defaultState));
      if (idx < 0) r.warning(lw + ".defaultState", "no state named '" + layer.defaultState + "'; using the first");
      else layer.defaultIndex = idx;
    }

    std::vector<AnimatorTransition> transitions;
    for (std::size_t ti = 0; ti < layer.transitions.size(); ++ti) {
      AnimatorTransition& t = layer.transitions[ti];
      const std::string tw = lw + at(".transitions", ti);
      // Tested before the state look-up, so a state that is itself called Any State cannot be
      // named as a source.
      if (t.from == "Any State") {
        t.fromState = AnimatorTransition::kAnyState;
      } else {
        t.fromState = stateIndex(static_cast<int>(li), animHash(t.from));
        if (t.fromState < 0) {
          r.error(tw + ".from", "no state named '" + t.from + "'; transition dropped");
          continue;
        }
      }
      t.toState = stateIndex(static_cast<int>(li), animHash(t.to));
      if (t.toState < 0) {
        r.error(tw + ".to", "no state named '" + t.to + "'; transition dropped");
        continue;
      }
      bool ok = true;
      // One bad condition drops the whole transition, not just itself: a transition on Speed and
      // Aim that lost its Aim test would fire on Speed alone.
      for (std::size_t ci = 0; ci < t.conditions.size(); ++ci) {
        TransitionCondition& c = t.conditions[ci];
        c.param = parameterIndex(animHash(c.parameter));
        if (c.param < 0) {
          r.error(tw + at(".conditions", ci), "no parameter named '" + c.parameter + "'; transition dropped");
          ok = false;
          break;
        }
        if (!conditionFits(c.mode, parameters[static_cast<std::size_t>(c.param)].type)) {
          r.error(tw + at(".conditions", ci), "this condition mode does not suit the type of '" + c.parameter +
                                                   "'; transition dropped");
          ok = false;
          break;
        }
      }
      if (!ok) continue;
      if (t.conditions.empty() && !t.hasExitTime) {
        r.warning(tw, "a transition with neither conditions nor exit time never fires; dropped");
        continue;
      }
      if (!std::isfinite(t.duration) || t.duration < 0) t.duration = 0;
      if (!std::isfinite(t.exitTime) || t.exitTime < 0) t.exitTime = 0;
      if (!std::isfinite(t.offset)) t.offset = 0;
      t.offset = std::clamp(t.offset, 0.f, 1.f);
      transitions.push_back(std::move(t));
    }
    // "Any State" transitions come first, each group in file order.
    std::stable_partition(transitions.begin(), transitions.end(),
                          [](const AnimatorTransition& t) { return t.fromState == AnimatorTransition::kAnyState; });
    // From the order A to B, Any to C, B to A, Any to D, the list is now Any to C, Any to D, A to
    // B, B to A.
    layer.transitions = std::move(transitions);
  }
  built_ = true;
}

int AnimatorController::parameterIndex(int hash) const {
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].hash == hash) return static_cast<int>(i);
  return -1;
}

int AnimatorController::layerIndex(std::string_view name) const {
  for (std::size_t i = 0; i < layers.size(); ++i)
    if (layers[i].name == name) return static_cast<int>(i);
  return -1;
}

// The range test comes before the cast, as a negative layer would turn into a huge unsigned index.
// The first match is returned; resolve has already removed repeated names.
int AnimatorController::stateIndex(int layer, int hash) const {
  if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
  const auto& states = layers[static_cast<std::size_t>(layer)].states;
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].hash == hash) return static_cast<int>(i);
  return -1;
}

// The base's lists are copied, so a later change to the base reaches this controller only through
// another build.
void AnimatorOverride::build(LoadReport& r) {
  const AnimatorController* b = base.get();
  // An override that names itself as base is treated as having none.
  if (b == this) b = nullptr;
  if (!b) {
    r.error("base", "an override needs a base controller; it plays nothing");
    // Lists left by an earlier build are emptied, and resolve then adds one layer without states,
    // so layer 0 still exists.
    parameters.clear();
    layers.clear();
    resolve(r);
    return;
  }
  parameters = b->parameters;
  layers = b->layers;
  std::vector<int> used(overrides.size(), 0);
  // The first matching entry wins and each slot is changed at most once: with idle to walk and
  // walk to run, idle becomes walk and does not go on to run. An entry without a clip empties the
  // slot.
  auto swap = [&](AssetRef<AnimationClip>& slot) {
    if (!slot) return;
    const std::string name = slot->clipName();
    for (std::size_t i = 0; i < overrides.size(); ++i) {
      if (overrides[i].original != name) continue;
      slot = overrides[i].clip;
      ++used[i];
      return;
    }
  };
  for (AnimatorLayer& layer : layers) {
    for (AnimatorState& s : layer.states) {
      swap(s.clip);
      for (BlendChild& c : s.blend.children) swap(c.clip);
    }
  }
  for (std::size_t i = 0; i < overrides.size(); ++i)
    if (used[i] == 0)
      r.warning(at("overrides", i), "the base controller plays no clip named '" + overrides[i].original + "'");
  // Must follow the swaps, so that clips() lists the replacements with their names and lengths.
  resolve(r);
}

}  // namespace eng
