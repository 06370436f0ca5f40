/*
 * Hands work from any thread to the main thread: post() appends under one mutex, and drain() later
 * runs the whole batch in order.
 */
#include "engine/net/main_queue.hpp"

#include <deque>
#include <exception>
#include <mutex>
#include <utility>

#include "engine/core/log.hpp"

namespace eng::net {

namespace {
struct Item {
  Ref<GameObject> owner;
  // Fixed at posting time: it tells an owner that has died since, whose item is skipped, from no
  // owner at all, whose item runs.
  bool owned = false;
  std::function<void()> fn;
};
std::mutex gMutex;
std::deque<Item> gQueue;
}  // namespace

void post(Ref<GameObject> owner, std::function<void()> fn) {
  if (!fn) return;
  Item item{owner, owner.unsafePtr() != nullptr, std::move(fn)};
  std::lock_guard<std::mutex> lock(gMutex);
  gQueue.push_back(std::move(item));
}

std::size_t drain() {
  std::deque<Item> batch;
  {
    // The lock covers only the swap, so a handler can call post() without deadlock; what it posts
    // waits for the next drain().
    std::lock_guard<std::mutex> lock(gMutex);
    batch.swap(gQueue);
  }
  std::size_t ran = 0;
  for (Item& item : batch) {
    if (item.owned) {
      GameObject* g = item.owner.get();
      if (!g || g->isMarkedForDestroy()) continue;   // the requester is gone: nobody to tell
    }
    try {
      item.fn();
    } catch (const std::exception& ex) {
      log::error("Network reply handler threw: {0}", ex.what());
    } catch (...) {
      log::error("Network reply handler threw an unknown exception");
    }
    ++ran;
  }
  return ran;
}

void clearQueue() {
  std::lock_guard<std::mutex> lock(gMutex);
  gQueue.clear();
}

std::size_t queuedCount() {
  std::lock_guard<std::mutex> lock(gMutex);
  return gQueue.size();
}

}  // namespace eng::net
