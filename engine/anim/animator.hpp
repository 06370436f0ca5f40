#pragma once
// The animator: runs a controller's layered state machines over an object's bones.
//
// Each frame, in the Animation phase and with scaled time, every live animator advances its states and
// transitions, writes the local poses of its bones (found by name under its object), drives the float
// parameters its clips carry as curves, records the root motion of the frame and then fires the clips'
// events (anim_events.hpp). Root motion is measured only: the game moves the object itself. A disabled
// animator keeps its last pose and its state; at time scale 0 poses are written but nothing advances.
//
// Layer arguments: an index from layerIndex(); -1 (a missing layer) makes the call do nothing, and
// kAnyLayer picks the first layer that has the state.
#include <cstdint>
#include <limits>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/anim/clip.hpp"
#include "engine/anim/controller.hpp"
#include "engine/anim/hash.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace eng {

class Engine;

struct StateInfo {
  bool valid = false;          // false: no such layer, or nothing playing (or, for nextState, no transition)
  int nameHash = 0;
  float normalizedTime = 0;    // whole part: completed loops
  float length = 0;            // seconds of one cycle at speed 1
  float speed = 1;             // state speed times its multiplier parameter
  bool loop = false;
  bool isName(std::string_view name) const { return valid && nameHash == animHash(name); }
};

// What an animator was asked to do and what it did, recorded while tracing is on (tests).
struct AnimatorTraceEntry {
  enum class Kind { Play, CrossFade, SetFloat, SetInt, SetBool, SetTrigger, ResetTrigger, Controller, Transition, Event };
  Kind kind = Kind::Play;
  std::string name;            // state, parameter, controller id or event name
  int layer = -1;              // plays, cross-fades and transitions
  float value = 0;             // written value; cross-fade duration in seconds; normalized start time of plays
  std::int64_t frame = 0;
};

class AnimatorTrace {
 public:
  using Kind = AnimatorTraceEntry::Kind;
  bool enabled = false;
  std::vector<AnimatorTraceEntry> entries;   // capped: the oldest half goes past kMaxEntries

  static constexpr std::size_t kMaxEntries = 20000;
  void add(AnimatorTraceEntry e);
  void clear() { entries.clear(); }
  int count(Kind kind, std::string_view name = {}) const;   // empty name: any
  const AnimatorTraceEntry* last(Kind kind, std::string_view name = {}) const;
};

class Animator : public Component {
 public:
  static constexpr int kAnyLayer = std::numeric_limits<int>::min();

  // ---- serialized ----
  AssetRef<AnimatorController> controller;
  float speed = 1;
  bool applyRootMotion = false;   // root motion is never applied; true only logs a warning at load
  static void describe(Fields<Animator>& f);

  static int hash(std::string_view name) { return animHash(name); }

  // ---- parameters ----
  // Reads of a missing parameter give 0 / false; writes to a missing one or of the wrong type are
  // ignored. Both warn once per name.
  bool hasParameter(int id) const;
  float getFloat(int id) const;
  int getInt(int id) const;
  bool getBool(int id) const;   // also reads triggers
  void setFloat(int id, float v);
  // Moves the float towards target like a critically damped spring with this smoothing time; the
  // velocity is kept per parameter between calls. dampTime <= 0 sets it; dt <= 0 leaves it.
  void setFloat(int id, float target, float dampTime, float dt);
  void setBool(int id, bool v);
  void setInt(int id, int v);
  void setTrigger(int id);
  void resetTrigger(int id);
  float getFloat(std::string_view name) const;
  int getInt(std::string_view name) const;
  bool getBool(std::string_view name) const;
  void setFloat(std::string_view name, float v);
  void setFloat(std::string_view name, float target, float dampTime, float dt);
  void setBool(std::string_view name, bool v);
  void setInt(std::string_view name, int v);
  void setTrigger(std::string_view name);
  void resetTrigger(std::string_view name);

  // ---- layers and states ----
  int layerCount() const;
  int layerIndex(std::string_view name) const;   // -1 when missing
  std::string_view layerName(int layer) const;
  float layerWeight(int layer) const;            // 0 for a missing layer
  void setLayerWeight(int layer, float w);       // clamped to 0..1; the first layer always blends fully
  bool hasState(int layer, int stateHash) const;

  // Restarts the state at normalizedTime, dropping any transition.
  void play(std::string_view state, int layer = kAnyLayer, float normalizedTime = 0);
  // Blends into the state, from normalizedTime, over a fraction of the current state's length.
  void crossFade(std::string_view state, float normalizedDuration, int layer = kAnyLayer, float normalizedTime = 0);
  void crossFadeInFixedTime(std::string_view state, float seconds, int layer = kAnyLayer, float normalizedTime = 0);

  // During a transition: currentState is the state being left, nextState the one entered.
  StateInfo currentState(int layer) const;
  StateInfo nextState(int layer) const;
  bool isInTransition(int layer) const;

  // Restarts every layer in its default state. Parameters the new controller shares by name and type
  // keep their values; the others take its defaults. Null stops the animator.
  void setController(const AnimatorController* c);
  const AnimatorController* runtimeController() const;
  std::span<const ClipInfo> clips() const;

  // ---- root motion of the last evaluation ----
  vec3 deltaPosition() const { return deltaPosition_; }   // world space
  quat deltaRotation() const { return deltaRotation_; }   // in the object's frame: rotation() * deltaRotation()
  quat rootRotation() const { return rootRotation_; }     // the object's rotation with this frame's turn applied
  vec3 rootPosition() const { return rootPosition_; }

