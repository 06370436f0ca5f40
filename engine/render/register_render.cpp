/*
 * Tells the registry about the render module: the names of its enum values, its asset types and
 * model file loader, its components, and the particle operations that can be called by name. It
 * holds no state; all it does is fill the registry it is given.
 */
#include "engine/core/registry.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/camera_effects.hpp"
#include "engine/render/light.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/skinned_mesh_renderer.hpp"

namespace eng {

void registerRender(Registry& reg) {
  reg.enumType<ClearMode>({{"Skybox", ClearMode::Skybox},
                           {"SolidColor", ClearMode::SolidColor},
                           {"DepthOnly", ClearMode::DepthOnly},
                           {"Nothing", ClearMode::Nothing}});
  reg.enumType<LightType>({{"Directional", LightType::Directional}, {"Point", LightType::Point}, {"Spot", LightType::Spot}});
  reg.enumType<Upscaling>({{"Auto", Upscaling::Auto},
                           {"Linear", Upscaling::Linear},
                           {"Point", Upscaling::Point},
                           {"Fsr1", Upscaling::Fsr1},
                           {"Stp", Upscaling::Stp}});
  reg.enumType<FogMode>({{"Linear", FogMode::Linear},
                         {"Exponential", FogMode::Exponential},
                         {"ExponentialSquared", FogMode::ExponentialSquared}});
  reg.enumType<ParticleShape>({{"Point", ParticleShape::Point}, {"Sphere", ParticleShape::Sphere}, {"Cone", ParticleShape::Cone}});
  reg.enumType<SimulationSpace>({{"Local", SimulationSpace::Local}, {"World", SimulationSpace::World}});

  reg.asset<Material>("Material");
  reg.asset<ShakePreset>("ShakePreset");
  // One loader serves both the text and the binary form of glTF. Ownership is released from the
  // model's own pointer and taken over by a pointer to the Asset base, so a null result stays
  // null.
  reg.mediaLoader({".gltf", ".glb"}, [](const std::filesystem::path& file, LoadReport& report) {
    return std::unique_ptr<Asset>(SkinnedModel::fromFile(file, report).release());
  });

  reg.component<Camera>("eng.Camera");
  reg.component<MeshRenderer>("eng.MeshRenderer");
  reg.component<SkinnedMeshRenderer>("eng.SkinnedMeshRenderer");
  reg.component<Light>("eng.Light");
  reg.component<RenderSettings>("eng.RenderSettings");
  reg.component<LineRenderer>("eng.LineRenderer");
  reg.component<DecalProjector>("eng.DecalProjector");
  reg.component<ParticleSystem>("eng.ParticleSystem");
  reg.component<CameraShaker>("eng.CameraShaker");
  reg.component<VirtualCamera>("eng.VirtualCamera");
  reg.component<SplineDolly>("eng.SplineDolly");
  // Registered as abstract because its callback is pure virtual, so no instance of the interface
  // itself can be created.
  reg.abstractComponent<IParticleCollisionReceiver>("IParticleCollisionReceiver");

  // These three methods have no overloads, so their addresses can be passed as they are. emit has
  // two, and would need a cast to choose one.
  reg.op<ParticleSystem>("Play", &ParticleSystem::play);
  reg.op<ParticleSystem>("Stop", &ParticleSystem::stop);
  reg.op<ParticleSystem>("Clear", &ParticleSystem::clear);
}

}  // namespace eng
