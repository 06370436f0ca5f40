/*
 * Runs timed interpolations on behalf of game objects. The free functions check their values, wrap
 * them in a track that writes one value, and hand the track to the current engine's TweenSystem,
 * which keeps a TweenState per tween and returns a weak handle. Each frame the engine hook calls
 * advance(), which moves clocks and captures start values, then applies eased values and runs
 * completions, then drops dead entries. Killing a tween first only flags its state, so callbacks
 * can add or kill tweens while the list is being walked.
 */
#include "engine/tween/tween.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace eng {

namespace detail {
// The system's list owns the state and handles only watch it. Once dead is set it is never
// cleared; the entry then waits for compact().
struct TweenState {
  std::uint64_t id = 0;
  Ref<GameObject> owner;
  std::unique_ptr<TweenTrack> track;
  std::function<void()> onComplete;
  Ease ease = kDefaultEase;
  const AnimationCurve* curve = nullptr;
  // The clocks are doubles because they sum many small float deltas, and an endless tween never
  // resets them.
  double duration = 0;
  double delay = 0;
  double waited = 0;   // time spent in the delay
  double played = 0;   // time since the start, across plays
  int plays = 1;       // <= 0: forever
  LoopMode loop = LoopMode::Restart;
  TimeBase time = TimeBase::Scaled;
  bool started = false;
  bool dead = false;
  bool due = false;    // started and clocked in the current pass, value not yet applied
};
}  // namespace detail

using detail::TweenState;

