// Footsteps: the tick's speed bands, take-off, landing and scuff, the floor found by surface, tag, material
// and texture names or terrain layers, and the shuffled clip cycles.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/random.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game_test.hpp"
#include "player_world.hpp"
#include "player/auto_foot_steps.hpp"
#include "weapons/hit_surfaces.hpp"

using namespace holdout;

namespace {

// Two layers of a terrain cell, with their diffuse texture names.
struct FakeTerrain : eng::Component, IFootTerrain {
  std::vector<std::string> layers;
  std::vector<float> weights;
  eng::vec3 TerrainPosition() const override { return {-50, 0, -50}; }
  eng::vec3 TerrainSize() const override { return {100, 10, 100}; }
  int AlphamapWidth() const override { return 4; }
  int AlphamapHeight() const override { return 4; }
  void SampleAlphas(int, int, std::vector<float>& out) const override { out = weights; }
  std::string_view LayerTextureName(int layer) const override { return layers[static_cast<std::size_t>(layer)]; }
  static void describe(eng::Fields<FakeTerrain>&) {}
};

class Footsteps : public holdout::testing::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    world.registry().component<FakeTerrain>("test.FakeTerrain");
    profile.MaterialSpecifications = {spec("Concrete", {"concrete"}), spec("Wood", {"wood"}),
                                      spec("Metal", {"metal"}), spec("Grass", {"grass"}), spec("Dirt", {"dirt"})};
  }

  FootMaterialSpec spec(const std::string& name, std::vector<std::string> similar) {
    FootMaterialSpec s;
    s.MaterialName = name;
    s.SimilarNames = std::move(similar);
    for (const char* kind : {"soft", "medium", "hard", "scuff", "jump", "land"}) {
      FootClipList& list = std::string(kind) == "soft"     ? s.SoftSteps
                           : std::string(kind) == "medium" ? s.MediumSteps
                           : std::string(kind) == "hard"   ? s.HardSteps
                           : std::string(kind) == "scuff"  ? s.Scuffs
                           : std::string(kind) == "jump"   ? s.Jumps
                                                           : s.Lands;
      for (int i = 1; i <= 2; ++i) list.push_back(clip(name + "/" + kind + std::to_string(i)));
    }
    return s;
  }
  const eng::AudioClip* clip(const std::string& id) {
    clips.push_back(eng::AudioClip::fromSamples(std::vector<float>(2205, 0.1f), 1, 22050, id));
    return clips.back().get();
  }

  // A 20 x 20 slab whose top is at y 0, named by a surface.
  eng::GameObject& floor(const std::string& surface, eng::vec3 at = {0, -0.25f, 0}) {
    eng::GameObject& g = eng::createObject("Floor " + surface);
    g.transform().setPosition(at);
    g.addComponent<eng::BoxCollider>().setSize({20, 0.5f, 20});
    if (!surface.empty()) g.addComponent<VKLSurface>().surfaceName = surface;
    return g;
  }
  // The feet, 0.3 above the floor.
  AutoFootSteps& feet(eng::vec3 at = {0, 0.3f, 0}) {
    eng::GameObject& g = eng::createObject("Feet");
    g.transform().setPosition(at);
    g.addComponent<eng::AudioSource>();
    auto& f = g.addComponent<AutoFootSteps>();
    f.CurrentFootProfile = &profile;
    world.step();   // start
    return f;
  }
  // One tick after moving the feet by a sample's displacement.
  static void tickBy(AutoFootSteps& f, eng::vec3 d) {
    f.transform().setPosition(f.transform().position() + d);
    f.Tick();
  }
  // The clip ids played since the last call, in order.
  std::vector<std::string> played() {
    std::vector<std::string> out;
    auto* rec = eng::audio::recording();
    for (const auto& e : rec->filter(eng::audio::AudioEventKind::OneShot)) out.push_back(e.clipId);
    rec->clear();
    return out;
  }

  FootProfile profile;
  std::vector<std::unique_ptr<eng::AudioClip>> clips;
};

