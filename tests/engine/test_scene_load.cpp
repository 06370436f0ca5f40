// Scene and template loading: references, problem lines, required fields, event lists bound in data,
// templates, data assets, and the synchronous, inline and threaded loaders with the single-mode swap.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/registry.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/scene/scene_registry.hpp"
#include "engine/scene/template.hpp"
#include "engine/testing/test_world.hpp"

using namespace eng;
using nlohmann::json;

namespace {

// Drives scene, template and asset loading with JSON written in the tests and files under a test
// root, then checks the built objects, the reported problem lines and the order of lifecycle
// calls. Small components and assets declare through describe which JSON keys fill which members.
// Probe writes its awake, start and destroy calls into g_calls, which is shared by the whole file
// and emptied before each test. The fixture registers types, points the asset root at the test
// files and picks the inline loader; the tests then load, step the world and look again.
std::vector<std::string> g_calls;

// Data asset whose validate corrects a loaded value instead of refusing the file: a damage of 250
// becomes 100 with a warning, and warnings are not counted as errors.
struct ProbeData : Asset {
  float damage = 1.f;
  std::string title;
  static void describe(Fields<ProbeData>& f) {
    f.field("damage", &ProbeData::damage).min(0);
    f.field("title", &ProbeData::title);
  }
  void validate(LoadReport& r) override {
    if (damage > 100.f) {
      r.warning("damage", "capped at 100");
      damage = 100.f;
    }
  }
};

// Mixes plain values with references to an object, a transform, a component and an asset, plus an
// event list. hits and peerSeenInAwake are left out of describe: they record what happened and are
// not read from JSON.
struct Probe : Component {
  std::string label = "probe";
  std::int32_t planks = 5;
  Ref<GameObject> peer;
  Ref<Transform> muzzle;
  Ref<Probe> buddy;
  AssetRef<ProbeData> data;
  EventList onFire;
  int hits = 0;
  bool peerSeenInAwake = false;

  void awake() override {
    g_calls.push_back(label + ".awake");
    // Taken inside awake to show whether references are already resolved at that moment; a check
    // after the load could not tell.
    peerSeenInAwake = static_cast<bool>(peer);
  }
  void start() override { g_calls.push_back(label + ".start"); }
  void onDestroy() override { g_calls.push_back(label + ".onDestroy"); }
  void hit() { ++hits; }
  void addHits(int n) { hits += n; }

  static void describe(Fields<Probe>& f) {
    f.field("label", &Probe::label);
    f.field("planks", &Probe::planks).min(0);
    f.field("peer", &Probe::peer);
    f.field("muzzle", &Probe::muzzle);
    f.field("buddy", &Probe::buddy);
    f.field("data", &Probe::data);
    f.field("onFire", &Probe::onFire);
  }
};

// Does not derive from Component; the test registers it through abstractComponent so that fields
// and event lists can name it as test.IPowered.
struct IPowered {
  virtual ~IPowered() = default;
  virtual void powerOn() = 0;
};

struct Lamp : Component, IPowered {
  bool on = false;
  void powerOn() override { on = true; }
};

// Two fields of the same type take the two ways to write a reference: powered names only the
// object and lets the field's type pick the component, while named can also give the component
// type.
struct Switch : Component {
  Ref<IPowered> powered;
  Ref<IPowered> named;
  EventList onFlip;
  static void describe(Fields<Switch>& f) {
    f.field("powered", &Switch::powered);
    f.field("named", &Switch::named);
    f.field("onFlip", &Switch::onFlip);
  }
};

struct Note : Asset {
  std::string text;
};

// Both fields are required: a must that is missing, null or unresolved, or a count of 0, is
// reported as an error and the component loads disabled.
struct Needy : Component {
  Ref<GameObject> must;
  std::int32_t count = 1;
  static void describe(Fields<Needy>& f) {
    f.field("must", &Needy::must).required();
    f.field("count", &Needy::count).greater(0).required();
  }
};

int g_loadedEvents = 0, g_unloadingEvents = 0;
void onLoaded(Scene&) { ++g_loadedEvents; }
void onUnloading(Scene&) { ++g_unloadingEvents; }

bool called(std::string_view c) { return std::find(g_calls.begin(), g_calls.end(), c) != g_calls.end(); }

// Walks the tree depth first with its own stack. The last one pushed is taken first, so with roots
// A and B, B and all below it are searched before A, which decides the match if a name repeats.
// Returns null when nothing matches.
GameObject* find(Scene& s, std::string_view name) {
  std::vector<Transform*> stack;
  for (GameObject* r : s.roots()) stack.push_back(&r->transform());
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    if (t->gameObject().name() == name) return &t->gameObject();
    for (Transform* c : t->children()) stack.push_back(c);
  }
  return nullptr;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

const std::string kRoot = std::string(HOLDOUT_TEST_ASSETS) + "/scene_load";

class SceneLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    auto& reg = world.registry();
    reg.component<Probe>("test.Probe");
    reg.component<Needy>("test.Needy");
    reg.asset<ProbeData>("test.ProbeData");
    reg.op<Probe>("Hit", &Probe::hit);
    reg.op<Probe, int>("AddHits", &Probe::addHits);
    previousRoot = assets().root();
    assets().setRoot(kRoot);
    // The index of scene names depends on the asset root, so it is rebuilt after each change of
    // root, here and in TearDown.
    scenes::reloadIndex();
    // Inline loading moves on with each world.step, so tests can count frames; the threaded test
    // switches the mode itself.
    scenes::setLoaderMode(LoaderMode::Inline);
  }
  void TearDown() override {
    scenes::setLoaderMode(LoaderMode::Threaded);
    assets().setRoot(previousRoot);
    scenes::reloadIndex();
  }
  // json::parse throws on bad syntax, so text must be valid JSON; only its content may be wrong.
  // The scene is built, and its active objects are awake, before this returns.
  Scene* load(const char* text, LoadReport& report, LoadMode mode = LoadMode::Single) {
    return scenes::loadFromJson(json::parse(text), "Test", report, mode);
  }

  eng::testing::TestWorld world;
  std::filesystem::path previousRoot;
};

