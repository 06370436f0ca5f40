/*
 * Emits, moves, collides and ages particles on the CPU, and works out the colour, size and world
 * position each one has at its age. simulate drives it: while playing, it turns the emission rate
 * and the sorted bursts into spawn calls, then moves the particles, casts their steps through the
 * shared raycast hook, erases the dead and tells the receivers. play only resets the cycle's
 * counters, so rate and burst emission wait for the next step. collisions_ holds the hits of the
 * latest step alone.
 */
#include "engine/render/particle_system.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/render/internal/state.hpp"
#include "engine/render/material.hpp"

namespace eng {

namespace {
particles::RaycastHook g_raycast = nullptr;
constexpr float kGravity = 9.81f;
}  // namespace

namespace particles {
void setRaycastHook(RaycastHook hook) { g_raycast = hook; }
RaycastHook raycastHook() { return g_raycast; }
}  // namespace particles

void ParticleBurst::describe(Fields<ParticleBurst>& f) {
  f.field("time", &ParticleBurst::time).min(0);
  f.field("count", &ParticleBurst::count).min(0).max(100000);
}

void ParticleSystem::describe(Fields<ParticleSystem>& f) {
  f.field("duration", &ParticleSystem::duration).greater(0);
  f.field("looping", &ParticleSystem::looping);
  f.field("playOnEnable", &ParticleSystem::playOnEnable);
  f.field("lifetime", &ParticleSystem::lifetime).greater(0);
  f.field("lifetimeRandom", &ParticleSystem::lifetimeRandom).min(0);
  f.field("startSpeed", &ParticleSystem::startSpeed);
  f.field("startSpeedRandom", &ParticleSystem::startSpeedRandom).min(0);
  f.field("startSize", &ParticleSystem::startSize).min(0);
  f.field("startColor", &ParticleSystem::startColor);
  f.field("endColor", &ParticleSystem::endColor);
  f.field("endSizeFactor", &ParticleSystem::endSizeFactor).min(0);
  f.field("gravity", &ParticleSystem::gravity);
  f.field("drag", &ParticleSystem::drag).min(0);
  f.field("maxParticles", &ParticleSystem::maxParticles).min(0).max(100000);
  f.field("simulationSpace", &ParticleSystem::simulationSpace);
  f.field("emissionRate", &ParticleSystem::emissionRate).min(0);
  f.field("bursts", &ParticleSystem::bursts);
  f.field("shape", &ParticleSystem::shape);
  f.field("shapeRadius", &ParticleSystem::shapeRadius).min(0);
  f.field("coneAngleDeg", &ParticleSystem::coneAngleDeg).min(0).max(180);
  f.field("collision", &ParticleSystem::collision);
  f.field("collisionMask", &ParticleSystem::collisionMask);
  f.field("bounce", &ParticleSystem::bounce).min(0).max(1);
  f.field("lifeLostOnHit", &ParticleSystem::lifeLostOnHit).min(0).max(1);
  f.field("notifyReceivers", &ParticleSystem::notifyReceivers);
  f.field("material", &ParticleSystem::material);
}

void ParticleSystem::validate(LoadReport&) {
  // simulate walks the bursts with a single forward cursor, so an early burst listed after a later
  // one would fire late. Bursts with equal times keep their order from the data.
  std::stable_sort(bursts.begin(), bursts.end(),
                   [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
}

void ParticleSystem::awake() { rng_.seed(gameObject().id() * 0x9E3779B97F4A7C15ull + 1); }

void ParticleSystem::onEnable() {
  render::detail::enlist(&render::detail::State::particles, this);
  if (playOnEnable) {
    clear();
    // play returns at once while playing_ is set, so the flag is dropped first to make sure the
    // cycle restarts from zero.
    playing_ = false;
    play();
  }
}

void ParticleSystem::onDisable() {
  render::detail::delist(&render::detail::State::particles, this);
  playing_ = false;
}

void ParticleSystem::play() {
  if (playing_) return;
  playing_ = true;
  time_ = 0;
  emitCarry_ = 0;
  nextBurst_ = 0;
}

void ParticleSystem::stop() { playing_ = false; }

void ParticleSystem::clear() {
  particles_.clear();
  collisions_.clear();
}

void ParticleSystem::emit(int count) {
  for (int i = 0; i < count; ++i) spawn(nullptr);
}

void ParticleSystem::emit(const EmitParams& params, int count) {
  for (int i = 0; i < count; ++i) spawn(&params);
}

void ParticleSystem::spawn(const EmitParams* params) {
  // Particles beyond the limit are dropped silently; no older particle makes room for them.
  if (static_cast<int>(particles_.size()) >= maxParticles) return;
  Particle p;
  // The shape gives a local position and direction; +Z is the system's forward.
  vec3 pos{0.f}, dir{0, 0, 1};
  switch (shape) {
    case ParticleShape::Point: break;
    case ParticleShape::Sphere: {
      vec3 v = rng_.insideUnitSphere();
      dir = normalizeOrZero(v);
      if (dir == vec3(0.f)) dir = {0, 1, 0};
      pos = v * shapeRadius;
      break;
    }
    case ParticleShape::Cone: {
      const float angle = glm::radians(std::clamp(coneAngleDeg, 0.f, 180.f));
      // Uniform over the cap of the cone: cos(theta) uniform in [cos(angle), 1].
      const float cosT = 1.f - rng_.value() * (1.f - std::cos(angle));
      const float sinT = std::sqrt(std::max(0.f, 1.f - cosT * cosT));
      const float phi = rng_.range(0.f, 6.2831853f);
      dir = {std::cos(phi) * sinT, std::sin(phi) * sinT, cosT};
      // The square root spreads the points evenly over the disc's area; without it they would
      // crowd the centre. A random value of 0.25 lands at half the radius.
      const float r = shapeRadius * std::sqrt(rng_.value());
      pos = vec3(std::cos(phi), std::sin(phi), 0.f) * r;
      break;
    }
  }
  float speed = startSpeed + (startSpeedRandom > 0 ? rng_.range(-startSpeedRandom, startSpeedRandom) : 0.f);
  vec3 vel = dir * speed;
  if (simulationSpace == SimulationSpace::World) {
    // The position takes the full transform but the velocity only the rotation, so scaling the
    // object does not change particle speed.
    pos = transform().transformPoint(pos);
    vel = transform().rotation() * vel;
  }
  p.position = pos;
  p.velocity = vel;
  p.size = startSize;
  p.startColor = startColor;
  p.lifetime = lifetime + (lifetimeRandom > 0 ? rng_.range(-lifetimeRandom, lifetimeRandom) : 0.f);
  // Overrides come after the conversion above, so a given position or velocity is used as it is,
  // already in simulation space.
  if (params) {
    if (params->position) p.position = *params->position;
    if (params->velocity) p.velocity = *params->velocity;
    if (params->rotation3D) p.rotation = *params->rotation3D;
    if (params->size) p.size = *params->size;
    if (params->lifetime) p.lifetime = *params->lifetime;
    if (params->color) p.startColor = *params->color;
  }
  if (!isFinite(p.position) || !isFinite(p.velocity) || !std::isfinite(p.size) || !std::isfinite(p.lifetime)) {
    log::warnOnce("ParticleSystem.emit.finite", "{0}: emitted a particle with non-finite values; dropped", path());
    return;
  }
  // A large lifetimeRandom can push the lifetime to zero or below: 0.5 minus 1 gives -0.5, which
  // becomes 0.001 here.
  p.lifetime = std::max(p.lifetime, 1e-3f);
  particles_.push_back(p);
}

vec3 ParticleSystem::worldPosition(const Particle& p) const {
  return simulationSpace == SimulationSpace::World ? p.position : transform().transformPoint(p.position);
}

Color ParticleSystem::colorOf(const Particle& p) const {
  const float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.f, 1.f) : 1.f;
  // endColor is a factor, not a target: a start red of 0.5 with an end red of 0.5 finishes at
  // 0.25.
  const Color k = lerp(Color{}, endColor, t);
  return {p.startColor.r * k.r, p.startColor.g * k.g, p.startColor.b * k.b, p.startColor.a * k.a};
}

float ParticleSystem::sizeOf(const Particle& p) const {
  const float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.f, 1.f) : 1.f;
  // A size of 0.1 with a factor of 3 is 0.2 at half life and 0.3 at the end.
  return p.size * lerpUnclamped(1.f, endSizeFactor, t);
}

void ParticleSystem::simulate(float dt) {
  // Cleared before the dt check, so a paused frame does not show the previous step's hits again.
  collisions_.clear();
  if (!(dt > 0) || !std::isfinite(dt)) return;
  if (playing_) {
    time_ += dt;
    if (emissionRate > 0) {
      // The fraction of a particle left over is carried to the next step. At 10 per second and a
      // step of 0.02 s, each step adds 0.2, so about one particle appears every five steps instead
      // of none at all.
      emitCarry_ += emissionRate * dt;
      const int n = static_cast<int>(std::min(emitCarry_, 1e5f));
      emitCarry_ -= static_cast<float>(n);
      emit(n);
    }
    while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= time_) emit(bursts[nextBurst_++].count);
    if (time_ >= duration) {
      if (looping && duration > 0) {
        // The overshoot is kept so that cycles do not drift: with a duration of 5, a time of 5.02
        // becomes 0.02, and a burst at 0 fires in this same step.
        time_ = std::fmod(time_, duration);
        nextBurst_ = 0;
        // Bursts at the start of the next cycle that this step already passed.
        while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= time_) emit(bursts[nextBurst_++].count);
      } else {
        playing_ = false;
      }
    }
  }
  if (particles_.empty()) return;

  vec3 g{0, -kGravity * gravity, 0};
  const bool local = simulationSpace == SimulationSpace::Local;
  if (local) g = transform().inverseTransformDirection(g);
  const auto hook = collision ? g_raycast : nullptr;
  // Drag 2 over 0.1 s keeps 0.8 of the velocity. The floor at 0 makes a long step stop the
  // particle instead of reversing it.
  const float keep = drag > 0 ? std::max(0.f, 1.f - drag * dt) : 1.f;
  for (Particle& p : particles_) {
    p.age += dt;
    if (p.age >= p.lifetime) continue;
    p.velocity = (p.velocity + g * dt) * keep;
    vec3 next = p.position + p.velocity * dt;
    if (hook) {
      const vec3 from = local ? transform().transformPoint(p.position) : p.position;
      const vec3 to = local ? transform().transformPoint(next) : next;
      const vec3 step = to - from;
      const float len = glm::length(step);
      // Too short a step has no usable direction, and dividing by a zero length would give the ray
      // non-finite values.
      if (len > 1e-6f) {
        if (auto hit = hook(from, step / len, len, collisionMask)) {
          ParticleCollision c;
          c.intersection = hit->point;
          c.normal = hit->normal;
          c.velocity = local ? transform().rotation() * p.velocity : p.velocity;
          c.other = Ref<GameObject>(hit->object);
          collisions_.push_back(c);
          const vec3 n = local ? transform().inverseTransformDirection(hit->normal) : hit->normal;
          const float into = glm::dot(p.velocity, n);
          // Only motion into the surface is reflected; sliding motion along it is kept. Falling at
          // 10 onto a floor with bounce 0.3 gives -10 + 1.3 * 10 = 3 upwards. The event above was
          // filled in earlier, so it holds the speed before the bounce.
          if (into < 0) p.velocity -= (1.f + bounce) * into * n;
          // Placed slightly off the surface so that the next step's ray does not start on it.
          const vec3 at = hit->point + hit->normal * 1e-3f;
          next = local ? transform().inverseTransformPoint(at) : at;
          p.age += lifeLostOnHit * p.lifetime;
        }
      }
    }
    p.position = next;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (!collisions_.empty() && notifyReceivers) deliverCollisions();
}