// Walking at a steady speed: one step each time more than 1.7 m of horizontal distance is covered, from
// the band of the speed (falling counts toward it, a slope's rise does not count as distance).
TEST_F(Footsteps, StepsFollowTheHorizontalDistanceInTheSpeedsBand) {
  struct Row {
    const char* name;
    eng::vec3 velocity;   // metres per second
    int ticks;
    int steps;
    const char* band;
  };
  const Row rows[] = {
      // Each tick adds the sample before it: 0.375 m a tick passes 1.7 m on the fifth.
      {"slow walk", {3, 0, 0}, 11, 2, "Concrete/soft"},
      {"walk", {5, 0, 0}, 8, 2, "Concrete/medium"},
      {"run", {9, 0, 0}, 8, 3, "Concrete/hard"},
      {"slope", {3, 3, 0}, 11, 2, "Concrete/medium"},   // the rise adds speed, not distance
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    eng::GameObject& ground = floor("Concrete");
    AutoFootSteps& f = feet();
    played();
    int steps = 0;
    for (int i = 0; i < row.ticks; ++i) {
      // On the slope the floor rises with the feet, so the ray still finds it.
      ground.transform().setPosition(ground.transform().position() + eng::vec3(0, row.velocity.y / 8.f, 0));
      tickBy(f, row.velocity / 8.f);
      for (const std::string& id : played()) {
        EXPECT_EQ(id.substr(0, id.size() - 1), row.band);
        ++steps;
      }
    }
    EXPECT_EQ(steps, row.steps);
    eng::destroy(f.gameObject());
    eng::destroy(ground);
    world.step();
  }
}

// Standing still plays nothing, and nor does the spawn: the history starts where the feet are, not at the
// origin, and a move far beyond any walk (a teleport) starts it again.
TEST_F(Footsteps, SpawnTeleportAndStandingStillPlayNothing) {
  floor("Concrete", {40, -0.25f, 40});
  floor("Wood", {-40, -0.25f, 0});
  AutoFootSteps& f = feet({40, 0.3f, 40});
  for (int i = 0; i < 8; ++i) f.Tick();
  EXPECT_TRUE(played().empty());
  tickBy(f, {-80, 0, -40});   // to the wood floor
  for (int i = 0; i < 8; ++i) f.Tick();
  EXPECT_TRUE(played().empty());
  EXPECT_FLOAT_EQ(f.DistanceSinceStep(), 0.f);
}

// Stopping dead from 8 m/s: the speed half a second earlier stays above the hard limit for four ticks,
// so each of them scuffs.
TEST_F(Footsteps, StoppingDeadFromARunScuffsOnFourTicks) {
  floor("Metal");
  AutoFootSteps& f = feet({-9, 0.3f, 0});
  for (int i = 0; i < 8; ++i) tickBy(f, {1, 0, 0});
  played();
  std::vector<int> scuffs;
  for (int i = 0; i < 6; ++i) {
    f.Tick();
    int n = 0;
    for (const std::string& id : played()) n += id.rfind("Metal/scuff", 0) == 0;
    scuffs.push_back(n);
  }
  EXPECT_EQ(scuffs, (std::vector<int>{1, 1, 1, 1, 0, 0}));
}

// A jump plays the take-off set of the floor left behind; the landing the set of the floor met.
TEST_F(Footsteps, JumpAndLandingPlayTheSetsOfTheirFloors) {
  floor("Wood", {0, -0.25f, 0});
  floor("Metal", {20, -0.25f, 0});
  AutoFootSteps& f = feet({9, 0.3f, 0});
  f.DetectFloorMaterial();
  ASSERT_EQ(f.CurrentFootMaterialName, "Wood");
  tickBy(f, {0.3f, 0.4f, 0});   // 3.2 m/s upwards, now 0.7 above the floor
  EXPECT_EQ(played(), (std::vector<std::string>{"Wood/jump1"}));
  EXPECT_EQ(f.CurrentFootMaterialName, "Air");
  tickBy(f, {0.3f, 0.2f, 0});
  tickBy(f, {0.9f, -0.2f, 0});   // over the metal now, still in the air
  EXPECT_TRUE(played().empty());
  tickBy(f, {0.1f, -0.4f, 0});
  // One counter walks every list: the second clip played is the second of its list.
  EXPECT_EQ(played(), (std::vector<std::string>{"Metal/land2"}));
}

