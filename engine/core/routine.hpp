#pragma once
// Routines and tasks: C++20 coroutines resumed by the frame driver.
//
// A routine belongs to a component and stops when its object deactivates or is destroyed.
// A task belongs to an object (or a scene) and survives deactivation; it ends with its owner
// or when its CancelToken is cancelled. Coroutine functions take parameters by value and must
// not be lambdas with captures: the captures die before the coroutine frame does.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <memory>
#include <vector>

#include "engine/core/handle.hpp"

namespace eng {

class Component;
class GameObject;
class Scene;

namespace detail {

enum class WaitKind { None, Frame, ScaledTime, RealTime, ScaledAccum, RealAccum, Predicate, Handle, EndOfFrame };

struct CoState;

struct CoPromise {
  std::shared_ptr<CoState> state;
  struct Object;
  Object get_return_object();
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept;
  void return_void() noexcept {}
  void unhandled_exception() noexcept;
};

struct CoPromise::Object {
  std::coroutine_handle<CoPromise> handle;
};

struct CoState {
  std::coroutine_handle<CoPromise> handle;
  bool isTask = false;
  bool running = false;
  bool finished = false;   // ran to its end, or was stopped
  bool stopped = false;    // stopped or cancelled before its end
  bool stopRequested = false;
  bool completed = false;  // reached its end (final suspend)
  std::int64_t waitStartFrame = 0;
  Ref<Component> ownerComponent;
  Ref<GameObject> ownerObject;
  Scene* ownerScene = nullptr;
  bool sceneOwned = false;
  std::shared_ptr<bool> cancelFlag;
  // The current wait.
  WaitKind wait = WaitKind::None;
  std::int64_t frameTarget = 0;
  double timeTarget = 0;
  double accum = 0;
  bool predicateWhile = false;
  std::function<bool()> predicate;
  std::shared_ptr<CoState> awaited;
  bool awaitResult = true;
  std::uint64_t waitSequence = 0;
  // Continuation cap: synchronous continuations in the current frame.
  std::int64_t syncFrame = -1;
  int syncCount = 0;
  std::string ownerPath;
};

// Suspends, or continues at once when `ready`; counts synchronous continuations.
bool suspendOrContinue(std::coroutine_handle<CoPromise> h, bool ready);
void beginWait(CoState& s, WaitKind kind);

}  // namespace detail

class CoroutineBase {
 public:
  using promise_type = detail::CoPromise;
  CoroutineBase(detail::CoPromise::Object o) : handle_(o.handle) {}
  CoroutineBase(CoroutineBase&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  CoroutineBase& operator=(CoroutineBase&& o) noexcept;
  CoroutineBase(const CoroutineBase&) = delete;
  ~CoroutineBase();
  std::coroutine_handle<detail::CoPromise> release() { return std::exchange(handle_, {}); }
  bool valid() const { return static_cast<bool>(handle_); }

 private:
  std::coroutine_handle<detail::CoPromise> handle_;
};

// The return type of a routine: `Routine fade() { co_await seconds(1); }`
class Routine : public CoroutineBase {
 public:
  using CoroutineBase::CoroutineBase;
};
// The return type of a task.
class Task : public CoroutineBase {
 public:
  using CoroutineBase::CoroutineBase;
};

// A handle to a started routine or task. Empty when the start was refused.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<detail::CoState> s) : state_(std::move(s)) {}
  bool valid() const { return static_cast<bool>(state_); }
  explicit operator bool() const { return valid(); }
  bool done() const { return !state_ || state_->finished; }
  bool running() const { return state_ && !state_->finished; }
  bool wasStopped() const { return state_ && state_->stopped; }
  void stop();
  const std::shared_ptr<detail::CoState>& state() const { return state_; }
  bool operator==(const RoutineHandle& o) const { return state_ == o.state_; }

 private:
  std::shared_ptr<detail::CoState> state_;
};
using TaskHandle = RoutineHandle;

// Cancels the tasks that carry it, at their current suspension.
class CancelToken {
 public:
  CancelToken() : flag_(std::make_shared<bool>(false)) {}
  void cancel();
  bool cancelled() const { return *flag_; }
  const std::shared_ptr<bool>& flag() const { return flag_; }

 private:
  std::shared_ptr<bool> flag_;
};

// ---- waits ----
namespace detail {
struct WaitAwaiter {
  WaitKind kind;
  double amount = 0;
  bool await_ready() const noexcept { return false; }
  bool await_suspend(std::coroutine_handle<CoPromise> h);
  void await_resume() const noexcept {}
};
struct PredicateAwaiter {
  std::function<bool()> pred;
  bool whileTrue;
  bool await_ready() const noexcept { return false; }
  bool await_suspend(std::coroutine_handle<CoPromise> h);
  void await_resume() const noexcept {}
};
struct HandleAwaiter {
  std::shared_ptr<CoState> target;
  std::shared_ptr<CoState> self;
  bool await_ready() const noexcept { return false; }
  bool await_suspend(std::coroutine_handle<CoPromise> h);
  bool await_resume() const noexcept;
};
}  // namespace detail

detail::WaitAwaiter nextFrame();
detail::WaitAwaiter frames(int n);          // counts frames whatever the time scale
detail::WaitAwaiter endOfFrame();
detail::WaitAwaiter seconds(float s);       // scaled; s <= 0 resumes next frame
detail::WaitAwaiter realSeconds(float s);   // real time; s <= 0 resumes next frame
detail::PredicateAwaiter waitWhile(std::function<bool()> pred);
detail::PredicateAwaiter waitUntil(std::function<bool()> pred);
// Tasks: delay counts scaled time frame by frame; s <= 0 continues without suspending.
detail::WaitAwaiter delay(float s);
detail::WaitAwaiter delayReal(float s);
// co_await a handle: resumes when that one ends; yields false if it was stopped or cancelled.
inline detail::HandleAwaiter operator co_await(const RoutineHandle& h) { return {h.state(), nullptr}; }

// Tasks owned by an object or by the active scene.
TaskHandle runTask(Task t, GameObject& owner, CancelToken token = {});
TaskHandle runSceneTask(Task t, CancelToken token = {});
// Fire-and-forget: calls fn after `seconds` of scaled (or real) time, unless the owner is gone first.
TaskHandle delayCall(GameObject& owner, float seconds, std::function<void()> fn, bool realTime = false,
                     CancelToken token = {});

}  // namespace eng
