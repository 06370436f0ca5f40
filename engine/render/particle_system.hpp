#pragma once
// CPU particles, simulated in the animation phase with scaled time and drawn as camera-facing quads.
//
// With collision on, each particle casts one ray per frame along its step through the hook that the
// physics service provides (particles::setRaycastHook). Hits bounce or kill the particle and are kept as
// this frame's collision events; live IParticleCollisionReceiver components on the system's object then
// hear of each object hit, once per object per frame, and read the events with collisionEvents().
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/assets.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/layers.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/random.hpp"

namespace eng {

template <class T> class Fields;
class Material;

enum class ParticleShape { Point, Sphere, Cone };
enum class SimulationSpace { Local, World };

struct ParticleBurst {
  float time = 0;
  std::int32_t count = 10;
  static void describe(Fields<ParticleBurst>& f);
};

struct Particle {
  vec3 position{0.f};      // in the system's simulation space
  vec3 velocity{0.f};
  vec3 rotation{0.f};      // Euler degrees; z spins the quad on screen
  float size = 0.1f;
  Color startColor;
  float age = 0, lifetime = 1;
};

// Per-particle overrides for emit(); unset members take the system's start values.
struct EmitParams {
  std::optional<vec3> position;      // simulation space
  std::optional<vec3> velocity;
  std::optional<vec3> rotation3D;    // Euler degrees
  std::optional<float> size;
  std::optional<float> lifetime;
  std::optional<Color> color;
};

struct ParticleCollision {
  vec3 intersection{0.f};   // world space
  vec3 normal{0.f, 1.f, 0.f};
  vec3 velocity{0.f};       // of the particle as it hit
  Ref<GameObject> other;
};

struct IParticleCollisionReceiver {
  virtual ~IParticleCollisionReceiver() = default;
  virtual void onParticleCollision(GameObject& other) = 0;
};

class ParticleSystem : public Component {
 public:
  // ---- main ----
  float duration = 5.f;
  bool looping = true;
  bool playOnEnable = true;
  float lifetime = 1.f;
  float lifetimeRandom = 0.f;   // up to this much is added or taken at random
  float startSpeed = 5.f;
  float startSpeedRandom = 0.f;
  float startSize = 0.1f;
  Color startColor;
  Color endColor{1, 1, 1, 0};        // colour over life runs from startColor to this (multiplied)
  float endSizeFactor = 1.f;         // size at the end of life, as a factor of the start size
  float gravity = 0.f;               // multiplier of 9.81 m/s² downwards
  float drag = 0.f;                  // velocity lost per second, as a fraction
  std::int32_t maxParticles = 1000;
  SimulationSpace simulationSpace = SimulationSpace::Local;
  // ---- emission ----
  float emissionRate = 10.f;
  std::vector<ParticleBurst> bursts;
  ParticleShape shape = ParticleShape::Cone;
  float shapeRadius = 0.f;
  float coneAngleDeg = 25.f;
  // ---- collision ----
  bool collision = false;
  LayerMask collisionMask = 0xFFFFFFFFu;
  float bounce = 0.3f;               // fraction of the normal speed kept
  float lifeLostOnHit = 0.f;          // fraction of its lifetime a particle loses on a hit (1 kills it)
  bool notifyReceivers = true;
  // ---- look ----
  AssetRef<const Material> material;

  void play();                       // restarts the cycle when stopped
  void stop();                       // stops emitting; the particles live out their lives
  void clear();                      // removes every particle and this frame's collision events
  void emit(int count);              // at once, with the start values
  void emit(const EmitParams& params, int count = 1);
  bool isPlaying() const { return playing_; }
  bool isAlive() const { return playing_ || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  float time() const { return time_; }
  // A particle's world position (the simulation space applied).
  vec3 worldPosition(const Particle& p) const;
  Color colorOf(const Particle& p) const;
  float sizeOf(const Particle& p) const;

  // This frame's collision events against `other`, written into `out` (cleared first); the count.
  int collisionEvents(GameObject& other, std::vector<ParticleCollision>& out) const;
  const std::vector<ParticleCollision>& allCollisionEvents() const { return collisions_; }

  // One simulation step (the render service calls it in the animation phase).
  void simulate(float dt);

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void validate(LoadReport&) override;
  static void describe(Fields<ParticleSystem>& f);

 private:
  void spawn(const EmitParams* params);
  void deliverCollisions();
  std::vector<Particle> particles_;
  std::vector<ParticleCollision> collisions_;
  float time_ = 0;
  float emitCarry_ = 0;
  bool playing_ = false;
  std::size_t nextBurst_ = 0;
  Rng rng_{0x5eed};
};

struct ParticleRayHit {
  vec3 point{0.f}, normal{0.f, 1.f, 0.f};
  float distance = 0;
  GameObject* object = nullptr;
};
namespace particles {
// The ray the particles cast: origin, unit direction, length, layer mask. The physics service sets it; with
// none set, collision does nothing.
using RaycastHook = std::optional<ParticleRayHit> (*)(vec3 origin, vec3 direction, float distance, LayerMask mask);
void setRaycastHook(RaycastHook hook);
RaycastHook raycastHook();
}  // namespace particles

}  // namespace eng
