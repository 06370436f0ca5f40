// Skinned meshes: joint matrices from the bones the renderer makes, weight normalisation, the glTF skin
// import in our handedness, the joint limit, the shipped arms model, and skinning on the GPU.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/anim.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/registry.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/skinned_mesh_renderer.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/testing/test_world.hpp"

using namespace eng;

namespace {

// Compares axis by axis, so a failure shows which component is off.
void expectNear(vec3 a, vec3 b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// glm matrices are indexed column first, so m[c][r] is row r of column c, and the failure text
// names them in that order.
void expectIdentity(const mat4& m, float tol = 1e-5f) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(m[c][r], c == r ? 1.f : 0.f, tol) << "element " << c << "," << r;
}

// Joins the report's messages, one per line, for use as the failure text of an assertion.
std::string lines(const LoadReport& r) {
  std::string s;
  for (const auto& p : r.problems()) s += p.message + "\n";
  return s;
}

// Sets up a world with rendering and animation registered and installed, and supplies the small
// hand-made skeleton and controller the tests share. Nothing here needs a GPU; the picture tests
// ask for one separately.
class SkinningTest : public ::testing::Test {
 protected:
  SkinningTest() {
    registerRender(world.registry());
    registerAnimation(world.registry());
    installRender(world.engine());
    installAnimation(world.engine());
  }
  // A destructor's body runs before the members are destroyed, so rendering shuts down while the
  // world still exists.
  ~SkinningTest() override { shutdownRender(); }

  // Two bones up the y axis: "Upper" at the origin, "Lower" 1 above it. Vertex 0 follows Upper, 1 and 2
  // follow Lower, 3 sits at 1.5 with half its weight on each.
  std::unique_ptr<SkinnedModel> twoBones(LoadReport& report) {
    anim::GltfSkinnedMesh d;
    d.name = "stick";
    // Each node gives a name, the index of its parent and a pose relative to that parent; -1 marks
    // a root.
    d.nodes = {{"Upper", -1, {}}, {"Lower", 0, {}}};
    d.nodes[1].pose.position = {0, 1, 0};
    d.joints = {0, 1};
    // An inverse bind matrix undoes the joint's bind pose in model space. Lower sits at (0, 1, 0),
    // so its matrix moves by (0, -1, 0), and the bone's pose times this matrix is identity until
    // the bone moves.
    d.inverseBinds = {mat4(1.f), glm::inverse(glm::translate(mat4(1.f), vec3(0, 1, 0)))};
    d.positions = {{0, 0, 0}, {0, 2, 0}, {0.2f, 2, 0}, {0, 1.5f, 0}};
    // Each vertex has four joint slots, and the slots with zero weight may name any valid joint.
    // Vertex 3 names joints 0 and 1 and gives 0.5 to each.
    d.jointIndices = {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}};
    d.weights = {{1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}, {0.5f, 0.5f, 0, 0}};
    d.indices = {0, 1, 2, 0, 2, 3};
    d.primitives = {{0, 6}};
    return SkinnedModel::build(std::move(d), report);
  }

  // A controller of one layer whose one state plays `clip`.
  static std::unique_ptr<AnimatorController> playing(AnimationClip* clip, LoadReport& r) {
    auto ctrl = std::make_unique<AnimatorController>();
    AnimatorLayer layer;
    layer.name = "Base";
    AnimatorState state;
    state.name = "Play";
    // The reference is made from a raw pointer. Both callers hold the clip in a unique_ptr
    // declared before the controller, so the clip outlives it.
    state.clip = AssetRef<AnimationClip>(clip);
    layer.states.push_back(state);
    ctrl->layers.push_back(layer);
    // build() comes after the layer is in place and writes its problems to r, which the caller can
    // check.
    ctrl->build(r);
    return ctrl;
  }

  eng::testing::TestWorld world;
};

