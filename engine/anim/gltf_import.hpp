#pragma once
// Clips from glTF 2.0 files (.gltf or .glb): one animation's node channels become bone tracks, named
// after their nodes, so that animators find them the same way as bones of a JSON clip.
//
// glTF is right-handed and we are left-handed, both with +Y up and +Z forward: positions flip their x,
// rotations their y and z. Meshes and skeletons must be imported with the same flip, so that bones and
// skins agree.
// Linear and step keys come across as they are; cubic-spline keys keep their values (with a warning).
// Morph-target weights are skipped.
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
// The animations of a file, in file order (empty when it cannot be read).
std::vector<std::string> gltfAnimationNames(const std::filesystem::path& file, LoadReport& report);
// False when the engine was built without glTF support.
bool gltfSupported();

}  // namespace eng::anim
