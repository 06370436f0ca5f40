#pragma once
// The main-thread queue: engine workers (HTTP) post results here, and the input phase of every frame
// delivers them on the main thread. A result posted for an owner runs only while that owner is alive;
// one posted with no owner always runs.
#include <cstddef>
#include <functional>

#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"

namespace eng {
class Engine;
}

namespace eng::net {

// Safe from any thread.
void post(Ref<GameObject> owner, std::function<void()> fn);
// Runs what is queued, in posting order (main thread). Returns how many ran. Called by the input-phase
// hook that installNet adds; tests may call it directly.
std::size_t drain();
// Drops everything queued (shutdown).
void clearQueue();
std::size_t queuedCount();

}  // namespace eng::net