TEST_F(SkinningTest, TwoBoneSkinIsIdentityAtBindAndBlendsHalfWeightedVerticesBetweenItsBones) {
  LoadReport report;
  auto model = twoBones(report);
  ASSERT_NE(model, nullptr) << lines(report);
  GameObject& arms = createObject("Arms");
  // The object is moved and turned on purpose: a joint matrix that took in the object's own
  // transform would no longer be identity in the checks below.
  arms.transform().setPosition({3, 0, 1});   // the joints are in the renderer's own space
  arms.transform().setRotation(fromEulerDeg({0, 40, 0}));
  auto& skin = arms.addComponent<SkinnedMeshRenderer>();
  skin.setModel(model.get());

  // The bones are children named after the nodes, nested as in the skeleton, in the bind pose.
  Transform* upper = arms.transform().find("Upper");
  ASSERT_NE(upper, nullptr);
  Transform* lower = upper->find("Lower");
  ASSERT_NE(lower, nullptr);
  EXPECT_EQ(skin.findBone("Lower"), lower);
  EXPECT_EQ(skin.boneCount(), 2);
  expectNear(lower->localPosition(), {0, 1, 0});

  // The bones are only transforms; a frame has to run before the joint matrices are read for the
  // new pose.
  world.step();
  ASSERT_EQ(skin.jointMatrices().size(), 2u);
  for (const mat4& j : skin.jointMatrices()) expectIdentity(j);
  // With identity joints, skinning must give back the mesh's own positions, the half-weighted
  // vertex included.
  for (int v = 0; v < 4; ++v) expectNear(skin.skinnedPosition(v), model->mesh->positions[static_cast<std::size_t>(v)]);

  // Lower turns 90 degrees about z: its vertices swing about its pivot, the half-weighted one lands halfway
  // between where each bone alone would take it.
  lower->setLocalRotation(angleAxisDeg(90, {0, 0, 1}));
  world.step();
  // Vertex 1 is 1 above Lower's pivot, so the sum turns that offset and adds the pivot back: (0,
  // 1, 0) becomes (-1, 0, 0), and the vertex lands at (-1, 1, 0).
  const vec3 tip = lower->localRotation() * vec3(0, 1, 0) + vec3(0, 1, 0);
  expectNear(skin.skinnedPosition(1), tip);
  expectNear(skin.skinnedPosition(0), {0, 0, 0});
  // Vertex 3 is 0.5 above the pivot, so Lower alone would take it to (-0.5, 1, 0) while Upper
  // leaves it at (0, 1.5, 0). Equal weights give the midpoint, (-0.25, 1.25, 0).
  const vec3 byLower = lower->localRotation() * vec3(0, 0.5f, 0) + vec3(0, 1, 0);
  expectNear(skin.skinnedPosition(3), (vec3(0, 1.5f, 0) + byLower) * 0.5f);
  // The culling box follows the pose.
  const Bounds b = skin.localBounds();
  // The tip is now at x = -1, so the box must reach at least that far; one that is too small would
  // cull a mesh still in view.
  EXPECT_LE(b.min.x, tip.x + 1e-4f);
  // At rest the mesh reached y = 2, and in this pose its highest vertex is at 1.25. A limit of 1.9
  // rules out the old box but allows a somewhat loose new one.
  EXPECT_LT(b.max.y, 2.f - 0.1f);
}

