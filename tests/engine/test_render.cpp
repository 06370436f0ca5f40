// Rendering: components as data in headless runs, camera events, and real frames through the offscreen
// GLES context (pixels, render scale, decals, the first-person layer, screenshots).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/registry.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/camera_effects.hpp"
#include "engine/render/image.hpp"
#include "engine/render/light.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/testing/test_world.hpp"

using namespace eng;

namespace {

class RenderTest : public ::testing::Test {
 protected:
  RenderTest() {
    registerRender(world.registry());
    installRender(world.engine());
  }
  // The destructor body runs before the members are destroyed, so the renderer is shut down while
  // world still exists.
  ~RenderTest() override { shutdownRender(); }

  Camera& camera(const char* name, vec3 pos, int depth = 0) {
    GameObject& g = createObject(name);
    g.transform().setPosition(pos);
    Camera& c = g.addComponent<Camera>();
    c.depth = depth;
    return c;
  }

  eng::testing::TestWorld world;
};

// Reads JSON fields into a component the way scene files do, then runs its validate.
template <class T>
LoadReport readFields(T& target, const char* json) {
  LoadReport report("inline");
  ReadContext ctx(report);
  FieldSet::of<T>().read(&target, nlohmann::json::parse(json), ctx);
  // validate runs after the read because it judges the values that were just filled in, and it
  // adds its problems to the same report.
  target.validate(report);
  return report;
}

// ---------------- headless: data and events ----------------

std::vector<std::string> g_order;
// The handlers are free functions, so the same address can be passed to subscribe and later to
// unsubscribe; the names go to a global list that both can reach.
void recordCamera(Camera& c) { g_order.push_back(c.gameObject().name()); }
void disableLate(Camera& c) {
  recordCamera(c);
  // Runs while "a", at depth 0, is being handled; "late" sits at depth 3, so its turn has not come
  // yet.
  if (c.gameObject().name() == "a") findObject("late")->getComponent<Camera>()->setEnabled(false);
}

TEST_F(RenderTest, CameraEventsFirePerLiveCameraInDepthOrder) {
  camera("front", {0, 0, 0}, 5);
  camera("back", {0, 0, 0}, -1);
  camera("a", {0, 0, 0}, 0);
  camera("b", {0, 0, 0}, 0);   // same depth: creation order
  camera("off", {0, 0, 0}, 1).setEnabled(false);
  // The camera component itself stays enabled; its object is inactive, which must also keep it
  // out.
  GameObject& hidden = createObject("hidden");
  hidden.addComponent<Camera>();
  hidden.setActive(false);
  camera("late", {0, 0, 0}, 3);

  g_order.clear();
  Camera::beginRendering.subscribe(&recordCamera);
  world.step();
  EXPECT_EQ(g_order, (std::vector<std::string>{"back", "a", "b", "late", "front"}));
  // Seven cameras exist, but "off" and "hidden" do not count.
  EXPECT_EQ(renderer::stats().cameras, 5);
  EXPECT_FALSE(renderer::stats().gpu);
  Camera::beginRendering.unsubscribe(&recordCamera);

  // A handler that turns a later camera off keeps that camera out of the same frame.
  g_order.clear();
  Camera::beginRendering.subscribe(&disableLate);
  world.step();
  EXPECT_EQ(g_order, (std::vector<std::string>{"back", "a", "b", "front"}));
  Camera::beginRendering.unsubscribe(&disableLate);
  // The event is static and outlives this test's world, so a handler left behind would fire in
  // later tests.
  EXPECT_EQ(Camera::beginRendering.count(), 0u);
}

TEST_F(RenderTest, HeadlessKeepsComponentsAsDataAndReadsNoPixels) {
  Camera& cam = camera("cam", {0, 0, -5});
  GameObject& box = createObject("box");
  auto& mr = box.addComponent<MeshRenderer>();
  EXPECT_TRUE(mr.setMesh("box"));
  mr.setPropertyInt("_Index", 3);
  Material mat;
  mat.setIntProperty("_Index", 1);
  // The renderer's own value wins over the material's: 3 against 1. A renderer without an override
  // passes on the material's value.
  EXPECT_EQ(mr.propertyInt("_Index", mat), 3);
  EXPECT_EQ(MeshRenderer().propertyInt("_Index", mat), 1);
  // Addresses are compared: an empty slot yields the one shared fallback material, not a copy.
  EXPECT_EQ(&mr.materialFor(0), &Material::fallback());
  auto& line = box.addComponent<LineRenderer>();
  line.setPositionCount(2);
  line.setPosition(1, {0, 0, 4});
  line.setPosition(5, {1, 1, 1});   // out of range: ignored
  world.step();

  EXPECT_EQ(mr.mesh()->triangleCount(), 12);
  EXPECT_EQ(line.worldPosition(1), vec3(0, 0, 4));
  // Filled beforehand so that the test can see a failed read empty the buffer.
  std::vector<std::uint8_t> px{1, 2, 3};
  EXPECT_FALSE(cam.readPixels({0, 0, 8, 8}, px));
  EXPECT_TRUE(px.empty());
  EXPECT_FALSE(renderer::saveScreenshot(std::filesystem::temp_directory_path() / "holdout_never.png"));
  EXPECT_EQ(renderer::screenSize(), ivec2(1280, 720));
  int overlays = 0;
  renderer::addOverlayPass([&](ivec2) { ++overlays; });
  world.step();
  EXPECT_EQ(overlays, 0);   // nothing to draw on headless
  // The scale is held within 0.1 to 1, so 7 becomes 1 and 0.01 becomes 0.1.
  renderer::setRenderScale(7.f);
  EXPECT_EQ(renderer::renderScale(), 1.f);
  renderer::setRenderScale(0.01f);
  EXPECT_EQ(renderer::renderScale(), 0.1f);
}

TEST_F(RenderTest, SceneFilesNameTheRenderComponents) {
  LoadReport report("render_scene.json");
  // The scene uses names where the code has enums, layers or meshes, lists bursts out of order and
  // points one object's lookAt at another by id; the checks below follow these through the loader.
  Scene* scene = scenes::loadFromJson(nlohmann::json::parse(R"({"format": 1, "name": "Look", "objects": [
      {"id": "cam", "name": "Cam", "components": [
        {"type": "eng.Camera", "fields": {"fovDeg": 75, "clear": "SolidColor", "background": "#203040",
                                          "cullingMask": ["Default", "Player"], "depth": 2}},
        {"type": "eng.CameraShaker", "fields": {"strength": 0.5}}]},
      {"id": "sun", "name": "Sun", "components": [
        {"type": "eng.Light", "fields": {"type": "Spot", "intensity": 2, "range": 12, "spotAngleDeg": 40}}]},
      {"id": "crate", "name": "Crate", "components": [
        {"type": "eng.MeshRenderer", "fields": {"mesh": "cylinder", "castShadows": false}},
        {"type": "eng.ParticleSystem", "fields": {"shape": "Sphere", "simulationSpace": "World",
                                                  "bursts": [{"time": 0.5, "count": 3}, {"time": 0, "count": 2}]}},
        {"type": "eng.LineRenderer", "fields": {"positions": [[0, 0, 0], [0, 1, 0]], "useWorldSpace": false}},
        {"type": "eng.DecalProjector", "fields": {"size": [2, 2, 0]}}]},
      {"id": "shot", "name": "Shot", "components": [
        {"type": "eng.VirtualCamera", "fields": {"priority": 3, "lookAt": {"object": "crate"}}},
        {"type": "eng.SplineDolly", "fields": {"points": [[0, 0, 0], [0, 0, 10]], "pathPosition": 0.5}}]},
      {"id": "look", "name": "Look", "components": [
        {"type": "eng.RenderSettings", "fields": {"ambient": [0.1, 0.2, 0.3], "fog": {"enabled": true,
                                                  "mode": "ExponentialSquared", "density": 0.05}}}]}]})"),
                                        "Look", report);
  ASSERT_NE(scene, nullptr);
  // The decal's zero depth is the only problem: warned and replaced.
  ASSERT_EQ(report.problems().size(), 1u) << report.problems().front().line();
  EXPECT_NE(report.problems().front().line().find("size"), std::string::npos);

  Camera* cam = findObject("Cam")->getComponent<Camera>();
  EXPECT_EQ(cam->fovDeg, 75.f);
  EXPECT_EQ(cam->clear, ClearMode::SolidColor);
  // Layer names become bits: Default is bit 0 and Player bit 5, so the mask is 1 + 32 = 33.
  EXPECT_EQ(cam->cullingMask, (1u << 0) | (1u << 5));
  EXPECT_EQ(Camera::main(), cam);
  EXPECT_EQ(findObject("Sun")->getComponent<Light>()->type, LightType::Spot);
  GameObject* crate = findObject("Crate");
  EXPECT_EQ(crate->getComponent<MeshRenderer>()->mesh(), Mesh::primitive("cylinder"));
  auto* ps = crate->getComponent<ParticleSystem>();
  EXPECT_EQ(ps->shape, ParticleShape::Sphere);
  EXPECT_EQ(ps->bursts.front().time, 0.f);   // sorted by time
  // The zero depth became 1, while the two valid sizes were kept.
  EXPECT_EQ(crate->getComponent<DecalProjector>()->size, vec3(2, 2, 1));
  // Half of the path from z = 0 to z = 10 is z = 5, and no step has run yet.
  EXPECT_EQ(findObject("Shot")->transform().position(), vec3(0, 0, 5));   // the dolly placed it on enable
  EXPECT_EQ(renderer::fog().mode, FogMode::ExponentialSquared);
  EXPECT_EQ(renderer::ambient(), (Color{0.1f, 0.2f, 0.3f, 1.f}));
  world.step();
  // The virtual camera sits on the dolly's object, so one step carries the dolly's position
  // through it to the main camera.
  EXPECT_EQ(activeVirtualCamera(), findObject("Shot")->getComponent<VirtualCamera>());
  EXPECT_EQ(cam->transform().position(), vec3(0, 0, 5));
}