// Object a points at b, which stands later in the file, so references can be filled only once the
// objects exist. Awake must come after that, as peerSeenInAwake shows.
TEST_F(SceneLoad, ReferencesResolveAcrossTheFileBeforeWake) {
  LoadReport report("refs.json");
  Scene* s = load(R"({"format": 1, "objects": [
      {"id": "a", "name": "A", "components": [{"type": "test.Probe", "fields": {
          "label": "a", "peer": {"object": "b"}, "muzzle": {"object": "b-tip"}, "buddy": {"object": "b"}}}]},
      {"id": "b", "name": "B", "components": [{"type": "test.Probe", "fields": {
          "label": "b", "buddy": {"object": "b", "component": "test.Probe"}}}],
       "children": [{"id": "b-tip", "name": "Tip", "transform": {"position": [0, 2, 0]}}]}]})",
                  report);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(report.problems().empty()) << report.problems()[0].line();
  GameObject* a = find(*s, "A");
  GameObject* b = find(*s, "B");
  ASSERT_TRUE(a && b);
  auto* pa = a->getComponent<Probe>();
  auto* pb = b->getComponent<Probe>();
  EXPECT_EQ(pa->peer.get(), b);
  EXPECT_EQ(pa->muzzle.get(), &find(*s, "Tip")->transform());
  EXPECT_EQ(pa->muzzle->position(), vec3(0, 2, 0));
  EXPECT_EQ(pa->buddy.get(), pb);
  EXPECT_EQ(pb->buddy.get(), pb);
  EXPECT_TRUE(pa->peerSeenInAwake);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.awake", "b.awake"}));
  world.step();
  EXPECT_TRUE(called("a.start") && called("b.start"));
  EXPECT_EQ(&scenes::active(), s);
}

TEST_F(SceneLoad, BrokenSceneGivesOneClearLinePerProblem) {
  LoadReport report("broken.json");
  Scene* s = load(R"({"format": 1, "objects": [
      {"id": "wall", "name": "Wall", "components": [
          {"type": "test.Missing"},
          {"type": "test.Probe", "fields": {"label": "w", "planks": "five", "peer": {"object": "ghost"}}}]}]})",
                  report);
  ASSERT_NE(s, nullptr);
  // The three problems come in file order: the unknown type, the text in planks, the dangling
  // peer. The unknown type is placed by its index, components[0], while the fields of a known
  // component are placed by its type name.
  ASSERT_EQ(report.problems().size(), 3u);
  const std::string lines[] = {report.problems()[0].line(), report.problems()[1].line(), report.problems()[2].line()};
  EXPECT_EQ(lines[0], "broken.json: object 'wall', field 'components[0]': unknown component type 'test.Missing'; skipped");
  EXPECT_EQ(lines[1],
            "broken.json: object 'wall', field 'test.Probe.planks': expected a whole number, got a string; keeping 5");
  EXPECT_EQ(lines[2],
            "broken.json: object 'wall', field 'test.Probe.peer': no object 'ghost' in this file; the reference stays none");
  EXPECT_EQ(world.log().count(log::Level::Error), 3u) << world.log().dump();
  // The component with problems runs without them.
  auto* p = find(*s, "Wall")->getComponent<Probe>();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->enabled());
  EXPECT_EQ(p->planks, 5);
  EXPECT_FALSE(p->peer);
  world.step();
  EXPECT_TRUE(called("w.start"));
}

