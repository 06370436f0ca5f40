#pragma once
// The object pool: effects, trails, pickups, zombies and HUD rows are spawned and recycled here.
// Spawn sets the pose before the instance is enabled; a timed despawn carries the spawn generation it
// was made for, so it never removes a later life of the instance.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/object.hpp"

namespace eng {

class Engine;
class Template;

namespace pool {

GameObject& spawn(const Template& t, vec3 pos, quat rot, Transform* parent = nullptr);
GameObject& spawnTimed(const Template& t, vec3 pos, quat rot, float lifetime, Transform* parent = nullptr);
// Made by the pool: deactivate and keep it; otherwise destroy it.
void despawn(GameObject& g);
bool isPooled(const GameObject& g);
bool isLive(const GameObject& g);                  // spawned and not despawned since
std::uint32_t spawnGeneration(const GameObject& g);   // +1 per spawn; 0 for objects the pool never made
void prewarm(const Template& t, int count);

struct Stats {
  int live = 0;
  int kept = 0;
};
Stats stats(const Template& t);

// Services reset what they own on every spawn (rigid bodies, animators, audio, particles).
void addResetHook(std::string name, std::function<void(GameObject&)> hook);   // one per name

}  // namespace pool

void installPool(Engine&);
void shutdownPool();

}  // namespace eng