TEST_F(RenderTest, MeshFieldsFromDataValidateInlineMeshes) {
  struct Case {
    const char* json;
    // -2 stands for a mesh whose triangle count is not checked; a positive number must match
    // exactly.
    int triangles;   // -1: no mesh
    bool error;
  };
  // The failing cases are an unknown name, index 7 with three vertices, two indices that make no
  // whole triangle, and a submesh of 6 indices over a list of 3. The inline mesh that loads has 6
  // indices in two submeshes, hence 2 triangles.
  const Case cases[] = {
      {R"({"mesh": "capsule"})", -2, false},
      {R"({"mesh": "teapot"})", -1, true},
      {R"({"meshData": {"vertices": [[0,0,0],[0,1,0],[1,0,0],[1,1,0]], "indices": [0,1,2, 2,1,3],
          "submeshes": [{"start": 0, "count": 3}, {"start": 3, "count": 3}]}})", 2, false},
      {R"({"meshData": {"vertices": [[0,0,0],[0,1,0],[1,0,0]], "indices": [0,1,7]}})", -1, true},
      {R"({"meshData": {"vertices": [[0,0,0],[0,1,0],[1,0,0]], "indices": [0,1]}})", -1, true},
      {R"({"meshData": {"vertices": [[0,0,0],[0,1,0],[1,0,0]], "indices": [0,1,2],
          "submeshes": [{"start": 0, "count": 6}]}})", -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    GameObject& g = createObject("m");
    auto& mr = g.addComponent<MeshRenderer>();
    LoadReport r = readFields(mr, c.json);
    EXPECT_EQ(r.hasErrors(), c.error) << (r.problems().empty() ? "" : r.problems().front().line());
    if (c.triangles == -1) {
      EXPECT_EQ(mr.mesh(), nullptr);
    } else {
      ASSERT_NE(mr.mesh(), nullptr);
      if (c.triangles > 0) {
        EXPECT_EQ(mr.mesh()->triangleCount(), c.triangles);
      }
    }
  }
  // Normals are made for an inline mesh that has none, facing out of its clockwise front.
  GameObject& g = createObject("tri");
  auto& mr = g.addComponent<MeshRenderer>();
  readFields(mr, R"({"meshData": {"vertices": [[0,0,0],[0,1,0],[1,0,0]], "indices": [0,1,2]}})");
  ASSERT_NE(mr.mesh(), nullptr);
  // Edges (0,1,0) and (1,0,0) have the cross product (0,0,-1), which is the normal expected here.
  EXPECT_NEAR(mr.mesh()->normals[0].z, -1.f, 1e-5f);
  // A mesh without a submesh list counts as one submesh, 0. It has one triangle, so triangle 1
  // lies outside and gives -1.
  EXPECT_EQ(mr.mesh()->submeshOfTriangle(0), 0);
  EXPECT_EQ(mr.mesh()->submeshOfTriangle(1), -1);
}