TEST_F(SceneLoad, InterfaceReferencesAndOperations) {
  world.registry().component<Lamp>("test.Lamp");
  world.registry().component<Switch>("test.Switch");
  // The interface and its operation are registered under their own name, so an event list can call
  // PowerOn through test.IPowered without naming test.Lamp.
  world.registry().abstractComponent<IPowered>("test.IPowered");
  world.registry().op<IPowered>("PowerOn", &IPowered::powerOn);
  LoadReport report("switch.json");
  Scene* s = load(R"({"format": 1, "objects": [
      {"id": "lamp", "name": "Lamp", "components": [{"type": "test.Probe"}, {"type": "test.Lamp"}]},
      {"id": "switch", "name": "Switch", "components": [{"type": "test.Switch", "fields": {
          "powered": {"object": "lamp"},
          "named": {"object": "lamp", "component": "test.IPowered"},
          "onFlip": [{"target": "lamp", "component": "test.IPowered", "op": "PowerOn"},
                     {"target": "switch", "component": "test.IPowered", "op": "PowerOn"}]}}]},
      {"id": "bad", "name": "Bad", "components": [{"type": "test.Switch", "fields": {
          "powered": {"object": "switch"}, "named": {"object": "lamp", "component": "test.Probe"}}}]}]})",
                  report);
  ASSERT_NE(s, nullptr);
  auto* lamp = find(*s, "Lamp")->getComponent<Lamp>();
  auto* sw = find(*s, "Switch")->getComponent<Switch>();
  // IPowered is a second base of Lamp, so its address can differ from the Lamp's own; the
  // references must hold the adjusted pointer. The lamp object also carries a Probe placed first,
  // so the lookup has to go by type and not by position.
  EXPECT_EQ(sw->powered.get(), static_cast<IPowered*>(lamp));
  EXPECT_EQ(sw->named.get(), static_cast<IPowered*>(lamp));
  ASSERT_EQ(sw->onFlip.bindingCount(), 1u);
  sw->onFlip.invoke();
  EXPECT_TRUE(lamp->on);
  // One error comes from the second onFlip entry, which is dropped, and two from the object 'bad',
  // one for each field.
  ASSERT_EQ(report.errorCount(), 3u);
  EXPECT_NE(report.problems()[0].line().find("object 'switch' has no test.IPowered"), std::string::npos)
      << report.problems()[0].line();
  EXPECT_NE(report.problems()[1].line().find("object 'bad', field 'test.Switch.powered': object 'switch' has no test.IPowered"),
            std::string::npos)
      << report.problems()[1].line();
  EXPECT_NE(report.problems()[2].line().find("component test.Probe on object 'lamp' is not a test.IPowered"),
            std::string::npos)
      << report.problems()[2].line();
}

TEST_F(SceneLoad, RequiredFieldErrorsDisableTheComponent) {
  LoadReport report("needy.json");
  Scene* s = load(R"({"format": 1, "objects": [
      {"id": "ok", "name": "Ok", "components": [{"type": "test.Needy", "fields": {"must": {"object": "ok"}, "count": 2}}]},
      {"id": "missing", "name": "Missing", "components": [{"type": "test.Needy", "fields": {"count": 2}}]},
      {"id": "dangling", "name": "Dangling", "components": [{"type": "test.Needy", "fields": {"must": {"object": "x"}, "count": 2}}]},
      {"id": "zero", "name": "Zero", "components": [{"type": "test.Needy", "fields": {"must": {"object": "ok"}, "count": 0}}]},
      {"id": "none", "name": "None", "components": [{"type": "test.Needy", "fields": {"must": null, "count": 2}}]}]})",
                  report);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(find(*s, "Ok")->getComponent<Needy>()->isLive());
  // Missing has no must at all, Dangling names an unknown object, None gives null and Zero breaks
  // the greater(0) rule; one error each makes the 4 below.
  for (const char* name : {"Missing", "Dangling", "Zero", "None"}) {
    auto* n = find(*s, name)->getComponent<Needy>();
    EXPECT_FALSE(n->enabled()) << name;
    EXPECT_TRUE(n->isAwake()) << name;   // disabled components still wake
  }
  EXPECT_EQ(report.errorCount(), 4u);
  EXPECT_TRUE(world.log().contains(log::Level::Error, "field 'test.Needy.must': required field is missing"))
      << world.log().dump();
  EXPECT_TRUE(world.log().contains(log::Level::Warning, "object 'zero', field 'test.Needy': loads disabled"));
}

