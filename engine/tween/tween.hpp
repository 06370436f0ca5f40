#pragma once
// Tweens: timed interpolations of a value or a transform property, advanced once a frame in the Tweens
// phase. Every tween belongs to an owner object (held weakly): it dies when the owner is destroyed, and
// keeps running while the owner is merely inactive. The pool kills an instance's tweens on despawn.
//
// Overlap policy: tweens on one property never cancel each other. All of them run, in creation order, so
// the newest is applied last. Callers kill what they replace.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/tween/ease.hpp"

namespace eng {

class Engine;
class AnimationCurve;

enum class LoopMode { Restart, PingPong };
enum class TimeBase { Scaled, Unscaled };

struct TweenOptions {
  Ease ease = Ease::NotUsed;    // NotUsed: kDefaultEase
  float delay = 0;              // seconds before the start value is captured and the tween begins
  // Total number of plays: 0 or 1 play once, N plays N times, any negative value repeats forever.
  // Restart jumps back to the start value each play; PingPong runs every other play backwards.
  int loops = 0;
  LoopMode loop = LoopMode::Restart;
  TimeBase time = TimeBase::Scaled;   // Unscaled keeps running while the game is paused
  const AnimationCurve* curve = nullptr;   // read by Ease::Curve; a data asset, so it outlives the tween
  std::function<void()> onComplete;        // after the last play, or on kill(true)
};

namespace detail {
struct TweenState;
}

// A weak handle: it reads dead once the tween has finished, was killed, lost its owner, or its engine went.
class TweenHandle {
 public:
  TweenHandle() = default;
  // Stops the tween. With `complete` it first jumps to its end value and runs onComplete (unless its
  // owner is already gone). Safe from inside any tween callback; a dead handle does nothing.
  void kill(bool complete = false);
  bool alive() const;

 private:
  friend class TweenSystem;
  explicit TweenHandle(std::weak_ptr<detail::TweenState> s) : state_(std::move(s)) {}
  std::weak_ptr<detail::TweenState> state_;
};

// What a tween writes. begin() captures the start value (after the delay); apply() writes the value for
// an eased fraction k, which may leave [0, 1] for overshooting eases.
class TweenTrack {
 public:
  virtual ~TweenTrack() = default;
  virtual void begin(GameObject& /*owner*/) {}
  virtual void apply(GameObject& owner, float k) = 0;
};

// The registry of one Engine. installTweens creates it and hooks it into the engine's Tweens phase; it
// lives as long as that hook, which is as long as the engine.
class TweenSystem {
 public:
  explicit TweenSystem(Engine& engine);
  ~TweenSystem();
  TweenSystem(const TweenSystem&) = delete;
  TweenSystem& operator=(const TweenSystem&) = delete;

  // The system of an engine, or null when none is installed.
  static TweenSystem* of(const Engine& engine);
  // The current engine's system; installs one if the current engine has none. Null without an engine.
  static TweenSystem* current();

  Engine& engine() const { return *engine_; }

  // Registers a tween. seconds and delay that are negative or not finite count as 0 (logged).
  TweenHandle add(GameObject& owner, std::unique_ptr<TweenTrack> track, float seconds, TweenOptions opts);

  // One pass: advance every tween by its time base's delta, apply values, run completions. Tweens added
  // during the pass start in the next one; killed ones are dropped at its end.
  void advance();

  void killAll(GameObject& target, bool complete = false);
  // Also kills the tweens of every object below target (pooled instances reset their whole subtree).
  void killAllInChildren(GameObject& target, bool complete = false);
  int count(const GameObject& target) const;   // live tweens owned by target, delayed ones included
  int count() const;                           // all live tweens

 private:
  void killWhere(const std::function<bool(const GameObject&)>& match, bool complete);
  void compact();

  Engine* engine_;
  std::uint64_t nextId_ = 1;
  bool inPass_ = false;
  std::vector<std::shared_ptr<detail::TweenState>> tweens_;
};

// Creates the engine's tween system and registers its Tweens-phase hook. Idempotent.
TweenSystem& installTweens(Engine& engine);

namespace tween {

// Calls onUpdate with the eased value from `from` to `to` every frame. onUpdate may be empty (a timer).
TweenHandle value(GameObject& owner, float from, float to, float seconds, std::function<void(float)> onUpdate,
                  TweenOptions opts = {});
TweenHandle vec3Value(GameObject& owner, vec3 from, vec3 to, float seconds, std::function<void(vec3)> onUpdate,
                      TweenOptions opts = {});
// Channels are clamped: rgb to >= 0, alpha to [0, 1], so overshooting eases cannot produce negative colour.
TweenHandle color(GameObject& owner, Color from, Color to, float seconds, std::function<void(Color)> onUpdate,
                  TweenOptions opts = {});
// An opacity: the value is clamped to [0, 1].
TweenHandle alpha(GameObject& owner, float from, float to, float seconds, std::function<void(float)> onUpdate,
                  TweenOptions opts = {});

// Transform properties, from the value at the start (after the delay) to the target. The owner is the
// transform's object.
TweenHandle move(Transform& t, vec3 worldTarget, float seconds, TweenOptions opts = {});
TweenHandle moveLocal(Transform& t, vec3 localTarget, float seconds, TweenOptions opts = {});
TweenHandle moveLocalY(Transform& t, float localY, float seconds, TweenOptions opts = {});   // x and z untouched
// Interpolates the local Euler angles component-wise (degrees), so a target 360 above the start spins a
// full turn. The start is localEulerAngles(), each in [0, 360).
TweenHandle rotateLocal(Transform& t, vec3 eulerDeg, float seconds, TweenOptions opts = {});
TweenHandle scale(Transform& t, vec3 localScale, float seconds, TweenOptions opts = {});

// Both act on the current engine's system; safe inside any tween callback.
void killAll(GameObject& target, bool complete = false);
void killAllInChildren(GameObject& target, bool complete = false);
int count(const GameObject& target);

}  // namespace tween

}  // namespace eng