TEST_F(SkinningTest, BonesWrittenInTheSceneAreAdoptedAndTheAnimatorMovesThemByName) {
  LoadReport report;
  auto model = twoBones(report);
  ASSERT_NE(model, nullptr) << lines(report);
  GameObject& arms = createObject("Arms");
  // A "Lower" written flat under the renderer, with a child hung on it (a gun socket, say).
  GameObject& written = createObject("Lower");
  written.transform().setParent(&arms.transform(), false);
  GameObject& socket = createObject("Socket");
  socket.transform().setParent(&written.transform(), false);
  auto& skin = arms.addComponent<SkinnedMeshRenderer>();
  skin.setModel(model.get());
  // The renderer takes the object already in the scene as its bone instead of making a second
  // "Lower". Pointers to it and children hung on it therefore stay valid.
  EXPECT_EQ(skin.findBone("Lower"), &written.transform());
  // Adoption also moves the object to its place in the skeleton, from directly under Arms to under
  // Upper. The socket comes along, as it is still the bone's child.
  EXPECT_EQ(written.transform().parent(), skin.findBone("Upper"));
  EXPECT_EQ(socket.transform().parent(), &written.transform());
  // Only Upper is left directly under Arms; a count of 2 would mean that Lower was duplicated or
  // not moved.
  EXPECT_EQ(arms.transform().childCount(), 1);

  auto clip = std::make_unique<AnimationClip>();
  clip->name = "Bend";
  clip->length = 1;
  BoneTrack track;
  track.bone = "Lower";
  // k0 keeps its default values as the start key, and k1 asks for 90 degrees about z at one
  // second.
  RotationKey k0, k1;
  k1.time = 1;
  k1.euler = {0, 0, 90};
  track.rotation = {k0, k1};
  clip->tracks.push_back(track);
  LoadReport r;
  clip->build(r);
  auto ctrl = playing(clip.get(), r);
  ASSERT_FALSE(r.hasErrors()) << lines(r);
  auto& animator = arms.addComponent<Animator>();
  animator.setController(ctrl.get());
  // The clip lasts one second and two are stepped, so the checks see the end pose being held.
  world.stepSeconds(2);
  // The clip has one track, so one bone is bound although the skeleton has two. The track finds
  // its bone by the name "Lower", wherever it hangs under the animator.
  EXPECT_EQ(animator.boundBoneCount(), 1);
  // Lower's 90 degree turn carries vertex 1 from (0, 2, 0) to (-1, 1, 0), the same result as
  // turning the bone by hand.
  expectNear(skin.skinnedPosition(1), {-1, 1, 0}, 1e-4f);
}

// finish() rewrites the weights in place: bad entries become 0 and the rest are divided by their
// sum. For {-1, 3, NaN, 1} that leaves 3 and 1 with a sum of 4, hence 0.75 and 0.25. An all-zero
// row cannot be divided, so it goes wholly to the first joint.
TEST(SkinWeights, FourWeightsAreNormalisedToOne) {
  struct Case {
    vec4 in;
    vec4 out;
  };
  const Case cases[] = {
      {{1, 1, 1, 1}, {0.25f, 0.25f, 0.25f, 0.25f}},
      {{2, 0, 0, 0}, {1, 0, 0, 0}},
      {{0.2f, 0.2f, 0, 0}, {0.5f, 0.5f, 0, 0}},
      {{-1, 3, std::nanf(""), 1}, {0, 0.75f, 0, 0.25f}},   // negative and NaN weights count as none
      {{0, 0, 0, 0}, {1, 0, 0, 0}},                         // no weight: the first joint
  };
  Mesh m;
  // Each case becomes one vertex, so the vertex index is also the case index in the check below.
  for (const Case& c : cases) {
    m.positions.push_back({0, 0, 0});
    m.joints.push_back({0, 1, 2, 3});
    m.weights.push_back(c.in);
  }
  // One triangle is enough to make the mesh drawable. The vertices it does not use are still
  // normalised, as the loop over all the cases shows.
  m.indices = {0, 1, 2};
  std::string why;
  ASSERT_TRUE(m.finish(why)) << why;
  for (std::size_t i = 0; i < std::size(cases); ++i)
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(m.weights[i][k], cases[i].out[k], 1e-6f) << "case " << i << " weight " << k;

  // Weights that do not match the vertices make the mesh undrawable.
  Mesh bad;
  bad.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  bad.indices = {0, 1, 2};
  bad.joints = {{0, 0, 0, 0}};
  bad.weights = {{1, 0, 0, 0}};
  EXPECT_FALSE(bad.finish(why));
}

// ---------------- glTF files ----------------