TEST_F(SceneLoad, EventListBindingsResolveAtLoadAndRunInOrder) {
  LoadReport report("events.json");
  Scene* s = load(R"({"format": 1, "objects": [
      {"id": "lamp", "name": "Lamp"},
      {"id": "gun", "name": "Gun", "components": [{"type": "test.Probe", "fields": {"label": "gun", "onFire": [
          {"target": "lamp", "op": "SetActive", "arg": false},
          {"target": "gun", "component": "test.Probe", "op": "Hit"},
          {"target": "gun", "component": "test.Probe", "op": "AddHits", "arg": 3},
          {"target": "gun", "component": "test.Probe", "op": "Explode"},
          {"target": "lamp", "op": "SetActive", "arg": "yes"},
          {"target": "gun", "component": "test.Probe", "op": "AddHits", "arg": 1.5},
          {"target": "gun", "op": "Hit"},
          {"target": "nobody", "op": "SetActive", "arg": true},
          {"target": "gun", "component": "test.Probe", "op": "SetEnabled", "arg": true}]}}]}]})",
                  report);
  ASSERT_NE(s, nullptr);
  // Of nine entries, indexes 3 to 7 fail: an unknown operation, a string for a bool, a float for
  // an int, a component operation with no component named, and an unknown target. The other four
  // are bound, among them SetEnabled, which this fixture does not register itself.
  EXPECT_EQ(report.errorCount(), 5u);
  for (const char* text : {"onFire[3].op': unknown operation 'Explode'; binding dropped",
                           "onFire[4]': operation 'SetActive' takes a bool, not a string; binding dropped",
                           "onFire[5]': operation 'AddHits' takes an int, not a float; binding dropped",
                           "onFire[6]': operation 'Hit' belongs to a component",
                           "onFire[7]': no object 'nobody' in this file"})
    EXPECT_TRUE(world.log().contains(log::Level::Error, text)) << text << "\n" << world.log().dump();
  GameObject* lamp = find(*s, "Lamp");
  GameObject* gun = find(*s, "Gun");
  auto* p = gun->getComponent<Probe>();
  ASSERT_EQ(p->onFire.bindingCount(), 4u);

  std::vector<std::string> order;
  p->onFire.addListener(Ref<GameObject>(gun), [&] { order.push_back("gun listener"); });
  p->onFire.addListener(Ref<GameObject>(lamp), [&] { order.push_back("lamp listener"); });
  p->onFire.invoke();
  EXPECT_FALSE(lamp->activeSelf());
  EXPECT_EQ(p->hits, 4);
  EXPECT_EQ(order, (std::vector<std::string>{"gun listener", "lamp listener"}));

  // Code binds through the same registry, with the same argument checks.
  OpValue two;
  two.kind = ArgKind::Int;
  two.i = 2;
  EXPECT_TRUE(p->onFire.bind(*gun, p, "AddHits", two));
  // A missing argument is refused, as is a name the registry does not know. Neither adds a
  // binding, so the count goes from 4 to 5 through the first call alone.
  EXPECT_FALSE(p->onFire.bind(*gun, p, "AddHits"));
  EXPECT_FALSE(p->onFire.bind(*gun, nullptr, "Nope"));
  ASSERT_EQ(p->onFire.bindingCount(), 5u);
  p->hits = 0;
  p->onFire.invoke();
  EXPECT_EQ(p->hits, 6);

  // A destroyed target and a destroyed owner are skipped.
  destroy(*lamp);
  world.step();
  order.clear();
  p->onFire.invoke();
  // Each run adds 1 + 3 + 2 = 6, and hits was not reset, so the second 6 lands on the first. The
  // binding to the destroyed lamp is skipped without holding up the rest.
  EXPECT_EQ(p->hits, 12);
  EXPECT_EQ(order, (std::vector<std::string>{"gun listener"}));

  // An exception ends the list and is logged with the owner's path.
  p->onFire.removeAllListeners();
  p->onFire.addListener(Ref<GameObject>(gun), [] { throw std::runtime_error("boom"); });
  // An empty owner ties the listener to no object. It stands after the throwing one, so an
  // untouched order shows that the list ended there, and reaching the next line shows that invoke
  // did not pass the exception on.
  p->onFire.addListener({}, [&] { order.push_back("after"); });
  order.clear();
  p->onFire.invoke();
  EXPECT_TRUE(order.empty());
  EXPECT_TRUE(world.log().contains(log::Level::Error, "boom"));
}