TEST_F(RenderTest, PrimitivesFaceOutwardAndFitTheirSizes) {
  for (const char* name : {"box", "sphere", "capsule", "cylinder", "plane", "quad"}) {
    SCOPED_TRACE(name);
    const Mesh* m = Mesh::primitive(name);
    ASSERT_NE(m, nullptr);
    EXPECT_GT(m->triangleCount(), 0);
    // Every triangle's winding agrees with its vertex normals (front faces point out).
    for (int t = 0; t < m->triangleCount(); ++t) {
      const auto a = m->indices[static_cast<std::size_t>(t) * 3], b = m->indices[static_cast<std::size_t>(t) * 3 + 1],
                 c = m->indices[static_cast<std::size_t>(t) * 3 + 2];
      const vec3 face = glm::cross(m->positions[b] - m->positions[a], m->positions[c] - m->positions[a]);
      // The normals are summed because those on curved surfaces lean away from the face; a
      // positive dot product asks for the same side. It also rejects triangles with no area, whose
      // cross product is zero.
      ASSERT_GT(glm::dot(face, m->normals[a] + m->normals[b] + m->normals[c]), 0.f) << "triangle " << t;
    }
  }
  EXPECT_EQ(Mesh::primitive("box")->bounds().extents(), vec3(0.5f));
  EXPECT_NEAR(Mesh::primitive("capsule")->bounds().max.y, 1.f, 1e-5f);
  EXPECT_NEAR(Mesh::primitive("sphere")->bounds().max.x, 0.5f, 1e-3f);
  EXPECT_EQ(Mesh::primitive("teapot"), nullptr);
}

