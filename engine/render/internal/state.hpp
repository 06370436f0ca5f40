#pragma once
// The render service's state: settings, and the live components of the engine it is installed in.
// Components enter the lists in onEnable and leave them in onDisable, so the lists hold only live ones.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/render/renderer.hpp"

namespace eng {
class Camera;
class MeshRenderer;
class Light;
class LineRenderer;
class DecalProjector;
class ParticleSystem;
class CameraShaker;
class VirtualCamera;
class RenderSettings;
}

namespace eng::render::detail {

struct OverlayPass {
  int id, order;
  std::function<void(ivec2)> draw;
};

struct State {
  Engine* engine = nullptr;
  std::vector<int> hooks;

  std::vector<Camera*> cameras;
  std::vector<MeshRenderer*> renderers;
  std::vector<Light*> lights;
  std::vector<LineRenderer*> lines;
  std::vector<DecalProjector*> decals;
  std::vector<ParticleSystem*> particles;
  std::vector<CameraShaker*> shakers;
  std::vector<VirtualCamera*> vcams;
  std::uint64_t activationCounter = 0;

  float renderScale = 1.f;
  Upscaling upscaling = Upscaling::Auto;
  int lightBudget = 8;
  DisplayMode display;
  Color ambient{0.25f, 0.25f, 0.28f, 1.f};
  Fog fog;
  bool pictures = false;
  std::vector<renderer::DebugLine> debugLines;
  std::vector<OverlayPass> overlays;
  int nextOverlayId = 1;
  RenderStats stats, building;
};

// The state, made on first use.
State& state();
// The state if it serves the current engine (components only register with that one).
State* live();
void resetState();
// Bumped by every install and shutdown; hooks of older installs do nothing.
std::uint64_t& installGeneration();

template <class T>
void addTo(std::vector<T*>& list, T* item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
template <class T>
void removeFrom(std::vector<T*>& list, T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

// Component registration; each does nothing when the service is not installed in the current engine.
template <class T>
void enlist(std::vector<T*> State::*list, T* item) {
  if (State* s = live()) addTo(s->*list, item);
}
template <class T>
void delist(std::vector<T*> State::*list, T* item) {
  if (State* s = live()) removeFrom(s->*list, item);
}

}  // namespace eng::render::detail