TEST_F(SceneLoad, TemplateInstancesResolveWithinEachInstanceAndWakeBeforeReturning) {
  auto t = Template::fromEntry(json::parse(R"({"id": "base", "name": "Turret",
      "components": [{"type": "test.Probe", "fields": {"label": "turret", "muzzle": {"object": "muzzle"}}}],
      "children": [{"id": "muzzle", "name": "Muzzle", "transform": {"position": [0, 1, 0]}}]})"));
  GameObject& one = instantiate(*t, vec3(10, 0, 0), quat(1, 0, 0, 0));
  EXPECT_TRUE(called("turret.awake"));
  EXPECT_FALSE(called("turret.start"));   // callers configure the instance before its start
  GameObject& two = instantiate(*t, vec3(-10, 0, 0), quat(1, 0, 0, 0));
  auto* p1 = one.getComponent<Probe>();
  auto* p2 = two.getComponent<Probe>();
  // The ids base and muzzle are local to the template: both instances are built from them, yet
  // each reference must land on that instance's own child.
  EXPECT_EQ(p1->muzzle.get(), &one.transform().child(0));
  EXPECT_EQ(p2->muzzle.get(), &two.transform().child(0));
  // The instance's (-10, 0, 0) plus the child's local (0, 1, 0); the rotation is the identity.
  EXPECT_EQ(p2->muzzle->position(), vec3(-10, 1, 0));

  // The pool's form: built and resolved, but asleep until activated.
  g_calls.clear();
  GameObject& three = instantiateInactive(*t, &one.transform());
  EXPECT_FALSE(three.activeSelf());
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(three.getComponent<Probe>()->muzzle.get(), &three.transform().child(0));
  three.setActive(true);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"turret.awake"}));
  world.step();
  // None of the three had started before the list was cleared, so this one step accounts for all
  // three starts.
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "turret.start"), 3);
}

TEST_F(SceneLoad, TemplateEntriesWithOverridesAndDataAssetsFromFiles) {
  LoadReport report;
  Scene* s = scenes::loadFromFile(kRoot + "/scenes/beta.json", report);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->name(), "Beta");
  GameObject* turret = find(*s, "Turret");
  GameObject* one = find(*s, "Beta One");
  ASSERT_TRUE(turret && one);
  auto* tp = turret->getComponent<Probe>();
  EXPECT_EQ(tp->label, "beta-turret");                               // override
  EXPECT_EQ(tp->peer.get(), one);                                    // override, resolved in the scene
  EXPECT_EQ(tp->muzzle.get(), &turret->transform().child(0));       // the template's own reference
  EXPECT_EQ(turret->transform().position(), vec3(5, 0, 0));
  EXPECT_EQ(find(*s, "Beta Three")->getComponent<Probe>()->peer.get(), turret);
  ProbeData* data = one->getComponent<Probe>()->data.get();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->damage, 100.f);   // validated
  EXPECT_EQ(data->title, "Heavy");
  EXPECT_EQ(data->assetId(), "data/probe_data");
  EXPECT_EQ(report.errorCount(), 0u);
  const json* nav = scenes::navigationSettings(*s);
  ASSERT_NE(nav, nullptr);
  EXPECT_EQ((*nav)["agentRadius"].get<double>(), 0.4);
}