void ParticleSystem::deliverCollisions() {
  // The objects are gathered before any receiver runs, because a receiver may call clear() and
  // empty collisions_. Each object is listed once, however many particles hit it.
  std::vector<GameObject*> others;
  for (const ParticleCollision& c : collisions_) {
    GameObject* o = c.other.get();
    if (o && std::find(others.begin(), others.end(), o) == others.end()) others.push_back(o);
  }
  std::vector<IParticleCollisionReceiver*> receivers;
  gameObject().getComponents(receivers);
  Engine* engine = Engine::current();
  for (GameObject* o : others) {
    for (IParticleCollisionReceiver* r : receivers) {
      auto* comp = dynamic_cast<Component*>(r);
      // Checked again for each call, since an earlier receiver may have turned off this one or the
      // whole system.
      if (!comp || !comp->isLive() || !isLive()) continue;
      Ref<GameObject> keep(o);
      if (engine) engine->guarded(*comp, "onParticleCollision", [&] { if (keep) r->onParticleCollision(*o); });
      else r->onParticleCollision(*o);
    }
  }
}

int ParticleSystem::collisionEvents(GameObject& other, std::vector<ParticleCollision>& out) const {
  out.clear();
  for (const ParticleCollision& c : collisions_)
    if (c.other.get() == &other) out.push_back(c);
  return static_cast<int>(out.size());
}

}  // namespace eng