TEST_F(RenderTest, LightBudgetShadesTheNearestLights) {
  camera("cam", {0, 0, 0});
  std::vector<Light*> lights;
  for (int i = 0; i < 12; ++i) {
    GameObject& g = createObject("light");
    g.transform().setPosition({0, 0, static_cast<float>(i + 1)});
    lights.push_back(&g.addComponent<Light>());
  }
  renderer::setLightBudget(4);
  world.step();
  EXPECT_EQ(renderer::stats().lightsShaded, 4);
  // Lights switched off or at zero intensity free their place.
  for (int i = 0; i < 10; ++i) lights[static_cast<std::size_t>(i)]->setEnabled(false);
  // Lights 0 to 9 are disabled and light 10 has no intensity, which leaves light 11 alone.
  lights[10]->intensity = 0;
  world.step();
  EXPECT_EQ(renderer::stats().lightsShaded, 1);
}

TEST_F(RenderTest, VirtualCameraOfHighestPriorityCutsTheMainCamera) {
  Camera& main = camera("main", {0, 0, 0});
  camera("arms", {0, 0, 0}, 1);   // a later layer over the main view
  camera("earlier", {0, 0, 0}, 0).setEnabled(false);
  // Neither the layer at depth 1 nor the disabled camera at the same depth takes the place of
  // "main".
  EXPECT_EQ(Camera::main(), &main);

  GameObject& target = createObject("target");
  target.transform().setPosition({10, 0, 0});
  GameObject& low = createObject("low");
  low.transform().setPosition({1, 2, 3});
  low.addComponent<VirtualCamera>().priority = 1;
  GameObject& high = createObject("high");
  high.transform().setPosition({5, 0, 0});
  auto& hv = high.addComponent<VirtualCamera>();
  hv.priority = 10;
  // Seen from x = 5, the target at x = 10 lies straight along +x, so forward should be (1, 0, 0)
  // after the step.
  hv.lookAt = Ref<Transform>(&target.transform());
  world.step();
  // One step is enough for exact equality: the camera jumps to the new pose instead of easing
  // towards it.
  EXPECT_EQ(main.transform().position(), vec3(5, 0, 0));
  EXPECT_NEAR(main.transform().forward().x, 1.f, 1e-5f);

  // With equal priority, the one enabled last wins.
  low.getComponent<VirtualCamera>()->priority = 10;
  // Switching the object off and on enables low after high, which breaks the tie at priority 10.
  low.setActive(false);
  low.setActive(true);
  world.step();
  EXPECT_EQ(main.transform().position(), vec3(1, 2, 3));
}

TEST_F(RenderTest, ShakeMovesOnlyTheRenderPose) {
  Camera& cam = camera("cam", {1, 2, 3});
  cam.gameObject().addComponent<CameraShaker>();
  ShakePreset preset;
  preset.duration = 0.5f;
  preset.positionAmplitude = vec3(0.3f);
  shakeAll(preset);
  world.step();
  // Code that reads the transform must not see the shake; the offset shows in renderPosition
  // alone.
  EXPECT_EQ(cam.transform().position(), vec3(1, 2, 3));
  EXPECT_GT(glm::length(cam.renderPosition() - vec3(1, 2, 3)), 1e-4f);
  // 0.6 s outlasts the 0.5 s preset, after which the render position must match the transform
  // exactly, with no drift left over.
  world.stepSeconds(0.6f);
  EXPECT_EQ(cam.gameObject().getComponent<CameraShaker>()->activeShakes(), 0);
  EXPECT_EQ(cam.renderPosition(), vec3(1, 2, 3));
}

