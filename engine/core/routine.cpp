/*
 * Runs coroutines as routines and tasks from the engine's frame loop. Starting one records its
 * state with the owner and runs the first step at once; from then on a co_await either continues
 * on the spot or stores a wait in the shared CoState and queues it. resumeRoutines and
 * resumeEndOfFrame go through the queues, end coroutines whose owner is gone and resume those that
 * are due. The CoState outlives the coroutine frame, so handles can still read the outcome after
 * resumeState or stopState has destroyed the frame.
 */
#include "engine/core/routine.hpp"

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/object.hpp"

namespace eng {

namespace {
constexpr int kMaxSyncContinuations = 10000;
// Slack in seconds against rounding in summed frame times: an accumulated 0.9999995 already
// satisfies a wait of 1.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

namespace detail {

CoPromise::Object CoPromise::get_return_object() {
  state = std::make_shared<CoState>();
  state->handle = std::coroutine_handle<CoPromise>::from_promise(*this);
  return {state->handle};
}

// Suspending at the end keeps the frame allocated, so resumeState can see completed and destroy it
// through a handle that is still valid.
std::suspend_always CoPromise::final_suspend() noexcept {
  if (state) state->completed = true;
  return {};
}

// The coroutine still goes on to final_suspend after this, so completed is set too. It is stopped,
// set here, that makes an awaiting coroutine receive false.
void CoPromise::unhandled_exception() noexcept {
  std::string what = "unknown exception";
  try {
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  if (state) {
    state->stopped = true;
    Engine::reportException(state->ownerPath, state->isTask ? "task" : "routine", what.c_str());
  }
}

void beginWait(CoState& s, WaitKind kind) {
  s.wait = kind;
  Engine* e = Engine::current();
  if (!e) return;
  s.waitStartFrame = e->frameCount();
  s.waitSequence = e->nextWaitSequence();
}

// The result goes back through await_suspend: true leaves the coroutine suspended, false lets it
// run on without passing through the scheduler. The cap catches loops that never really wait:
// continuation 10001 within one frame is refused. That coroutine is not queued; control returns to
// resumeState, which sees stopRequested and destroys the frame.
bool suspendOrContinue(std::coroutine_handle<CoPromise> h, bool ready) {
  if (!ready) return true;
  CoState& s = *h.promise().state;
  Engine* e = Engine::current();
  std::int64_t f = e ? e->frameCount() : 0;
  if (s.syncFrame != f) {
    s.syncFrame = f;
    s.syncCount = 0;
  }
  if (++s.syncCount > kMaxSyncContinuations) {
    log::error("{0} '{1}' stopped: it continued more than {2} times in one frame", s.isTask ? "Task" : "Routine",
               s.ownerPath, kMaxSyncContinuations);
    s.stopRequested = true;
    s.wait = WaitKind::None;
    return true;   // suspend; the scheduler ends it
  }
  return false;
}

namespace {
std::shared_ptr<CoState> stateOf(std::coroutine_handle<CoPromise> h) { return h.promise().state; }
void enqueue(std::coroutine_handle<CoPromise> h) {
  if (Engine* e = Engine::current()) e->addWaiting(stateOf(h));
}
}  // namespace

bool WaitAwaiter::await_suspend(std::coroutine_handle<CoPromise> h) {
  CoState& s = *h.promise().state;
  Engine* e = Engine::current();
  // Without an engine nothing could resume the coroutine, so it continues instead of suspending.
  if (!e) return false;
  switch (kind) {
    case WaitKind::Frame:
      beginWait(s, WaitKind::Frame);
      // At least one frame ahead: frames(3) awaited in frame 10 gives target 13.
      s.frameTarget = e->frameCount() + std::max<std::int64_t>(1, static_cast<std::int64_t>(amount));
      break;
    case WaitKind::ScaledTime:
    case WaitKind::RealTime:
      // Written as a negation so that NaN also takes this branch. A zero or negative time still
      // gives up the current frame here, unlike the accumulating waits below.
      if (!(amount > 0)) {
        beginWait(s, WaitKind::Frame);
        s.frameTarget = e->frameCount() + 1;
      } else {
        beginWait(s, kind);
        s.timeTarget = (kind == WaitKind::ScaledTime ? e->now() : e->realNow()) + amount;
      }
      break;
    case WaitKind::ScaledAccum:
    case WaitKind::RealAccum:
      if (!(amount > 0)) return suspendOrContinue(h, true);
      beginWait(s, kind);
      // These waits add up frame deltas in resumeRoutines instead of comparing with a clock, so
      // timeTarget holds a duration here, not a point in time.
      s.accum = 0;
      s.timeTarget = amount;
      break;
    case WaitKind::EndOfFrame:
      beginWait(s, WaitKind::EndOfFrame);
      break;
    default:
      return suspendOrContinue(h, true);
  }
  enqueue(h);
  return true;
}

bool PredicateAwaiter::await_suspend(std::coroutine_handle<CoPromise> h) {
  CoState& s = *h.promise().state;
  // This first check runs inside the awaiting coroutine, so an exception from pred surfaces at its
  // co_await. Later checks run in resumeRoutines, which reports the exception and stops the
  // coroutine.
  bool value = pred ? pred() : true;
  bool ready = whileTrue ? !value : value;
  if (ready) return suspendOrContinue(h, true);
  beginWait(s, WaitKind::Predicate);
  s.predicate = std::move(pred);
  s.predicateWhile = whileTrue;
  enqueue(h);
  return true;
}

bool HandleAwaiter::await_suspend(std::coroutine_handle<CoPromise> h) {
  // Kept in the awaiter so that await_resume can read awaitResult, whether it is set just below or
  // later by resumeRoutines.
  self = h.promise().state;
  if (!target || target->finished) {
    self->awaitResult = target && !target->stopped;
    return suspendOrContinue(h, true);
  }
  beginWait(*self, WaitKind::Handle);
  self->awaited = target;
  enqueue(h);
  return true;
}

bool HandleAwaiter::await_resume() const noexcept { return self ? self->awaitResult : false; }

}  // namespace detail

// ---------------- handles and waits ----------------

CoroutineBase& CoroutineBase::operator=(CoroutineBase&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(o.handle_, {});
  }
  return *this;
}

CoroutineBase::~CoroutineBase() {
  if (handle_) handle_.destroy();   // never started
}

void RoutineHandle::stop() {
  if (state_ && !state_->finished)
    if (Engine* e = Engine::current()) e->stopState(state_);
}

// Only sets the flag shared by copies of the token. A suspended task ends when the scheduler next
// looks at it and ownerAlive reads the flag.
void CancelToken::cancel() { *flag_ = true; }

detail::WaitAwaiter nextFrame() { return {detail::WaitKind::Frame, 1}; }
detail::WaitAwaiter frames(int n) { return {detail::WaitKind::Frame, static_cast<double>(std::max(1, n))}; }
detail::WaitAwaiter endOfFrame() { return {detail::WaitKind::EndOfFrame, 0}; }
// An infinite or NaN time becomes 0, which means the next frame for seconds and realSeconds, and
// no suspension for delay and delayReal.
detail::WaitAwaiter seconds(float s) { return {detail::WaitKind::ScaledTime, std::isfinite(s) ? s : 0.0}; }
detail::WaitAwaiter realSeconds(float s) { return {detail::WaitKind::RealTime, std::isfinite(s) ? s : 0.0}; }
detail::WaitAwaiter delay(float s) { return {detail::WaitKind::ScaledAccum, std::isfinite(s) ? s : 0.0}; }
detail::WaitAwaiter delayReal(float s) { return {detail::WaitKind::RealAccum, std::isfinite(s) ? s : 0.0}; }
detail::PredicateAwaiter waitWhile(std::function<bool()> pred) { return {std::move(pred), true}; }
detail::PredicateAwaiter waitUntil(std::function<bool()> pred) { return {std::move(pred), false}; }

namespace {
Task delayedCall(float s, std::function<void()> fn, bool realTime) {
  if (realTime) co_await delayReal(s);
  else co_await delay(s);
  if (fn) fn();
}
}  // namespace

TaskHandle runTask(Task t, GameObject& owner, CancelToken token) {
  Engine* e = Engine::current();
  if (!e) return {};
  return e->startTask(std::move(t), &owner, nullptr, std::move(token));
}

TaskHandle runSceneTask(Task t, CancelToken token) {
  Engine* e = Engine::current();
  if (!e) return {};
  return e->startTask(std::move(t), nullptr, &e->activeScene(), std::move(token));
}

TaskHandle delayCall(GameObject& owner, float s, std::function<void()> fn, bool realTime, CancelToken token) {
  return runTask(delayedCall(s, std::move(fn), realTime), owner, std::move(token));
}

// ---------------- the scheduler (Engine) ----------------

void Engine::addWaiting(std::shared_ptr<detail::CoState> s) {
  if (s->wait == detail::WaitKind::EndOfFrame) endOfFrame_.push_back(std::move(s));
  else waiting_.push_back(std::move(s));
}

RoutineHandle Engine::startRoutine(Component& owner, Routine r) {
  if (!r.valid()) return {};
  if (owner.isMarkedForDestroy() || !owner.gameObject().activeInHierarchy()) {
    log::debug("startRoutine refused: '{0}' is inactive", owner.path());
    return {};   // r's frame is destroyed with it
  }
  auto h = r.release();
  auto s = h.promise().state;
  s->ownerComponent = Ref<Component>(&owner);
  s->ownerPath = owner.path();
  // Drops finished entries at each start, so the list doesn't keep growing on a long-lived owner.
  std::erase_if(owner.routines_, [](const auto& x) { return x->finished; });
  // Listed before the first step runs, because that step may lead to stopRoutines on this owner,
  // which has to find it. The step runs inside this call, so the returned handle can already be
  // done.
  owner.routines_.push_back(s);
  resumeState(s);
  return RoutineHandle(s);
}

TaskHandle Engine::startTask(Task t, GameObject* owner, Scene* scene, CancelToken token) {
  if (!t.valid()) return {};
  if (owner && owner->isMarkedForDestroy()) {
    log::debug("task refused: '{0}' is being destroyed", owner->path());
    return {};
  }
  auto h = t.release();
  auto s = h.promise().state;
  s->isTask = true;
  s->cancelFlag = token.flag();
  if (owner) {
    s->ownerObject = Ref<GameObject>(owner);
    s->ownerPath = owner->path();
    std::erase_if(owner->tasks_, [](const auto& x) { return x->finished; });
    owner->tasks_.push_back(s);
  } else {
    s->sceneOwned = true;
    s->ownerScene = scene ? scene : active_;
    s->ownerPath = s->ownerScene ? "scene " + s->ownerScene->name() : "scene";
    if (s->ownerScene) {
      std::erase_if(s->ownerScene->tasks_, [](const auto& x) { return x->finished; });
      s->ownerScene->tasks_.push_back(s);
    }
  }
  resumeState(s);
  return TaskHandle(s);
}

// Runs one step, up to the next suspension or the end, and frees the frame when nothing is left to
// run.
void Engine::resumeState(const std::shared_ptr<detail::CoState>& s) {
  if (!s->handle || s->finished) return;
  // While this is set, stopState only leaves a request: destroying a coroutine that is executing
  // is undefined behaviour.
  s->running = true;
  s->wait = detail::WaitKind::None;
  s->handle.resume();
  s->running = false;
  if (s->completed || s->stopRequested) {
    // Reaching the end wins over a stop requested during the last step: such a coroutine counts as
    // completed, not stopped.
    if (!s->completed) s->stopped = true;
    s->finished = true;
    // The handle is cleared and finished is set before destroy, so a destructor in the frame that
    // calls stop on this state finds nothing to do.
    auto h = std::exchange(s->handle, {});
    h.destroy();
  }
}

void Engine::stopState(std::shared_ptr<detail::CoState> s) {
  if (!s || s->finished) return;
  if (s->running) {
    s->stopRequested = true;   // finish the current step; never resumed again
    return;
  }
  s->stopped = true;
  s->finished = true;
  if (auto h = std::exchange(s->handle, {})) h.destroy();
}

void Engine::stopRoutines(Component& owner) {
  // The list is moved out first, since destroying frames runs their destructors, and those could
  // reach the owner's list during the loop.
  auto list = std::move(owner.routines_);
  owner.routines_.clear();
  for (auto& s : list) stopState(s);
}

void Engine::stopTasks(std::vector<std::shared_ptr<detail::CoState>>& list) {
  auto copy = std::move(list);
  list.clear();
  for (auto& s : copy) stopState(s);
}

void Engine::stopTasksInSubtree(GameObject& root) {
  std::vector<GameObject*> objs;
  collectSubtree(root, objs);
  for (GameObject* o : objs) stopTasks(o->tasks_);
}

namespace {
// Tasks don't check activeInHierarchy, which is how they outlive deactivation; routines do. A
// scene task without a scene has only its cancel flag to end it.
bool ownerAlive(const detail::CoState& s) {
  if (s.isTask) {
    if (s.cancelFlag && *s.cancelFlag) return false;
    if (s.sceneOwned) return s.ownerScene == nullptr || s.ownerScene->isLoaded();
    GameObject* o = s.ownerObject.get();
    return o && !o->isMarkedForDestroy();
  }
  Component* c = s.ownerComponent.get();
  return c && !c->isMarkedForDestroy() && c->gameObject().activeInHierarchy();
}
}  // namespace

void Engine::resumeRoutines() {
  if (waiting_.empty()) return;
  // Waits that begin during the pass land in the emptied waiting_ and are not examined until the
  // next pass, so the loop works on a fixed batch.
  auto batch = std::move(waiting_);
  waiting_.clear();
  std::vector<std::shared_ptr<detail::CoState>> keep;
  keep.reserve(batch.size());
  for (auto& s : batch) {
    // A coroutine stopped while queued stays in the queue; this is where its entry is dropped.
    if (s->finished || !s->handle) continue;
    if (!ownerAlive(*s)) {
      stopState(s);
      continue;
    }
    bool ready = false;
    switch (s->wait) {
      case detail::WaitKind::Frame: ready = frameCount_ >= s->frameTarget; break;
      case detail::WaitKind::ScaledTime: ready = now_ + kTimeEpsilon >= s->timeTarget; break;
      case detail::WaitKind::RealTime: ready = realNow_ + kTimeEpsilon >= s->timeTarget; break;
      case detail::WaitKind::ScaledAccum:
      case detail::WaitKind::RealAccum:
        // Time counts from the frame after the wait began.
        if (frameCount_ > s->waitStartFrame)
          s->accum += static_cast<double>(s->wait == detail::WaitKind::ScaledAccum ? dt_ : unscaledDt_);
        ready = s->accum + kTimeEpsilon >= s->timeTarget;
        break;
      case detail::WaitKind::Predicate: {
        bool value = true;
        try {
          value = s->predicate ? s->predicate() : true;
        } catch (const std::exception& ex) {
          reportException(s->ownerPath, "wait condition", ex.what());
          stopState(s);
          continue;
        }
        ready = s->predicateWhile ? !value : value;
        // Releases whatever the condition captured before the coroutine runs on.
        if (ready) s->predicate = nullptr;
        break;
      }
      case detail::WaitKind::Handle:
        // If the awaited coroutine ended earlier in this batch, the waiter resumes in the same
        // pass; if it comes later in the batch, the waiter resumes one pass later.
        if (!s->awaited || s->awaited->finished) {
          s->awaitResult = s->awaited && !s->awaited->stopped;
          s->awaited.reset();
          ready = true;
        }
        break;
      default: ready = true; break;
    }
    if (!ready) {
      keep.push_back(s);
      continue;
    }
    resumeState(s);
  }
  // Older waits first, then the ones that began during this pass.
  keep.insert(keep.end(), waiting_.begin(), waiting_.end());
  waiting_ = std::move(keep);
}

void Engine::resumeEndOfFrame() {
  if (endOfFrame_.empty()) return;
  // A coroutine that awaits endOfFrame again while resumed here joins the new list and waits for
  // the next call, so a loop around endOfFrame runs once per call.
  auto batch = std::move(endOfFrame_);
  endOfFrame_.clear();
  for (auto& s : batch) {
    if (s->finished || !s->handle) continue;
    if (!ownerAlive(*s)) {
      stopState(s);
      continue;
    }
    resumeState(s);
  }
}

}  // namespace eng
