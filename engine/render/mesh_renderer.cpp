/*
 * Turns a primitive name, inline triangles or a caller's mesh into the one pointer that drawing
 * reads, and picks a material for each submesh. Data is resolved by validate at load, or by the
 * first mesh() call if nothing resolved it earlier; the setMesh overloads replace the result at
 * run time. mesh_ is what is drawn, while owned_ keeps it alive only when the renderer holds a
 * share in it. Bounds are worked out from that same mesh.
 */
#include "engine/render/mesh_renderer.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/render/internal/state.hpp"

namespace eng {

void MeshRenderer::describe(Fields<MeshRenderer>& f) {
  f.field("mesh", &MeshRenderer::meshName);
  f.field("meshData", &MeshRenderer::meshData);
  f.field("materials", &MeshRenderer::materials);
  f.field("castShadows", &MeshRenderer::castShadows);
}

void MeshRenderer::validate(LoadReport& r) { resolveMesh(&r); }

// Inline meshData wins over meshName when both are filled. The flag is set first, so a failed
// build is reported once and not again on each mesh() call. Problems go to the load report when
// there is one, otherwise to the log.
void MeshRenderer::resolveMesh(LoadReport* report) {
  resolved_ = true;
  if (!meshData.empty()) {
    std::string why;
    owned_ = buildMesh(meshData, gameObject().name(), why);
    mesh_ = owned_.get();
    if (!mesh_) {
      if (report) report->error("meshData", why + "; nothing is drawn");
      else log::error("{0}: meshData {1}; nothing is drawn", path(), why);
    }
    return;
  }
  if (meshName.empty()) return;
  mesh_ = Mesh::primitive(meshName);
  owned_.reset();
  if (!mesh_) {
    const std::string msg = eng::format("unknown mesh '{0}' (box, sphere, capsule, cylinder, plane, quad)", meshName);
    if (report) report->error("mesh", msg);
    else log::error("{0}: {1}", path(), msg);
  }
}

const Mesh* MeshRenderer::mesh() const {
  if (!resolved_) const_cast<MeshRenderer*>(this)->resolveMesh(nullptr);
  return mesh_;
}

void MeshRenderer::setMesh(const Mesh* m) {
  resolved_ = true;
  owned_.reset();
  mesh_ = m;
}

void MeshRenderer::setMesh(std::shared_ptr<const Mesh> m) {
  resolved_ = true;
  owned_ = std::move(m);
  mesh_ = owned_.get();
}

bool MeshRenderer::setMesh(std::string_view primitiveName) {
  meshName = std::string(primitiveName);
  meshData = {};
  resolveMesh(nullptr);
  return mesh_ != nullptr;
}

// With two materials, submesh 5 uses index 1 and submesh -1 uses index 0. The empty check must
// come first, since size() - 1 would wrap around on an empty list.
const Material& MeshRenderer::materialFor(int submesh) const {
  if (materials.empty()) return Material::fallback();
  const std::size_t i = std::min(static_cast<std::size_t>(std::max(submesh, 0)), materials.size() - 1);
  const Material* m = materials[i].get();
  return m ? *m : Material::fallback();
}

const Material* MeshRenderer::material(int slot) const {
  if (slot < 0 || static_cast<std::size_t>(slot) >= materials.size()) return nullptr;
  return materials[static_cast<std::size_t>(slot)].get();
}

void MeshRenderer::setMaterial(const Material* m, int slot) {
  if (slot < 0 || slot > 64) {
    log::warnOnce("MeshRenderer.setMaterial.slot", "{0}: material slot {1} is out of range", path(), slot);
    return;
  }
  if (static_cast<std::size_t>(slot) >= materials.size()) materials.resize(static_cast<std::size_t>(slot) + 1);
  materials[static_cast<std::size_t>(slot)] = AssetRef<const Material>(m);
}

void MeshRenderer::setPropertyInt(std::string_view name, int value) {
  for (auto& [n, v] : intOverrides_)
    if (n == name) {
      v = value;
      return;
    }
  intOverrides_.emplace_back(std::string(name), value);
}

bool MeshRenderer::hasPropertyInt(std::string_view name) const {
  for (auto& [n, v] : intOverrides_)
    if (n == name) return true;
  return false;
}

int MeshRenderer::propertyInt(std::string_view name, const Material& m, int fallback) const {
  for (auto& [n, v] : intOverrides_)
    if (n == name) return v;
  return m.intProperty(name, fallback);
}

Bounds MeshRenderer::localBounds() const {
  const Mesh* m = mesh();
  return m ? m->bounds() : Bounds{};
}

Bounds MeshRenderer::worldBounds() const {
  // Without a mesh the box shrinks to a point at the object's position.
  if (!mesh()) {
    const vec3 p = transform().position();
    return {p, p};
  }
  const Bounds local = localBounds();
  const mat4 world = transform().localToWorld();
  const vec3 c = vec3(world * vec4(local.center(), 1.f));
  const vec3 e = local.extents();
  const mat3 a = glm::mat3(world);
  vec3 ext{0.f};
  // Taking absolute values sums the farthest reach of the rotated box along each world axis. Half
  // sizes of 1 turned 45 degrees about Y give 0.707 + 0 + 0.707 = 1.414 on world X.
  for (int i = 0; i < 3; ++i) ext[i] = std::abs(a[0][i]) * e.x + std::abs(a[1][i]) * e.y + std::abs(a[2][i]) * e.z;
  return {c - ext, c + ext};
}

void MeshRenderer::onEnable() { render::detail::enlist(&render::detail::State::renderers, this); }
void MeshRenderer::onDisable() { render::detail::delist(&render::detail::State::renderers, this); }

}  // namespace eng
