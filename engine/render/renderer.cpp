/*
 * Runs the render service: it owns the shared state and the GPU device, draws each frame, steps
 * the particles and holds the settings that callers change through the renderer functions.
 * installRender fills the component lists and hooks two phases of the engine: particles step in
 * the animation phase, and the render phase then poses the main camera, draws the live cameras by
 * depth, resolves the frame and runs the overlays. Without a device the same path still fires
 * camera events and chooses lights, but draws nothing. State ends at shutdown, while the GPU side
 * stays for the whole program.
 */
#include "engine/render/renderer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/camera_effects.hpp"
#include "engine/render/image.hpp"
#include "engine/render/internal/frame.hpp"
#include "engine/render/internal/gl_device.hpp"
#include "engine/render/internal/offscreen_surface.hpp"
#include "engine/render/internal/state.hpp"
#include "engine/render/light.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"

namespace eng {

namespace render::detail {

namespace {
// Created on first use, and held by pointer so that shutdown can throw the state away and a later
// call can build a new one.
std::unique_ptr<State>& statePtr() {
  static std::unique_ptr<State> s;
  return s;
}

// The GPU side lives for the program: the window's device while one is attached, else the offscreen one
// once a run has asked for pictures.
struct Gpu {
  RenderSurface* surface = nullptr;              // attached window
  std::unique_ptr<OffscreenSurface> offscreen;   // or the hidden one
  std::unique_ptr<GlDevice> device;
  bool offscreenFailed = false;
  // The device's GL objects can only be freed while their context is current, so the surface is
  // made current first and the offscreen one is destroyed last.
  ~Gpu() {
    if (device) {
      if (RenderSurface* s = current()) s->makeCurrent();
      device.reset();
    }
    offscreen.reset();
  }
  RenderSurface* current() const { return surface ? surface : offscreen.get(); }
};
Gpu& gpu() {
  static Gpu g;
  return g;
}
}  // namespace

// Kept outside State so that the count survives resetState; otherwise a hook from before a
// shutdown could match a later install.
std::uint64_t& installGeneration() {
  static std::uint64_t g = 0;
  return g;
}

// Builds a default state when there is none, so settings can be changed before installRender runs.
State& state() {
  auto& s = statePtr();
  if (!s) s = std::make_unique<State>();
  return *s;
}

// Gives null unless the service is installed in the engine that is current now, which keeps the
// phases from touching another engine's components.
State* live() {
  auto& s = statePtr();
  if (!s || !s->engine || s->engine != Engine::current()) return nullptr;
  return s.get();
}

void resetState() { statePtr().reset(); }

GlDevice* device() {
  Gpu& g = gpu();
  if (!g.device) return nullptr;
  // The offscreen device is kept between runs but draws only for runs that asked for pictures.
  if (!g.surface && !state().pictures) return nullptr;
  return g.device.get();
}

namespace {

// Never below 1 in either direction, so a window reporting a size of 0 still gives a usable frame
// size. With no device in use, the configured display resolution stands in.
ivec2 currentScreen() {
  Gpu& g = gpu();
  if (RenderSurface* s = g.current(); s && device()) return glm::max(s->drawableSize(), ivec2(1));
  return glm::max(state().display.resolution, ivec2(1));
}

void sortedCameras(const State& s, std::vector<Camera*>& out) {
  out.clear();
  for (Camera* c : s.cameras)
    if (c->isLive()) out.push_back(c);
  // Lower depths draw first, so a camera at depth 1 draws over one at depth 0. Equal depths fall
  // back to the sequence number, which keeps the order steady between frames.
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
    return a->depth != b->depth ? a->depth < b->depth : a->sequence() < b->sequence();
  });
}

void driveVirtualCamera() {
  VirtualCamera* v = activeVirtualCamera();
  if (!v) return;
  Camera* cam = Camera::main();
  if (!cam) return;
  quat rot;
  const vec3 pos = v->pose(rot);
  cam->transform().setPositionAndRotation(pos, rot);
  // A field of view of 0 or less leaves the main camera's own value alone.
  if (v->fovDeg > 0) cam->fovDeg = v->fovDeg;
}

// The event fires before the lights are chosen, so changes made by a handler count for this
// camera. mustStayLive is false for a render on request, which may use a camera that is switched
// off.
void renderOne(State& s, GlDevice* dev, Camera& cam, bool drawDebug, bool mustStayLive) {
  Camera::beginRendering.raise(cam);
  // A handler may have turned the camera off (or destroyed it).
  if (cam.isMarkedForDestroy() || (mustStayLive && !cam.isLive())) return;
  ++s.building.cameras;
  LightChoice lights;
  chooseLights(s, cam.renderPosition(), lights);
  s.building.lightsShaded += static_cast<int>(lights.local.size());
  if (dev) dev->drawCamera(s, cam, lights, drawDebug, s.building);
}

}  // namespace

