/*
 * Checks an imported glTF skin, packs it into a model, and poses that model through ordinary
 * transforms. build() refuses data whose arrays do not fit together, so a finished model has
 * matching joints and inverse binds and a skeleton with parents first. A renderer takes its model
 * in validate(), setModel() or awake(), and buildSkeleton() then ties each skeleton node to a
 * transform. updateJoints() turns those transforms into matrices, which skinnedPosition() and
 * localBounds() read, so both are only as fresh as its last call.
 */
#include "engine/render/skinned_mesh_renderer.hpp"

#include <array>

#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/log.hpp"

namespace eng {

// ---- the model ----

std::unique_ptr<SkinnedModel> SkinnedModel::build(anim::GltfSkinnedMesh&& data, LoadReport& report) {
  // These checks run before anything is moved out of data, so a skin refused here leaves it whole.
  const std::size_t jointCount = data.joints.size();
  if (jointCount == 0) {
    report.error("mesh", "the skin has no joints");
    return nullptr;
  }
  if (jointCount > static_cast<std::size_t>(kMaxJoints)) {
    report.error("mesh", eng::format("the skin has {0} joints; one draw takes at most {1}", jointCount, kMaxJoints));
    return nullptr;
  }
  if (data.inverseBinds.size() != jointCount) {
    report.error("mesh", eng::format("{0} inverse bind matrices for {1} joints", data.inverseBinds.size(), jointCount));
    return nullptr;
  }
  for (int node : data.joints)
    if (node < 0 || node >= static_cast<int>(data.nodes.size())) {
      report.error("mesh", eng::format("a joint names node {0} of a skeleton of {1}", node, data.nodes.size()));
      return nullptr;
    }
  // buildSkeleton() looks a parent up in the list it is still filling, so a parent needs a lower
  // index: node 2 may hang on 0 or 1, and a negative parent marks a root.
  for (std::size_t i = 0; i < data.nodes.size(); ++i)
    if (data.nodes[i].parent >= static_cast<int>(i)) {
      report.error("mesh", eng::format("skeleton node '{0}' comes before its parent", data.nodes[i].name));
      return nullptr;
    }
  for (const glm::ivec4& j : data.jointIndices)
    for (int k = 0; k < 4; ++k)
      if (j[k] >= static_cast<int>(jointCount)) {
        report.error("mesh", eng::format("a vertex names joint {0} of a skin with {1}", j[k], jointCount));
        return nullptr;
      }

  auto m = std::make_unique<SkinnedModel>();
  auto mesh = std::make_shared<Mesh>();
  mesh->name = data.name;
  mesh->positions = std::move(data.positions);
  mesh->normals = std::move(data.normals);
  mesh->uvs = std::move(data.uvs);
  mesh->indices = std::move(data.indices);
  mesh->joints = std::move(data.jointIndices);
  mesh->weights = std::move(data.weights);
  for (const auto& p : data.primitives) mesh->submeshes.push_back({p.start, p.count});
  std::string why;
  if (!mesh->finish(why)) {
    report.error("mesh", why);
    return nullptr;
  }
  m->jointBounds.assign(jointCount, Bounds{});
  m->jointMoves.assign(jointCount, 0);
  // Collects for each joint the bind-pose box of its vertices, once per model, so that
  // takeBounds() can later move a few boxes instead of skinning each vertex.
  for (std::size_t v = 0; v < mesh->positions.size(); ++v)
    for (int k = 0; k < 4; ++k) {
      // Written as a negated test so that a NaN weight is passed over as well as zero and negative
      // ones.
      if (!(mesh->weights[v][k] > 0)) continue;
      const auto j = static_cast<std::size_t>(mesh->joints[v][k]);
      Bounds& b = m->jointBounds[j];
      const vec3 p = mesh->positions[v];
      // The first vertex seeds the box, which keeps the default Bounds out of it: vertices at x =
      // 2 and x = 3 give 2..3.
      if (!m->jointMoves[j]) b.min = b.max = p;
      b.min = glm::min(b.min, p);
      b.max = glm::max(b.max, p);
      m->jointMoves[j] = 1;
    }
  m->mesh = std::move(mesh);
  m->nodes = std::move(data.nodes);
  m->joints = std::move(data.joints);
  m->inverseBinds = std::move(data.inverseBinds);
  return m;
}

std::unique_ptr<SkinnedModel> SkinnedModel::fromFile(const std::filesystem::path& file, LoadReport& report) {
  anim::GltfSkinnedMesh data;
  if (!anim::importGltfSkinnedMesh(file, "", data, report)) return nullptr;
  return build(std::move(data), report);
}

// ---- the renderer ----

void SkinnedMeshRenderer::describe(Fields<SkinnedMeshRenderer>& f) {
  f.field("model", &SkinnedMeshRenderer::model);
  f.field("materials", &MeshRenderer::materials);
  f.field("castShadows", &MeshRenderer::castShadows);
}

void SkinnedMeshRenderer::validate(LoadReport& r) {
  takeModel();
  // Only a warning: a renderer without a model is legal, and setModel() can supply one later.
  if (!model_) r.warning("model", "no skinned model; nothing is drawn");
}

// model_ caches what the asset reference yields, and the base class gets a share of the same mesh,
// so the two change together.
void SkinnedMeshRenderer::takeModel() {
  model_ = model.get();
  setMesh(model_ ? std::shared_ptr<const Mesh>(model_->mesh) : nullptr);
}

// Matrices and box belong to the old skeleton and are dropped. Until the next updateJoints(),
// skinnedPosition() returns bind-pose positions. On an object that is not awake yet, awake()
// builds the bones.
void SkinnedMeshRenderer::setModel(const SkinnedModel* m) {
  model = AssetRef<const SkinnedModel>(m);
  model_ = m;
  setMesh(m ? std::shared_ptr<const Mesh>(m->mesh) : nullptr);
  bones_.clear();
  joints_.clear();
  haveBounds_ = false;
  if (isAwake()) buildSkeleton();
}

void SkinnedMeshRenderer::awake() {
  if (model_ != model.get()) takeModel();
  buildSkeleton();
}


// Keeps bones_ parallel to the model's nodes: bones_[i] stands for nodes[i]. An existing transform
// of the right name is reparented and posed rather than duplicated.
void SkinnedMeshRenderer::buildSkeleton() {
  bones_.clear();
  if (!model_) return;
  Engine* engine = Engine::current();
  bones_.reserve(model_->nodes.size());
  for (const anim::GltfNode& node : model_->nodes) {
    Transform* parent = node.parent >= 0 ? bones_[static_cast<std::size_t>(node.parent)].get() : nullptr;
    if (!parent) parent = &transform();
    Transform* t = findBoneBelow(transform(), node.name);
    if (!t) {
      if (!engine) {
        // With no engine to create objects, an empty entry keeps the later indices aligned;
        // children of this node then hang on the renderer itself.
        bones_.emplace_back();
        continue;
      }
      GameObject& g = engine->createObject(node.name, &gameObject().scene());
      g.setLayer(gameObject().layer());
      t = &g.transform();
    }
    if (t->parent() != parent) t->setParent(parent, false);
    t->setLocalPosition(node.pose.position);
    t->setLocalRotation(node.pose.rotation);
    t->setLocalScale(node.pose.scale);
    bones_.emplace_back(t);
  }
}

Transform* SkinnedMeshRenderer::bone(int node) const {
  if (node < 0 || node >= static_cast<int>(bones_.size())) return nullptr;
  return bones_[static_cast<std::size_t>(node)].get();
}

Transform* SkinnedMeshRenderer::findBone(std::string_view name) const {
  if (!model_) return nullptr;
  // The second bound matters before the skeleton is built, when bones_ is still empty.
  for (std::size_t i = 0; i < model_->nodes.size() && i < bones_.size(); ++i)
    if (model_->nodes[i].name == name) return bones_[i].get();
  return nullptr;
}

void SkinnedMeshRenderer::updateJoints() {
  if (!model_) {
    joints_.clear();
    haveBounds_ = false;
    return;
  }
  const std::size_t n = model_->joints.size();
  joints_.resize(n);
  // Read right to left, the product takes a vertex from mesh space to the joint's bind space, to
  // the world, and into renderer space. With a joint bound at x = 1 whose bone now sits at x = 3,
  // a vertex at 1.5 becomes 0.5 and then 3.5. Moving renderer and bones together changes nothing.
  const mat4 toLocal = transform().worldToLocal();
  for (std::size_t j = 0; j < n; ++j) {
    // A bone that is gone (or not made yet) leaves its vertices in the bind pose.
    Transform* b = bone(model_->joints[j]);
    joints_[j] = b ? toLocal * b->localToWorld() * model_->inverseBinds[j] : mat4(1.f);
  }
  // Only a draw that culls asks for the box: headless runs never pay for it.
  boundsStale_ = true;
}

// Wraps the moved boxes of the joints that carry vertices. A skinned vertex is a weighted mean of
// points inside those boxes, so the result covers it when its weights sum to 1, though it may be
// larger than the exact box.
void SkinnedMeshRenderer::takeBounds() const {
  boundsStale_ = false;
  haveBounds_ = false;
  if (!model_) return;
  for (std::size_t j = 0; j < joints_.size() && j < model_->jointMoves.size(); ++j) {
    if (!model_->jointMoves[j]) continue;
    const Bounds& box = model_->jointBounds[j];
    // The bits of c choose the corner: c = 5 takes max x, min y and max z.
    for (int c = 0; c < 8; ++c) {
      const vec3 corner{c & 1 ? box.max.x : box.min.x, c & 2 ? box.max.y : box.min.y, c & 4 ? box.max.z : box.min.z};
      const vec3 p = vec3(joints_[j] * vec4(corner, 1.f));
      if (!haveBounds_) bounds_.min = bounds_.max = p;
      bounds_.min = glm::min(bounds_.min, p);
      bounds_.max = glm::max(bounds_.max, p);
      haveBounds_ = true;
    }
  }
}

// Does on the CPU the weighted sum of joint transforms. With weights 0.75 and 0.25, moving only
// the second joint by 4 shifts the vertex by 1. An index outside the mesh gives the origin.
vec3 SkinnedMeshRenderer::skinnedPosition(int vertex) const {
  const Mesh* m = model_ ? model_->mesh.get() : nullptr;
  if (!m || vertex < 0 || vertex >= static_cast<int>(m->positions.size())) return vec3(0.f);
  const auto v = static_cast<std::size_t>(vertex);
  const vec4 p(m->positions[v], 1.f);
  if (joints_.empty()) return vec3(p);
  vec4 out(0.f);
  for (int k = 0; k < 4; ++k) {
    const float w = m->weights[v][k];
    if (w > 0) out += w * (joints_[static_cast<std::size_t>(m->joints[v][k])] * p);
  }
  return vec3(out);
}

// Refreshes the cached box at most once per updateJoints(). With no matrices, or no joint that
// moves a vertex, the base class's box is used.
Bounds SkinnedMeshRenderer::localBounds() const {
  if (boundsStale_) takeBounds();
  return haveBounds_ ? bounds_ : MeshRenderer::localBounds();
}

}  // namespace eng
