// Lifecycle order rules: wake, enable, start, frame passes, deactivation and deferred destroy.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/math.hpp"
#include "engine/core/registry.hpp"
#include "engine/testing/test_world.hpp"

using namespace eng;

namespace {

// Shared by all recorders, so entries from different objects interleave in the order the engine
// made the calls. Tests clear it midway so that the next comparison covers only what follows.
std::vector<std::string> g_calls;

// Logs each hook as label plus hook name, for example "a.awake". The label is read at the moment
// of the call, so a rename takes effect from the next hook on.
struct Recorder : Component {
  explicit Recorder(std::string l = "r") : label(std::move(l)) {}
  std::string label;
  void awake() override { g_calls.push_back(label + ".awake"); }
  void onEnable() override { g_calls.push_back(label + ".onEnable"); }
  void start() override { g_calls.push_back(label + ".start"); }
  void update() override { g_calls.push_back(label + ".update"); }
  void lateUpdate() override { g_calls.push_back(label + ".lateUpdate"); }
  void fixedUpdate() override { g_calls.push_back(label + ".fixedUpdate"); }
  void onDisable() override { g_calls.push_back(label + ".onDisable"); }
  void onDestroy() override { g_calls.push_back(label + ".onDestroy"); }
};
// Execution order is registered per type, so these add no behaviour and exist only to carry an
// order other than Recorder's.
struct Early : Recorder {};
struct Late : Recorder {};

Recorder& add(GameObject& g, std::string label) { return g.addComponent<Recorder>(std::move(label)); }

// Matching at position 0 with the dot included keeps labels apart: "a" picks "a.update" but not
// "ab.update".
std::vector<std::string> callsOf(std::string_view label) {
  std::vector<std::string> out;
  for (auto& c : g_calls)
    if (c.rfind(std::string(label) + ".", 0) == 0) out.push_back(c);
  return out;
}

class Lifecycle : public ::testing::Test {
 protected:
  // The log is a global and outlives a test, so it must be emptied before each one. Lower order
  // values run first: Early at -10, plain recorders at 0, Late at 10.
  void SetUp() override {
    g_calls.clear();
    registry().component<Early>("test.Early", -10);
    registry().component<Late>("test.Late", 10);
    registry().component<Recorder>("test.Recorder", 0);
  }
  eng::testing::TestWorld world;
};

TEST_F(Lifecycle, AddComponentWakesSynchronouslyAndStartsBeforeFirstUpdate) {
  auto& g = createObject("A");
  add(g, "a");
  // Compared before any step, which shows that both hooks ran inside addComponent. The step then
  // adds start ahead of update, and the fixed pass comes last.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.awake", "a.onEnable"}));
  world.step();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.awake", "a.onEnable", "a.start", "a.update", "a.lateUpdate",
                                               "a.fixedUpdate"}));
}

TEST_F(Lifecycle, DisabledComponentWakesButDoesNotEnableOrStart) {
  // The third argument holds waking back until wakeBatch. Without it, addComponent would already
  // have run onEnable before the component could be disabled.
  auto& g = world.engine().createObject("A", nullptr, true);
  auto& r = add(g, "a");
  r.setEnabled(false);
  world.engine().wakeBatch({&g});
  world.step();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.awake"}));
  // Enabling it later supplies the missing onEnable and start, but awake is not repeated.
  r.setEnabled(true);
  world.step();
  EXPECT_EQ(callsOf("a"), (std::vector<std::string>{"a.awake", "a.onEnable", "a.start", "a.update", "a.lateUpdate",
                                                    "a.fixedUpdate"}));
}

// Components are added as late, mid, early, the reverse of their registered order, so creation
// order alone could not give the expected lists.
TEST_F(Lifecycle, PassesFollowExecutionOrderThenCreation) {
  auto& g = world.engine().createObject("A", nullptr, true);
  auto& l = g.addComponent<Late>();
  // Setting the label after addComponent works here only because awake has not run yet; otherwise
  // the log would show the default "r".
  l.label = "late";
  auto& r = g.addComponent<Recorder>();
  r.label = "mid";
  auto& e = g.addComponent<Early>();
  e.label = "early";
  world.engine().wakeBatch({&g});
  // Waking goes component by component: each gets awake and onEnable together before the next one
  // is touched.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"early.awake", "early.onEnable", "mid.awake", "mid.onEnable",
                                               "late.awake", "late.onEnable"}));
  g_calls.clear();
  world.step();
  std::vector<std::string> updates;
  // The search is case sensitive, so ".lateUpdate" and ".fixedUpdate" do not match ".update".
  for (auto& c : g_calls)
    if (c.find(".update") != std::string::npos) updates.push_back(c);
  EXPECT_EQ(updates, (std::vector<std::string>{"early.update", "mid.update", "late.update"}));
}