// The floor's name: the surface first, then the tag, then material names, then texture names; fragments
// match in any letter case. A name comes from the renderer on the collider's object or its parent.
TEST_F(Footsteps, FloorNamesComeFromSurfaceTagMaterialAndTexture) {
  auto material = [](std::string name, std::string texture) {
    auto m = std::make_unique<eng::Material>();
    m->displayName = std::move(name);
    m->texture = std::move(texture);
    return m;
  };
  auto woodFloor = material("Wood_Floor_02", "");
  auto plain = material("Plain", "textures/METAL_plate.png");
  struct Row {
    const char* name;
    const char* surface;
    const char* tag;
    const eng::Material* material;
    bool onParent;
    const char* expected;
  };
  const Row rows[] = {
      {"surface", "Concrete", "Wood", woodFloor.get(), false, "Concrete"},
      {"tag before material", nullptr, "Metal", woodFloor.get(), false, "Metal"},
      {"material name", nullptr, nullptr, woodFloor.get(), false, "Wood"},
      {"texture name", nullptr, nullptr, plain.get(), false, "Metal"},
      {"renderer on the parent", nullptr, nullptr, woodFloor.get(), true, "Wood"},
      {"nothing", nullptr, nullptr, nullptr, false, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    eng::GameObject& g = floor(row.surface ? row.surface : "");
    if (row.tag) g.addComponent<FootMaterialTag>().MaterialName = row.tag;
    eng::GameObject* holder = &g;
    if (row.onParent) {
      holder = &eng::createObject("Parent");
      g.transform().setParent(&holder->transform());
    }
    if (row.material) holder->addComponent<eng::MeshRenderer>().setMaterial(row.material);
    AutoFootSteps& f = feet();
    f.DetectFloorMaterial();
    EXPECT_EQ(f.CurrentFootMaterialName, row.expected);
    eng::destroy(f.gameObject());
    eng::destroy(*holder);
    world.step();
  }
}

// Names are cached per floor object; a new floor where an old one stood, after it is gone, reads its own.
TEST_F(Footsteps, AFloorMadeAfterAnotherIsGoneReadsItsOwnName) {
  AutoFootSteps& f = feet();
  for (const char* name : {"Wood", "Metal", "Concrete"}) {
    eng::GameObject& g = floor(name);
    world.step();
    f.DetectFloorMaterial();
    EXPECT_EQ(f.CurrentFootMaterialName, name);
    eng::destroy(g);
    world.step();
  }
}

// Terrain: each layer under the feet plays its spec's clip at its weight; a layer no spec matches plays
// nothing and the next still uses its own texture. The far edge reads the last alphamap cell.
TEST_F(Footsteps, TerrainLayersPlayByWeightAndTheFarEdgeClamps) {
  eng::GameObject& g = floor("");
  auto& terrain = g.addComponent<FakeTerrain>();
  terrain.layers = {"Grass_Diffuse", "Sand_Diffuse", "dirt_rough"};
  terrain.weights = {0.5f, 0.25f, 0.25f};
  AutoFootSteps& f = feet();
  f.DetectFloorMaterial();
  ASSERT_EQ(f.CurrentFootMaterialName, "Terrain");
  played();
  f.PlayTerrainFootstep(FootstepKind::Walk);
  const auto events = eng::audio::recording()->filter(eng::audio::AudioEventKind::OneShot);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].clipId, "Grass/medium1");
  EXPECT_EQ(events[1].clipId, "Dirt/medium2");   // the counter is shared by every list
  EXPECT_NEAR(events[0].volume / events[1].volume, 2.f, 1e-4f);

  EXPECT_EQ(AutoFootSteps::AlphamapCell(50, -50, 100, 4), 3);    // the far edge
  EXPECT_EQ(AutoFootSteps::AlphamapCell(-50, -50, 100, 4), 0);
  EXPECT_EQ(AutoFootSteps::AlphamapCell(10, -50, 100, 4), 2);
  EXPECT_EQ(AutoFootSteps::AlphamapCell(-80, -50, 100, 4), 0);   // off the near edge
}

