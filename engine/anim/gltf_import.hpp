#pragma once
// Clips from glTF 2.0 files (.gltf or .glb): one animation's node channels become bone tracks, named
// after their nodes, so that animators find them the same way as bones of a JSON clip.
//
// glTF is right-handed and we are left-handed, both with +Y up and +Z forward: positions flip their x,
// rotations their y and z. Skinned meshes and their skeletons are imported with the same flip (and their
// triangles turned round, since a mirror turns the winding), so that bones and skins agree.
// Linear and step keys come across as they are; cubic-spline keys keep their values (with a warning).
// Morph-target weights are skipped.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/anim/clip.hpp"

namespace eng {
class LoadReport;
}

namespace eng::anim {

struct GltfImportOptions {
  std::string animation;   // by name; empty: the first animation of the file
  std::string rootBone;    // this node's track becomes the root-motion track; empty: none
};

// Replaces `out.tracks` with the animation's; AnimationClip::build then takes the length from the keys
// unless one is given. False with a report line when the file or the animation cannot be read, leaving
// `out` unchanged.
bool importGltfAnimation(const std::filesystem::path& file, const GltfImportOptions& options, AnimationClip& out,
                         LoadReport& report);
// A skeleton node: a joint of the skin or an ancestor of one, with its local pose.
struct GltfNode {
  std::string name;
  int parent = -1;   // index into GltfSkinnedMesh::nodes, always before this node; -1 at the top
  BonePose pose;
};

// The first skinned mesh of a file, or the one whose node or mesh has the given name. Its primitives follow
// one another as ranges of `indices`; each vertex keeps up to four joint weights (as read, not normalised).
struct GltfSkinnedMesh {
  std::string name;
  std::vector<GltfNode> nodes;          // parents before children
  std::vector<int> joints;              // per joint of the skin: its node
  std::vector<mat4> inverseBinds;       // per joint
  std::vector<vec3> positions, normals; // normals empty when the file has none
  std::vector<vec2> uvs;                // empty when the file has none
  std::vector<glm::ivec4> jointIndices; // per vertex: joints of the skin
  std::vector<vec4> weights;            // per vertex
  std::vector<std::uint32_t> indices;
  struct Range {
    int start = 0, count = 0;
  };
  std::vector<Range> primitives;
};

// False with a report line when the file has no such skinned mesh or its data does not fit together.
bool importGltfSkinnedMesh(const std::filesystem::path& file, const std::string& mesh, GltfSkinnedMesh& out,
                           LoadReport& report);

// The animations of a file, in file order (empty when it cannot be read).
std::vector<std::string> gltfAnimationNames(const std::filesystem::path& file, LoadReport& report);
// False when the engine was built without glTF support.
bool gltfSupported();

}  // namespace eng::anim