namespace {

// Float deltas summed over a tween's length fall a hair short of it; this lets the last frame finish.
constexpr double kEndSlack = 1e-6;

// A plain lookup entry that owns neither side. The constructor and destructor of TweenSystem keep
// it current, with at most one entry per engine.
struct Registration {
  const Engine* engine;
  TweenSystem* system;
};
std::vector<Registration>& registry() {
  static std::vector<Registration> r;
  return r;
}

// An object marked for destruction counts as gone even if the Ref still resolves, so its tweens
// stop writing at once.
GameObject* liveOwner(const TweenState& s) {
  GameObject* g = s.owner.get();
  return g && !g->isMarkedForDestroy() ? g : nullptr;
}

// Runs one tween callback; an escaping exception is logged with the owner's path and reported as false.
template <class F>
bool guardedCall(const TweenState& s, const char* what, F&& f) {
  try {
    f();
    return true;
  } catch (const std::exception& ex) {
    // Looked up again here because the callback may have destroyed the owner before it threw.
    GameObject* g = s.owner.get();
    Engine::reportException(g ? g->path() : std::string("(destroyed object)"), what, ex.what());
  } catch (...) {
    GameObject* g = s.owner.get();
    Engine::reportException(g ? g->path() : std::string("(destroyed object)"), what, "unknown exception");
  }
  return false;
}

float easeAt(const TweenState& s, float t) { return evaluateEase(s.ease, t, s.curve); }

// Plays count from 0, so in PingPong plays 1, 3, 5 and so on run backwards. The index stays a
// double, so an endless tween has no integer counter to overflow.
bool reversedPlay(const TweenState& s, double playIndex) {
  return s.loop == LoopMode::PingPong && std::fmod(playIndex, 2.0) >= 1.0;
}

// The eased fraction at the end of the last play (or, for endless tweens, of the current one).
float endFraction(const TweenState& s) {
  // With PingPong and 2 plays the last index is 1, a reversed play, so the tween ends on its start
  // value; with 3 plays it ends on the target. An endless tween of 1 s killed at 2.5 s is in play
  // 2 and lands on the target. An endless tween of zero length counts as play 0.
  double last = 0;
  if (s.plays > 0) {
    last = s.plays - 1;
  } else if (s.duration > 0) {
    last = std::floor(s.played / s.duration);
  }
  return easeAt(s, reversedPlay(s, last) ? 0.f : 1.f);
}

// Marks the tween dead; with `complete`, lands it on its end value and runs its completion.
void killState(TweenState& s, bool complete) {
  if (s.dead) return;
  // Set before any callback runs, so a callback that kills the same tween returns at once and the
  // completion cannot run twice.
  s.dead = true;
  if (!complete) return;
  GameObject* g = liveOwner(s);
  if (!g) return;
  // A tween killed during its delay has not captured its start value yet. Without begin() a
  // property track would interpolate from its default-constructed value, which matters when the
  // last play ends at fraction 0.
  if (!s.started) {
    s.started = true;
    if (!guardedCall(s, "tween start", [&] { s.track->begin(*g); })) return;
    // The start callback may have destroyed the owner, so the pointer is fetched again before it
    // is used.
    if (!(g = liveOwner(s))) return;
  }
  if (!guardedCall(s, "tween onUpdate", [&] { s.track->apply(*g, endFraction(s)); })) return;
  if (s.onComplete) guardedCall(s, "tween onComplete", [&] { s.onComplete(); });
}

// Negative, infinite and NaN times all become 0. A duration of 0 with a finite play count finishes
// in the same pass in which the tween starts.
float validSeconds(float v, const char* what, const GameObject& owner) {
  if (std::isfinite(v) && v >= 0.f) return v;
  log::warning("tween on {0}: {1} {2} is not a valid time; using 0", owner.path(), what, v);
  return 0.f;
}

// On false the callers return an empty handle, which reads as not alive. They test this before
// asking for the system, so a refused value never installs one.
bool acceptTarget(bool finite, const char* fn, const GameObject& owner) {
  if (!finite) log::warning("tween::{0} on {1}: non-finite value ignored", fn, owner.path());
  return finite;
}

TweenSystem* currentOrWarn(const char* fn) {
  TweenSystem* sys = TweenSystem::current();
  if (!sys) log::warnOnce("tween.noEngine", "tween::{0} called with no engine; ignored", fn);
  return sys;
}

// ---- tracks ----

float mixFloat(float a, float b, float k) { return a + (b - a) * k; }
vec3 mixVec3(vec3 a, vec3 b, float k) { return a + (b - a) * k; }
// With an overshooting ease, going from 0 to 1 at k = 1.1 mixes to 1.1 and is written as 1.
float mixAlpha(float a, float b, float k) { return std::clamp(mixFloat(a, b, k), 0.f, 1.f); }
// The colour channels have a floor but no ceiling: at k = 1.1 from 0 to 1, red becomes 1.1, while
// alpha stops at 1. At k = -0.1 all four are written as 0.
Color mixColor(Color a, Color b, float k) {
  return {std::max(0.f, mixFloat(a.r, b.r, k)), std::max(0.f, mixFloat(a.g, b.g, k)),
          std::max(0.f, mixFloat(a.b, b.b, k)), mixAlpha(a.a, b.a, k)};
}

// The caller supplies the start value, so there is no begin() override and the owner is not
// touched.
template <class T>
class ValueTrack final : public TweenTrack {
 public:
  using Mix = T (*)(T, T, float);
  ValueTrack(T from, T to, std::function<void(T)> fn, Mix mix)
      : from_(from), to_(to), fn_(std::move(fn)), mix_(mix) {}
  void apply(GameObject&, float k) override {
    // An empty function is skipped, because calling an empty std::function throws and would end
    // the timer as a failed update.
    if (fn_) fn_(mix_(from_, to_, k));
  }

 private:
  T from_, to_;
  std::function<void(T)> fn_;
  Mix mix_;
};

// Get and Set are the lambdas passed by the free functions, so each property gets its own track
// type. from_ means nothing until begin() has run, which advance() and killState() both see to
// before apply().
template <class T, class Get, class Set>
class PropertyTrack final : public TweenTrack {
 public:
  PropertyTrack(T to, Get get, Set set) : to_(to), get_(std::move(get)), set_(std::move(set)) {}
  void begin(GameObject& g) override { from_ = get_(g.transform()); }
  // Writes an absolute value rather than an increment, so whatever else moved the property since
  // the last frame is overwritten. From 10 to 20, k = 1.1 writes 21, and k = 0 restores the
  // captured start.
  void apply(GameObject& g, float k) override { set_(g.transform(), from_ + (to_ - from_) * k); }