// Writes a glTF skin: a chain of `joints` nodes one unit apart along glTF's +x under a "Root" node, and one
// triangle whose corners sit on the first two joints and halfway up (weights as given, not normalised).
void writeChainGltf(const std::filesystem::path& file, int joints) {
  std::vector<unsigned char> bin;
  nlohmann::json views = nlohmann::json::array(), accessors = nlohmann::json::array();
  // Appends one array to the binary buffer together with its buffer view and accessor, and returns
  // the accessor's index. Zero bytes first pad the buffer to a multiple of four, because glTF
  // wants accessor data aligned to its component size; byteOffset is read after the padding and
  // before the data goes in.
  auto add = [&](const void* data, std::size_t bytes, int componentType, const char* type, int count) {
    while (bin.size() % 4) bin.push_back(0);
    views.push_back({{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", bytes}});
    const auto* p = static_cast<const unsigned char*>(data);
    bin.insert(bin.end(), p, p + bytes);
    accessors.push_back({{"bufferView", views.size() - 1}, {"componentType", componentType}, {"count", count}, {"type", type}});
    return static_cast<int>(accessors.size() - 1);
  };
  // Corner 0 is at the first joint, corner 1 at the second, one unit along x, and corner 2 halfway
  // between them and one unit up.
  const float pos[] = {0, 0, 0, 1, 0, 0, 0.5f, 1, 0};
  const float uv[] = {0, 0, 1, 0, 0.5f, 0.25f};
  const std::uint16_t jnt[] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0};
  // The rows add up to 2, 1 and 2. After loading they should read {1, 0, 0, 0}, {1, 0, 0, 0} and
  // {0.5, 0.5, 0, 0}.
  const float wgt[] = {2, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0};
  const std::uint16_t idx[] = {0, 1, 2};
  std::vector<float> ibm;
  // Joint j stands at x = j in model space, so its inverse bind matrix moves by -j. glm and glTF
  // both store matrices column by column, so the 16 floats are copied as they lie.
  for (int j = 0; j < joints; ++j) {
    const mat4 m = glm::translate(mat4(1.f), vec3(-static_cast<float>(j), 0, 0));
    ibm.insert(ibm.end(), &m[0][0], &m[0][0] + 16);
  }
  // Here 5126 goes with the float arrays and 5123 with the 16-bit integer ones; the type has to
  // match the array passed in, since add() copies raw bytes.
  const int aPos = add(pos, sizeof pos, 5126, "VEC3", 3);
  // glTF requires min and max on a POSITION accessor; these are the extremes of the three corners
  // above and must change with them.
  accessors[static_cast<std::size_t>(aPos)]["min"] = {0, 0, 0};
  accessors[static_cast<std::size_t>(aPos)]["max"] = {1, 1, 0};
  const int aUv = add(uv, sizeof uv, 5126, "VEC2", 3);
  const int aJnt = add(jnt, sizeof jnt, 5123, "VEC4", 3);
  const int aWgt = add(wgt, sizeof wgt, 5126, "VEC4", 3);
  const int aIdx = add(idx, sizeof idx, 5123, "SCALAR", 3);
  const int aIbm = add(ibm.data(), ibm.size() * sizeof(float), 5126, "MAT4", joints);
  nlohmann::json nodes = nlohmann::json::array();
  // Nodes refer to each other by position in this array: Root is 0, joint j is j + 1 and the mesh
  // node is joints + 1. With two joints that is Root 0, Joint0 1, Joint1 2, Mesh 3.
  nodes.push_back({{"name", "Root"}, {"children", {1}}});
  std::vector<int> jointNodes;
  for (int j = 0; j < joints; ++j) {
    nlohmann::json n = {{"name", "Joint" + std::to_string(j)}};
    // Translations are relative to the parent, so one unit per joint puts joint j at x = j, in
    // step with the inverse bind matrices. The first joint stays at the origin.
    if (j > 0) n["translation"] = {1, 0, 0};
    // Joint j is node j + 1, so its child is node j + 2. The last joint gets no children entry, as
    // the next node is the mesh.
    if (j + 1 < joints) n["children"] = {j + 2};
    nodes.push_back(n);
    jointNodes.push_back(j + 1);
  }
  nodes.push_back({{"name", "Mesh"}, {"mesh", 0}, {"skin", 0}});
  // In nlohmann::json a braced list made up only of string-and-value pairs becomes an object, and
  // other lists become arrays. The extra pair of braces around scenes, meshes, skins and buffers
  // is what makes each an array of one object.
  nlohmann::json doc = {
      {"asset", {{"version", "2.0"}}},
      {"scenes", {{{"nodes", {0, joints + 1}}}}},
      {"nodes", nodes},
      {"meshes", {{{"name", "Chain"},
                   {"primitives", {{{"attributes", {{"POSITION", aPos}, {"TEXCOORD_0", aUv}, {"JOINTS_0", aJnt}, {"WEIGHTS_0", aWgt}}},
                                    {"indices", aIdx}}}}}}},
      {"skins", {{{"joints", jointNodes}, {"inverseBindMatrices", aIbm}}}},
      {"buffers", {{{"uri", file.stem().string() + ".bin"}, {"byteLength", bin.size()}}}},
      {"bufferViews", views},
      {"accessors", accessors},
  };
  // Both streams are temporaries, so each file is flushed and closed at the end of its statement,
  // before a test loads it. The .bin takes the .gltf's stem, the same name the buffer's uri gives.
  std::ofstream(file) << doc.dump();
  std::ofstream(file.parent_path() / (file.stem().string() + ".bin"), std::ios::binary)
      .write(reinterpret_cast<const char*>(bin.data()), static_cast<std::streamsize>(bin.size()));
}

// Points the asset root at a temporary folder, so that the tests can load files they have just
// written by plain id, and puts the old root back afterwards.
class GltfSkinTest : public SkinningTest {
 protected:
  void SetUp() override {
    // The skip returns before oldRoot is filled, and Google Test still calls TearDown() then. That
    // is why TearDown() restores the root only when oldRoot is not empty.
    if (!anim::gltfSupported()) GTEST_SKIP() << "built without tinygltf";
    std::filesystem::create_directories(dir);
    oldRoot = assets().root();
    assets().setRoot(dir);
  }
  void TearDown() override {
    if (!oldRoot.empty()) assets().setRoot(oldRoot);
    std::filesystem::remove_all(dir);
  }
  // The process id keeps test processes that run at the same time out of each other's folder,
  // which TearDown() deletes.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("holdout_skin_" + std::to_string(::getpid()));
  std::filesystem::path oldRoot;
};

TEST_F(GltfSkinTest, SkinsComeInOurHandednessSoTheBindPoseSkinsToIdentity) {
  writeChainGltf(dir / "chain.gltf", 2);
  const SkinnedModel* model = assets().load<SkinnedModel>("chain.gltf");
  ASSERT_NE(model, nullptr) << world.log().dump();
  // Root and the two joints are kept, but not the node that carries the mesh.
  ASSERT_EQ(model->nodes.size(), 3u);
  EXPECT_EQ(model->nodes[0].name, "Root");
  EXPECT_EQ(model->nodes[2].name, "Joint1");
  EXPECT_EQ(model->nodes[2].parent, 1);
  // These are indices into model->nodes, where Root takes 0, so the joints are 1 and 2.
  EXPECT_EQ(model->joints, (std::vector<int>{1, 2}));
  // glTF's +x is our -x; the mirror turns the triangle's winding round, and texture rows run bottom-up.
  expectNear(model->nodes[2].pose.position, {-1, 0, 0});
  const Mesh& m = *model->mesh;
  expectNear(m.positions[1], {-1, 0, 0});
  EXPECT_EQ(m.indices, (std::vector<std::uint32_t>{0, 2, 1}));
  // The third corner's v is 0.25 in the file, and 1 - 0.25 = 0.75.
  EXPECT_NEAR(m.uvs[2].y, 0.75f, 1e-6f);
  EXPECT_NEAR(m.weights[0][0], 1.f, 1e-6f);
  EXPECT_NEAR(m.weights[2][0] + m.weights[2][1], 1.f, 1e-6f);

  GameObject& arms = createObject("Arms");
  auto& skin = arms.addComponent<SkinnedMeshRenderer>();
  skin.setModel(model);
  world.step();
  // Node poses and inverse bind matrices must be mirrored alike; converting only one of them would
  // leave each moved joint off identity.
  for (const mat4& j : skin.jointMatrices()) expectIdentity(j);
  Transform* j1 = skin.findBone("Joint1");
  ASSERT_NE(j1, nullptr);
  EXPECT_EQ(j1->parent(), skin.findBone("Joint0"));
  // Arms stands at the origin, so the bone's world position can be compared directly with a vertex
  // in mesh space. Corner 1 was written exactly on this joint.
  expectNear(j1->position(), m.positions[1]);
}

TEST_F(GltfSkinTest, ASkinOverTheJointLimitIsReportedAtLoad) {
  // Runs the largest skin that is allowed and the first that is not, so a limit that is off by one
  // fails on one side or the other.
  for (int joints : {SkinnedModel::kMaxJoints, SkinnedModel::kMaxJoints + 1}) {
    SCOPED_TRACE(joints);
    const std::string id = "chain" + std::to_string(joints) + ".gltf";
    writeChainGltf(dir / id, joints);
    const SkinnedModel* model = assets().load<SkinnedModel>(id);
    if (joints <= SkinnedModel::kMaxJoints) {
      ASSERT_NE(model, nullptr) << world.log().dump();
      EXPECT_EQ(model->joints.size(), static_cast<std::size_t>(joints));
    } else {
      EXPECT_EQ(model, nullptr);
      // The numbers 65 and 64 are written out here, and "chain65.gltf" below is the file this pass
      // wrote. All of them have to follow if kMaxJoints changes.
      EXPECT_TRUE(world.log().contains("the skin has 65 joints; one draw takes at most 64")) << world.log().dump();
    }
  }
  EXPECT_EQ(assets().load<SkinnedModel>("missing.gltf"), nullptr);
  // A scene naming it loads the renderer with nothing to draw, and says so.
  LoadReport sr("skin_scene.json");
  ASSERT_NE(scenes::loadFromJson(nlohmann::json::parse(R"({"format": 1, "name": "Skin", "objects": [
      {"id": "arms", "name": "Arms", "components": [
        {"type": "eng.SkinnedMeshRenderer", "fields": {"model": {"asset": "chain65.gltf"}}}]}]})"), "Skin", sr),
            nullptr);
  EXPECT_NE(lines(sr).find("no skinned model; nothing is drawn"), std::string::npos) << lines(sr);
  // The component is there even though its model was refused: it has no mesh and makes no bones,
  // so code that uses it must expect a null mesh.
  auto* skin = findObject("Arms")->getComponent<SkinnedMeshRenderer>();
  EXPECT_EQ(skin->mesh(), nullptr);
  EXPECT_EQ(skin->boneCount(), 0);
}

// ---------------- the shipped arms ----------------

TEST_F(SkinningTest, TheArmsModelHasItsNamedSkeletonWeightsThatSumToOneAndAnIdleClip) {
  if (!anim::gltfSupported()) GTEST_SKIP() << "built without tinygltf";
  // This test uses the plain skinning fixture, so the asset root is not replaced by a temporary
  // folder and the real model is found.
  const auto file = assets().root() / "models" / "arms.gltf";
  LoadReport r;
  anim::GltfSkinnedMesh raw;
  // Reads the file without building a model, because Mesh::finish() normalises weights and would
  // hide a file whose weights do not add up to one.
  ASSERT_TRUE(anim::importGltfSkinnedMesh(file, "", raw, r)) << lines(r);
  EXPECT_TRUE(r.problems().empty()) << lines(r);
  for (const vec4& w : raw.weights) ASSERT_NEAR(w.x + w.y + w.z + w.w, 1.f, 1e-5f);

  const SkinnedModel* model = assets().load<SkinnedModel>("models/arms.gltf");
  ASSERT_NE(model, nullptr) << world.log().dump();
  std::vector<std::string> names;
  for (const auto& n : model->nodes) names.push_back(n.name);
  EXPECT_EQ(names.size(), 15u);
  EXPECT_EQ(model->joints.size(), 15u);
  // Two sides with seven bones each give 14 names such as "hand.R"; the skeleton's fifteenth node
  // is not among them.
  for (const char* side : {".R", ".L"})
    for (const char* bone : {"shoulder", "upperarm", "forearm", "hand", "thumb", "index", "fingers"})
      EXPECT_NE(std::find(names.begin(), names.end(), std::string(bone) + side), names.end()) << bone << side;
  EXPECT_EQ(model->mesh->submeshes.size(), 2u);   // sleeve, skin

  // As a scene writes it, with a socket hung on the right hand.
  LoadReport sr("arms_scene.json");
  ASSERT_NE(scenes::loadFromJson(nlohmann::json::parse(R"({"format": 1, "name": "Arms", "objects": [
      {"id": "arms", "name": "Arms", "components": [
        {"type": "eng.SkinnedMeshRenderer", "fields": {"model": {"asset": "models/arms.gltf"},
          "materials": [{"asset": "materials/arms_sleeve"}, {"asset": "materials/arms_skin"}]}}],
       "children": [{"id": "handR", "name": "hand.R", "children": [{"id": "socket", "name": "GunSocket"}]}]}]})"),
                                   "Arms", sr),
            nullptr);
  EXPECT_TRUE(sr.problems().empty()) << lines(sr);
  GameObject& arms = *findObject("Arms");
  auto& skin = *arms.getComponent<SkinnedMeshRenderer>();
  EXPECT_EQ(skin.skinnedModel(), model);
  EXPECT_NE(skin.material(1), nullptr);
  Transform* hand = skin.findBone("hand.R");
  ASSERT_EQ(hand, &findObject("hand.R")->transform());
  // The scene wrote hand.R directly under Arms; the renderer moved it below forearm.R, and the gun
  // socket went with it.
  EXPECT_EQ(hand->parent(), skin.findBone("forearm.R"));
  EXPECT_EQ(findObject("GunSocket")->transform().parent(), hand);
  world.step();
  // The tolerance is wider than elsewhere, as rounding adds up along a chain of bones from
  // shoulder to finger.
  for (const mat4& j : skin.jointMatrices()) expectIdentity(j, 1e-4f);
  // The right hand is on the right, both in front of the shoulders and below the eye.
  const vec3 right = skin.findBone("hand.R")->position(), left = skin.findBone("hand.L")->position();
  EXPECT_GT(right.x, 0.f);
  EXPECT_LT(left.x, right.x);
  EXPECT_GT(right.z, skin.findBone("upperarm.R")->position().z);
  EXPECT_LT(right.y, 0.f);

  // The idle clip plays on the bones the renderer made.
  EXPECT_EQ(anim::gltfAnimationNames(file, r), std::vector<std::string>{"Idle"});
  auto clip = anim::clipFromJson(nlohmann::json::parse(R"({"fields": {"source": "models/arms.gltf", "loop": true}})"), r);
  ASSERT_FALSE(r.hasErrors()) << lines(r);
  EXPECT_FLOAT_EQ(clip->length, 3.f);
  auto ctrl = playing(clip.get(), r);
  auto& animator = arms.addComponent<Animator>();
  animator.setController(ctrl.get());
  const vec3 before = skin.findBone("hand.R")->position();
  // Half of the three-second loop. A whole round would bring the hand back to where it started and
  // hide the movement.
  world.stepSeconds(1.5f);
  // The clip moves two of the fifteen bones; the others keep the pose they were made with.
  EXPECT_EQ(animator.boundBoneCount(), 2);
  EXPECT_GT(glm::length(skin.findBone("hand.R")->position() - before), 1e-3f);
}