  // Default states and parameters, controller weights, no transition, bones back in their rest pose
  // (the pool calls it on spawn).
  void resetToDefaults();
  // Looks the bones up again (after the object tree changed). Rest poses of known bones are kept.
  void rebind();
  int boundBoneCount() const;

  AnimatorTrace& trace() { return trace_; }
  const AnimatorTrace& trace() const { return trace_; }
  void setTracing(bool on) { trace_.enabled = on; }

  // One evaluation with this delta (already scaled); the engine calls it in the Animation phase.
  void evaluate(float dt);

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  void validate(LoadReport& r) override;

 private:
  struct ParamValue {
    float f = 0;
    int i = 0;
    bool b = false;
    float velocity = 0;
  };
  struct Instance {
    int state = 0;
    double time = 0;       // normalized, unwrapped
    double prevTime = 0;
    bool fresh = true;     // not yet advanced: a window from here includes its start
    float startWeight = 0; // weight when the current fade began
    float weight = 1;
  };
  struct LayerRun {
    std::vector<Instance> instances;   // back() is the state entered last
    bool fading = false;
    float fadeElapsed = 0, fadeDuration = 0;
    float weight = 1;
  };
  struct ClipBinding {
    std::vector<int> trackSlot;   // per track: bone slot, kRootSlot, or -1 when unbound
    std::vector<int> curveParam;  // per curve: float parameter index, or -1
    std::vector<BonePose> start;  // per track: its pose at time 0 over the bone's rest, which additive layers subtract
    std::vector<float> curveStart;  // per curve: its value at time 0
  };
  struct Bone {
    Ref<Transform> transform;
    std::string name;
    BonePose rest;
  };
  struct Accum {
    vec3 position{0.f};
    quat rotation{0.f, 0.f, 0.f, 0.f};
    vec3 scale{0.f};
    float weight = 0;
  };
  struct CurveAccum {
    float value = 0, weight = 0;
  };
  static constexpr int kRootSlot = -2;

  const AnimatorController* ensureRuntime() const;
  void initLayers() const;
  void initParams() const;
  int findParam(int id, std::string_view name, ParameterType want, const char* op) const;
  float getFloatImpl(int id, std::string_view name) const;
  int getIntImpl(int id, std::string_view name) const;
  bool getBoolImpl(int id, std::string_view name) const;
  void setFloatImpl(int id, float v, std::string_view name);
  void setFloatDampedImpl(int id, float target, float dampTime, float dt, std::string_view name);
  void setBoolImpl(int id, bool v, std::string_view name);
  void setIntImpl(int id, int v, std::string_view name);
  void setTriggerImpl(int id, bool v, std::string_view name);
  int resolveLayer(std::string_view state, int layer, const char* op, int& stateIndex) const;
  void startFade(int layer, int state, float seconds, float normalizedTime);
  float stateSpeed(const AnimatorState& s) const;
  float stateSeconds(const AnimatorState& s) const;
  void blendWeights(const AnimatorState& s, std::vector<float>& out) const;
  bool conditionsHold(const AnimatorTransition& t) const;
  static bool exitTimeCrossed(const AnimatorTransition& t, const Instance& inst, bool inclusive);
  void checkTransitions(int layer, bool inclusive);
  void bind();
  Transform* findBone(std::string_view name) const;
  StateInfo infoOf(int layer, const Instance& inst) const;
  void record(AnimatorTraceEntry::Kind kind, std::string_view name, int layer, float value);
  void writeRestPose();

  mutable const AnimatorController* current_ = nullptr;
  mutable bool runtimeReady_ = false;
  bool controllerSet_ = false;   // setController was called: the field no longer decides
  mutable std::vector<ParamValue> params_;
  mutable std::vector<LayerRun> layers_;

  const AnimatorController* boundTo_ = nullptr;
  bool bindDirty_ = true;
  std::vector<Bone> bones_;
  std::vector<std::vector<char>> admits_;   // [layer][slot]
  std::unordered_map<const AnimationClip*, ClipBinding> clipBindings_;
  std::map<ObjectId, BonePose> restPoses_;

  // Scratch of one evaluation, kept to avoid allocating every frame.
  std::vector<BonePose> pose_;
  std::vector<Accum> acc_;
  std::vector<CurveAccum> curveAcc_;
  std::vector<float> curveValue_;
  std::vector<char> curveTouched_;
  std::vector<float> weights_;
  std::vector<const ClipEvent*> events_;

  vec3 deltaPosition_{0.f};
  quat deltaRotation_ = kIdentityQuat;
  quat rootRotation_ = kIdentityQuat;
  vec3 rootPosition_{0.f};
  AnimatorTrace trace_;

  friend class AnimationSystem;
};

// A bone under `root`: a path ("Spine/Arm_R"), or a bare name searched depth-first; null when missing.
Transform* findBoneBelow(const Transform& root, std::string_view name);

// The animators of one engine, evaluated in the Animation phase in creation order.
class AnimationSystem {
 public:
  explicit AnimationSystem(Engine& engine);
  ~AnimationSystem();
  AnimationSystem(const AnimationSystem&) = delete;
  AnimationSystem& operator=(const AnimationSystem&) = delete;

  static AnimationSystem* of(const Engine& engine);
  // The current engine's system, installed on first use; null without an engine.
  static AnimationSystem* current();

  void add(Animator& a);
  void remove(Animator& a);
  void evaluate(float dt);
  void step();   // evaluate with the engine's scaled frame delta
  std::size_t count() const;

 private:
  Engine* engine_;
  std::vector<Ref<Animator>> animators_;   // sorted by component sequence
};

// Creates the engine's animation system and hooks it into the Animation phase; a second call returns it.
AnimationSystem& installAnimation(Engine& engine);

}  // namespace eng