 private:
  T from_{}, to_;
  Get get_;
  Set set_;
};

// Shared path of the transform tweens. The transform's own object becomes the owner, so the tween
// cannot outlast what it writes to.
template <class T, class Get, class Set>
TweenHandle property(const char* fn, Transform& t, T to, float seconds, TweenOptions opts, Get get, Set set) {
  GameObject& owner = t.gameObject();
  if (!acceptTarget(isFinite(to), fn, owner)) return {};
  TweenSystem* sys = currentOrWarn(fn);
  if (!sys) return {};
  return sys->add(owner, std::make_unique<PropertyTrack<T, Get, Set>>(to, std::move(get), std::move(set)), seconds,
                  std::move(opts));
}

// Shared path of the value tweens. Both ends are checked, since the start comes from the caller
// too.
template <class T>
TweenHandle valueTween(const char* fn, GameObject& owner, T from, T to, float seconds, std::function<void(T)> onUpdate,
                       TweenOptions opts, typename ValueTrack<T>::Mix mix) {
  if (!acceptTarget(isFinite(from) && isFinite(to), fn, owner)) return {};
  TweenSystem* sys = currentOrWarn(fn);
  if (!sys) return {};
  return sys->add(owner, std::make_unique<ValueTrack<T>>(from, to, std::move(onUpdate), mix), seconds, std::move(opts));
}

}  // namespace

// ---------------- handle ----------------

void TweenHandle::kill(bool complete) {
  // The locked pointer keeps the state alive while its callbacks run, even if the list drops its
  // entry meanwhile.
  if (auto s = state_.lock()) killState(*s, complete);
}

// All three conditions count, because a dead or ownerless state can stay in the list until the
// next compact().
bool TweenHandle::alive() const {
  auto s = state_.lock();
  return s && !s->dead && liveOwner(*s);
}

// ---------------- system ----------------

TweenSystem::TweenSystem(Engine& engine) : engine_(&engine) {
  // A second system for the same engine takes over the existing entry, so of() finds the newest
  // one.
  auto& r = registry();
  for (auto& reg : r) {
    if (reg.engine == &engine) {
      reg.system = this;
      return;
    }
  }
  r.push_back({&engine, this});
}

TweenSystem::~TweenSystem() {
  // Matches on the system, not the engine, so a system that was replaced does not remove its
  // successor's entry on destruction.
  std::erase_if(registry(), [this](const Registration& reg) { return reg.system == this; });
}

TweenSystem* TweenSystem::of(const Engine& engine) {
  for (auto& reg : registry())
    if (reg.engine == &engine) return reg.system;
  return nullptr;
}

TweenSystem* TweenSystem::current() {
  Engine* e = Engine::current();
  if (!e) return nullptr;
  if (TweenSystem* s = of(*e)) return s;
  return &installTweens(*e);
}

TweenHandle TweenSystem::add(GameObject& owner, std::unique_ptr<TweenTrack> track, float seconds, TweenOptions opts) {
  if (owner.isMarkedForDestroy()) {
    log::debug("tween on {0} ignored: the object is being destroyed", owner.path());
    return {};
  }
  if (!track) return {};
  auto s = std::make_shared<TweenState>();
  s->id = nextId_++;
  s->owner = Ref<GameObject>(owner);
  s->track = std::move(track);
  s->onComplete = std::move(opts.onComplete);
  s->ease = opts.ease == Ease::NotUsed ? kDefaultEase : opts.ease;
  s->curve = opts.curve;
  s->duration = static_cast<double>(validSeconds(seconds, "duration", owner));
  s->delay = static_cast<double>(validSeconds(opts.delay, "delay", owner));
  // Maps the option to the internal count, where 0 means forever: -1 becomes 0, both 0 and 1
  // become 1, and 3 stays 3.
  s->plays = opts.loops < 0 ? 0 : std::max(1, opts.loops);
  s->loop = opts.loop;
  s->time = opts.time;
  // This may reallocate the list in the middle of a pass. advance() copes because it indexes
  // afresh each time and keeps pointers to the states, not to the list's slots.
  tweens_.push_back(s);
  return TweenHandle(s);
}