TEST_F(RenderTest, DollyMovesByArcLength) {
  GameObject& g = createObject("dolly");
  auto& d = g.addComponent<SplineDolly>();
  d.points = {{0, 0, 0}, {1, 0, 0}, {4, 0, 0}};   // uneven spacing: parameter and length differ
  EXPECT_NEAR(d.length(), 4.f, 1e-3f);
  for (float t : {0.f, 0.25f, 0.5f, 1.f}) {
    d.setPathPosition(t);
    // With length 4, t = 0.5 must give x = 2; going by control points it would give 1, the middle
    // one.
    EXPECT_NEAR(g.transform().position().x, 4.f * t, 0.02f) << t;
  }
  d.pathPosition = 0.75f;   // as a tween writes it; applied in the late frame
  world.step();
  EXPECT_NEAR(g.transform().position().x, 3.f, 0.02f);
  // Two equal points make a path of length 0, where dividing by the length would give NaN; the
  // position must still come out as the shared point.
  d.points = {{0, 0, 0}, {0, 0, 0}};
  d.setPathPosition(0.5f);
  EXPECT_EQ(g.transform().position(), vec3(0.f));
}

// ---------------- particles ----------------

std::optional<ParticleRayHit> floorAtZero(vec3 origin, vec3 dir, float dist, LayerMask) {
  // The floor is hit only from above, by falling rays. Turning away dir.y = 0 here also keeps the
  // next line from dividing by zero.
  if (dir.y >= 0 || origin.y < 0) return std::nullopt;
  // Solves origin.y + t * dir.y = 0: from height 1 with dir.y = -1, t is 1. It equals the distance
  // as long as dir has unit length.
  const float t = -origin.y / dir.y;
  if (t > dist) return std::nullopt;
  ParticleRayHit h;
  h.point = origin + dir * t;
  h.normal = {0, 1, 0};
  h.distance = t;
  h.object = findObject("floor");
  return h;
}

// The callback names the object that was hit, and the receiver then fetches the details for it
// from the particle system on its own object.
struct Splatter : Component, IParticleCollisionReceiver {
  int calls = 0;
  std::vector<ParticleCollision> events;
  void onParticleCollision(GameObject& other) override {
    ++calls;
    getComponent<ParticleSystem>()->collisionEvents(other, events);
  }
};

TEST_F(RenderTest, ParticlesSimulateAndReportCollisions) {
  createObject("floor");
  GameObject& g = createObject("blood");
  g.transform().setPosition({0, 1, 0});
  auto& ps = g.addComponent<ParticleSystem>();
  ps.playOnEnable = false;
  ps.emissionRate = 0;
  // Longer than the time simulated up to the collision checks, so particles gone by then were
  // ended by a hit and not by age.
  ps.lifetime = 2;
  // In world space the emit position (0.5, 1, 0) is not offset by the object's own height of 1.
  ps.simulationSpace = SimulationSpace::World;
  ps.gravity = 1;
  ps.collision = true;
  ps.lifeLostOnHit = 1;
  auto& rec = g.addComponent<Splatter>();

  // The three particles get the same start and no velocity, so they reach the floor in the same
  // frame: one callback, three events.
  EmitParams at;
  at.position = vec3(0.5f, 1.f, 0.f);
  at.velocity = vec3(0.f);
  ps.emit(at, 3);
  EXPECT_EQ(ps.particleCount(), 3);
  world.step();
  EXPECT_LT(ps.particles()[0].position.y, 1.f);   // gravity pulls

  // No hook yet: nothing collides, and the particles fall through.
  particles::setRaycastHook(&floorAtZero);
  world.stepSeconds(1.f);
  particles::setRaycastHook(nullptr);
  EXPECT_EQ(ps.particleCount(), 0);   // a hit costs each particle its whole life
  EXPECT_EQ(rec.calls, 1);            // once per object hit in that frame
  ASSERT_EQ(rec.events.size(), 3u);
  EXPECT_NEAR(rec.events[0].intersection.y, 0.f, 1e-4f);
  EXPECT_NEAR(rec.events[0].intersection.x, 0.5f, 1e-4f);
  EXPECT_EQ(rec.events[0].normal, vec3(0, 1, 0));

  // Bursts and lifetime, and pause freezes the simulation.
  ps.bursts = {{0.f, 5}};
  ps.play();
  world.step();
  EXPECT_EQ(ps.particleCount(), 5);
  world.engine().setScale(0);
  // Copied by value, so it can be compared after the frames; with the time scale at 0 the position
  // must match exactly.
  const vec3 before = ps.particles()[0].position;
  world.stepFrames(10);
  EXPECT_EQ(ps.particles()[0].position, before);
  world.engine().setScale(1);
  world.stepSeconds(2.1f);
  EXPECT_EQ(ps.particleCount(), 0);
  ps.emit(2);
  ps.clear();
  EXPECT_EQ(ps.particleCount(), 0);
}

// ---------------- real frames ----------------

class PictureTest : public RenderTest {
 protected:
  void SetUp() override {
    // A skip in SetUp also skips the test body, so machines without a context report skipped
    // tests, not failures.
    if (!renderer::enablePictures({64, 64})) GTEST_SKIP() << "no GLES 3 context on this machine";
  }