// ---------------- on the GPU ----------------

class SkinPictureTest : public GltfSkinTest {
 protected:
  void SetUp() override {
    GltfSkinTest::SetUp();
    // A skip inside the base SetUp() only returns from that function, so this one has to look for
    // it before it goes on to use the renderer.
    if (IsSkipped()) return;
    if (!renderer::enablePictures({64, 64})) GTEST_SKIP() << "no GLES 3 context on this machine";
    // Unlit, so the colour read back does not depend on lights: a covered pixel is close to 255 in
    // green and the black background close to 0.
    green.unlit = true;
    green.color = {0, 1, 0, 1};
  }
  // Yaw 0 looks along +z and yaw 180 along -z, so a camera at z = -3 and one at z = 3 both face
  // the origin, from opposite sides.
  Camera& camera(vec3 pos, float yawDeg) {
    GameObject& g = createObject("cam");
    g.transform().setPosition(pos);
    g.transform().setRotation(fromEulerDeg({0, yawDeg, 0}));
    Camera& c = g.addComponent<Camera>();
    c.clear = ClearMode::SolidColor;
    c.background = {0, 0, 0, 1};
    return c;
  }
  // Pixels are four bytes each in rows of 64, and + 1 picks green. The fixed 64 must match the
  // size given to enablePictures() and the rectangle the tests read.
  static int greenAt(const std::vector<std::uint8_t>& px, int x, int y) {
    return px[(static_cast<std::size_t>(y) * 64 + static_cast<std::size_t>(x)) * 4 + 1];
  }
  Material green;
};