TEST_F(Lifecycle, DeactivationCascadesPreOrderAndReactivationDoesNotWakeAgain) {
  auto& parent = createObject("P");
  auto& child = createObject("C");
  child.transform().setParent(&parent.transform());
  add(parent, "p");
  add(child, "c");
  world.step();
  g_calls.clear();
  parent.setActive(false);
  // Switching off the parent reaches the child within the same call, parent first.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"p.onDisable", "c.onDisable"}));
  EXPECT_FALSE(child.activeInHierarchy());
  // The child's own flag is untouched. Only the state that takes its ancestors into account turns
  // false, which is why reactivating the parent is enough to bring the child back.
  EXPECT_TRUE(child.activeSelf());
  g_calls.clear();
  world.step();
  EXPECT_TRUE(g_calls.empty());
  parent.setActive(true);
  // The exact list also rules out a second awake.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"p.onEnable", "c.onEnable"}));
  // Enable and disable never run twice in a row.
  g_calls.clear();
  parent.setActive(true);
  child.getComponent<Recorder>()->setEnabled(true);
  EXPECT_TRUE(g_calls.empty());
}

// Marking and removal are separate: destroy only marks, and the hooks and the release wait for the
// next step.
TEST_F(Lifecycle, DestroyIsDeferredToTheEndOfTheFrame) {
  auto& g = createObject("A");
  auto& child = createObject("B");
  child.transform().setParent(&g.transform());
  auto& r = add(g, "a");
  add(child, "b");
  // Both references must turn false by themselves once their targets are gone. The child is never
  // passed to destroy; it goes because its parent does.
  Ref<Recorder> ref(r);
  Ref<GameObject> childRef(child);
  world.step();
  g_calls.clear();
  destroy(g);
  // The repeated call must not queue the object twice, or the list below would hold a second
  // onDisable and onDestroy.
  destroy(g);   // harmless
  EXPECT_TRUE(ref);   // still allocated until the end of the frame
  EXPECT_TRUE(r.isMarkedForDestroy());
  EXPECT_TRUE(g_calls.empty());
  world.step();
  // No frame callbacks once marked; disable then destroy per object, pre-order.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.onDisable", "a.onDestroy", "b.onDisable", "b.onDestroy"}));
  EXPECT_FALSE(ref);
  EXPECT_FALSE(childRef);
}

TEST_F(Lifecycle, ComponentEnabledDuringStartPassStartsInTheSamePass) {
  struct Enabler : Component {
    Component* other = nullptr;
    // The recorder is disabled when the start pass begins and only this hook turns it on, so it
    // becomes due while the pass is already running.
    void start() override { other->setEnabled(true); }
  };
  auto& g = createObject("A");
  auto& r = add(g, "late");
  r.setEnabled(false);
  g.addComponent<Enabler>().other = &r;
  // Drops the awake, onEnable and onDisable logged during setup, so index 0 is the first call made
  // by the step.
  g_calls.clear();
  world.step();
  // Guards the two index reads below. Calls after the first two are not pinned.
  ASSERT_GE(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0], "late.onEnable");
  EXPECT_EQ(g_calls[1], "late.start");
}

TEST_F(Lifecycle, ComponentCreatedDuringAPassJoinsTheNext) {
  struct Spawner : Component {
    // Limits the spawn to one object; without it the second step would add another "new" and mix
    // its calls into the same label.
    bool done = false;
    void update() override {
      if (done) return;
      done = true;
      add(createObject("New"), "new");
    }
  };
  createObject("S").addComponent<Spawner>();
  world.step();
  // Too late for this frame's update pass; the fixed step's start pass picks it up.
  EXPECT_EQ(callsOf("new"), (std::vector<std::string>{"new.awake", "new.onEnable", "new.start", "new.fixedUpdate"}));
  world.step();
  // The first step left four entries, indices 0 to 3, so index 4 is the first call of the second
  // frame. It is update, not another start.
  EXPECT_EQ(callsOf("new")[4], "new.update");
}