  static std::array<int, 4> pixel(const std::vector<std::uint8_t>& rgba, int x, int y, int width = 64) {
    // Pixels are four bytes each, row by row: (32, 32) at width 64 starts at byte (32 * 64 + 32) *
    // 4 = 8320.
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
  }
  // Alpha is left out: the loop stops after red, green and blue. Channels are ints, so a
  // difference can go below zero before abs.
  static bool near(std::array<int, 4> a, std::array<int, 4> b, int tol = 3) {
    for (int i = 0; i < 3; ++i)
      if (std::abs(a[static_cast<std::size_t>(i)] - b[static_cast<std::size_t>(i)]) > tol) return false;
    return true;
  }

  // A red box at the origin in front of a camera at z = -5, lit from behind the camera.
  Camera& litBoxScene() {
    Camera& cam = camera("cam", {0, 0, -5});
    cam.clear = ClearMode::SolidColor;
    cam.background = {0, 0, 1, 1};
    GameObject& sun = createObject("sun");
    sun.transform().setRotation(fromEulerDeg({30, 10, 0}));
    auto& l = sun.addComponent<Light>();
    l.type = LightType::Directional;
    l.intensity = 1;
    renderer::setAmbient({0.1f, 0.1f, 0.1f, 1});
    GameObject& box = createObject("box");
    // The primitive is 1 unit wide, so this makes it 2: enough to cover the centre pixel while the
    // corners stay background.
    box.transform().setLocalScale(vec3(2.f));
    box.transform().setRotation(fromEulerDeg({0, 30, 0}));
    auto& mr = box.addComponent<MeshRenderer>();
    mr.setMesh("box");
    red.color = {1, 0, 0, 1};
    // red is a fixture member because the component is given its address, which must stay valid
    // after this function returns.
    mr.setMaterial(&red);
    return cam;
  }

  Material red;
};

TEST_F(PictureTest, LitBoxCoversTheCentreAndBackgroundTheCorners) {
  Camera& cam = litBoxScene();
  world.step();
  EXPECT_TRUE(renderer::stats().gpu);
  EXPECT_GT(renderer::stats().drawCalls, 0);
  std::vector<std::uint8_t> px;
  ASSERT_TRUE(cam.readPixels({0, 0, 64, 64}, px));
  ASSERT_EQ(px.size(), 64u * 64u * 4u);
  const auto centre = pixel(px, 32, 32);
  EXPECT_GT(centre[0], 40) << "the box is lit red";
  EXPECT_LT(centre[2], 20);
  for (auto [x, y] : {std::pair{0, 0}, std::pair{63, 0}, std::pair{0, 63}, std::pair{63, 63}})
    EXPECT_TRUE(near(pixel(px, x, y), {0, 0, 255, 255})) << x << "," << y;

  // The lit side is brighter than ambient alone: light reaches it.
  {
    Light* sun = findObject("sun")->getComponent<Light>();
    // Without the sun just the ambient 0.1 is left; the centre must lose more than 20 levels of
    // red.
    sun->setEnabled(false);
    world.step();
    std::vector<std::uint8_t> dark;
    ASSERT_TRUE(cam.readPixels({0, 0, 64, 64}, dark));
    EXPECT_LT(pixel(dark, 32, 32)[0] + 20, centre[0]);
  }
}

TEST_F(PictureTest, ReducedRenderScaleStillGivesAFullFrameInEveryUpscaler) {
  Camera& cam = litBoxScene();
  renderer::setRenderScale(0.5f);
  for (Upscaling u : {Upscaling::Auto, Upscaling::Linear, Upscaling::Point, Upscaling::Fsr1, Upscaling::Stp}) {
    SCOPED_TRACE(static_cast<int>(u));
    renderer::setUpscaling(u);
    world.step();
    std::vector<std::uint8_t> px;
    ASSERT_TRUE(cam.readPixels({0, 0, 64, 64}, px));
    ASSERT_EQ(px.size(), 64u * 64u * 4u);
    EXPECT_GT(pixel(px, 32, 32)[0], 40);
    EXPECT_TRUE(near(pixel(px, 0, 0), {0, 0, 255, 255}, 6));
    EXPECT_TRUE(near(pixel(px, 63, 63), {0, 0, 255, 255}, 6));
  }
  // A partly outside rectangle is clipped; one wholly outside reads nothing.
  std::vector<std::uint8_t> px;
  // 60 + 10 passes the edge at 64, so 4 by 4 pixels remain, 64 bytes.
  ASSERT_TRUE(cam.readPixels({60, 60, 10, 10}, px));
  EXPECT_EQ(px.size(), 4u * 4u * 4u);
  EXPECT_FALSE(cam.readPixels({100, 100, 4, 4}, px));
}

