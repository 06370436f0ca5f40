/*
 * Plays controller clips onto the bones below an object and reports what they did: events,
 * curve-driven parameters and root motion. AnimationSystem keeps the enabled animators in order
 * and evaluates each once per Animation phase with the engine's frame time. An evaluation advances
 * every layer's state instances, gathers events, checks transitions, blends the layers upward from
 * the rest pose, writes bones and parameters, and calls event receivers last. Runtime state is
 * built lazily from the controller, so nearly every public call goes through ensureRuntime first;
 * bones are bound separately, at the first evaluation or on rebind. Instance times count cycles of
 * a state, not seconds, and the last instance of a layer is the one it is heading for.
 */
#include "engine/anim/animator.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/anim/anim_events.hpp"
#include "engine/core/check.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"

namespace eng {

namespace {

// A clip shorter than a frame would loop many times a frame; cycles are at least this long.
constexpr float kMinCycle = 1.f / 60.f;
// Instances kept on one layer while cross-fades overlap; the faintest goes first.
constexpr std::size_t kMaxInstances = 4;
// Loops of one clip counted in a single evaluation (events, root motion); beyond this they are skipped.
constexpr double kMaxLoopsPerFrame = 64;

// Stamps trace entries; 0 when no engine is current, so an animator can also be driven without
// one.
std::int64_t frameNow() {
  Engine* e = Engine::current();
  return e ? e->frameCount() : 0;
}

// Adds a weighted rotation to a running sum that is normalised later. q and -q are the same
// rotation, so q is flipped to the side of the sum; otherwise two nearly equal rotations could
// cancel out. A sum of zero gives a dot of 0 and takes q as it is.
void addQuat(quat& acc, quat q, float w) {
  if (glm::dot(acc, q) < 0.f) q = -q;
  acc.w += q.w * w;
  acc.x += q.x * w;
  acc.y += q.y * w;
  acc.z += q.z * w;
}

// Opposed rotations can sum to almost nothing, which has no direction to normalise. The negated
// comparison also sends a NaN length to the fallback.
quat normalizedOr(quat q, quat fallback) {
  float len = glm::length(q);
  if (!(len > 1e-8f) || !std::isfinite(len)) return fallback;
  return q / len;
}

// Interpolates the short way round. The ends return a or b untouched, so a full or zero weight
// adds no rounding error.
quat slerpFrom(quat a, quat b, float t) {
  if (t <= 0.f) return a;
  if (t >= 1.f) return b;
  if (glm::dot(a, b) < 0.f) b = -b;
  return glm::normalize(glm::slerp(a, b, t));
}

// Root motion over a window: the move expressed in the root's frame at the window's start, and the turn.
struct RootDelta {
  vec3 move{0.f};
  quat turn = kIdentityQuat;
};

// The turn a followed by b. The move of b is measured in the frame where a ended, so it is turned
// by a before it is added.
RootDelta compose(const RootDelta& a, const RootDelta& b) { return {a.move + a.turn * b.move, glm::normalize(a.turn * b.turn)}; }

// The delta that undoes d: composing d with it gives no move and no turn.
RootDelta invert(const RootDelta& d) {
  quat inv = glm::conjugate(d.turn);
  return {-(inv * d.move), inv};
}

// Motion between two times inside one pass of the clip. Multiplying by the inverse of the first
// rotation takes the object's heading in the clip out of the result, so segments can be chained
// with compose.
RootDelta segment(const BoneTrack& track, float t0, float t1) {
  vec3 p0 = AnimationClip::sampleVector(track.position, t0, vec3(0.f));
  vec3 p1 = AnimationClip::sampleVector(track.position, t1, vec3(0.f));
  quat q0 = AnimationClip::sampleRotation(track.rotation, t0, kIdentityQuat);
  quat q1 = AnimationClip::sampleRotation(track.rotation, t1, kIdentityQuat);
  quat inv = glm::conjugate(q0);
  return {inv * (p1 - p0), glm::normalize(inv * q1)};
}

// Motion from time a to b, in unwrapped clip seconds. A backwards window is the forward one
// inverted.
RootDelta rootWindow(const AnimationClip& clip, const BoneTrack& track, double a, double b, bool loop) {
  if (b < a) return invert(rootWindow(clip, track, b, a, loop));
  const double len = static_cast<double>(clip.length);
  // A clip that does not loop holds its ends: once a and b are both past the length they clamp to
  // the same time, and the motion is zero.
  if (!loop || len <= 0) {
    float ca = static_cast<float>(std::clamp(a, 0.0, std::max(len, 0.0)));
    float cb = static_cast<float>(std::clamp(b, 0.0, std::max(len, 0.0)));
    return segment(track, ca, cb);
  }
  // A window across the seam is split, since sampling straight from late to early would jump back
  // to the clip's start. With length 1, a = 0.75 and b = 1.25 give loops 0 and 1: the part 0.75 to
  // 1, then 0 to 0.25. Whole loops in between are composed one by one, up to the cap.
  const double ka = std::floor(a / len), kb = std::floor(b / len);
  const float ta = static_cast<float>(a - ka * len), tb = static_cast<float>(b - kb * len);
  if (ka == kb) return segment(track, ta, tb);
  RootDelta d = segment(track, ta, clip.length);
  const double full = std::min(kb - ka - 1, kMaxLoopsPerFrame);
  if (full > 0) {
    RootDelta cycle = segment(track, 0.f, clip.length);
    for (double i = 0; i < full; ++i) d = compose(d, cycle);
  }
  return compose(d, segment(track, 0.f, tb));
}

// Events whose time (repeated every loop for looping clips) lies in the window (a, b], or [a, b] when the
// window starts the state. Played backwards, the window is [b, a).
void collectEvents(const AnimationClip& clip, double a, double b, bool loop, bool inclusive,
                   std::vector<const ClipEvent*>& out) {
  if (clip.events.empty()) return;
  const bool backwards = b < a;
  const double lo = backwards ? b : a, hi = backwards ? a : b;
  // A window without width holds no events, except on the first advance of a state, where an event
  // exactly at the start time still counts.
  if (lo == hi && !inclusive) return;
  auto inside = [&](double t) {
    if (backwards) return t >= lo && t < hi;
    return (inclusive ? t >= lo : t > lo) && t <= hi;
  };
  // The clamped window keeps a finished clip quiet: past the end both bounds equal the length, and
  // the half-open test admits nothing.
  const double len = static_cast<double>(clip.length);
  if (!loop || len <= 0) {
    const double clo = std::clamp(lo, 0.0, std::max(len, 0.0)), chi = std::clamp(hi, 0.0, std::max(len, 0.0));
    for (const ClipEvent& e : clip.events) {
      const double t = static_cast<double>(e.time);
      bool in = backwards ? (t >= clo && t < chi) : ((inclusive ? t >= clo : t > clo) && t <= chi);
      if (in) out.push_back(&e);
    }
    return;
  }
  // Starts one loop early because an event placed exactly at the clip's end lands on the next
  // loop's start. With length 1 and an event at 1.0, an inclusive window from 2.0 finds it only
  // through loop 1.
  double k0 = std::floor(lo / len) - 1, k1 = std::floor(hi / len);
  // On a huge step the loops nearest the upper bound are kept and the earlier ones dropped.
  if (k1 - k0 > kMaxLoopsPerFrame) k0 = k1 - kMaxLoopsPerFrame;
  for (double k = k0; k <= k1; ++k)
    for (const ClipEvent& e : clip.events)
      if (inside(k * len + static_cast<double>(e.time))) out.push_back(&e);
}

// Maps unwrapped seconds to a sampling time. fmod keeps the sign of its input, so backwards play
// needs the shift: -0.25 s in a looping clip of 1 s samples 0.75.
float poseTime(const AnimationClip& clip, double seconds, bool loop) {
  const double len = static_cast<double>(clip.length);
  if (len <= 0) return 0.f;
  if (loop) {
    double t = std::fmod(seconds, len);
    if (t < 0) t += len;
    return static_cast<float>(t);
  }
  return static_cast<float>(std::clamp(seconds, 0.0, len));
}

// The smoothing of damped parameter writes: a critically damped spring that never overshoots.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(1e-4f, smoothTime);
  const float omega = 2.f / smoothTime;
  const float x = omega * dt;
  const float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  // True when the result has passed the target, seen from the side it started on. The value then
  // lands on the target and the velocity is dropped, so the next write does not swing beyond it.
  if ((target - current > 0.f) == (out > target)) {
    out = target;
    velocity = 0.f;
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Trace

void AnimatorTrace::add(AnimatorTraceEntry e) {
  if (!enabled) return;
  // A full trace loses its older half in one go, so the cost of shifting entries is paid rarely
  // instead of on every add.
  if (entries.size() >= kMaxEntries)
    entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(kMaxEntries / 2));
  entries.push_back(std::move(e));
}

// An empty name matches entries of any name.
int AnimatorTrace::count(Kind kind, std::string_view name) const {
  int n = 0;
  for (const auto& e : entries)
    if (e.kind == kind && (name.empty() || e.name == name)) ++n;
  return n;
}

// Searches from the newest entry back. The pointer leads into the entry vector, so it must not be
// kept across another add.
const AnimatorTraceEntry* AnimatorTrace::last(Kind kind, std::string_view name) const {
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (it->kind == kind && (name.empty() || it->name == name)) return &*it;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Component

void Animator::describe(Fields<Animator>& f) {
  f.field("controller", &Animator::controller);
  f.field("speed", &Animator::speed);
  f.field("applyRootMotion", &Animator::applyRootMotion);
}

// Setting the flag draws a warning and is undone; evaluate fills the root deltas either way.
void Animator::validate(LoadReport& r) {
  if (applyRootMotion) {
    r.warning("applyRootMotion", "root motion is measured, never applied; the game moves the object");
    applyRootMotion = false;
  }
}

void Animator::awake() { ensureRuntime(); }

// current() installs the system if the engine has none yet, so an animator works without an
// explicit installAnimation.
void Animator::onEnable() {
  if (AnimationSystem* s = AnimationSystem::current()) s->add(*this);
}

// Uses of() rather than current(), so that disabling an animator never creates a system just to be
// removed from it.
void Animator::onDisable() {
  if (Engine* e = Engine::current())
    if (AnimationSystem* s = AnimationSystem::of(*e)) s->remove(*this);
}

// Removing an animator that is no longer listed does nothing, so this is fine after an earlier
// onDisable.
void Animator::onDestroy() { onDisable(); }

// Builds parameters and layers on first use; const because the getters need it too. The second
// condition tries again while the controller field gave nothing at first, for instance because it
// was assigned after awake. Once a controller is in use, or setController was called, later
// changes to the field are not picked up.
const AnimatorController* Animator::ensureRuntime() const {
  if (!runtimeReady_ || (!controllerSet_ && !current_ && controller.get())) {
    runtimeReady_ = true;
    if (!controllerSet_) current_ = controller.get();
    initParams();
    initLayers();
  }
  return current_;
}

// Makes params_ parallel to the controller's parameters, so one index serves both. Triggers start
// unset whatever their default says.
void Animator::initParams() const {
  params_.clear();
  if (!current_) return;
  params_.resize(current_->parameters.size());
  for (std::size_t i = 0; i < params_.size(); ++i) {
    const AnimatorParameter& p = current_->parameters[i];
    params_[i].f = p.defaultFloat;
    params_[i].i = p.defaultInt;
    params_[i].b = p.type == ParameterType::Trigger ? false : p.defaultBool;
  }
}

// Restarts every layer in its default state. A layer without states keeps an empty instance list,
// which evaluate skips. The base layer has weight 1 regardless of the asset.
void Animator::initLayers() const {
  layers_.clear();
  if (!current_) return;
  layers_.resize(current_->layers.size());
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    const AnimatorLayer& l = current_->layers[i];
    LayerRun& run = layers_[i];
    run.weight = i == 0 ? 1.f : l.weight;
    if (!l.states.empty()) {
      Instance inst;
      inst.state = l.defaultIndex;
      run.instances.push_back(inst);
    }
  }
}

void Animator::record(AnimatorTraceEntry::Kind kind, std::string_view name, int layer, float value) {
  // Checked here as well as in add, so that a disabled trace does not pay for the string copy on
  // every parameter write.
  if (!trace_.enabled) return;
  trace_.add({kind, std::string(name), layer, value, frameNow()});
}

// ---------------------------------------------------------------------------------------------------------
// Parameters

int Animator::findParam(int id, std::string_view name, ParameterType want, const char* op) const {
  // Finds the index shared by params_ and the controller's parameters, or -1 after a warning given
  // once per key. Any index of 0 or more also means that current_ is set, which the setters rely
  // on.
  const AnimatorController* c = ensureRuntime();
  if (!c) {
    log::warnOnce("anim.noController:" + gameObject().path(), "Animator '{0}': {1} without a controller; ignored",
                  gameObject().path(), op);
    return -1;
  }
  int idx = c->parameterIndex(id);
  // Calls by id have no name to show, so the warning prints the hash as "#id".
  auto label = [&] { return name.empty() ? "#" + std::to_string(id) : "'" + std::string(name) + "'"; };
  if (idx < 0) {
    log::warnOnce("anim.param:" + c->assetId() + ":" + std::to_string(id),
                  "Animator '{0}': {1}: no parameter {2} in controller '{3}'", gameObject().path(), op, label(), c->assetId());
    return -1;
  }
  ParameterType t = c->parameters[static_cast<std::size_t>(idx)].type;
  // A trigger may be read and written as a bool, but not the reverse: setBool on a trigger works,
  // while setTrigger on a bool is ignored with a warning.
  bool fits = t == want || (want == ParameterType::Bool && t == ParameterType::Trigger);
  if (!fits) {
    log::warnOnce("anim.paramType:" + c->assetId() + ":" + std::to_string(id) + ":" + op,
                  "Animator '{0}': {1}: parameter {2} is of another type; ignored", gameObject().path(), op, label());
    return -1;
  }
  return idx;
}

bool Animator::hasParameter(int id) const {
  const AnimatorController* c = ensureRuntime();
  return c && c->parameterIndex(id) >= 0;
}

// A missing controller, an unknown id or a wrong type all read as 0; the other getters likewise
// fall back to 0 or false.
float Animator::getFloatImpl(int id, std::string_view name) const {
  int i = findParam(id, name, ParameterType::Float, "getFloat");
  return i < 0 ? 0.f : params_[static_cast<std::size_t>(i)].f;
}

int Animator::getIntImpl(int id, std::string_view name) const {
  int i = findParam(id, name, ParameterType::Int, "getInt");
  return i < 0 ? 0 : params_[static_cast<std::size_t>(i)].i;
}

bool Animator::getBoolImpl(int id, std::string_view name) const {
  int i = findParam(id, name, ParameterType::Bool, "getBool");
  return i >= 0 && params_[static_cast<std::size_t>(i)].b;
}

void Animator::setFloatImpl(int id, float v, std::string_view name) {
  int i = findParam(id, name, ParameterType::Float, "setFloat");
  if (i < 0) return;
  ENG_ASSERT(std::isfinite(v), "Animator::setFloat takes a finite value");
  ParamValue& p = params_[static_cast<std::size_t>(i)];
  p.f = v;
  // A direct write ends any smoothing in progress, so a later damped write starts from rest.
  p.velocity = 0;
  record(AnimatorTraceEntry::Kind::SetFloat, current_->parameters[static_cast<std::size_t>(i)].name, -1, v);
}

// Moves the value toward the target and keeps the spring's velocity in the parameter between
// calls, so it is meant to be called each frame.
void Animator::setFloatDampedImpl(int id, float target, float dampTime, float dt, std::string_view name) {
  int i = findParam(id, name, ParameterType::Float, "setFloat");
  if (i < 0) return;
  ENG_ASSERT(std::isfinite(target) && std::isfinite(dampTime) && std::isfinite(dt),
             "Animator::setFloat takes a finite target, smoothing time and delta");
  ParamValue& p = params_[static_cast<std::size_t>(i)];
  // Without a smoothing time the target is taken at once, even with a dt of 0. With one, a dt of 0
  // or less changes nothing and leaves no trace entry.
  if (dampTime <= 0) {
    p.f = target;
    p.velocity = 0;
  } else if (dt > 0) {
    p.f = smoothDamp(p.f, target, p.velocity, dampTime, dt);
  } else {
    return;
  }
  // Records the value reached, not the target asked for.
  record(AnimatorTraceEntry::Kind::SetFloat, current_->parameters[static_cast<std::size_t>(i)].name, -1, p.f);
}

void Animator::setBoolImpl(int id, bool v, std::string_view name) {
  int i = findParam(id, name, ParameterType::Bool, "setBool");
  if (i < 0) return;
  params_[static_cast<std::size_t>(i)].b = v;
  record(AnimatorTraceEntry::Kind::SetBool, current_->parameters[static_cast<std::size_t>(i)].name, -1, v ? 1.f : 0.f);
}

void Animator::setIntImpl(int id, int v, std::string_view name) {
  int i = findParam(id, name, ParameterType::Int, "setInt");
  if (i < 0) return;
  params_[static_cast<std::size_t>(i)].i = v;
  record(AnimatorTraceEntry::Kind::SetInt, current_->parameters[static_cast<std::size_t>(i)].name, -1,
         static_cast<float>(v));
}

// A trigger is a bool that stays set until a transition conditioned on it is taken, or until it is
// reset. Setting it twice before that counts once.
void Animator::setTriggerImpl(int id, bool v, std::string_view name) {
  int i = findParam(id, name, ParameterType::Trigger, v ? "setTrigger" : "resetTrigger");
  if (i < 0) return;
  params_[static_cast<std::size_t>(i)].b = v;
  record(v ? AnimatorTraceEntry::Kind::SetTrigger : AnimatorTraceEntry::Kind::ResetTrigger,
         current_->parameters[static_cast<std::size_t>(i)].name, -1, v ? 1.f : 0.f);
}

// The overloads by id pass an empty name; those by string hash it and pass it along too, only so
// that warnings can show it.
float Animator::getFloat(int id) const { return getFloatImpl(id, {}); }
int Animator::getInt(int id) const { return getIntImpl(id, {}); }
bool Animator::getBool(int id) const { return getBoolImpl(id, {}); }
void Animator::setFloat(int id, float v) { setFloatImpl(id, v, {}); }
void Animator::setFloat(int id, float target, float dampTime, float dt) { setFloatDampedImpl(id, target, dampTime, dt, {}); }
void Animator::setBool(int id, bool v) { setBoolImpl(id, v, {}); }
void Animator::setInt(int id, int v) { setIntImpl(id, v, {}); }
void Animator::setTrigger(int id) { setTriggerImpl(id, true, {}); }
void Animator::resetTrigger(int id) { setTriggerImpl(id, false, {}); }
float Animator::getFloat(std::string_view n) const { return getFloatImpl(hash(n), n); }
int Animator::getInt(std::string_view n) const { return getIntImpl(hash(n), n); }
bool Animator::getBool(std::string_view n) const { return getBoolImpl(hash(n), n); }
void Animator::setFloat(std::string_view n, float v) { setFloatImpl(hash(n), v, n); }
void Animator::setFloat(std::string_view n, float target, float dampTime, float dt) {
  setFloatDampedImpl(hash(n), target, dampTime, dt, n);
}
void Animator::setBool(std::string_view n, bool v) { setBoolImpl(hash(n), v, n); }
void Animator::setInt(std::string_view n, int v) { setIntImpl(hash(n), v, n); }
void Animator::setTrigger(std::string_view n) { setTriggerImpl(hash(n), true, n); }
void Animator::resetTrigger(std::string_view n) { setTriggerImpl(hash(n), false, n); }

// ---------------------------------------------------------------------------------------------------------
// Layers and states

int Animator::layerCount() const {
  ensureRuntime();
  return static_cast<int>(layers_.size());
}

int Animator::layerIndex(std::string_view name) const {
  const AnimatorController* c = ensureRuntime();
  return c ? c->layerIndex(name) : -1;
}

std::string_view Animator::layerName(int layer) const {
  const AnimatorController* c = ensureRuntime();
  if (!c || layer < 0 || layer >= static_cast<int>(c->layers.size())) return {};
  return c->layers[static_cast<std::size_t>(layer)].name;
}

// An index out of range reads as weight 0, without a warning.
float Animator::layerWeight(int layer) const {
  ensureRuntime();
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return 0.f;
  return layers_[static_cast<std::size_t>(layer)].weight;
}

void Animator::setLayerWeight(int layer, float w) {
  ensureRuntime();
  // The base layer is refused because evaluate treats its weight as 1 in any case.
  if (layer <= 0 || layer >= static_cast<int>(layers_.size())) return;
  ENG_ASSERT(std::isfinite(w), "Animator::setLayerWeight takes a finite weight");
  layers_[static_cast<std::size_t>(layer)].weight = std::clamp(w, 0.f, 1.f);
}

bool Animator::hasState(int layer, int stateHash) const {
  const AnimatorController* c = ensureRuntime();
  return c && c->stateIndex(layer, stateHash) >= 0;
}

// Returns the layer and puts the state's index in stateIdx, or returns -1. With kAnyLayer the
// first layer that has the state wins. A success also means ensureRuntime has run, so callers
// index layers_ and current_ directly.
int Animator::resolveLayer(std::string_view state, int layer, const char* op, int& stateIdx) const {
  stateIdx = -1;
  const AnimatorController* c = ensureRuntime();
  if (!c) {
    log::warnOnce("anim.noController:" + gameObject().path(), "Animator '{0}': {1} without a controller; ignored",
                  gameObject().path(), op);
    return -1;
  }
  const int h = animHash(state);
  if (layer == kAnyLayer) {
    for (int l = 0; l < static_cast<int>(c->layers.size()); ++l) {
      stateIdx = c->stateIndex(l, h);
      if (stateIdx >= 0) return l;
    }
  } else {
    if (layer < 0 || layer >= static_cast<int>(c->layers.size())) return -1;   // a missing layer: nothing
    stateIdx = c->stateIndex(layer, h);
    if (stateIdx >= 0) return layer;
  }
  log::warnOnce("anim.state:" + c->assetId() + ":" + std::string(state) + ":" + std::to_string(layer),
                "Animator '{0}': {1}: no state '{2}' in controller '{3}'", gameObject().path(), op, state, c->assetId());
  return -1;
}

// Switches at once: all instances of the layer are replaced and a running fade is dropped. The
// time is in cycles, so 0.5 starts halfway through the state and 1.5 halfway through its second
// loop.
void Animator::play(std::string_view state, int layer, float normalizedTime) {
  int s = -1;
  int l = resolveLayer(state, layer, "play", s);
  if (l < 0) return;
  ENG_ASSERT(std::isfinite(normalizedTime), "Animator::play takes a finite time");
  LayerRun& run = layers_[static_cast<std::size_t>(l)];
  Instance inst;
  inst.state = s;
  // Both times start equal, so the next advance does not sweep events or root motion from time 0
  // up to the starting point.
  inst.time = inst.prevTime = static_cast<double>(normalizedTime);
  run.instances.assign(1, inst);
  run.fading = false;
  record(AnimatorTraceEntry::Kind::Play, state, l, normalizedTime);
}

// The duration is a fraction of the state being left, not of the new one: 0.25 out of a state 2 s
// long fades for 0.5 s. On an empty layer there is nothing to fade from, and the state starts at
// once.
void Animator::crossFade(std::string_view state, float normalizedDuration, int layer, float normalizedTime) {
  int s = -1;
  int l = resolveLayer(state, layer, "crossFade", s);
  if (l < 0) return;
  ENG_ASSERT(std::isfinite(normalizedDuration) && std::isfinite(normalizedTime),
             "Animator::crossFade takes a finite duration and time");
  normalizedDuration = std::max(normalizedDuration, 0.f);
  const LayerRun& run = layers_[static_cast<std::size_t>(l)];
  float seconds = 0;
  if (!run.instances.empty()) {
    const auto& from = current_->layers[static_cast<std::size_t>(l)].states[static_cast<std::size_t>(run.instances.back().state)];
    seconds = normalizedDuration * stateSeconds(from);
  }
  record(AnimatorTraceEntry::Kind::CrossFade, state, l, seconds);
  startFade(l, s, seconds, normalizedTime);
}

// Like crossFade with the duration given in seconds. The animator's speed scales it as well: at
// speed 2 a fade of 0.5 s is over after 0.25 s of frame time.
void Animator::crossFadeInFixedTime(std::string_view state, float seconds, int layer, float normalizedTime) {
  int s = -1;
  int l = resolveLayer(state, layer, "crossFadeInFixedTime", s);
  if (l < 0) return;
  ENG_ASSERT(std::isfinite(seconds) && std::isfinite(normalizedTime),
             "Animator::crossFadeInFixedTime takes a finite duration and time");
  seconds = std::max(seconds, 0.f);
  record(AnimatorTraceEntry::Kind::CrossFade, state, l, seconds);
  startFade(l, s, seconds, normalizedTime);
}

void Animator::startFade(int layer, int state, float seconds, float normalizedTime) {
  LayerRun& run = layers_[static_cast<std::size_t>(layer)];
  Instance next;
  next.state = state;
  next.time = next.prevTime = static_cast<double>(normalizedTime);
  // With no duration or nothing to fade from, the new state simply takes over. The negated test
  // also catches NaN.
  if (!(seconds > 0) || run.instances.empty()) {
    next.weight = 1;
    run.instances.assign(1, next);
    run.fading = false;
    return;
  }
  // Makes room before the push, so the count stays within kMaxInstances. Erasing keeps the order
  // of the rest, and the new target must go last, because other code takes back() as the target.
  while (run.instances.size() >= kMaxInstances) {
    auto faintest = std::min_element(run.instances.begin(), run.instances.end(),
                                     [](const Instance& a, const Instance& b) { return a.weight < b.weight; });
    run.instances.erase(faintest);
  }
  // Start weights are rescaled to sum to 1, so that old shares times 1 - p plus the new p stay at
  // 1 through the fade. Interrupting at 0.7 and 0.3 gives, halfway into the new fade, 0.35, 0.15
  // and 0.5. The equal split avoids a division by zero.
  float total = 0;
  for (const Instance& i : run.instances) total += i.weight;
  for (Instance& i : run.instances) i.startWeight = total > 0 ? i.weight / total : 1.f / static_cast<float>(run.instances.size());
  next.weight = 0;
  run.instances.push_back(next);
  run.fading = true;
  run.fadeElapsed = 0;
  run.fadeDuration = seconds;
}

// The state's own rate, times its speed parameter if it has one. A result that is not finite
// stands still, so it cannot spoil the instance's time for good.
float Animator::stateSpeed(const AnimatorState& s) const {
  float v = s.speed;
  if (s.speedParam >= 0 && s.speedParam < static_cast<int>(params_.size())) v *= params_[static_cast<std::size_t>(s.speedParam)].f;
  return std::isfinite(v) ? v : 0.f;
}

// Fills one weight per child from the blend parameter; at most two neighbours are non-zero and
// they sum to 1. The search relies on thresholds in ascending order. With thresholds 0, 2 and 6
// and a value of 3, the pair is 2 and 6, f is 0.25, and the weights are 0, 0.75 and 0.25.
void Animator::blendWeights(const AnimatorState& s, std::vector<float>& out) const {
  const auto& ch = s.blend.children;
  out.assign(ch.size(), 0.f);
  if (ch.empty()) return;
  // Without a usable parameter the first child plays alone.
  if (ch.size() == 1 || s.blend.param < 0 || s.blend.param >= static_cast<int>(params_.size())) {
    out[0] = 1;
    return;
  }
  const float v = params_[static_cast<std::size_t>(s.blend.param)].f;
  // Written as a negation so that NaN also ends at the first child.
  if (!(v > ch.front().threshold)) {
    out.front() = 1;
    return;
  }
  if (v >= ch.back().threshold) {
    out.back() = 1;
    return;
  }
  for (std::size_t i = 0; i + 1 < ch.size(); ++i) {
    if (v >= ch[i + 1].threshold) continue;
    float span = ch[i + 1].threshold - ch[i].threshold;
    float f = span > 0 ? (v - ch[i].threshold) / span : 1.f;
    out[i] = 1.f - f;
    out[i + 1] = f;
    return;
  }
  out.back() = 1;
}

// A blend's length follows its current weights, so it can change whenever the blend parameter
// does.
float Animator::stateSeconds(const AnimatorState& s) const {
  if (!s.isBlend()) return s.length();
  std::vector<float> w;
  blendWeights(s, w);
  return s.length(w);
}

StateInfo Animator::infoOf(int layer, const Instance& inst) const {
  StateInfo info;
  const AnimatorState& s = current_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(inst.state)];
  info.valid = true;
  info.nameHash = s.hash;
  // Not wrapped: 2.25 means a quarter into the third loop.
  info.normalizedTime = static_cast<float>(inst.time);
  info.length = stateSeconds(s);
  info.speed = stateSpeed(s);
  info.loop = s.loops();
  return info;
}

StateInfo Animator::currentState(int layer) const {
  ensureRuntime();
  if (!current_ || layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
  const LayerRun& run = layers_[static_cast<std::size_t>(layer)];
  if (run.instances.empty()) return {};
  // During a fade the state being left sits just before the target, even when an older instance
  // still weighs more. Outside a fade the single last instance is the current one.
  const Instance& inst = run.fading && run.instances.size() >= 2 ? run.instances[run.instances.size() - 2] : run.instances.back();
  return infoOf(layer, inst);
}

StateInfo Animator::nextState(int layer) const {
  ensureRuntime();
  if (!current_ || layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
  const LayerRun& run = layers_[static_cast<std::size_t>(layer)];
  // Only a running fade has a next state; otherwise the result is an empty StateInfo.
  if (!run.fading || run.instances.empty()) return {};
  return infoOf(layer, run.instances.back());
}

bool Animator::isInTransition(int layer) const {
  ensureRuntime();
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return false;
  return layers_[static_cast<std::size_t>(layer)].fading;
}

// ---------------------------------------------------------------------------------------------------------
// Controller

void Animator::setController(const AnimatorController* c) {
  // Builds the old runtime first, so that values from the controller field exist to be carried
  // over.
  ensureRuntime();
  struct Kept {
    std::string name;
    ParameterType type;
    ParamValue value;
  };
  // The values are copied out because initParams clears params_ below.
  std::vector<Kept> kept;
  if (current_) {
    for (std::size_t i = 0; i < params_.size() && i < current_->parameters.size(); ++i)
      kept.push_back({current_->parameters[i].name, current_->parameters[i].type, params_[i]});
  }
  current_ = c;
  // Both flags are set even for a null controller; otherwise ensureRuntime would fall back to the
  // controller field.
  controllerSet_ = true;
  runtimeReady_ = true;
  initParams();
  initLayers();
  if (c) {
    // Parameters carry over by name when the type matches, including pending triggers and
    // smoothing velocity. Layers do not: every one restarts in its default state, even when the
    // same controller is set again.
    for (const Kept& k : kept) {
      int idx = c->parameterIndex(animHash(k.name));
      if (idx >= 0 && c->parameters[static_cast<std::size_t>(idx)].type == k.type)
        params_[static_cast<std::size_t>(idx)] = k.value;
    }
  }
  // Tracks are matched to bones again at the next evaluation, not here.
  bindDirty_ = true;
  record(AnimatorTraceEntry::Kind::Controller, c ? c->assetId() : std::string(), -1, 0.f);
}

const AnimatorController* Animator::runtimeController() const { return ensureRuntime(); }

std::span<const ClipInfo> Animator::clips() const {
  const AnimatorController* c = ensureRuntime();
  return c ? c->clips() : std::span<const ClipInfo>();
}

// Puts parameters, layers and layer weights back to the controller's defaults and the bones to
// their rest pose at once. Pending triggers and fades are lost; the speed and the controller stay.
void Animator::resetToDefaults() {
  ensureRuntime();
  initParams();
  initLayers();
  deltaPosition_ = vec3(0.f);
  deltaRotation_ = kIdentityQuat;
  rootRotation_ = transform().rotation();
  rootPosition_ = transform().position();
  writeRestPose();
}

void Animator::writeRestPose() {
  for (const Bone& b : bones_) {
    // A bone may have been destroyed since binding; its slot stays in place so that the indices of
    // the others hold.
    Transform* t = b.transform.get();
    if (!t) continue;
    t->setLocalPosition(b.rest.position);
    t->setLocalRotation(b.rest.rotation);
    t->setLocalScale(b.rest.scale);
  }
}

// ---------------------------------------------------------------------------------------------------------
// Bones

Transform* Animator::findBone(std::string_view name) const { return findBoneBelow(gameObject().transform(), name); }

// A name with a slash is looked up as a path. Otherwise the search goes depth first in child order
// and the first match wins; children are pushed in reverse because the stack pops the last one
// first. The root itself is not considered.
Transform* findBoneBelow(const Transform& root, std::string_view name) {
  if (name.find('/') != std::string_view::npos) return root.find(name);
  std::vector<Transform*> stack(root.children().rbegin(), root.children().rend());
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    if (t->gameObject().name() == name) return t;
    const auto& ch = t->children();
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
  }
  return nullptr;
}

// Binds right away if there is a controller; if not, the dirty flag leaves it to a later
// evaluation.
void Animator::rebind() {
  bindDirty_ = true;
  if (ensureRuntime()) bind();
}

int Animator::boundBoneCount() const {
  int n = 0;
  for (const Bone& b : bones_)
    if (b.transform.get()) ++n;
  return n;
}

// Resolves every track of the controller's clips to a slot, an index shared by bones_, pose_, acc_
// and each row of admits_. It must run again whenever the controller or the hierarchy changes;
// evaluate notices only a changed controller or the dirty flag.
void Animator::bind() {
  bindDirty_ = false;
  boundTo_ = current_;
  bones_.clear();
  admits_.clear();
  clipBindings_.clear();
  if (!current_) return;
  std::map<std::string, int, std::less<>> slotByName;
  std::map<ObjectId, int> slotByObject;
  for (const ClipInfo& info : current_->clips()) {
    const AnimationClip* clip = info.clip;
    if (!clip || clipBindings_.count(clip)) continue;
    ClipBinding b;
    b.trackSlot.reserve(clip->tracks.size());
    for (const BoneTrack& track : clip->tracks) {
      if (track.isRoot()) {
        b.trackSlot.push_back(kRootSlot);
        continue;
      }
      // Misses are remembered too, as slot -1, so a missing bone is searched for once per bind
      // however many clips name it.
      auto known = slotByName.find(track.bone);
      if (known != slotByName.end()) {
        b.trackSlot.push_back(known->second);
        continue;
      }
      int slot = -1;
      if (Transform* t = findBone(track.bone)) {
        const ObjectId id = t->gameObject().id();
        // Different track names can reach one object, such as a plain name in one clip and a path
        // in another. They must share a slot, or their poses would overwrite each other instead of
        // blending.
        auto same = slotByObject.find(id);
        if (same != slotByObject.end()) {
          slot = same->second;
        } else {
          // The rest pose is taken the first time an object is bound and kept across rebinds. By
          // then the transforms hold animated values, and reading them again would turn the
          // current pose into the rest pose.
          auto rest = restPoses_.find(id);
          if (rest == restPoses_.end())
            rest = restPoses_.emplace(id, BonePose{t->localPosition(), t->localRotation(), t->localScale()}).first;
          slot = static_cast<int>(bones_.size());
          bones_.push_back({Ref<Transform>(t), t->gameObject().name(), rest->second});
          slotByObject[id] = slot;
        }
      } else {
        log::warnOnce("anim.bone:" + gameObject().path() + ":" + track.bone,
                      "Animator '{0}': no bone '{1}' (clip '{2}'); its track is skipped", gameObject().path(), track.bone,
                      clip->clipName());
      }
      slotByName[track.bone] = slot;
      b.trackSlot.push_back(slot);
    }
    for (const ParameterCurve& c : clip->curves) {
      int idx = current_->parameterIndex(c.hash);
      // Curves drive Float parameters only; for any other type the curve is marked unbound.
      if (idx >= 0 && current_->parameters[static_cast<std::size_t>(idx)].type != ParameterType::Float) idx = -1;
      b.curveParam.push_back(idx);
      b.curveStart.push_back(c.curve.evaluate(0.f));
    }
    clipBindings_.emplace(clip, std::move(b));
  }
  // Samples each bound track at time 0, the reference that additive layers subtract.
  for (auto& [clip, b] : clipBindings_) {
    b.start.resize(clip->tracks.size());
    for (std::size_t ti = 0; ti < clip->tracks.size(); ++ti) {
      const int slot = b.trackSlot[ti];
      if (slot >= 0) b.start[ti] = clip->sample(clip->tracks[ti], 0.f, bones_[static_cast<std::size_t>(slot)].rest);
    }
  }
  admits_.resize(current_->layers.size());
  for (std::size_t l = 0; l < current_->layers.size(); ++l) {
    // An empty mask admits every bone. Otherwise the object's own name must be listed; listing a
    // parent does not admit its children.
    const auto& mask = current_->layers[l].mask;
    admits_[l].assign(bones_.size(), mask.empty() ? 1 : 0);
    if (mask.empty()) continue;
    for (std::size_t s = 0; s < bones_.size(); ++s)
      admits_[l][s] = std::find(mask.begin(), mask.end(), bones_[s].name) != mask.end() ? 1 : 0;
  }
  pose_.resize(bones_.size());
  acc_.resize(bones_.size());
}

// ---------------------------------------------------------------------------------------------------------
// Transitions

bool Animator::conditionsHold(const AnimatorTransition& t) const {
  // All conditions must hold, so a transition without any passes and depends on its exit time
  // alone. A parameter index out of range fails here, which lets checkTransitions use the indices
  // unchecked afterwards.
  for (const TransitionCondition& c : t.conditions) {
    if (c.param < 0 || c.param >= static_cast<int>(params_.size())) return false;
    const ParamValue& v = params_[static_cast<std::size_t>(c.param)];
    const ParameterType type = current_->parameters[static_cast<std::size_t>(c.param)].type;
    // Ints are compared as floats, against the same threshold field.
    const float x = type == ParameterType::Int ? static_cast<float>(v.i) : v.f;
    bool ok = false;
    switch (c.mode) {
      case ConditionMode::If: ok = v.b; break;
      case ConditionMode::IfNot: ok = !v.b; break;
      case ConditionMode::Greater: ok = x > c.threshold; break;
      case ConditionMode::Less: ok = x < c.threshold; break;
      case ConditionMode::Equals: ok = x == c.threshold; break;
      case ConditionMode::NotEqual: ok = x != c.threshold; break;
    }
    if (!ok) return false;
  }
  return true;
}

bool Animator::exitTimeCrossed(const AnimatorTransition& t, const Instance& inst, bool inclusive) {
  const double e = static_cast<double>(t.exitTime);
  const double a = inst.prevTime, b = inst.time;
  // Backwards play never reaches an exit time.
  if (b < a) return false;
  // An exit time of 1 or more is a single point on the unwrapped time, so it is crossed once: 2.5
  // means halfway through the third loop.
  if (e >= 1.0) return inclusive ? (a <= e && e <= b) : (a < e && e <= b);
  // Below 1, the exit point comes round every loop: some k >= 0 with a < k + e <= b.
  double ka = std::floor(a - e), kb = std::floor(b - e);
  // On a state's first advance the start point itself counts. With exit time 0 and a start at 0,
  // ka drops from 0 to -1, and the crossing is found. In the usual case, exit time 0.75 with a
  // step from 1.7 to 1.8 gives ka 0 and kb 1, a crossing; 0.8 to 0.9 gives 0 and 0, none.
  if (inclusive && a - e == ka) ka -= 1;
  return kb > ka && kb >= 0;
}

// Takes the first transition in list order that may fire, at most one per layer and evaluation.
// evaluate calls it only outside a fade, so a transition never interrupts another one.
void Animator::checkTransitions(int layer, bool inclusive) {
  LayerRun& run = layers_[static_cast<std::size_t>(layer)];
  if (run.instances.empty()) return;
  const AnimatorLayer& L = current_->layers[static_cast<std::size_t>(layer)];
  const Instance& cur = run.instances.back();
  for (const AnimatorTransition& t : L.transitions) {
    if (t.fromState == AnimatorTransition::kAnyState) {
      // Without this, an any-state transition whose conditions stay true would restart its own
      // target again and again.
      if (!t.canTransitionToSelf && t.toState == cur.state) continue;
    } else if (t.fromState != cur.state) {
      continue;
    }
    if (t.hasExitTime && !exitTimeCrossed(t, cur, inclusive)) continue;
    if (!conditionsHold(t)) continue;
    // Triggers are used up only by the transition taken. Parameters are shared between layers, so
    // a trigger used by a lower layer is already clear when a higher one is checked.
    for (const TransitionCondition& c : t.conditions)
      if (current_->parameters[static_cast<std::size_t>(c.param)].type == ParameterType::Trigger)
        params_[static_cast<std::size_t>(c.param)].b = false;
    // Read before startFade, which rewrites the instance list that cur refers to.
    const AnimatorState& from = L.states[static_cast<std::size_t>(cur.state)];
    const float seconds = t.fixedDuration ? t.duration : t.duration * stateSeconds(from);
    record(AnimatorTraceEntry::Kind::Transition, L.states[static_cast<std::size_t>(t.toState)].name, layer, seconds);
    startFade(layer, t.toState, seconds, t.offset);
    return;
  }
}

// ---------------------------------------------------------------------------------------------------------
// Evaluation

void Animator::evaluate(float dt) {
  // The root outputs are reset even without a controller, so readers see no motion and the
  // object's present placement rather than values from an earlier frame.
  const AnimatorController* ctrl = ensureRuntime();
  deltaPosition_ = vec3(0.f);
  deltaRotation_ = kIdentityQuat;
  rootRotation_ = transform().rotation();
  rootPosition_ = transform().position();
  if (!ctrl) return;
  if (bindDirty_ || boundTo_ != ctrl) bind();
  // A bad frame time counts as a pause, so that it cannot get into the instance times.
  if (!std::isfinite(dt)) dt = 0;
  const float animSpeed = std::isfinite(speed) ? speed : 0.f;
  const float step = dt * animSpeed;
  // When paused, by dt or by speed, the pose is still sampled and written, but times, fades,
  // events, transitions and root motion stand still; triggers stay pending.
  const bool advancing = dt > 0 && step != 0;

  // Each frame starts again from the rest pose, so a bone that no layer animates returns to rest
  // instead of keeping its last pose.
  for (std::size_t s = 0; s < bones_.size(); ++s) pose_[s] = bones_[s].rest;
  curveAcc_.assign(params_.size(), {});
  curveValue_.assign(params_.size(), 0.f);
  curveTouched_.assign(params_.size(), 0);
  events_.clear();
  RootDelta root;

  for (std::size_t li = 0; li < layers_.size(); ++li) {
    LayerRun& run = layers_[li];
    if (run.instances.empty()) continue;
    const AnimatorLayer& L = ctrl->layers[li];
    const bool additive = L.blending == LayerBlending::Additive;
    // A weight of 0 only leaves out the layer's pose further down. Its times, events and
    // transitions still run, so it is in step when the weight comes back.
    const float lw = li == 0 ? 1.f : run.weight;
    bool inclusive = false;

    if (advancing) {
      if (run.fading) {
        // Uses the size of the step, so fades also finish when the animator plays backwards.
        run.fadeElapsed += std::fabs(step);
        // Summed frame deltas fall a hair short of the duration; the slack lets the last frame finish.
        const float p = std::clamp(run.fadeElapsed / run.fadeDuration, 0.f, 1.f);
        // The older instances go and the target stands alone at full weight. With fading off,
        // transitions can be checked in this same evaluation.
        if (p >= 1.f - 1e-5f) {
          Instance last = run.instances.back();
          last.weight = 1;
          run.instances.assign(1, last);
          run.fading = false;
        } else {
          for (std::size_t i = 0; i + 1 < run.instances.size(); ++i) run.instances[i].weight = run.instances[i].startWeight * (1.f - p);
          run.instances.back().weight = p;
        }
      }
      for (Instance& inst : run.instances) {
        const AnimatorState& s = L.states[static_cast<std::size_t>(inst.state)];
        float seconds = s.length();
        if (s.isBlend()) {
          blendWeights(s, weights_);
          seconds = s.length(weights_);
        }
        // Keeps a state with no length from dividing by zero.
        const float cycle = std::max(seconds, kMinCycle);
        inst.prevTime = inst.time;
        // Time advances in cycles: a step of 0.1 s in a state 2 s long adds 0.05. Children of a
        // blend share this time, so clips of different lengths stay in phase.
        inst.time += static_cast<double>(step * stateSpeed(s) / cycle);
      }
      // Read before the loop below clears the flag; the transition check needs it to count an exit
      // time at the very start.
      inclusive = run.instances.back().fresh;
      // Events of every instance still heard; in a blend only the strongest child speaks.
      for (Instance& inst : run.instances) {
        const bool wasFresh = inst.fresh;
        inst.fresh = false;
        if (!(inst.weight > 0)) continue;
        const AnimatorState& s = L.states[static_cast<std::size_t>(inst.state)];
        const AnimationClip* clip = s.clip.get();
        if (s.isBlend()) {
          blendWeights(s, weights_);
          auto best = std::max_element(weights_.begin(), weights_.end());
          clip = s.blend.children[static_cast<std::size_t>(best - weights_.begin())].clip.get();
        }
        if (!clip) continue;
        const double len = static_cast<double>(clip->length);
        // The instance's window in cycles is converted to seconds of this clip. Only pointers are
        // collected; receivers are called at the end.
        collectEvents(*clip, inst.prevTime * len, inst.time * len, s.loops(), wasFresh, events_);
      }
      // Runs before the pose is built. A transition without duration shows its new state in this
      // frame; one with a fade starts at weight 0 and appears from the next advance on.
      if (!run.fading) checkTransitions(static_cast<int>(li), inclusive);
    }

    // Pose of this layer: weighted sums per bone, then blended onto the layers below.
    if (!(lw > 0)) continue;
    for (Accum& a : acc_) a = Accum{};
    for (CurveAccum& c : curveAcc_) c = CurveAccum{};
    Accum rootAcc;
    for (const Instance& inst : run.instances) {
      if (!(inst.weight > 0)) continue;
      const AnimatorState& s = L.states[static_cast<std::size_t>(inst.state)];
      const bool loop = s.loops();
      // Adds one clip, at the instance's time, to the sums of bones, curves and root motion,
      // scaled by w.
      auto contribute = [&](const AnimationClip* clip, float w) {
        if (!clip || !(w > 0)) return;
        auto found = clipBindings_.find(clip);
        if (found == clipBindings_.end()) return;
        const ClipBinding& b = found->second;
        const double len = static_cast<double>(clip->length);
        const float t = poseTime(*clip, inst.time * len, loop);
        for (std::size_t ti = 0; ti < clip->tracks.size(); ++ti) {
          const int slot = b.trackSlot[ti];
          const BoneTrack& track = clip->tracks[ti];
          if (slot == kRootSlot) {
            // Only layers without a mask move the root, and only when time advanced.
            if (!advancing || !L.mask.empty()) continue;
            RootDelta d = rootWindow(*clip, track, inst.prevTime * len, inst.time * len, loop);
            rootAcc.position += w * d.move;
            addQuat(rootAcc.rotation, d.turn, w);
            rootAcc.weight += w;
            continue;
          }
          if (slot < 0 || !admits_[li][static_cast<std::size_t>(slot)]) continue;
          const BonePose& rest = bones_[static_cast<std::size_t>(slot)].rest;
          BonePose p = clip->sample(track, t, rest);
          Accum& a = acc_[static_cast<std::size_t>(slot)];
          if (additive) {
            const BonePose& p0 = b.start[ti];
            // Additive layers sum the difference from the clip's first frame. Scale is a ratio
            // less 1: from 2 to 3 gives 1.5, stored as 0.5. A start scale near zero keeps the
            // ratio at 1 rather than dividing by it.
            vec3 ratio(1.f);
            for (int k = 0; k < 3; ++k)
              if (std::fabs(p0.scale[k]) > 1e-6f) ratio[k] = p.scale[k] / p0.scale[k];
            a.position += w * (p.position - p0.position);
            addQuat(a.rotation, glm::normalize(glm::conjugate(p0.rotation) * p.rotation), w);
            a.scale += w * (ratio - vec3(1.f));
          } else {
            a.position += w * p.position;
            addQuat(a.rotation, p.rotation, w);
            a.scale += w * p.scale;
          }
          a.weight += w;
        }
        for (std::size_t ci = 0; ci < clip->curves.size(); ++ci) {
          const int k = b.curveParam[ci];
          if (k < 0) continue;
          float v = clip->curves[ci].curve.evaluate(t);
          if (additive) v -= b.curveStart[ci];
          curveAcc_[static_cast<std::size_t>(k)].value += w * v;
          curveAcc_[static_cast<std::size_t>(k)].weight += w;
        }
      };
      // A child's share is the instance's weight times its blend weight, so all children together
      // weigh as much as one plain clip would.
      if (s.isBlend()) {
        blendWeights(s, weights_);
        for (std::size_t c = 0; c < s.blend.children.size(); ++c)
          contribute(s.blend.children[c].clip.get(), inst.weight * weights_[c]);
      } else {
        contribute(s.clip.get(), inst.weight);
      }
    }
    for (std::size_t s = 0; s < bones_.size(); ++s) {
      const Accum& a = acc_[s];
      if (!(a.weight > 0)) continue;
      BonePose& out = pose_[s];
      // The share of the layer that really animates this bone. Halfway through a fade into a clip
      // with no track for it, the weight is 0.5: a position of 4 sums to 2, divides back to 4, and
      // is mixed in at 0.5, so the bone eases toward the layers below.
      const float cover = std::min(a.weight, 1.f);
      if (additive) {
        // The position sum already carries its weights. The rotation sum loses its own when
        // normalised, so cover brings it back as the slerp amount.
        out.position += lw * a.position;
        out.rotation = glm::normalize(out.rotation * slerpFrom(kIdentityQuat, normalizedOr(a.rotation, kIdentityQuat), cover * lw));
        out.scale *= vec3(1.f) + lw * a.scale;
      } else {
        const float f = lw * cover;
        out.position = glm::mix(out.position, a.position / a.weight, f);
        out.rotation = slerpFrom(out.rotation, normalizedOr(a.rotation, out.rotation), f);
        out.scale = glm::mix(out.scale, a.scale / a.weight, f);
      }
    }
    for (std::size_t k = 0; k < curveAcc_.size(); ++k) {
      const CurveAccum& c = curveAcc_[k];
      if (!(c.weight > 0)) continue;
      float& v = curveValue_[k];
      // The first layer to drive a parameter starts from the default, not from the present value;
      // otherwise an additive curve would add to its own result every frame.
      if (!curveTouched_[k]) v = ctrl->parameters[k].defaultFloat;
      curveTouched_[k] = 1;
      if (additive) v += lw * c.value;
      else v = lerpUnclamped(v, c.value / c.weight, lw * std::min(c.weight, 1.f));
    }
    // Root motion is layered like a bone, starting from no motion instead of a rest pose.
    if (rootAcc.weight > 0) {
      const float cover = std::min(rootAcc.weight, 1.f);
      const quat turn = normalizedOr(rootAcc.rotation, kIdentityQuat);
      if (additive) {
        root.move += lw * rootAcc.position;
        root.turn = glm::normalize(root.turn * slerpFrom(kIdentityQuat, turn, cover * lw));
      } else {
        const float f = lw * cover;
        root.move = glm::mix(root.move, rootAcc.position / rootAcc.weight, f);
        root.turn = slerpFrom(root.turn, turn, f);
      }
    }
  }

  for (std::size_t s = 0; s < bones_.size(); ++s) {
    Transform* t = bones_[s].transform.get();
    if (!t) continue;
    t->setLocalPosition(pose_[s].position);
    t->setLocalRotation(pose_[s].rotation);
    t->setLocalScale(pose_[s].scale);
  }
  // Written after all layers are done, so speeds, blends and conditions see the curve values from
  // the next evaluation on. While a curve plays it overrides what the game sets; parameters
  // without one keep their value.
  for (std::size_t k = 0; k < curveValue_.size(); ++k)
    if (curveTouched_[k] && std::isfinite(curveValue_[k])) params_[k].f = curveValue_[k];

  const Transform& self = transform();
  const quat rot = self.rotation();
  // The root's move is in its own frame and is scaled and turned into world space: a move of (0,
  // 0, 1) on an object of scale 2, turned 90 degrees about Y, becomes (2, 0, 0). The turn stays
  // relative to the object, and the object itself is not moved.
  deltaPosition_ = rot * (self.lossyScale() * root.move);
  deltaRotation_ = root.turn;
  rootRotation_ = glm::normalize(rot * root.turn);
  rootPosition_ = self.position() + deltaPosition_;

  if (events_.empty()) return;
  // Receivers run last: they may play states, swap the controller or destroy the object.
  std::vector<const ClipEvent*> fired;
  // The list moves into a local, because a receiver that causes another evaluation would clear
  // events_ during the loop.
  fired.swap(events_);
  Ref<GameObject> owner(&gameObject());
  for (const ClipEvent* e : fired) {
    GameObject* g = owner.get();
    // Checked before each event and before this animator is touched again, since the previous
    // receiver may have destroyed the object and the animator with it. Remaining events are then
    // dropped.
    if (!g || g->isMarkedForDestroy()) break;
    record(AnimatorTraceEntry::Kind::Event, e->name, -1, static_cast<float>(e->intArg));
    if (anim::dispatchEvent(*g, *e) == 0)
      log::warnOnce("anim.noReceiver:" + e->name, "Animator '{0}': animation event '{1}' has no receiver",
                    g->path(), e->name);
  }
}

// ---------------------------------------------------------------------------------------------------------
// System

namespace {
// Links an engine to its system without owning either; the system's constructor adds the entry and
// its destructor takes it out.
struct SystemEntry {
  const Engine* engine;
  AnimationSystem* system;
};
std::vector<SystemEntry>& systems() {
  static std::vector<SystemEntry> list;
  return list;
}
}  // namespace

AnimationSystem::AnimationSystem(Engine& engine) : engine_(&engine) { systems().push_back({&engine, this}); }

AnimationSystem::~AnimationSystem() {
  std::erase_if(systems(), [this](const SystemEntry& e) { return e.system == this; });
}

AnimationSystem* AnimationSystem::of(const Engine& engine) {
  for (const SystemEntry& e : systems())
    if (e.engine == &engine) return e.system;
  return nullptr;
}

// Null only when no engine is current; otherwise a missing system is installed on the spot.
AnimationSystem* AnimationSystem::current() {
  Engine* e = Engine::current();
  if (!e) return nullptr;
  if (AnimationSystem* s = of(*e)) return s;
  return &installAnimation(*e);
}

// Adding twice has no effect. Insertion goes by the component's sequence number, so the evaluation
// order does not depend on the order in which animators were enabled.
void AnimationSystem::add(Animator& a) {
  for (const Ref<Animator>& r : animators_)
    if (r.get() == &a) return;
  auto at = std::upper_bound(animators_.begin(), animators_.end(), a.sequence(), [](std::uint64_t seq, const Ref<Animator>& r) {
    const Animator* p = r.get();
    return p && seq < p->sequence();
  });
  animators_.insert(at, Ref<Animator>(&a));
}

void AnimationSystem::remove(Animator& a) {
  // Also sweeps out handles whose animator is gone.
  std::erase_if(animators_, [&](const Ref<Animator>& r) { return r.get() == &a || !r.get(); });
}

std::size_t AnimationSystem::count() const {
  std::size_t n = 0;
  for (const Ref<Animator>& r : animators_)
    if (r.get()) ++n;
  return n;
}

void AnimationSystem::evaluate(float dt) {
  std::erase_if(animators_, [](const Ref<Animator>& r) { return !r.get(); });
  // Receivers can enable, disable or destroy animators during the pass, which changes animators_.
  // The copy keeps the loop valid; one added meanwhile waits for the next pass, and each is
  // checked again just before its turn.
  const std::vector<Ref<Animator>> snapshot = animators_;
  for (const Ref<Animator>& r : snapshot) {
    Animator* a = r.get();
    if (!a || !a->isLive()) continue;
    engine_->guarded(*a, "animation", [&] { a->evaluate(dt); });
  }
}

void AnimationSystem::step() { evaluate(engine_->dt()); }

// Calling it again for the same engine returns the existing system, so no second hook evaluates
// the animators twice a frame.
AnimationSystem& installAnimation(Engine& engine) {
  if (AnimationSystem* s = AnimationSystem::of(engine)) return *s;
  // The hook owns the system, so it lives exactly as long as the engine's hooks.
  auto sys = std::make_shared<AnimationSystem>(engine);
  AnimationSystem* raw = sys.get();
  engine.addHook(Phase::Animation, [sys] { sys->step(); });
  return *raw;
}

}  // namespace eng