TEST_F(SkinPictureTest, TheVertexShaderSkinsWithTheJointsAndImportedTrianglesFaceAsInTheFile) {
  // The chain's triangle faces glTF's +z, which is ours too: seen from behind it is culled.
  writeChainGltf(dir / "chain.gltf", 2);
  const SkinnedModel* model = assets().load<SkinnedModel>("chain.gltf");
  ASSERT_NE(model, nullptr) << world.log().dump();
  GameObject& obj = createObject("Chain");
  // After mirroring, the corners average to (-0.5, 0.33, 0), so this offset puts the middle at
  // about (0, -0.07, 0), under the centre pixel.
  obj.transform().setPosition({0.5f, -0.4f, 0});   // the triangle's middle on the view axis
  auto& skin = obj.addComponent<SkinnedMeshRenderer>();
  skin.setModel(model);
  skin.setMaterial(&green);
  Camera& behind = camera({0, 0, -3}, 0);
  world.step();
  std::vector<std::uint8_t> px;
  ASSERT_TRUE(behind.readPixels({0, 0, 64, 64}, px));
  EXPECT_LT(greenAt(px, 32, 32), 10) << "the back face is culled";
  // From here on only the second camera is to draw.
  behind.setEnabled(false);
  Camera& front = camera({0, 0, 3}, 180);
  world.step();
  ASSERT_TRUE(front.readPixels({0, 0, 64, 64}, px));
  EXPECT_GT(greenAt(px, 32, 32), 200) << "the front face is drawn";

  // Moving the root joint moves the whole triangle on the GPU as the joint matrices say.
  Transform* root = skin.findBone("Joint0");
  ASSERT_NE(root, nullptr);
  // Joint0 is at the origin at rest, so this lifts it by 2; Joint1 hangs below it and follows, so
  // all three corners move alike.
  root->setLocalPosition({0, 2, 0});
  world.step();
  ASSERT_TRUE(front.readPixels({0, 0, 64, 64}, px));
  EXPECT_LT(greenAt(px, 32, 32), 10) << "gone from the middle";
  // The CPU's skinned corners are averaged to find where the middle should be: about 0.33 + 2 -
  // 0.4 = 1.93 up, well over the limit of 1.
  const vec3 moved = obj.transform().transformPoint(skin.skinnedPosition(0) * (1.f / 3) +
                                                    skin.skinnedPosition(1) * (1.f / 3) +
                                                    skin.skinnedPosition(2) * (1.f / 3));
  EXPECT_GT(moved.y, 1.f);
  // The exact row depends on the camera's projection, so the centre column is searched from just
  // over the middle to the top. Larger y is higher in the picture.
  int above = 0;
  for (int y = 33; y < 64; ++y) above = std::max(above, greenAt(px, 32, y));
  EXPECT_GT(above, 200) << "drawn above it";
}

}  // namespace