TEST_F(PictureTest, DecalProjectsOntoTheFloorUnderIt) {
  Camera& cam = camera("cam", {0, 5, 0});
  cam.transform().setRotation(fromEulerDeg({90, 0, 0}));   // looking straight down
  cam.clear = ClearMode::SolidColor;
  cam.background = {0, 0, 0, 1};
  Material grey, green;
  // Unlit colours do not depend on lights, so 0.5 can be checked as 128 and full green as 255.
  grey.unlit = true;
  grey.color = {0.5f, 0.5f, 0.5f, 1};
  green.unlit = true;
  green.color = {0, 1, 0, 1};
  GameObject& floor = createObject("floor");
  auto& mr = floor.addComponent<MeshRenderer>();
  mr.setMesh("plane");
  mr.setMaterial(&grey);
  GameObject& splat = createObject("splat");
  splat.transform().setRotation(fromEulerDeg({90, 0, 0}));   // projecting down
  auto& decal = splat.addComponent<DecalProjector>();
  decal.material = AssetRef<const Material>(&green);
  // Two units wide, so the decal covers the floor under the centre pixel but not the one at (2,
  // 2).
  decal.size = {2, 2, 1};
  world.step();
  std::vector<std::uint8_t> px;
  ASSERT_TRUE(cam.readPixels({0, 0, 64, 64}, px));
  EXPECT_TRUE(near(pixel(px, 32, 32), {0, 255, 0, 255})) << "decal at the centre";
  EXPECT_TRUE(near(pixel(px, 2, 2), {128, 128, 128, 255}, 4)) << "floor around it";
  EXPECT_EQ(renderer::stats().decals, 1);
}

TEST_F(PictureTest, FirstPersonLayerDrawsOverTheWorldWithItsOwnDepth) {
  constexpr int kFirstPerson = 9;
  Camera& main = camera("world", {0, 0, 0}, 0);
  main.clear = ClearMode::SolidColor;
  main.background = {0, 0, 0, 1};
  // The world camera takes every layer but 9 and the other takes layer 9 alone, so no object is
  // drawn twice.
  main.cullingMask = ~(1u << kFirstPerson);
  Camera& arms = camera("arms", {0, 0, 0}, 1);
  // DepthOnly keeps the colours of the world camera and drops its depth. The wall spans z 1.95 to
  // 2.05 and the gun 2.5 to 3.5, so with the old depth the wall would hide the gun.
  arms.clear = ClearMode::DepthOnly;
  arms.nearClip = 0.01f;
  arms.cullingMask = 1u << kFirstPerson;
  Material wallMat, gunMat;
  wallMat.unlit = gunMat.unlit = true;
  wallMat.color = {1, 0, 0, 1};
  gunMat.color = {0, 1, 0, 1};
  // The gun sits behind the wall in world terms, but its camera clears depth first.
  GameObject& wall = createObject("wall");
  wall.transform().setPosition({0, 0, 2});
  wall.transform().setLocalScale({10, 10, 0.1f});
  auto& w = wall.addComponent<MeshRenderer>();
  w.setMesh("box");
  w.setMaterial(&wallMat);
  GameObject& gun = createObject("gun");
  gun.setLayer(kFirstPerson);
  gun.transform().setPosition({0, 0, 3});
  auto& g = gun.addComponent<MeshRenderer>();
  g.setMesh("box");
  g.setMaterial(&gunMat);
  world.step();
  std::vector<std::uint8_t> px;
  // Read through the first camera, yet the gun drawn by the second one shows: both draw into the
  // same picture.
  ASSERT_TRUE(main.readPixels({0, 0, 64, 64}, px));
  EXPECT_TRUE(near(pixel(px, 32, 32), {0, 255, 0, 255}));
  EXPECT_TRUE(near(pixel(px, 1, 1), {255, 0, 0, 255}));
}