// Picks the brightest directional light, the first in the list winning a tie, and the nearest
// point and spot lights up to the budget: with 20 in the scene and a budget of 8, the 12 farthest
// are left out. The negated comparisons also turn away NaN intensities and ranges.
void chooseLights(const State& s, vec3 eye, LightChoice& out) {
  out.directional = nullptr;
  out.local.clear();
  std::vector<std::pair<float, Light*>> near;
  for (Light* l : s.lights) {
    if (!l->isLive() || !(l->intensity > 0)) continue;
    if (l->type == LightType::Directional) {
      if (!out.directional || l->intensity > out.directional->intensity) out.directional = l;
      continue;
    }
    if (!(l->range > 0)) continue;
    near.emplace_back(glm::length(l->transform().position() - eye), l);
  }
  std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const std::size_t n = std::min(near.size(), static_cast<std::size_t>(std::max(s.lightBudget, 0)));
  for (std::size_t i = 0; i < n; ++i) out.local.push_back(near[i].second);
}

void renderPhase() {
  State* sp = live();
  if (!sp) return;
  State& s = *sp;
  // Counts build up here and reach stats only at the end, so a reader during the frame sees the
  // previous frame's complete numbers.
  s.building = {};
  s.building.frame = time::frameCount();
  const double now = time::realNow();
  std::erase_if(s.debugLines, [now](const renderer::DebugLine& l) { return l.until < now; });

  driveVirtualCamera();
  // Skinned renderers take their joints now, after animation, IK and the late frame have posed the bones.
  for (MeshRenderer* r : s.renderers) r->prepareDraw();

  GlDevice* dev = device();
  if (dev) {
    gpu().current()->makeCurrent();
    dev->beginFrame(currentScreen(), s.renderScale);
  }
  std::vector<Camera*> cams;
  sortedCameras(s, cams);
  // Debug drawing is requested for the main camera alone, so the lines do not repeat in every
  // view.
  Camera* debugCam = Camera::main();
  for (Camera* c : cams) {
    if (!c->isLive()) continue;   // turned off by an earlier camera's handler
    renderOne(s, dev, *c, c == debugCam, true);
  }
  if (dev) {
    dev->resolve(s.upscaling, s.renderScale);
    // Works on a copy, because a pass may add or remove passes while it draws; such changes show
    // from the next frame.
    auto passes = s.overlays;
    for (auto& p : passes) {
      // Bound again for each pass, since the one before may have left another target bound. A pass
      // that throws a standard exception is logged and the rest still run.
      dev->bindFrame();
      try {
        p.draw(dev->frameSize());
      } catch (const std::exception& ex) {
        log::error("overlay pass {0}: {1}", p.id, ex.what());
      }
    }
    s.building.gpu = true;
  }
  s.debugLines.erase(std::remove_if(s.debugLines.begin(), s.debugLines.end(),
                                    [now](const renderer::DebugLine& l) { return l.until <= now; }),
                     s.debugLines.end());
  s.stats = s.building;
}

void renderCameraNow(Camera& cam) {
  State* sp = live();
  GlDevice* dev = device();
  if (!sp || !dev) return;
  gpu().current()->makeCurrent();
  dev->beginFrame(currentScreen(), sp->renderScale);
  RenderStats scratch;
  // The frame's counters are set aside and put back afterwards, so this extra render does not show
  // in the stats.
  std::swap(scratch, sp->building);
  renderOne(*sp, dev, cam, false, false);
  dev->resolve(sp->upscaling, sp->renderScale);
  std::swap(scratch, sp->building);
}

void simulateParticles() {
  State* s = live();
  if (!s) return;
  const float dt = time::dt();
  auto list = s->particles;   // a collision handler may enable or disable systems
  for (ParticleSystem* p : list) {
    // The list is searched before the pointer is used: a system that left the list during an
    // earlier step may be gone, and calling isLive on it would read freed memory.
    if (std::find(s->particles.begin(), s->particles.end(), p) == s->particles.end() || !p->isLive()) continue;
    Engine::current()->guarded(*p, "particles", [&] { p->simulate(dt); });
  }
}

}  // namespace render::detail