TEST_F(SceneLoad, ATemplatesOwnProblemsAreReportedOncePerLoad) {
  LoadReport report("crowd.json");
  // Three uses of one template, two by name and one through an inline entry that itself names the
  // template, share a single problem line. That line carries the template's file name and not
  // crowd.json.
  Scene* s = load(R"({"format": 1, "objects": [
      {"id": "c1", "template": "templates/cracked"}, {"id": "c2", "template": "templates/cracked"},
      {"id": "c3", "template": {"template": "templates/cracked"}, "name": "Third"}]})",
                  report);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(report.problems().size(), 1u);
  EXPECT_EQ(report.problems()[0].line(),
            "templates/cracked.json: object 'shell', field 'test.Probe.planks': expected a whole number, got a bool; keeping 5");
  EXPECT_EQ(s->roots().size(), 3u);
  EXPECT_NE(find(*s, "Third"), nullptr);
}

TEST_F(SceneLoad, DataAssetsAreCachedAndIdsArePathSafe) {
  auto* a = assets().load<ProbeData>("data/probe_data");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(assets().load<ProbeData>("data/probe_data"), a);
  EXPECT_EQ(assets().find<ProbeData>("data/probe_data"), a);
  EXPECT_EQ(AssetRef<ProbeData>(a), AssetRef<ProbeData>(assets().find<ProbeData>("data/probe_data")));
  // Emptied so that the error count below covers this loop only: seven ids, seven errors.
  world.log().clear();
  // data/../data/probe_data would land on a real file and still gives null, so an id is judged by
  // its form and not just by where it ends up.
  for (const char* id : {"../scene_load/data/probe_data", "/etc/passwd", "data\\probe_data", "data/../data/probe_data",
                         "data/missing", "templates/turret", ""}) {
    EXPECT_EQ(assets().load<ProbeData>(id), nullptr) << id;
  }
  EXPECT_EQ(world.log().count(log::Level::Error), 7u) << world.log().dump();
  EXPECT_TRUE(world.log().contains("asset '../scene_load/data/probe_data': refused"));
  EXPECT_TRUE(world.log().contains("asset 'templates/turret': "));   // not a data asset
  // Media through a registered loader, with or without the extension.
  world.registry().mediaLoader({".txt"}, [](const std::filesystem::path& f, LoadReport& r) -> std::unique_ptr<Asset> {
    auto n = std::make_unique<Note>();
    n->text = slurp(f.string());
    // An error in the report together with a null return is how this loader refuses a file; the
    // text comes out in the log under the asset's id.
    if (n->text.empty()) {
      r.error("", "the note is empty");
      return nullptr;
    }
    return n;
  });
  auto* note = assets().load<Note>("media/note");
  ASSERT_NE(note, nullptr);
  // Both spellings lead to the same cached object, whose id is kept without the extension.
  EXPECT_EQ(assets().load<Note>("media/note.txt"), note);
  EXPECT_EQ(note->text, "hello\n");
  EXPECT_EQ(note->assetId(), "media/note");
  world.log().clear();
  EXPECT_EQ(assets().load<Note>("media/blank"), nullptr);
  EXPECT_EQ(assets().load<Note>("media/note.xyz"), nullptr);
  EXPECT_TRUE(world.log().contains("asset 'media/blank': the note is empty"));
  EXPECT_TRUE(world.log().contains("asset 'media/note.xyz': no loader for '.xyz' files"));
  // The template itself loads through its own format.
  scenes::install();
  auto* t = assets().load<Template>("templates/turret");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->name(), "Turret");
}