// One throwing component must not cost the others their frame. The log must hold both the message
// and the name of the object, and the good recorder must still reach fixedUpdate, the last hook of
// a step.
TEST_F(Lifecycle, ExceptionInAHookIsLoggedAndTheFrameGoesOn) {
  struct Thrower : Component {
    void update() override { throw std::runtime_error("boom"); }
  };
  auto& g = createObject("Bad");
  g.addComponent<Thrower>();
  add(createObject("Good"), "good");
  world.step();
  EXPECT_TRUE(world.log().contains(log::Level::Error, "boom"));
  EXPECT_TRUE(world.log().contains("Bad"));
  EXPECT_EQ(callsOf("good").back(), "good.fixedUpdate");
}

// The first claim wins and a second is refused while the holder lives. Marking the holder empties
// the slot at once, before the object is really gone, so a successor can claim it in the same
// frame.
TEST_F(Lifecycle, InstanceSlotReadsNoneOnceTheHolderIsMarked) {
  InstanceSlot<Recorder> slot;
  auto& a = add(createObject("A"), "a");
  auto& b = add(createObject("B"), "b");
  EXPECT_TRUE(slot.claim(a));
  EXPECT_FALSE(slot.claim(b));
  EXPECT_EQ(slot.get(), &a);
  destroy(a.gameObject());
  EXPECT_EQ(slot.get(), nullptr);
  EXPECT_TRUE(slot.claim(b));
  // The old holder is removed here, after the successor has claimed the slot. Its departure must
  // not clear the new holder.
  world.step();
  EXPECT_EQ(slot.get(), &b);
}

TEST_F(Lifecycle, FindsComponentsByTypeBaseAndInterfaceOnSelfParentsAndChildren) {
  // Not derived from Component, so a lookup by this type has to find it through the object's
  // actual class.
  struct IThing {
    virtual ~IThing() = default;
    virtual int value() = 0;
  };
  struct Thing : Component, IThing {
    int value() override { return 3; }
  };
  auto& root = createObject("Root");
  auto& mid = createObject("Mid");
  auto& leaf = createObject("Leaf");
  mid.transform().setParent(&root.transform());
  leaf.transform().setParent(&mid.transform());
  mid.addComponent<Thing>();
  EXPECT_EQ(mid.getComponent<IThing>()->value(), 3);
  EXPECT_NE(mid.getComponent<Component>(), nullptr);
  // A plain lookup sees only the object itself. The component sits on the middle object, so the
  // root finds it only by searching children and the leaf only by searching parents.
  EXPECT_EQ(root.getComponent<IThing>(), nullptr);
  EXPECT_NE(leaf.getComponentInParent<IThing>(), nullptr);
  EXPECT_NE(root.getComponentInChildren<Thing>(), nullptr);
  mid.setActive(false);
  // The child search skips inactive objects unless asked to include them with true.
  EXPECT_EQ(root.getComponentInChildren<Thing>(), nullptr);
  EXPECT_NE(root.getComponentInChildren<Thing>(true), nullptr);
  // Made from an interface pointer, yet it must still notice that the component behind it is
  // destroyed.
  Ref<IThing> ref(mid.getComponent<IThing>());
  EXPECT_TRUE(ref);
  destroy(mid);
  world.step();
  EXPECT_FALSE(ref);
  EXPECT_EQ(root.transform().childCount(), 0);
}