namespace renderer {

using render::detail::state;

void setRenderScale(float v) {
  // Clamping does not remove NaN, so non-finite values are turned away first and the old scale
  // stays.
  if (!std::isfinite(v)) {
    log::warning("render scale {0} ignored", v);
    return;
  }
  state().renderScale = std::clamp(v, 0.1f, 1.f);
}
float renderScale() { return state().renderScale; }

void setUpscaling(Upscaling u) {
  // The range check relies on Stp being the last enumerator; a mode added after it would be
  // rejected until this line changes.
  if (static_cast<int>(u) < 0 || static_cast<int>(u) > static_cast<int>(Upscaling::Stp)) {
    log::warning("upscaling mode {0} unknown; Auto is used", static_cast<int>(u));
    u = Upscaling::Auto;
  }
  state().upscaling = u;
}
Upscaling upscaling() { return state().upscaling; }
bool isUniversalPipeline() { return true; }

void setLightBudget(int n) { state().lightBudget = std::clamp(n, 0, 16); }
int lightBudget() { return state().lightBudget; }

void setDisplay(const DisplayMode& m) {
  DisplayMode d = m;
  // A bad resolution is replaced by the current one, while the other fields of the request still
  // apply.
  if (d.resolution.x < 1 || d.resolution.y < 1 || d.resolution.x > 16384 || d.resolution.y > 16384) {
    log::warning("display resolution {0}x{1} rejected", d.resolution.x, d.resolution.y);
    d.resolution = state().display.resolution;
  }
  if (d.refreshRate < 0 || d.refreshRate > 1000) d.refreshRate = 0;
  state().display = d;
  auto& g = render::detail::gpu();
  if (g.surface) g.surface->applyDisplay(d);
  else if (g.offscreen) g.offscreen->setSize(d.resolution);
}
DisplayMode display() { return state().display; }

std::vector<DisplayMode> displayModes() {
  auto& g = render::detail::gpu();
  if (g.surface) {
    auto modes = g.surface->displayModes();
    if (!modes.empty()) return modes;
  }
  // With no window, or one that lists no modes, four common sizes are offered, each with the
  // current refresh rate and flags.
  std::vector<DisplayMode> out;
  for (ivec2 r : {ivec2(1280, 720), ivec2(1600, 900), ivec2(1920, 1080), ivec2(2560, 1440)}) {
    DisplayMode m = state().display;
    m.resolution = r;
    out.push_back(m);
  }
  return out;
}

ivec2 screenSize() { return render::detail::currentScreen(); }

void setAmbient(Color c) {
  if (!isFinite(c)) return;
  state().ambient = c;
}
Color ambient() { return state().ambient; }
void setFog(const Fog& f) { state().fog = f; }
Fog fog() { return state().fog; }

void debugLine(vec3 a, vec3 b, Color c, float seconds) {
  if (!isFinite(a) || !isFinite(b)) return;
  // A non-finite time counts as 0, so passing infinity does not make a line that stays for good.
  const float s = std::isfinite(seconds) ? std::max(seconds, 0.f) : 0.f;
  state().debugLines.push_back({a, b, c, time::realNow() + static_cast<double>(s)});
}
const std::vector<DebugLine>& debugLines() { return state().debugLines; }

// An attached window with a device is used as it is; otherwise a hidden surface and its device are
// created once and then reused. The display resolution changes even when this returns false.
bool enablePictures(ivec2 size) {
  auto& g = render::detail::gpu();
  auto& s = state();
  s.display.resolution = glm::max(size, ivec2(1));
  if (g.surface && g.device) {
    s.pictures = true;
    return true;
  }
  if (!g.offscreen) {
    // A failed attempt is remembered, so later calls return at once without trying or warning
    // again.
    if (g.offscreenFailed) return false;
    std::string why;
    g.offscreen = render::detail::OffscreenSurface::create(why);
    if (g.offscreen) {
      g.device = render::detail::GlDevice::create(why);
      // The surface is dropped when its device cannot be made, so the check below covers both
      // failures and why tells which one it was.
      if (!g.device) g.offscreen.reset();
    }
    if (!g.offscreen) {
      g.offscreenFailed = true;
      log::warning("no pictures in this run: {0}", why);
      return false;
    }
  }
  g.offscreen->setSize(s.display.resolution);
  g.offscreen->makeCurrent();
  s.pictures = true;
  return true;
}

// Only the flag changes: the offscreen device is kept, and enabling again reuses it.
void disablePictures() { state().pictures = false; }

bool picturesEnabled() { return state().pictures && render::detail::device(); }
bool hasGpu() { return render::detail::device() != nullptr; }

bool readFrame(IRect rect, std::vector<std::uint8_t>& rgba) {
  auto* dev = render::detail::device();
  if (!dev) {
    rgba.clear();
    return false;
  }
  render::detail::gpu().current()->makeCurrent();
  return dev->readFrame(rect, rgba);
}

bool saveScreenshot(const std::filesystem::path& file) {
  auto* dev = render::detail::device();
  if (!dev) {
    log::warning("screenshot {0}: no frame is drawn in this run", file.string());
    return false;
  }
  Image img;
  const ivec2 size = dev->frameSize();
  if (!readFrame({0, 0, size.x, size.y}, img.rgba)) {
    log::warning("screenshot {0}: the frame could not be read", file.string());
    return false;
  }
  img.width = size.x;
  img.height = size.y;
  // The GPU gives rows from the bottom up, while PNG stores the top row first; without the flip
  // the picture would be upside down.
  flipRows(img);
  std::string why;
  if (!writePng(file, img, why)) {
    log::warning("screenshot: {0}", why);
    return false;
  }
  log::info("screenshot saved to {0}", file.string());
  return true;
}

int addOverlayPass(std::function<void(ivec2)> draw, int order) {
  auto& s = state();
  const int id = s.nextOverlayId++;
  // Goes after the passes of equal order, so these draw in the order they were added: a new 10
  // among 0, 10 and 20 lands just before the 20. Higher orders draw later, on top.
  auto it = std::upper_bound(s.overlays.begin(), s.overlays.end(), order,
                             [](int o, const render::detail::OverlayPass& p) { return o < p.order; });
  s.overlays.insert(it, {id, order, std::move(draw)});
  return id;
}

void removeOverlayPass(int id) {
  std::erase_if(state().overlays, [id](const render::detail::OverlayPass& p) { return p.id == id; });
}

void bindFrame() {
  if (auto* dev = render::detail::device()) dev->bindFrame();
}

void present() {
  auto& g = render::detail::gpu();
  auto* dev = render::detail::device();
  // Offscreen frames have no window to show them and can only be read back.
  if (!dev || !g.surface) return;
  g.surface->makeCurrent();
  dev->blitToScreen(g.surface->drawableSize());
  g.surface->swap();
}

// The surface is not owned, so it must stay valid until another one, or null, is attached.
// Attaching the same one again does nothing if it has a device, but tries anew if creating the
// device failed.
void attachSurface(RenderSurface* surface) {
  auto& g = render::detail::gpu();
  if (surface == g.surface && (g.device || !surface)) return;
  if (g.device) {
    // The old device is freed with its own surface current, and before that surface is released
    // below.
    if (RenderSurface* cur = g.current()) cur->makeCurrent();
    g.device.reset();
  }
  g.offscreen.reset();
  g.surface = surface;
  if (!surface) return;
  surface->makeCurrent();
  std::string why;
  g.device = render::detail::GlDevice::create(why);
  if (!g.device) log::error("the renderer cannot use this window: {0}", why);
}

RenderSurface* surface() { return render::detail::gpu().surface; }

RenderStats stats() { return state().stats; }

}  // namespace renderer

