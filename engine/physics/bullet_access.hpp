#pragma once
// The Bullet world behind the current engine, for benchmarks and tools that compare against raw Bullet.
// Game code uses the queries of physics.hpp.
class btDiscreteDynamicsWorld;
class btCollisionObject;

namespace eng {
class Collider;
}

namespace eng::physics {
btDiscreteDynamicsWorld* bulletWorld();   // null when physics is not installed
void syncTransforms();                    // push moved transforms into Bullet, as queries do
// The collider a Bullet object stands for (a body's shaping collider for a body), or null for objects the
// engine did not make.
Collider* colliderOf(const btCollisionObject* object);
}  // namespace eng::physics