TEST_F(SceneLoad, AsyncInlineLoadReportsProgressAndSwapsAtTheEndOfTheFrame) {
  LoadReport alphaReport;
  Scene* alpha = scenes::loadFromFile(kRoot + "/scenes/alpha.json", alphaReport);
  ASSERT_NE(alpha, nullptr);
  GameObject& keeper = createObject("Keeper");
  markPersistent(keeper);
  // A Ref turns false when its object is destroyed; a raw pointer would dangle after the swap.
  Ref<GameObject> alphaRoot(find(*alpha, "Alpha Root"));
  world.step();
  g_calls.clear();
  g_loadedEvents = g_unloadingEvents = 0;
  scenes::sceneLoaded.subscribe(&onLoaded);
  scenes::sceneUnloading.subscribe(&onUnloading);

  auto op = scenes::loadAsync("Beta");
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->progress(), 0.f);
  std::vector<float> progress;
  // The cap of 20 keeps a stuck load from looping for ever; the size check below then fails.
  while (!op->isDone() && progress.size() < 20) {
    world.step();
    progress.push_back(op->progress());
    if (!op->isDone()) {
      EXPECT_TRUE(alphaRoot) << "the old scene lives until the swap";
      EXPECT_FALSE(called("beta-1.awake"));
    }
  }
  // Parse, one asset, one template (0.3, 0.6, 0.9); then one root object per frame up to 1.
  ASSERT_EQ(progress.size(), 6u);
  EXPECT_FLOAT_EQ(progress[0], 0.3f);
  EXPECT_FLOAT_EQ(progress[1], 0.6f);
  EXPECT_FLOAT_EQ(progress[2], 0.9f);
  EXPECT_GT(progress[3], 0.9f);
  EXPECT_GT(progress[4], progress[3]);
  EXPECT_LT(progress[4], 1.f);
  EXPECT_EQ(progress[5], 1.f);
  // The swap ran at the end of the frame in which the load was done.
  EXPECT_TRUE(op->isActivated());
  EXPECT_FALSE(alphaRoot);
  EXPECT_TRUE(called("alpha.onDestroy") && called("alpha-child.onDestroy"));
  EXPECT_TRUE(called("beta-1.awake") && called("beta-turret.awake"));
  // The swap comes after this frame's starts, so the new objects start in the next step.
  EXPECT_FALSE(called("beta-1.start"));
  EXPECT_EQ(g_loadedEvents, 1);
  EXPECT_EQ(g_unloadingEvents, 1);
  Scene* beta = op->scene();
  ASSERT_NE(beta, nullptr);
  EXPECT_EQ(&scenes::active(), beta);
  ASSERT_EQ(scenes::loaded().size(), 1u);
  EXPECT_EQ(scenes::loaded()[0], beta);
  EXPECT_EQ(keeper.name(), "Keeper");   // persistent objects survive
  EXPECT_TRUE(keeper.activeInHierarchy());
  world.step();
  EXPECT_TRUE(called("beta-1.start"));
  // Both events live at namespace scope and not in the fixture, so the handlers are taken off
  // again before the test ends.
  scenes::sceneLoaded.unsubscribe(&onLoaded);
  scenes::sceneUnloading.unsubscribe(&onUnloading);
}

TEST_F(SceneLoad, LoadNowBuildsAtOnceAndSwapsAtTheEndOfTheFrame) {
  LoadReport r;
  Scene* alpha = scenes::loadFromFile(kRoot + "/scenes/alpha.json", r);
  ASSERT_NE(alpha, nullptr);
  Ref<GameObject> alphaRoot(find(*alpha, "Alpha Root"));
  // No frame is needed to build the scene, only to swap it in: until the step ends, the old scene
  // stays live and nothing in the new one has woken.
  ASSERT_TRUE(scenes::loadNow("Beta"));
  EXPECT_TRUE(alphaRoot);
  EXPECT_FALSE(called("beta-1.awake"));
  EXPECT_EQ(scenes::loaded().size(), 1u);   // the new scene is not listed while it waits for the swap
  world.step();
  EXPECT_FALSE(alphaRoot);
  EXPECT_TRUE(called("beta-1.awake"));
  EXPECT_EQ(scenes::active().name(), "Beta");
  world.step();
  EXPECT_TRUE(called("beta-1.start"));
}