// Each hook carries the generation of its install: after a second install the first hook compares
// 1 with 2 and returns, so particles are not stepped twice per frame.
void installRender(Engine& engine) {
  using namespace render::detail;
  State& s = state();
  // Installing again (or into a new engine) starts the lists afresh; settings carry over until shutdown.
  // Hooks of an earlier install stay in their engine but do nothing (hook ids cannot be trusted: a new
  // engine may sit at the old one's address with the same ids).
  const std::uint64_t generation = ++installGeneration();
  s.hooks.clear();
  s.cameras.clear();
  s.renderers.clear();
  s.lights.clear();
  s.lines.clear();
  s.decals.clear();
  s.particles.clear();
  s.shakers.clear();
  s.vcams.clear();
  s.engine = &engine;
  // Pick up components that went live before the service was installed.
  engine.forEachComponent([&](Component& c) {
    if (!c.isLive()) return;
    // The casts are separate tests, and each also matches derived classes, so a component is added
    // to every list whose type it has.
    if (auto* p = dynamic_cast<Camera*>(&c)) addTo(s.cameras, p);
    if (auto* p = dynamic_cast<MeshRenderer*>(&c)) addTo(s.renderers, p);
    if (auto* p = dynamic_cast<Light*>(&c)) addTo(s.lights, p);
    if (auto* p = dynamic_cast<LineRenderer*>(&c)) addTo(s.lines, p);
    if (auto* p = dynamic_cast<DecalProjector*>(&c)) addTo(s.decals, p);
    if (auto* p = dynamic_cast<ParticleSystem*>(&c)) addTo(s.particles, p);
    if (auto* p = dynamic_cast<CameraShaker*>(&c)) addTo(s.shakers, p);
    if (auto* p = dynamic_cast<VirtualCamera*>(&c)) addTo(s.vcams, p);
  });
  // Particles after the animators of the same phase; rendering before other render hooks (the UI).
  s.hooks.push_back(engine.addHook(Phase::Animation, [generation] {
    if (generation == installGeneration()) simulateParticles();
  }, 100));
  s.hooks.push_back(engine.addHook(Phase::Render, [generation] {
    if (generation == installGeneration()) renderPhase();
  }, 0));
}

void shutdownRender() {
  // Raised before the state goes, so hooks still registered in the engine do nothing from now on.
  // The next call to state() starts from default settings.
  ++render::detail::installGeneration();
  render::detail::resetState();
}

}  // namespace eng