void TweenSystem::advance() {
  if (inPass_) return;   // a callback calling advance() again would re-enter the list
  inPass_ = true;
  // Both deltas are read once, so every tween in the pass steps by the same amount.
  const double scaled = static_cast<double>(engine_->dt());
  const double unscaled = static_cast<double>(engine_->unscaledDt());
  // Tweens added by callbacks during the pass wait for the next one.
  const std::size_t n = tweens_.size();

  // Clocks and starts first, so that every tween starting this frame captures the property as the last
  // frame left it, whatever its place in the list.
  for (std::size_t i = 0; i < n; ++i) {
    TweenState* s = tweens_[i].get();   // stable: the list only grows during the pass
    s->due = false;
    if (s->dead) continue;
    GameObject* g = liveOwner(*s);
    if (!g) {
      s->dead = true;
      continue;
    }
    double step = s->time == TimeBase::Scaled ? scaled : unscaled;
    if (!s->started) {
      s->waited += step;
      if (s->waited + kEndSlack < s->delay) continue;
      // Time beyond the delay counts towards the first play: with a delay of 0.5 and steps of 0.2,
      // the third pass has waited 0.6 and starts 0.1 in. The floor of 0 covers a start let through
      // by the slack, a hair early.
      step = std::max(0.0, s->waited - s->delay);
      s->started = true;
      if (!guardedCall(*s, "tween start", [&] { s->track->begin(*g); })) {
        s->dead = true;
        continue;
      }
    }
    s->played += step;
    s->due = true;
  }

  // Then values, in creation order (the newest wins), and completions.
  for (std::size_t i = 0; i < n; ++i) {
    TweenState* s = tweens_[i].get();
    if (!s->due || s->dead) continue;   // an earlier callback may have killed it or its owner
    GameObject* g = liveOwner(*s);
    if (!g) {
      s->dead = true;
      continue;
    }
    bool finished = false;
    float k = 0.f;
    // With a duration of 0.5 and 3 plays this holds from 1.5 on. The fraction then comes from
    // endFraction(), not from the clock, so a long frame cannot overshoot the end.
    if (s->plays > 0 && s->played + kEndSlack >= s->duration * s->plays) {
      finished = true;
      k = endFraction(*s);
    } else if (s->duration <= 0) {
      k = easeAt(*s, 1.f);   // endless and zero-length: sits at its end value
    } else {
      // With a duration of 2 and 5 s played, q is 2.5: play 2, halfway through. In PingPong, q =
      // 1.25 is a reversed play and eases at 0.75, so the way back retraces the same values.
      const double q = s->played / s->duration;
      const double play = std::floor(q);
      const float local = static_cast<float>(q - play);
      k = easeAt(*s, reversedPlay(*s, play) ? 1.f - local : local);
    }
    if (!guardedCall(*s, "tween onUpdate", [&] { s->track->apply(*g, k); })) {
      s->dead = true;   // a throwing update would only throw again next frame
      continue;
    }
    if (s->dead || !finished) continue;   // killed from its own update: kill() already did the rest
    // Set before the completion runs, so a kill(true) from inside it does nothing and the handle
    // already reads as not alive.
    s->dead = true;
    if (s->onComplete && liveOwner(*s)) guardedCall(*s, "tween onComplete", [&] { s->onComplete(); });
  }
  inPass_ = false;
  compact();
}

// The removal keeps the remaining order, which the rule that the newest tween is applied last
// depends on.
void TweenSystem::compact() {
  std::erase_if(tweens_, [](const std::shared_ptr<TweenState>& s) { return s->dead || !s->owner.get(); });
}

void TweenSystem::killWhere(const std::function<bool(const GameObject&)>& match, bool complete) {
  // Completions may add or kill tweens: work on a snapshot, and keep each state alive while it runs.
  std::vector<std::shared_ptr<TweenState>> hit;
  for (auto& s : tweens_) {
    if (s->dead) continue;
    // Uses the plain Ref, so tweens of an object already marked for destruction match too;
    // killState() then flags them without landing them.
    if (GameObject* g = s->owner.get(); g && match(*g)) hit.push_back(s);
  }
  for (auto& s : hit) killState(*s, complete);
  // During a pass advance() is walking the list by index, so removal is left to its end.
  if (!inPass_) compact();
}

void TweenSystem::killAll(GameObject& target, bool complete) {
  killWhere([&](const GameObject& g) { return &g == &target; }, complete);
}

// The target is matched by address and the rest through the hierarchy as it stands during the
// call.
void TweenSystem::killAllInChildren(GameObject& target, bool complete) {
  const Transform& root = target.transform();
  killWhere([&](const GameObject& g) { return &g == &target || g.transform().isChildOf(root); }, complete);
}

int TweenSystem::count(const GameObject& target) const {
  int n = 0;
  for (auto& s : tweens_)
    if (!s->dead && liveOwner(*s) == &target) ++n;
  return n;
}

