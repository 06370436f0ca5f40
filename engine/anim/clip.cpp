/*
 * Turns the data of an animation clip into a form that can be sampled, then samples it. The
 * describe functions bind the serialized fields, and build() works on what they loaded: it imports
 * an external source if there is one, then sorts keys, resolves rotations, drops unusable entries
 * and settles the length. The samplers are read-only and rely on that work, since they search the
 * keys by time and read the rotation value that build() fills in. A clip therefore has to be built
 * before it is sampled.
 */
#include "engine/anim/clip.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/anim/gltf_import.hpp"
#include "engine/anim/hash.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields.hpp"

namespace eng {

void VectorKey::describe(Fields<VectorKey>& f) {
  f.field("time", &VectorKey::time);
  f.field("value", &VectorKey::value);
}

// The value used for sampling is not a field here; build() derives it from the quaternion or the
// Euler angles.
void RotationKey::describe(Fields<RotationKey>& f) {
  f.field("time", &RotationKey::time);
  f.field("euler", &RotationKey::euler);
  f.field("quat", &RotationKey::quaternion);
}

void BoneTrack::describe(Fields<BoneTrack>& f) {
  f.field("bone", &BoneTrack::bone);
  f.field("position", &BoneTrack::position);
  f.field("rotation", &BoneTrack::rotation);
  f.field("scale", &BoneTrack::scale);
}

void ParameterCurve::describe(Fields<ParameterCurve>& f) {
  f.field("parameter", &ParameterCurve::parameter).nonEmpty();
  f.field("curve", &ParameterCurve::curve);
}

void ClipEvent::describe(Fields<ClipEvent>& f) {
  f.field("time", &ClipEvent::time);
  f.field("name", &ClipEvent::name).nonEmpty();
  f.field("intArg", &ClipEvent::intArg);
  f.field("floatArg", &ClipEvent::floatArg);
  f.field("stringArg", &ClipEvent::stringArg);
}

void AnimationClip::describe(Fields<AnimationClip>& f) {
  f.field("name", &AnimationClip::name);
  f.field("length", &AnimationClip::length).min(0);
  f.field("loop", &AnimationClip::loop);
  f.field("tracks", &AnimationClip::tracks);
  f.field("curves", &AnimationClip::curves);
  f.field("events", &AnimationClip::events);
  f.field("source", &AnimationClip::source);
  f.field("animation", &AnimationClip::animation);
  f.field("rootBone", &AnimationClip::rootBone);
}

namespace {

// Stable, so keys that share a time keep their listed order, which decides the values on either
// side of a jump.
template <class K>
void sortKeys(std::vector<K>& keys) {
  std::stable_sort(keys.begin(), keys.end(), [](const K& a, const K& b) { return a.time < b.time; });
}

// Reads only the last key, so the keys must already be sorted.
template <class K>
float lastTime(const std::vector<K>& keys) {
  return keys.empty() ? 0.f : keys.back().time;
}

// Index of the key at or before t (keys sorted, t inside their range).
template <class K>
std::size_t segmentOf(const std::vector<K>& keys, float t) {
  // With keys at 0, 1, 1 and 2 and t = 1, the upper bound is index 3 and the result is 2, the
  // later of the twin keys. A t before the first key would wrap below zero, so callers handle that
  // case first.
  auto hi = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const K& k) { return v < k.time; });
  return static_cast<std::size_t>(hi - keys.begin()) - 1;
}

}  // namespace