TEST_F(SceneLoad, ThreadedLoadCompletes) {
  scenes::setLoaderMode(LoaderMode::Threaded);
  auto op = scenes::loadAsync("Alpha", LoadMode::Additive);
  ASSERT_NE(op, nullptr);
  // The world has an active scene before anything is loaded, which is why the count is 2 after the
  // additive load and 1 again after the unload.
  Scene* before = &scenes::active();
  // The load finishes at its own pace, so the loop steps until activation; 2000 rounds with a
  // sleep of 1 ms allow it about two seconds or more before giving up.
  for (int i = 0; i < 2000 && !op->isActivated(); ++i) {
    world.step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(op->isActivated());
  EXPECT_FALSE(op->failed());
  EXPECT_TRUE(called("alpha.awake"));
  EXPECT_EQ(&scenes::active(), before);   // additive keeps the active scene
  EXPECT_EQ(scenes::loaded().size(), 2u);
  g_calls.clear();
  scenes::unload(*op->scene());
  EXPECT_TRUE(called("alpha.onDestroy"));
  EXPECT_EQ(scenes::loaded().size(), 1u);
}

TEST_F(SceneLoad, UnknownAndUnreadableScenesFailCleanly) {
  EXPECT_TRUE(scenes::exists("Alpha"));
  EXPECT_FALSE(scenes::exists("Sneaky"));   // its file leaves the assets root
  EXPECT_TRUE(world.log().contains(log::Level::Error, "'../outside.json' is not a path under the assets root"));
  // An unknown name gives no operation at all, whereas Broken, whose name is known but whose file
  // is not JSON, gives one that fails once the world steps.
  EXPECT_EQ(scenes::loadAsync("Nowhere"), nullptr);
  EXPECT_TRUE(world.log().contains(log::Level::Error, "no scene named 'Nowhere'"));
  EXPECT_FALSE(scenes::loadNow("Broken"));
  EXPECT_TRUE(world.log().contains(log::Level::Error, "scenes/not_json.json: not valid JSON: parse error at line 1"))
      << world.log().dump();
  auto op = scenes::loadAsync("Broken");
  ASSERT_NE(op, nullptr);
  world.step();
  EXPECT_TRUE(op->isDone());
  EXPECT_TRUE(op->failed());
  EXPECT_EQ(op->scene(), nullptr);
  LoadReport r;
  EXPECT_EQ(scenes::loadFromFile(kRoot + "/scenes/absent.json", r), nullptr);
  EXPECT_EQ(r.errorCount(), 1u);
}

TEST_F(SceneLoad, MalformedScenesNeverCrash) {
  // Each of these is valid JSON but unusable as a whole scene, and yields null with exactly one
  // error.
  for (const char* bad : {"[]", "5", R"({"format": 2, "objects": []})", R"({"objects": 5})"}) {
    LoadReport r;
    EXPECT_EQ(load(bad, r), nullptr) << bad;
    EXPECT_EQ(r.errorCount(), 1u) << bad;
  }
  LoadReport r("junk.json");
  Scene* s = load(R"({"format": 1, "name": 3, "navigation": 4, "extra": 1, "objects": [
      5, "x", null, {"components": 5}, {"components": [5, {"type": 3}, {"type": "test.Probe", "fields": []},
      {"type": "test.Probe", "fields": {"peer": 5, "muzzle": {"asset": "x"}, "data": {"object": "y"}, "onFire": {}}},
      {"type": "test.Probe", "enabled": "no", "bogus": 1}]},
      {"children": {}}, {"id": 7}, {"template": 5}, {"template": "templates/nope"},
      {"transform": {"position": "up", "euler": [1], "scale": [1, 1, 1], "spin": 1}}, {"transform": 3},
      {"layer": "Nope"}, {"layer": 99}, {"active": "no"}, {"tag": 1}, {"name": []},
      {"id": "dup"}, {"id": "dup"}, {"children": [{"children": [{"children": [5]}]}]}]})",
                  r);
  ASSERT_NE(s, nullptr);
  EXPECT_GE(r.errorCount(), 25u);
  for (auto& p : r.problems()) EXPECT_EQ(p.file, "junk.json");
  world.stepFrames(2);

  // Every node of a real scene file, swapped for a value of each wrong type, loads without crashing.
  const json beta = json::parse(slurp(kRoot + "/scenes/beta.json"));
  std::vector<json::json_pointer> nodes;
  // A std::function and not an auto lambda, because the body calls itself by name. The empty
  // pointer is collected first, so the whole document gets replaced too.
  std::function<void(const json&, const json::json_pointer&)> collect = [&](const json& j, const json::json_pointer& at) {
    nodes.push_back(at);
    if (j.is_object())
      for (auto it = j.begin(); it != j.end(); ++it) collect(it.value(), at / it.key());
    if (j.is_array())
      for (std::size_t i = 0; i < j.size(); ++i) collect(j[i], at / i);
  };
  collect(beta, json::json_pointer());
  ASSERT_GT(nodes.size(), 30u);
  for (const auto& at : nodes) {
    for (const json& wrong : {json(5), json("x"), json(nullptr), json::array(), json::object()}) {
      // A fresh copy each time, so a document differs from the real one in a single place.
      json doc = beta;
      doc[at] = wrong;
      LoadReport cut;
      // Result and report are ignored; surviving the call is the test. Additive mode leaves
      // earlier scenes loaded, so the one step at the end runs through those that were built.
      scenes::loadFromJson(doc, "Cut", cut, LoadMode::Additive);
    }
  }
  world.step();
}

}  // namespace
