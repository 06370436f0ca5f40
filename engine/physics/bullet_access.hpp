#pragma once
// The Bullet world behind the current engine, for benchmarks and tools that compare against raw Bullet.
// Game code uses the queries of physics.hpp.
class btDiscreteDynamicsWorld;

namespace eng::physics {
btDiscreteDynamicsWorld* bulletWorld();   // null when physics is not installed
void syncTransforms();                    // push moved transforms into Bullet, as queries do
}  // namespace eng::physics
