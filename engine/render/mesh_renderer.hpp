#pragma once
// Draws a mesh with one material per submesh. The mesh is a built-in primitive named in data
// ("mesh": "box") or a triangle mesh written inline ("meshData", see mesh.hpp).
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/assets.hpp"
#include "engine/core/object.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

namespace eng {

template <class T> class Fields;

class MeshRenderer : public Component {
 public:
  std::string meshName;                         // "mesh" in data: a primitive name
  MeshData meshData;                            // "meshData": an inline mesh, used when set
  std::vector<AssetRef<const Material>> materials;   // one per submesh; the last one covers the rest
  bool castShadows = true;

  const Mesh* mesh() const;
  void setMesh(const Mesh* mesh);               // shared: primitives and meshes that outlive the renderer
  void setMesh(std::shared_ptr<const Mesh> mesh);
  bool setMesh(std::string_view primitiveName);   // false (and no mesh) for an unknown name

  int materialCount() const { return static_cast<int>(materials.size()); }
  // The material drawn for a submesh: its slot, the last slot, or the fallback material.
  const Material& materialFor(int submesh) const;
  const Material* material(int slot = 0) const;
  void setMaterial(const Material* m, int slot = 0);   // grows the list as needed

  // Per-renderer overrides of material int properties (the wall-buy outline's "_Index").
  void setPropertyInt(std::string_view name, int value);
  int propertyInt(std::string_view name, const Material& m, int fallback = 0) const;
  bool hasPropertyInt(std::string_view name) const;

  // World bounds of the drawn mesh (an axis-aligned box around the transformed bounds).
  Bounds worldBounds() const;

  // Skinned renderers (skinned_mesh_renderer.hpp): the joint matrices the GPU skins with (empty draws the
  // mesh as it is), taken in prepareDraw, which the render phase calls once a frame before any camera draws.
  virtual std::span<const mat4> jointMatrices() const { return {}; }
  virtual void prepareDraw() {}
  // The drawn mesh's box in the renderer's space (for a skinned one, as the joints pose it).
  virtual Bounds localBounds() const;

  void onEnable() override;
  void onDisable() override;
  void validate(LoadReport&) override;
  static void describe(Fields<MeshRenderer>& f);

 private:
  void resolveMesh(LoadReport* report);
  const Mesh* mesh_ = nullptr;
  std::shared_ptr<const Mesh> owned_;
  bool resolved_ = false;
  std::vector<std::pair<std::string, int>> intOverrides_;
};

}  // namespace eng
