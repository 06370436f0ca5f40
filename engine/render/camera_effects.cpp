/*
 * Adds noise-driven shake to cameras, picks the virtual camera in charge and carries an object
 * along a smooth path. Shakers and virtual cameras join lists in the shared render state when
 * enabled and leave them when disabled; shakeAll and activeVirtualCamera read those lists, or
 * search for the components when no render state is live. CameraShaker sums its running shakes
 * into one position and one rotation offset per update. SplineDolly keeps a table of cumulative
 * lengths, which its length-based queries bring up to date before they search it.
 */
#include "engine/render/camera_effects.hpp"

#include <algorithm>
#include <atomic>

#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/noise.hpp"
#include "engine/core/time.hpp"
#include "engine/render/internal/state.hpp"

namespace eng {

// ---- ShakePreset ----

void ShakePreset::describe(Fields<ShakePreset>& f) {
  f.field("duration", &ShakePreset::duration).greater(0);
  f.field("positionAmplitude", &ShakePreset::positionAmplitude);
  f.field("rotationAmplitudeDeg", &ShakePreset::rotationAmplitudeDeg);
  f.field("frequency", &ShakePreset::frequency).min(0);
  f.field("fadeIn", &ShakePreset::fadeIn).min(0);
}

// A fade-in longer than the shake would never finish. The fall-off in CameraShaker::update runs at
// the same time, so with fadeIn equal to duration the strength peaks at half time at 0.5 * 0.5, a
// quarter.
void ShakePreset::validate(LoadReport& r) {
  if (fadeIn > duration) {
    r.warning("fadeIn", "longer than the shake; clamped to its duration");
    fadeIn = duration;
  }
}

// ---- CameraShaker ----

void CameraShaker::describe(Fields<CameraShaker>& f) { f.field("strength", &CameraShaker::strength).min(0); }

// The preset is copied, so later edits to the caller's one do not reach a running shake. The
// negated duration test also turns away NaN. Seeds step by 37: the first shake starts its noise at
// 37.37, the second at 74.37.
void CameraShaker::shake(const ShakePreset& preset, float scale) {
  if (!std::isfinite(scale) || scale <= 0 || !(preset.duration > 0)) return;
  Active a;
  a.preset = preset;
  a.scale = scale;
  // Separate noise tracks per shake, so two shakes at once do not move in step.
  a.seed = static_cast<float>((++seedCounter_ * 37u) % 1000u) + 0.37f;
  shakes_.push_back(a);
}

void CameraShaker::stopAll() {
  shakes_.clear();
  posOffset_ = vec3(0.f);
  rotOffset_ = kIdentityQuat;
}

void CameraShaker::update() {
  const float dt = time::dt();
  vec3 pos{0.f}, rot{0.f};
  for (Active& a : shakes_) {
    a.elapsed += dt;
    const ShakePreset& p = a.preset;
    if (a.elapsed >= p.duration) continue;
    // Strength falls in a straight line to 0 at the end, and the fade-in multiplies it. With
    // duration 1 and fadeIn 0.5, at 0.25 s env is 0.75 * 0.5 = 0.375.
    float env = 1.f - a.elapsed / p.duration;
    if (p.fadeIn > 0 && a.elapsed < p.fadeIn) env *= a.elapsed / p.fadeIn;
    const float k = env * a.scale * strength;
    const float x = a.seed + a.elapsed * p.frequency;
    // Fixed shifts along the noise give each axis its own track. Doubling and subtracting 1 below
    // makes a noise value of 0.5 mean no movement.
    vec3 n1{perlin1(x), perlin1(x + 31.7f), perlin1(x + 63.1f)};
    vec3 n2{perlin1(x + 95.3f), perlin1(x + 127.9f), perlin1(x + 159.4f)};
    pos += (n1 * 2.f - 1.f) * p.positionAmplitude * k;
    rot += (n2 * 2.f - 1.f) * p.rotationAmplitudeDeg * k;
  }
  // Erased after the loop, so the vector does not change while it is walked.
  std::erase_if(shakes_, [](const Active& a) { return a.elapsed >= a.preset.duration; });
  posOffset_ = pos;
  rotOffset_ = fromEulerDeg(rot);
}

void CameraShaker::onEnable() { render::detail::enlist(&render::detail::State::shakers, this); }
void CameraShaker::onDisable() {
  // Stopping the shakes also clears the offsets, which would otherwise keep their last values.
  render::detail::delist(&render::detail::State::shakers, this);
  stopAll();
}

void shakeAll(const ShakePreset& preset, float scale) {
  std::vector<CameraShaker*> list;
  if (auto* s = render::detail::live()) list = s->shakers;
  else findAll<CameraShaker>(list);
  for (CameraShaker* c : list)
    if (c->isLive()) c->shake(preset, scale);
}

// ---- VirtualCamera ----

namespace {
std::atomic<std::uint64_t> g_activation{0};
}

void VirtualCamera::describe(Fields<VirtualCamera>& f) {
  f.field("priority", &VirtualCamera::priority);
  f.field("lookAt", &VirtualCamera::lookAt);
  f.field("fovDeg", &VirtualCamera::fovDeg).min(0).max(179);
}

void VirtualCamera::onEnable() {
  // Taken anew at each enable and counted from 1, so a camera switched off and on again wins ties
  // of priority.
  activation_ = ++g_activation;
  render::detail::enlist(&render::detail::State::vcams, this);
}
void VirtualCamera::onDisable() { render::detail::delist(&render::detail::State::vcams, this); }

vec3 VirtualCamera::pose(quat& rotation) const {
  const vec3 p = transform().position();
  rotation = transform().rotation();
  if (Transform* t = lookAt.get()) rotation = lookRotation(t->position() - p, {0, 1, 0}, rotation);
  return p;
}

VirtualCamera* activeVirtualCamera() {
  std::vector<VirtualCamera*> list;
  if (auto* s = render::detail::live()) list = s->vcams;
  else findAll<VirtualCamera>(list);
  VirtualCamera* best = nullptr;
  for (VirtualCamera* v : list) {
    if (!v->isLive()) continue;
    // Priorities 5, 10 and 10 with activations 3, 1 and 2 pick the third camera: priority decides
    // first, the later activation breaks the tie.
    if (!best || v->priority > best->priority ||
        (v->priority == best->priority && v->activationOrder() > best->activationOrder()))
      best = v;
  }
  return best;
}

// ---- SplineDolly ----

namespace {
constexpr int kSamplesPerSegment = 32;
}

void SplineDolly::describe(Fields<SplineDolly>& f) {
  f.field("points", &SplineDolly::points);
  f.field("pathPosition", &SplineDolly::pathPosition).min(0).max(1);
  f.field("faceAlongPath", &SplineDolly::faceAlongPath);
}

// Needs at least two cached points. The curve runs from point `segment` at u = 0 to the next at u
// = 1, shaped by one neighbour on each side. Past the ends the neighbour is mirrored: points at 0
// and 2 give a point at -2 before the first.
vec3 SplineDolly::segmentPoint(int segment, float u) const {
  const auto& p = cachedPoints_;
  const int n = static_cast<int>(p.size());
  auto at = [&](int i) -> vec3 {
    if (i < 0) return 2.f * p[0] - p[1];
    if (i >= n) return 2.f * p[static_cast<std::size_t>(n - 1)] - p[static_cast<std::size_t>(n - 2)];
    return p[static_cast<std::size_t>(i)];
  };
  const vec3 p0 = at(segment - 1), p1 = at(segment), p2 = at(segment + 1), p3 = at(segment + 2);
  const float u2 = u * u, u3 = u2 * u;
  return 0.5f * ((2.f * p1) + (-p0 + p2) * u + (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * u2 +
                 (-p0 + 3.f * p1 - 3.f * p2 + p3) * u3);
}

void SplineDolly::rebuild() const {
  // Compared by value, so direct edits to the public `points` are noticed at the next query.
  if (built_ && cachedPoints_ == points) return;
  cachedPoints_.clear();
  for (const vec3& v : points)
    if (isFinite(v)) cachedPoints_.push_back(v);
  built_ = true;
  table_.clear();
  if (cachedPoints_.size() < 2) return;
  const int segments = static_cast<int>(cachedPoints_.size()) - 1;
  // One entry for the start and 32 per segment: 3 points make 65 entries. The lengths are sums of
  // straight chords, close to the true arc length.
  table_.reserve(static_cast<std::size_t>(segments * kSamplesPerSegment + 1));
  table_.push_back(0.f);
  vec3 prev = cachedPoints_.front();
  float total = 0;
  for (int s = 0; s < segments; ++s)
    for (int k = 1; k <= kSamplesPerSegment; ++k) {
      const vec3 q = segmentPoint(s, static_cast<float>(k) / kSamplesPerSegment);
      total += glm::length(q - prev);
      prev = q;
      table_.push_back(total);
    }
}

float SplineDolly::length() const {
  rebuild();
  return table_.empty() ? 0.f : table_.back();
}

vec3 SplineDolly::evaluate(float t) const {
  rebuild();
  if (cachedPoints_.empty()) return vec3(0.f);
  // The size is tested first because the table is empty for a single point. A total length of 0
  // means that the points coincide.
  if (cachedPoints_.size() == 1 || table_.back() <= 0) return cachedPoints_.front();
  t = clamp01(t);
  const float target = t * table_.back();
  // Finds the first sample at or past the target, then interpolates back. On a straight path of 8
  // with two points, samples lie 0.25 apart; t = 0.3 asks for 2.4, found between samples 9 and 10,
  // so sample is 9.6 and u is 0.3.
  auto it = std::lower_bound(table_.begin(), table_.end(), target);
  std::size_t i = static_cast<std::size_t>(it - table_.begin());
  if (i == 0) return cachedPoints_.front();
  if (i >= table_.size()) i = table_.size() - 1;
  const float a = table_[i - 1], b = table_[i];
  const float frac = b > a ? (target - a) / (b - a) : 0.f;
  const float sample = static_cast<float>(i - 1) + frac;   // in samples from the start
  int segment = static_cast<int>(sample / kSamplesPerSegment);
  // At the very end sample / 32 equals the segment count, one too many; the clamp turns it into
  // the last segment with u = 1.
  const int last = static_cast<int>(cachedPoints_.size()) - 2;
  if (segment > last) segment = last;
  const float u = (sample - static_cast<float>(segment * kSamplesPerSegment)) / kSamplesPerSegment;
  return segmentPoint(segment, std::clamp(u, 0.f, 1.f));
}

vec3 SplineDolly::tangent(float t) const {
  const float h = 1e-3f;
  // Central difference, one-sided at the ends of the path. Paths with no length give the zero
  // vector.
  const float a = std::max(0.f, t - h), b = std::min(1.f, t + h);
  return normalizeOrZero(evaluate(b) - evaluate(a));
}

void SplineDolly::setPathPosition(float t) {
  if (!std::isfinite(t)) return;
  pathPosition = clamp01(t);
  apply();
}

void SplineDolly::apply() {
  if (points.empty()) return;
  // Clamped again because pathPosition is public and can be set without setPathPosition.
  const float t = std::isfinite(pathPosition) ? clamp01(pathPosition) : 0.f;
  transform().setPosition(evaluate(t));
  if (faceAlongPath) {
    const vec3 d = tangent(t);
    transform().setRotation(lookRotation(d, {0, 1, 0}, transform().rotation()));
  }
}

void SplineDolly::lateUpdate() { apply(); }
void SplineDolly::onEnable() { apply(); }

}  // namespace eng