TEST_F(Lifecycle, TransformHierarchyKeepsWorldPose) {
  auto& a = createObject("A");
  auto& b = createObject("B");
  a.transform().setPosition({1, 2, 3});
  a.transform().setLocalEulerAngles({0, 90, 0});
  b.transform().setPosition({1, 2, 4});
  // By default the world pose is kept, so the local position is recomputed. B lies at (0, 0, 1)
  // from A in world axes; after A's 90 degree yaw, world +Z is A's local -X, giving (-1, 0, 0).
  b.transform().setParent(&a.transform());
  EXPECT_NEAR(b.transform().position().z, 4.f, 1e-5f);
  // One unit forward of A is +X in world after a 90 degree yaw.
  EXPECT_NEAR(a.transform().forward().x, 1.f, 1e-5f);
  EXPECT_NEAR(b.transform().localPosition().z, 0.f, 1e-5f);
  EXPECT_NEAR(b.transform().localPosition().x, -1.f, 1e-5f);
  // The child keeps its local offset and follows: A at the origin plus (0, 0, 1) puts B at z = 1.
  a.transform().setPosition({0, 0, 0});
  EXPECT_NEAR(b.transform().position().z, 1.f, 1e-5f);
  // Non-finite values are ignored.
  b.transform().setLocalPosition({NAN, 0, 0});
  EXPECT_NEAR(b.transform().localPosition().x, -1.f, 1e-5f);
}

// The world pose as the local poses up the chain give it, computed afresh.
mat4 worldFromLocals(const Transform& t) {
  // Read right to left: a point is scaled, then turned, then moved. The parent's matrix goes on
  // the left, so it acts last.
  const mat4 m = glm::translate(mat4(1.f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
                 glm::scale(mat4(1.f), t.localScale());
  return t.parent() ? worldFromLocals(*t.parent()) * m : m;
}

// Composed from the quaternions alone, because the matrix above also has scale mixed into it.
quat worldRotationFromLocals(const Transform& t) {
  return t.parent() ? worldRotationFromLocals(*t.parent()) * t.localRotation() : t.localRotation();
}

// Guards against stale world values: each pose is read, something up the chain changes, and the
// next read must match a result computed from the local values.
TEST_F(Lifecycle, WorldPoseFollowsEveryChangeUpTheChainAfterItWasRead) {
  auto& a = createObject("A");
  auto& b = createObject("B");
  auto& c = createObject("C");
  auto& d = createObject("D");
  b.transform().setParent(&a.transform(), false);
  c.transform().setParent(&b.transform(), false);
  b.transform().setLocalPosition({0, 1, 0});
  c.transform().setLocalPosition({0, 0, 2});
  d.transform().setPosition({5, 0, 0});
  Transform& tc = c.transform();
  // The changes build on each other, so their order matters. With C at (0, 1, 2), the root's move
  // gives (1, 3, 5) and its turn then gives (3, 3, 3). Turning D affects C only because the entry
  // before it made D an ancestor.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"root moves", [&] { a.transform().setPosition({1, 2, 3}); }},
      {"root turns", [&] { a.transform().setLocalEulerAngles({0, 90, 0}); }},
      {"middle scales", [&] { b.transform().setLocalScale({2, 2, 2}); }},
      // The middle is read (and so refreshed) between the root's change and the tip's read.
      {"root moves, middle read first", [&] { a.transform().translate({0, 0, 1}); (void)b.transform().position(); }},
      {"tip turns in world", [&] { tc.setRotation(fromEulerDeg({30, 0, 0})); }},
      {"middle reparented", [&] { b.transform().setParent(&d.transform(), false); }},
      {"new parent turns", [&] { d.transform().setLocalEulerAngles({0, 0, 45}); }},
      {"middle to the root", [&] { b.transform().setParent(nullptr, true); }},
  };
  for (const auto& [what, change] : changes) {
    (void)tc.position();
    (void)tc.rotation();
    change();
    const mat4 want = worldFromLocals(tc);
    const mat4 got = tc.localToWorld();
    for (int col = 0; col < 4; ++col)
      for (int row = 0; row < 4; ++row) EXPECT_NEAR(got[col][row], want[col][row], 1e-5f) << what;
    const quat r = tc.rotation();
    // The absolute value accepts q and -q, which are the same rotation.
    EXPECT_NEAR(std::fabs(glm::dot(r, worldRotationFromLocals(tc))), 1.f, 1e-5f) << what;
    // GLM stores matrices by column, so column 3 holds the translation.
    EXPECT_NEAR(glm::length(tc.position() - vec3(want[3])), 0.f, 1e-5f) << what;
  }
}

}  // namespace