TEST_F(PictureTest, MaterialAssetWithAnAtlasTextureAndPerRendererIndex) {
  // A material file and a 2x1 atlas picture (red cell, green cell) in a scratch asset folder.
  const auto root = std::filesystem::temp_directory_path() / "holdout_render_assets";
  std::filesystem::create_directories(root / "materials");
  Image atlas;
  atlas.width = 2;
  atlas.height = 1;
  atlas.rgba = {255, 0, 0, 255, 0, 255, 0, 255};
  std::string why;
  // Just the materials folder was made above; writePng creates the textures folder itself.
  ASSERT_TRUE(writePng(root / "textures" / "outline.png", atlas, why)) << why;
  {
    // The inner block closes the stream, so the text is written out before the material is loaded.
    std::ofstream f(root / "materials" / "outline.json");
    f << R"({"type": "Material", "fields": {"name": "Outline", "texture": "textures/outline.png", "unlit": true,
             "atlasColumns": 2, "intProperties": [{"name": "_Index", "value": 0}]}})";
  }
  const auto oldRoot = assets().root();
  // The asset root is shared state, so it is put back directly after the load, before a failing
  // ASSERT can leave the test.
  assets().setRoot(root);
  const Material* m = assets().load<Material>("materials/outline");
  assets().setRoot(oldRoot);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->name(), "Outline");
  EXPECT_EQ(m->textureName("mainTexture"), "outline");
  EXPECT_EQ(m->textureName("normalMap"), "");
  EXPECT_EQ(m->intProperty("_Index"), 0);

  Camera& cam = camera("cam", {0, 0, -2});
  GameObject& left = createObject("left");
  left.transform().setPosition({-0.5f, 0, 0});
  auto& a = left.addComponent<MeshRenderer>();
  a.setMesh("quad");
  a.setMaterial(m);
  GameObject& right = createObject("right");
  right.transform().setPosition({0.5f, 0, 0});
  auto& b = right.addComponent<MeshRenderer>();
  b.setMesh("quad");
  b.setMaterial(m);
  // Both renderers share one material whose _Index is 0; the override changes the cell for this
  // one alone.
  b.setPropertyInt("_Index", 1);   // this renderer shows the second cell
  assets().setRoot(root);          // textures load on first draw
  world.step();
  assets().setRoot(oldRoot);
  std::vector<std::uint8_t> px;
  ASSERT_TRUE(cam.readPixels({0, 0, 64, 64}, px));
  // At each quad's centre, the middle of its cell (away from the blend between the two texels).
  const auto l = pixel(px, 18, 32), r = pixel(px, 46, 32);
  EXPECT_TRUE(near(l, {255, 0, 0, 255}, 12)) << l[0] << " " << l[1] << " " << l[2];
  EXPECT_TRUE(near(r, {0, 255, 0, 255}, 12)) << r[0] << " " << r[1] << " " << r[2];
  std::filesystem::remove_all(root);
}

// The frame recorder's path: a disabled copy of a camera, rendered on demand over another background.
TEST_F(PictureTest, RenderOnceDrawsADisabledCameraNow) {
  Camera& cam = litBoxScene();
  GameObject& copy = createObject("White Background Camera");
  copy.transform().setPosition(cam.transform().position());
  Camera& white = copy.addComponent<Camera>();
  // copySettings comes before the background is set, or the blue of the copied camera would
  // replace the white.
  white.copySettings(cam);
  white.background = {1, 1, 1, 1};
  white.setEnabled(false);
  int overlays = 0;
  const int pass = renderer::addOverlayPass([&](ivec2 screen) {
    EXPECT_EQ(screen, ivec2(64, 64));
    ++overlays;
  });
  world.step();
  EXPECT_EQ(overlays, 1);
  std::vector<std::uint8_t> px;
  ASSERT_TRUE(cam.readPixels({0, 0, 64, 64}, px));
  EXPECT_TRUE(near(pixel(px, 0, 0), {0, 0, 255, 255}));
  // step passes over the disabled camera, so this call is what draws the picture read on the next
  // line.
  white.renderOnce();
  ASSERT_TRUE(white.readPixels({0, 0, 64, 64}, px));
  EXPECT_TRUE(near(pixel(px, 0, 0), {255, 255, 255, 255}));
  EXPECT_GT(pixel(px, 32, 32)[0], 40);
  renderer::removeOverlayPass(pass);
  world.step();
  // Still 1: neither renderOnce nor the step after the removal ran the overlay.
  EXPECT_EQ(overlays, 1);
}

TEST_F(PictureTest, ScreenshotWritesAPngThatDecodes) {
  litBoxScene();
  world.step();
  const auto file = std::filesystem::temp_directory_path() / "holdout_render_test" / "shot.png";
  // A picture left by an earlier run could otherwise be decoded in place of a new one.
  std::filesystem::remove(file);
  ASSERT_TRUE(renderer::saveScreenshot(file));
  Image img;
  std::string why;
  ASSERT_TRUE(loadImage(file, img, why)) << why;
  EXPECT_EQ(img.width, 64);
  EXPECT_EQ(img.height, 64);
  // Rows are top-down in the file; the corners are background and the centre is the box.
  EXPECT_TRUE(near(pixel(img.rgba, 0, 0), {0, 0, 255, 255}));
  EXPECT_GT(pixel(img.rgba, 32, 32)[0], 40);
  std::filesystem::remove_all(file.parent_path());
}

}  // namespace