// A four-clip list plays in list order, then reshuffles; over many cycles the last clip of one never
// opens the next, and each cycle plays every clip once.
TEST_F(Footsteps, ClipCyclesAreShuffledWithoutRepeatingAcrossTheSeam) {
  eng::testing::seedRandom(11);
  FootClipList list = {clip("a"), clip("b"), clip("c"), clip("d")};
  const FootClipList original = list;
  AutoFootSteps& f = feet();
  played();
  for (int i = 0; i < 4; ++i) f.PlayClips(&list, 1);
  EXPECT_EQ(played(), (std::vector<std::string>{"a", "b", "c", "d"}));
  std::string last = "d";
  for (int cycle = 0; cycle < 50; ++cycle) {
    for (int i = 0; i < 4; ++i) f.PlayClips(&list, 1);
    auto ids = played();
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_NE(ids.front(), last) << "cycle " << cycle;
    auto sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"a", "b", "c", "d"}));
    last = ids.back();
  }
  EXPECT_EQ(f.ClipCounter(), 204u);
}

// The component ticks at most eight times a second in game time.
TEST_F(Footsteps, TicksEightTimesASecond) {
  floor("Concrete");
  AutoFootSteps& f = feet();
  played();
  // 4 m/s at 60 frames a second for 2 s: a tick every eighth frame (the remainder is dropped), 15 ticks of
  // 0.53 m each, a step on the fifth, ninth and thirteenth.
  for (int i = 0; i < 120; ++i) {
    f.transform().setPosition(f.transform().position() + eng::vec3(4.f / 60.f, 0, 0));
    world.step(1.f / 60.f);
  }
  EXPECT_EQ(played().size(), 3u);
}

}  // namespace

namespace {

// The shipped player walks with the shipped profile: its feet carry the footsteps, their own source, and
// the foley source, and every clip of the three floors loads.
class ShippedFootsteps : public holdout::testing::PlayerWorld {};

TEST_F(ShippedFootsteps, TheShippedPlayerCarriesFootstepsWithEveryClip) {
  loadLevel(nlohmann::json::array());
  ASSERT_NE(eng::assets().load<eng::Template>("templates/player"), nullptr) << world.log().dump();
  VKLPlayer& player = spawnPlayer();
  AutoFootSteps* f = player.gameObject().getComponentInChildren<AutoFootSteps>();
  ASSERT_NE(f, nullptr);
  EXPECT_NE(f->FootstepAudioSource(), nullptr);
  EXPECT_NE(f->_foleyAudioSource.get(), nullptr);
  ASSERT_NE(f->CurrentFootProfile.get(), nullptr);
  for (const char* floorName : {"Concrete", "Wood", "Metal"}) {
    SCOPED_TRACE(floorName);
    FootMaterialSpec* s = f->CurrentFootProfile->MatchesCurrentMaterial(floorName);
    ASSERT_NE(s, nullptr);
    for (FootstepKind kind : {FootstepKind::Jump, FootstepKind::Land, FootstepKind::Walk, FootstepKind::Run,
                              FootstepKind::Crouch, FootstepKind::Slip}) {
      const FootClipList& list = s->ClipsFor(kind);
      EXPECT_FALSE(list.empty());
      for (const auto& c : list) EXPECT_NE(c.get(), nullptr);
    }
  }
  EXPECT_EQ(world.log().count(eng::log::Level::Error), 0u) << world.log().dump();
}

}  // namespace