// The import comes first so that imported tracks go through the same clean-up as written ones. The
// imported_ flag keeps a repeated build from importing again.
void AnimationClip::build(LoadReport& r) {
  if (!source.empty() && !imported_) {
    imported_ = true;
    if (!tracks.empty()) r.warning("tracks", "a clip with a source takes its tracks from it; these are ignored");
    if (!Assets::isSafeId(source)) {
      r.error("source", "'" + source + "' is not a path under the assets folder");
    } else {
      anim::GltfImportOptions options;
      options.animation = animation;
      options.rootBone = rootBone;
      anim::importGltfAnimation(assets().root() / source, options, *this, r);
    }
  }
  // Zero stands for "not given" and makes the key, curve and event times decide the length further
  // down.
  if (!std::isfinite(length) || length < 0) {
    r.warning("length", "length must be a finite number >= 0; using the key times");
    length = 0;
  }
  std::set<std::string, std::less<>> seen;
  std::vector<BoneTrack> kept;
  kept.reserve(tracks.size());
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    BoneTrack& t = tracks[i];
    const std::string where = "tracks[" + std::to_string(i) + "]";
    // The first track of a bone wins; later ones are dropped with a warning.
    if (!seen.insert(t.bone).second) {
      r.warning(where + ".bone", "bone '" + t.bone + "' already has a track; this one is ignored");
      continue;
    }
    sortKeys(t.position);
    sortKeys(t.scale);
    // Has to precede the loop below, which compares each rotation with its neighbour in time.
    sortKeys(t.rotation);
    for (std::size_t k = 0; k < t.rotation.size(); ++k) {
      RotationKey& key = t.rotation[k];
      const vec4& q = key.quaternion;
      // A quaternion that is not all zeros takes precedence over the Euler angles.
      if (q != vec4(0.f)) {
        // The file order is x, y, z, w, while the constructor takes w first.
        quat v(q.w, q.x, q.y, q.z);
        float len = glm::length(v);
        if (!std::isfinite(len) || len < 1e-6f) {
          r.warning(where + ".rotation[" + std::to_string(k) + "].quat", "not a rotation; using identity");
          key.value = kIdentityQuat;
        } else {
          key.value = v / len;
        }
      } else {
        key.value = fromEulerDeg(key.euler);
      }
      // Neighbouring keys on the same hemisphere, so that interpolation takes the short way round.
      if (k > 0 && glm::dot(t.rotation[k - 1].value, key.value) < 0.f) key.value = -key.value;
    }
    kept.push_back(std::move(t));
  }
  // Dropped duplicates shift the indices, so the root track is looked up only after this.
  tracks = std::move(kept);
  rootTrack_ = -1;
  for (std::size_t i = 0; i < tracks.size(); ++i)
    if (tracks[i].isRoot()) rootTrack_ = static_cast<int>(i);

  std::erase_if(curves, [](const ParameterCurve& c) { return c.parameter.empty(); });
  for (ParameterCurve& c : curves) c.hash = animHash(c.parameter);
  std::erase_if(events, [](const ClipEvent& e) { return e.name.empty(); });
  // Events at the same time keep their listed order.
  std::stable_sort(events.begin(), events.end(), [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });

  // The latest time of any kind wins: a last key at 1.5 s and an event at 2 s give a length of 2
  // s.
  if (length <= 0) {
    float end = 0;
    for (const BoneTrack& t : tracks)
      end = std::max({end, lastTime(t.position), lastTime(t.rotation), lastTime(t.scale)});
    for (const ParameterCurve& c : curves) end = std::max(end, c.curve.lastKeyTime());
    for (const ClipEvent& e : events) end = std::max(end, e.time);
    length = end;
  }
  // Needs the final length. Clamping cannot reverse the order of the sorted events.
  for (std::size_t i = 0; i < events.size(); ++i) {
    ClipEvent& e = events[i];
    if (e.time < 0 || e.time > length) {
      r.warning("events[" + std::to_string(i) + "].time",
                eng::format("event '{0}' at {1} s lies outside the clip (0 to {2} s); clamped", e.name, e.time, length));
      e.time = std::clamp(e.time, 0.f, length);
    }
  }
}

// Falls back to the last part of the asset id, so "hero/run" gives "run"; an id without a slash is
// used whole.
std::string AnimationClip::clipName() const {
  if (!name.empty()) return name;
  const std::string& id = assetId();
  auto slash = id.find_last_of('/');
  return slash == std::string::npos ? id : id.substr(slash + 1);
}

// Holds the first and last values outside the key range, without extrapolating. Between keys at 0
// and 2, t = 0.5 blends a quarter of the way. The negated comparison also sends a NaN time to the
// first key.
vec3 AnimationClip::sampleVector(const std::vector<VectorKey>& keys, float t, vec3 fallback) {
  if (keys.empty()) return fallback;
  if (keys.size() == 1 || !(t > keys.front().time)) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  std::size_t i = segmentOf(keys, t);
  const VectorKey& a = keys[i];
  const VectorKey& b = keys[i + 1];
  float span = b.time - a.time;
  if (!(span > 0.f)) return b.value;
  return glm::mix(a.value, b.value, (t - a.time) / span);
}

// Same range rules as sampleVector, but blends along the arc and normalizes the result to remove
// rounding drift.
quat AnimationClip::sampleRotation(const std::vector<RotationKey>& keys, float t, quat fallback) {
  if (keys.empty()) return fallback;
  if (keys.size() == 1 || !(t > keys.front().time)) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  std::size_t i = segmentOf(keys, t);
  const RotationKey& a = keys[i];
  const RotationKey& b = keys[i + 1];
  float span = b.time - a.time;
  if (!(span > 0.f)) return b.value;
  return glm::normalize(glm::slerp(a.value, b.value, (t - a.time) / span));
}

// Each channel without keys takes its value from base, so a track with only rotation keys leaves
// position and scale as given.
BonePose AnimationClip::sample(const BoneTrack& track, float t, const BonePose& base) const {
  BonePose p;
  p.position = sampleVector(track.position, t, base.position);
  p.rotation = sampleRotation(track.rotation, t, base.rotation);
  p.scale = sampleVector(track.scale, t, base.scale);
  return p;
}

}  // namespace eng
