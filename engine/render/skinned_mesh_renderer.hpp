#pragma once
// Skinned meshes: a glTF model ("models/arms.gltf") whose vertices follow the bones of its skeleton.
//
//   {"type": "eng.SkinnedMeshRenderer", "fields": {"model": {"asset": "models/arms.gltf"},
//                                                  "materials": [{"asset": "materials/arms_sleeve"}, ...]}}
//
// When the renderer wakes, each skeleton node becomes a child object of the renderer's object, named after
// the node and nested as in the file, in its bind pose. An object of that name already under the renderer
// (written in the scene to hang things on a bone, or to reference it by id) is taken as the bone and moved
// into place. So an animator on the renderer's object or above it finds the bones by name, and inverse
// kinematics moves them like any transform.
//
// Every frame in the render phase, after animation, IK and the motion appliers have moved the bones, the
// renderer takes one joint matrix per joint of the skin (the bone's pose relative to the renderer, times the
// joint's inverse bind matrix). The GPU skins with them in the vertex shader, up to four weights a vertex;
// headless runs compute the same matrices and draw nothing.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/anim/gltf_import.hpp"
#include "engine/core/asset.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/handle.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace eng {

// A skinned mesh and its skeleton, loaded from a .gltf or .glb file.
class SkinnedModel : public Asset {
 public:
  // The joints one draw can take: the size of the vertex shader's joint block.
  static constexpr int kMaxJoints = 64;

  std::shared_ptr<Mesh> mesh;                // with joints and weights
  std::vector<anim::GltfNode> nodes;         // the skeleton, parents first
  std::vector<int> joints;                   // per joint: its node
  std::vector<mat4> inverseBinds;            // per joint
  std::vector<Bounds> jointBounds;           // per joint: bind-pose box of the vertices it moves (empty if none)
  std::vector<char> jointMoves;              // per joint: 1 when some vertex has weight on it

  // Null (with report lines) when the data is not a drawable skin or has more joints than a draw takes.
  static std::unique_ptr<SkinnedModel> build(anim::GltfSkinnedMesh&& data, LoadReport& report);
  static std::unique_ptr<SkinnedModel> fromFile(const std::filesystem::path& file, LoadReport& report);
};

class SkinnedMeshRenderer : public MeshRenderer {
 public:
  AssetRef<const SkinnedModel> model;   // "model"

  // Uses a model made in code; the bones are made (or found) at once when the object is awake.
  void setModel(const SkinnedModel* m);
  const SkinnedModel* skinnedModel() const { return model_; }

  // Bone transforms per skeleton node (null for a bone that was destroyed), and the one for a node name.
  int boneCount() const { return static_cast<int>(bones_.size()); }
  Transform* bone(int node) const;
  Transform* findBone(std::string_view name) const;

  // The joint matrices taken in this frame's render phase (renderer space, one per joint of the skin).
  std::span<const mat4> jointMatrices() const override { return joints_; }
  // Takes them now: the render phase calls it; tests and tools may too.
  void updateJoints();
  // A vertex of the mesh as the current joint matrices place it, in the renderer's space.
  vec3 skinnedPosition(int vertex) const;

  void prepareDraw() override { updateJoints(); }
  Bounds localBounds() const override;

  void awake() override;
  void validate(LoadReport&) override;
  static void describe(Fields<SkinnedMeshRenderer>& f);

 private:
  void takeModel();
  void buildSkeleton();
  const SkinnedModel* model_ = nullptr;
  std::vector<Ref<Transform>> bones_;
  void takeBounds() const;
  std::vector<mat4> joints_;
  mutable Bounds bounds_;
  mutable bool haveBounds_ = false;
  mutable bool boundsStale_ = false;   // the joints moved since the box was taken
};

}  // namespace eng
