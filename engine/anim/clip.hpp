#pragma once
// Animation clips: keyed local poses of named bones, float curves that drive animator parameters, and
// timed events. A clip is a data asset:
//
//   { "type": "AnimationClip", "fields": {
//       "name": "Fire",                 // optional; defaults to the last segment of the asset id
//       "length": 0.4,                  // seconds; 0 takes the latest key or event time
//       "loop": false,
//       "tracks": [
//         { "bone": "Spine/Arm_R",      // a path under the animator's object, or a bare name searched
//                                       // depth-first; "" is the animator's own object (root motion)
//           "position": [ { "time": 0, "value": [0, 0, 0] }, { "time": 0.4, "value": [0, 0.1, 0] } ],
//           "rotation": [ { "time": 0, "euler": [0, 90, 0] },           // degrees, or
//                         { "time": 0.4, "quat": [0, 0.7071068, 0, 0.7071068] } ],  // x, y, z, w
//           "scale":    [ { "time": 0, "value": [1, 1, 1] } ] } ],
//       "curves": [ { "parameter": "Alpha IK Hand Right", "curve": [ {"time": 0, "value": 1} ] } ],
//       "events": [ { "time": 0.2, "name": "ShowSyringe", "intArg": 1, "floatArg": 0, "stringArg": "" } ] } }
//
// Tracks may instead come from a glTF file, with the clip's own curves and events added to them:
//
//   { "type": "AnimationClip", "fields": { "source": "models/zombie.glb", "animation": "Walk",
//       "rootBone": "Hips", "loop": true, "events": [ { "time": 0.4, "name": "Footstep" } ] } }
//
// `source` is a path under the assets folder; `rootBone` names the node whose motion is root motion.
// Positions and scales interpolate linearly and rotations spherically between keys; values hold flat
// past the first and last key. Root-motion tracks are measured by the animator and never written.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.hpp"
#include "engine/core/curve.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/math.hpp"

namespace eng {

struct VectorKey {
  float time = 0;
  vec3 value{0.f};
  static void describe(Fields<VectorKey>& f);
};

struct RotationKey {
  float time = 0;
  vec3 euler{0.f};            // degrees; used when `quaternion` is left at zero
  vec4 quaternion{0.f};       // x, y, z, w
  quat value = kIdentityQuat; // resolved by AnimationClip::build
  static void describe(Fields<RotationKey>& f);
};

struct BoneTrack {
  std::string bone;
  std::vector<VectorKey> position;
  std::vector<RotationKey> rotation;
  std::vector<VectorKey> scale;
  static void describe(Fields<BoneTrack>& f);
  bool isRoot() const { return bone.empty(); }
};

struct ParameterCurve {
  std::string parameter;
  AnimationCurve curve;
  int hash = 0;   // Animator::hash(parameter), set by build
  static void describe(Fields<ParameterCurve>& f);
};

struct ClipEvent {
  float time = 0;
  std::string name;
  std::int32_t intArg = 0;
  float floatArg = 0;
  std::string stringArg;
  static void describe(Fields<ClipEvent>& f);
};

// A local pose: what a track writes into a bone.
struct BonePose {
  vec3 position{0.f};
  quat rotation = kIdentityQuat;
  vec3 scale{1.f};
};

class AnimationClip : public Asset {
 public:
  std::string name;
  float length = 0;
  bool loop = false;
  std::vector<BoneTrack> tracks;
  std::vector<ParameterCurve> curves;
  std::vector<ClipEvent> events;
  std::string source;       // a .gltf or .glb file under the assets folder; its tracks replace `tracks`
  std::string animation;    // which animation of `source`; empty: the first
  std::string rootBone;     // the node of `source` whose track becomes the root-motion track

  static void describe(Fields<AnimationClip>& f);
  void validate(LoadReport& r) override { build(r); }

  // Sorts keys and events, resolves rotations and hashes, fills in the name and the length. Clips made
  // in code call it once their data is in; calling it again is harmless.
  void build(LoadReport& r);

  std::string clipName() const;   // `name`, or the last segment of the asset id
  // Index of the root-motion track, or -1.
  int rootTrack() const { return rootTrack_; }

  // Samples a track at clip time t (seconds, already wrapped or clamped by the caller). Channels the
  // track does not key keep the values of `base`.
  BonePose sample(const BoneTrack& track, float t, const BonePose& base) const;
  static vec3 sampleVector(const std::vector<VectorKey>& keys, float t, vec3 fallback);
  static quat sampleRotation(const std::vector<RotationKey>& keys, float t, quat fallback);

 private:
  int rootTrack_ = -1;
  bool imported_ = false;
};

}  // namespace eng