int TweenSystem::count() const {
  int n = 0;
  for (auto& s : tweens_)
    if (!s->dead && liveOwner(*s)) ++n;
  return n;
}

// Returns the existing system if there is one, so a second call adds no second hook and tweens
// never step twice a frame.
TweenSystem& installTweens(Engine& engine) {
  if (TweenSystem* s = TweenSystem::of(engine)) return *s;
  // The hook owns the system, so it goes when the engine clears its hooks on destruction.
  auto sys = std::make_shared<TweenSystem>(engine);
  engine.addHook(Phase::Tweens, [sys] { sys->advance(); });
  return *sys;
}

// ---------------- free functions ----------------

namespace tween {

TweenHandle value(GameObject& owner, float from, float to, float seconds, std::function<void(float)> onUpdate,
                  TweenOptions opts) {
  return valueTween<float>("value", owner, from, to, seconds, std::move(onUpdate), std::move(opts), &mixFloat);
}

TweenHandle vec3Value(GameObject& owner, vec3 from, vec3 to, float seconds, std::function<void(vec3)> onUpdate,
                      TweenOptions opts) {
  return valueTween<vec3>("vec3Value", owner, from, to, seconds, std::move(onUpdate), std::move(opts), &mixVec3);
}

TweenHandle color(GameObject& owner, Color from, Color to, float seconds, std::function<void(Color)> onUpdate,
                  TweenOptions opts) {
  return valueTween<Color>("color", owner, from, to, seconds, std::move(onUpdate), std::move(opts), &mixColor);
}

TweenHandle alpha(GameObject& owner, float from, float to, float seconds, std::function<void(float)> onUpdate,
                  TweenOptions opts) {
  return valueTween<float>("alpha", owner, from, to, seconds, std::move(onUpdate), std::move(opts), &mixAlpha);
}

TweenHandle move(Transform& t, vec3 worldTarget, float seconds, TweenOptions opts) {
  return property(
      "move", t, worldTarget, seconds, std::move(opts), [](Transform& x) { return x.position(); },
      [](Transform& x, vec3 v) { x.setPosition(v); });
}

TweenHandle moveLocal(Transform& t, vec3 localTarget, float seconds, TweenOptions opts) {
  return property(
      "moveLocal", t, localTarget, seconds, std::move(opts), [](Transform& x) { return x.localPosition(); },
      [](Transform& x, vec3 v) { x.setLocalPosition(v); });
}

TweenHandle moveLocalY(Transform& t, float localY, float seconds, TweenOptions opts) {
  return property(
      "moveLocalY", t, localY, seconds, std::move(opts), [](Transform& x) { return x.localPosition().y; },
      [](Transform& x, float y) {
        // Reads the whole position at each write and replaces only y, so x and z can be changed by
        // other code or tweens meanwhile.
        vec3 p = x.localPosition();
        p.y = y;
        x.setLocalPosition(p);
      });
}

// Takes no shortest path: from 350 to 370 it turns 10 degrees forward, while from 350 to 10 it
// turns back through 340.
TweenHandle rotateLocal(Transform& t, vec3 eulerDeg, float seconds, TweenOptions opts) {
  return property(
      "rotateLocal", t, eulerDeg, seconds, std::move(opts), [](Transform& x) { return x.localEulerAngles(); },
      [](Transform& x, vec3 e) { x.setLocalEulerAngles(e); });
}

TweenHandle scale(Transform& t, vec3 localScale, float seconds, TweenOptions opts) {
  return property(
      "scale", t, localScale, seconds, std::move(opts), [](Transform& x) { return x.localScale(); },
      [](Transform& x, vec3 v) { x.setLocalScale(v); });
}

// Uses of() rather than current(), so asking to kill never installs a system.
void killAll(GameObject& target, bool complete) {
  if (Engine* e = Engine::current())
    if (TweenSystem* s = TweenSystem::of(*e)) s->killAll(target, complete);
}

void killAllInChildren(GameObject& target, bool complete) {
  if (Engine* e = Engine::current())
    if (TweenSystem* s = TweenSystem::of(*e)) s->killAllInChildren(target, complete);
}

int count(const GameObject& target) {
  Engine* e = Engine::current();
  TweenSystem* s = e ? TweenSystem::of(*e) : nullptr;
  return s ? s->count(target) : 0;
}

}  // namespace tween

}  // namespace eng
