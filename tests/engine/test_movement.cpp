/*
 * Moves characters through a physics scene and judges them mainly by where they end up, how fast
 * they go and which hooks fired. The fixture installs physics and movement and lays a floor; each
 * test adds obstacles, spawns a character, sets its input and advances the world. Input stays in
 * force until a test changes it, since the character asks for it anew. Movement is simulated in
 * fixed steps of 1/60 s, so a result appears only after a step, apart from direct calls such as
 * move and teleport. One test goes through the action asset and simulated controls instead of the
 * input hook.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/math.hpp"
#include "engine/input/action.hpp"
#include "engine/input/input.hpp"
#include "engine/movement/character_movement.hpp"
#include "engine/physics/physics.hpp"
#include "engine/testing/test_world.hpp"

namespace {

using namespace eng;

// Input straight into the hook, and a count of what the base reports.
struct TestCharacter : CharacterMovement {
  // X is sideways and Y is forward, so {0, 1} walks along +Z for a character that has not turned.
  vec2 input{0.f};
  // Totals over the character's whole life. Spawning already runs a step, so the step count is
  // best compared as a difference.
  int steps = 0, jumps = 0, lands = 0, crouchEnds = 0, sprintStops = 0;
  std::vector<MoveHit> hits;
  float braking = -1;   // >= 0 replaces the base's braking deceleration
  vec2 movementInput() const override { return input; }
  float maxBrakingDeceleration() const override {
    return braking >= 0 ? braking : CharacterMovement::maxBrakingDeceleration();
  }
  void afterSimulationStep() override { ++steps; }
  void onJumped() override { ++jumps; }
  void onLanded() override { ++lands; }
  void onCrouchEnded() override { ++crouchEnds; }
  void onSprintStopped() override { ++sprintStops; }
  void onMovementHit(const MoveHit& h) override { hits.push_back(h); }
};

class MovementTest : public ::testing::Test {
 protected:
  // The systems are installed before the first collider is created. The floor is 1 thick and
  // centred at -0.5, which puts its top at y = 0, the height the tests measure from.
  MovementTest() {
    installPhysics(world.engine());
    installMovement(world.engine());
    box("Floor", {0, -0.5f, 0}, {80, 1, 80});
  }

  // The position is the centre of the box, so a box resting on the floor needs y at half its
  // height.
  GameObject& box(const char* name, vec3 pos, vec3 size) {
    GameObject& g = createObject(name);
    g.transform().setPosition(pos);
    g.addComponent<BoxCollider>().setSize(size);
    return g;
  }
  // A ramp rising along +Z from z0 at `deg`, `length` long, as level geometry.
  MeshCollider& ramp(float z0, float deg, float length) {
    // The length is measured along the ground, not along the slope: 8 at 25 degrees rises to about
    // 3.73.
    const float h = length * std::tan(glm::radians(deg));
    TriangleMesh m;
    m.vertices = {{-3, 0, z0}, {3, 0, z0}, {3, h, z0 + length}, {-3, h, z0 + length}};
    // The winding makes both triangle normals point up and back towards -Z, the side a character
    // walks in from.
    m.indices = {0, 2, 1, 0, 3, 2};
    GameObject& g = createObject("Ramp");
    auto& mc = g.addComponent<MeshCollider>();
    mc.setMesh(m);
    return mc;
  }
  // The step after creation lets the character start and find the ground, so tests can rely on its
  // grounded state straight away.
  TestCharacter& spawn(vec3 at = {0, 0, 0}) {
    GameObject& g = createObject("Player");
    g.transform().setPosition(at);
    auto& c = g.addComponent<TestCharacter>();
    world.step();
    return c;
  }
  vec3 feet(const CharacterMovement& c) const { return c.transform().position(); }

  eng::testing::TestWorld world;
};

TEST_F(MovementTest, WalksSprintsAndCrouchesAtTheirSpeeds) {
  struct Case {
    const char* stance;
    float speed;
  };
  // Each stance gets a fresh character at the origin. The old one is destroyed and stepped away at
  // the end of the round, or the next would spawn inside it.
  for (Case k : {Case{"walk", 4.f}, Case{"sprint", 7.f}, Case{"crouch", 2.f}}) {
    SCOPED_TRACE(k.stance);
    TestCharacter& c = spawn({0, 0, 0});
    if (k.stance[0] == 's') c.sprint();
    if (k.stance[0] == 'c') c.crouch();
    c.input = {0, 1};
    world.stepSeconds(2.f);
    EXPECT_NEAR(c.speed(), k.speed, 0.05f);
    EXPECT_TRUE(c.isGrounded());
    EXPECT_TRUE(c.isWalking());
    EXPECT_NEAR(feet(c).y, 0.f, 0.02f);
    EXPECT_NEAR(feet(c).x, 0.f, 1e-3f);
    // Asks for at least 1.5 of the 2 seconds' worth of full speed, 6 when walking, which leaves
    // room for speeding up.
    EXPECT_GT(feet(c).z, k.speed * 1.5f);
    EXPECT_NEAR(glm::length(c.movementDirection() - vec3(0, 0, 1)), 0.f, 1e-5f);
    c.input = {0, 0};
    world.stepSeconds(1.f);
    // Compared exactly: braking has to end in a full stop, not a slow creep.
    EXPECT_EQ(c.speed(), 0.f);
    destroy(c.gameObject());
    world.step();
  }
}

TEST_F(MovementTest, StepsUpLowStepsButNotHighOnes) {
  // The top is at 0.3 and the front face at z = 2, so a z above 3 means the character is standing
  // on it.
  box("Step", {0, 0.15f, 4}, {4, 0.3f, 4});
  TestCharacter& c = spawn({0, 0, 0});
  c.input = {0, 1};
  world.stepSeconds(1.5f);
  EXPECT_NEAR(feet(c).y, 0.3f, 0.02f);
  EXPECT_GT(feet(c).z, 3.f);
  EXPECT_TRUE(c.isGrounded());

  // Twice as high, and far enough to the side to stay clear of the first step. Here the front face
  // acts as a wall, and the character stops one radius short of it.
  box("Wall Step", {6, 0.3f, 4}, {4, 0.6f, 4});
  TestCharacter& d = spawn({6, 0, 0});
  d.input = {0, 1};
  world.stepSeconds(1.5f);
  EXPECT_NEAR(feet(d).y, 0.f, 0.02f);
  EXPECT_NEAR(feet(d).z, 2.f - d.radius(), 0.03f);
  ASSERT_FALSE(d.hits.empty());
  EXPECT_FALSE(d.hits.back().isWalkable);
}

TEST_F(MovementTest, WalksUpARampButNotUpASteepSlope) {
  ramp(2, 25, 8);
  TestCharacter& c = spawn({0, 0, 0});
  c.input = {0, 1};
  world.stepSeconds(1.5f);
  const vec3 p = feet(c);
  EXPECT_GT(p.z, 5.5f) << "keeps its ground speed up the slope";
  // The surface height at p.z. The round bottom of a capsule touches a slope beside its lowest
  // point, so the feet sit slightly above the surface; the tolerance covers that.
  EXPECT_NEAR(p.y, (p.z - 2.f) * std::tan(glm::radians(25.f)), 0.08f);
  EXPECT_TRUE(c.isGrounded());
  EXPECT_NEAR(c.groundNormal().y, std::cos(glm::radians(25.f)), 1e-3f);

  // destroy only marks the objects, so the roots can be walked while calling it. The step
  // afterwards removes them and clears the way for the second ramp.
  for (GameObject* g : world.engine().activeScene().roots())
    if (g->name() == "Ramp" || g->name() == "Player") destroy(*g);
  world.step();
  ramp(2, 60, 4);
  TestCharacter& d = spawn({0, 0, 0});
  d.input = {0, 1};
  world.stepSeconds(2.f);
  // On 60 degrees the character may gain no more than a step's height at the foot of the ramp.
  EXPECT_LT(feet(d).y, d.stepHeight() + 0.05f);
  EXPECT_LT(feet(d).z, 2.5f);
}

TEST_F(MovementTest, StopsAtAWallAndSlidesAlongIt) {
  box("Wall", {0, 1.5f, 3}, {20, 3, 0.2f});
  TestCharacter& c = spawn({0, 0, 0});
  // The two parts make a vector of length 1, so the diagonal asks for normal walking speed.
  c.input = {0.7071f, 0.7071f};
  world.stepSeconds(2.f);
  const vec3 p = feet(c);
  // The wall is centred at 3 and 0.2 thick, which puts its near face at 2.9.
  EXPECT_NEAR(p.z, 2.9f - c.radius(), 0.03f);
  EXPECT_GT(p.x, 3.5f) << "keeps the part of the motion along the wall";
  EXPECT_NEAR(c.velocity().z, 0.f, 1e-3f);
  ASSERT_FALSE(c.hits.empty());
  // The hit normal points out of the wall, back at the character.
  EXPECT_NEAR(c.hits.front().normal.z, -1.f, 1e-3f);
  EXPECT_EQ(c.hits.front().collider->gameObject().name(), "Wall");
  EXPECT_FALSE(c.hits.front().isWalkable);
}

TEST_F(MovementTest, StandsUpOnlyWhereThereIsHeadroom) {
  box("Low Ceiling", {0, 2.f, 6}, {6, 1, 6});   // underside at 1.5: room for 1.2, not for 1.8
  TestCharacter& c = spawn({0, 0, 0});
  c.input = {0, 1};
  world.stepSeconds(1.f);
  EXPECT_LT(feet(c).z, 3.f - c.radius() + 0.03f) << "standing, the ceiling's edge is a wall";

  c.crouch();
  world.stepSeconds(1.f);
  // Must hold before standing up is requested; otherwise the checks below would run in the open
  // and prove nothing about headroom.
  ASSERT_GT(feet(c).z, 4.f);
  c.input = {0, 0};
  // Only withdraws the request. With 1.5 of headroom the stance, the capsule and the eyes all stay
  // crouched.
  c.stopCrouching();
  world.stepSeconds(0.5f);
  EXPECT_TRUE(c.isCrouching());
  EXPECT_EQ(c.crouchEnds, 0);
  EXPECT_FLOAT_EQ(c.capsule()->height(), c.crouchedHeight());
  EXPECT_NEAR(c.eyePivot()->localPosition().y, c.crouchedEyeHeight(), 1e-4f);

  // Out from under it, the pending stand-up happens by itself.
  c.input = {0, 1};
  // At the crouched speed of 2, 3.5 seconds cover about 7, enough to get from past z = 4 to beyond
  // the far edge at z = 9.
  world.stepSeconds(3.5f);
  EXPECT_FALSE(c.isCrouching());
  EXPECT_EQ(c.crouchEnds, 1);
  EXPECT_FLOAT_EQ(c.capsule()->height(), c.height());
  world.stepSeconds(0.5f);
  EXPECT_NEAR(c.eyePivot()->localPosition().y, c.eyeHeight(), 1e-4f);
}

TEST_F(MovementTest, JumpsAndLands) {
  TestCharacter& c = spawn();
  c.jump();
  world.step();
  EXPECT_TRUE(c.isJumping());
  EXPECT_TRUE(c.isFalling());
  EXPECT_FALSE(c.isGrounded());
  // Refers to the state before this step, so it is still true in the step that leaves the ground.
  EXPECT_TRUE(c.wasGrounded());
  EXPECT_EQ(c.jumps, 1);
  float peak = 0;
  // 120 frames are two seconds, enough for the whole flight. The peak has to be sampled along the
  // way, and the jump request stays held throughout.
  for (int i = 0; i < 120; ++i) {
    world.step();
    peak = std::max(peak, feet(c).y);
  }
  const float g = -c.gravity().y;
  // The height at which v²/2g uses up the starting speed. Moving in discrete steps misses it by a
  // little.
  EXPECT_NEAR(peak, c.jumpImpulse() * c.jumpImpulse() / (2 * g), 0.06f);
  EXPECT_TRUE(c.isGrounded());
  EXPECT_FALSE(c.isJumping());
  EXPECT_EQ(c.lands, 1);
  EXPECT_EQ(c.jumps, 1) << "holding the button does not jump again";
  EXPECT_NEAR(feet(c).y, 0.f, 0.02f);
  EXPECT_EQ(c.velocity().y, 0.f);

  // The request must be let go first. Otherwise the held one would block a new jump anyway, and
  // the check would say nothing about the permission.
  c.stopJumping();
  c.setCanEverJump(false);
  c.jump();
  world.stepFrames(5);
  EXPECT_EQ(c.jumps, 1);
  EXPECT_TRUE(c.isGrounded());
}

TEST_F(MovementTest, WalksOffALedgeFallsAndLands) {
  box("Platform", {0, 0.75f, 0}, {2, 1.5f, 2});
  TestCharacter& c = spawn({0, 1.5f, 0});
  EXPECT_TRUE(c.isGrounded());
  c.input = {0, 1};
  bool fell = false;
  for (int i = 0; i < 120; ++i) {
    world.step();
    // Collected frame by frame, because the fall is over by the time the loop ends.
    fell |= c.isFalling();
  }
  EXPECT_TRUE(fell);
  EXPECT_FALSE(c.isJumping());
  EXPECT_TRUE(c.isGrounded());
  EXPECT_NEAR(feet(c).y, 0.f, 0.02f);
  EXPECT_EQ(c.lands, 1);
}

TEST_F(MovementTest, LaunchForcesAndTeleport) {
  TestCharacter& c = spawn();
  c.launch({0, 6, 2});
  world.step();
  EXPECT_TRUE(c.isFalling());
  // One step of gravity has already been taken off the 6.
  EXPECT_GT(c.velocity().y, 5.f);
  EXPECT_NEAR(c.velocity().z, 2.f, 0.1f);
  EXPECT_FALSE(c.isJumping()) << "a launch is not a jump";
  world.stepSeconds(2.f);
  EXPECT_TRUE(c.isGrounded());

  // In the air nothing brakes: a force adds exactly, an override replaces.
  c.launch({0, 4, 0});
  world.step();
  c.addForce({0, 0, 60});   // one step's worth: 1 m/s
  world.step();
  EXPECT_NEAR(c.velocity().z, 1.f, 1e-4f);
  // The last flag replaces the horizontal velocity, so the 1 along Z left by the force disappears
  // instead of being added to.
  c.launch({3, 0, 0}, false, true);
  world.step();
  EXPECT_NEAR(c.velocity().x, 3.f, 1e-4f);
  EXPECT_NEAR(c.velocity().z, 0.f, 1e-4f);
  world.stepSeconds(2.f);

  // Checked without a step in between: the call itself must bring the character down the 0.2 to
  // the floor and leave it grounded.
  c.teleport({10, 0.2f, 10}, angleAxisDeg(90, {0, 1, 0}), true, true);
  EXPECT_NEAR(feet(c).y, 0.f, 0.02f);
  EXPECT_TRUE(c.isGrounded());
  EXPECT_NEAR(c.transform().forward().x, 1.f, 1e-4f);
}

TEST_F(MovementTest, BrakingUsesTheSeparateFrictionWhenAskedTo) {
  TestCharacter& c = spawn();
  c.setUseSeparateBrakingFriction(true);
  c.setBrakingFriction(0);
  // With friction and deceleration both at zero, the speed of 10 must survive half a second
  // without input.
  c.braking = 0;
  c.setVelocity({0, 0, 10});
  world.stepSeconds(0.5f);
  EXPECT_NEAR(c.speed(), 10.f, 1e-3f) << "nothing brakes: ground friction is not used";
  // ds/dt = -(0.5 s + 10), stepped at 1/60: (10 + 20) * (1 - 0.5 / 60)^30 - 20.
  c.setBrakingFriction(0.5f);
  c.braking = 10;
  world.stepSeconds(0.5f);
  // Works out to about 3.34. The step-by-step formula is used because the continuous solution
  // differs slightly at this step size.
  EXPECT_NEAR(c.speed(), 30.f * std::pow(1.f - 0.5f / 60.f, 30.f) - 20.f, 0.02f);
  c.setUseSeparateBrakingFriction(false);
  c.braking = -1;
  // Back on the base's deceleration and ground friction, the rest of the speed is gone within half
  // a second.
  world.stepSeconds(0.5f);
  EXPECT_EQ(c.speed(), 0.f);
}

TEST_F(MovementTest, PlainMoveCollidesAndLeavesTheVelocity) {
  box("Wall", {0, 1.5f, 3}, {6, 3, 0.2f});
  TestCharacter& c = spawn();
  // Acts at once, without a step. It stops at the wall like walking does, but reports a hit
  // without turning the displacement into velocity.
  c.move({0, 0, 5});
  EXPECT_NEAR(feet(c).z, 2.9f - c.radius(), 0.03f);
  EXPECT_EQ(c.velocity(), vec3(0.f));
  ASSERT_EQ(c.hits.size(), 1u);
}

TEST_F(MovementTest, PushedOutOfWhatItWasPlacedIn) {
  box("Crate", {0, 0.5f, 0.5f}, {1, 1, 1});
  // The crate's face is at z = 0, so the character has to be pushed back to about -0.35 to be
  // clear.
  TestCharacter& c = spawn({0, 0, -0.2f});   // the capsule reaches 0.15 into the crate
  world.step();
  std::vector<ContactPoint> touching;
  // No contact may remain, and the next check makes sure it left through the near face.
  EXPECT_EQ(physics::contacts(*c.capsule(), touching), 0);
  EXPECT_LT(feet(c).z, -0.34f);
}

TEST_F(MovementTest, RaysFromTheEyesMissTheCapsule) {
  box("Wall", {0, 1.5f, 2}, {4, 3, 0.2f});
  TestCharacter& c = spawn();
  // The test sets no layer itself, so this shows that the movement component assigns it.
  EXPECT_EQ(c.gameObject().layer(), kPlayerLayer);
  const vec3 eye = c.eyePivot()->position();
  // Both rays start within the character's own capsule. None of these filters, not even the one
  // that asks for all layers, may report it in place of the wall or the floor.
  for (QueryFilter f : {QueryFilter{}, QueryFilter{kAllLayers}, QueryFilter{kAllLayers, false, &c.gameObject()}}) {
    auto hit = physics::raycast(eye, c.eyeForward(), 10, f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject()->name(), "Wall");
    auto down = physics::raycast(c.transform().position() + vec3(0, 0.5f, 0), {0, -1, 0}, INFINITY, f);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->gameObject()->name(), "Floor");
  }
}

TEST_F(MovementTest, WalksThroughTriggersAndPushesCrates) {
  struct Zone : Component, ITriggerReceiver {
    // Counted per passage, not per step: crossing the zone once must give exactly one enter and
    // one exit.
    int enters = 0, exits = 0;
    void onTriggerEnter(Collider&) override { ++enters; }
    void onTriggerExit(Collider&) override { ++exits; }
  };
  GameObject& zone = box("Zone", {0, 1, 3}, {2, 2, 1});
  zone.getComponent<BoxCollider>()->setTrigger(true);
  auto& z = zone.addComponent<Zone>();
  GameObject& crate = box("Crate", {4, 0.25f, 3}, {0.5f, 0.5f, 0.5f});
  // The rigidbody makes the crate movable. It stands at x = 4, out of the way of the first walk.
  crate.addComponent<Rigidbody>().setMass(2);
  TestCharacter& c = spawn();
  c.input = {0, 1};
  world.stepSeconds(2.f);
  EXPECT_EQ(z.enters, 1);
  EXPECT_EQ(z.exits, 1);
  EXPECT_GT(feet(c).z, 6.f) << "a trigger does not block";

  // Walking into a dynamic body pushes it instead of stopping.
  c.teleport({4, 0, 1.5f}, quat(1, 0, 0, 0));
  // The forward input is still set, so the character walks into the crate and must have moved it
  // from z = 3 to beyond 3.5.
  world.stepSeconds(1.f);
  EXPECT_GT(crate.transform().position().z, 3.5f);
}

TEST_F(MovementTest, ActionsDriveMovementAndLook) {
  // Control values are shared outside the test world, so they are cleared at the start and again
  // at the end to keep tests apart.
  input::reset();
  LoadReport report;
  // The environment variable takes precedence over the asset path built into the test.
  const char* root = std::getenv("HOLDOUT_ASSETS");
  auto actions = InputActionAsset::fromFile(std::filesystem::path(root ? root : HOLDOUT_SOURCE_ASSETS) / "input/actions.json", report);
  ASSERT_FALSE(report.hasErrors());

  GameObject& g = createObject("Player");
  auto& look = g.addComponent<LookBase>();
  look.setMouseHorizontalSensitivity(2);
  auto& c = g.addComponent<CharacterMovement>();
  c.setInputActions(actions.get());
  // No one hands the look component over; the movement finds it on its own object.
  ASSERT_EQ(c.look(), &look);
  int stops = 0;
  struct Counter {
    int* n;
    void add() { ++*n; }
  } counter{&stops};
  c.sprintStopped.subscribe(counter, &Counter::add);
  world.step();
  EXPECT_TRUE(look.isCursorLocked());

  input::setControl("<Keyboard>/w", 1);
  // The control keeps its value until it is set again, so the key counts as held for the full
  // second.
  world.stepSeconds(1.f);
  EXPECT_GT(feet(c).z, 2.f);
  input::setControl("<Keyboard>/leftShift", 1);
  world.stepSeconds(1.f);
  EXPECT_TRUE(c.isSprinting());
  EXPECT_NEAR(c.speed(), c.maxSprintSpeed(), 0.05f);
  input::setControl("<Keyboard>/leftShift", 0);
  world.step();
  EXPECT_FALSE(c.isSprinting());
  // Letting go of the key ends the sprint at the next step and raises the event exactly once.
  EXPECT_EQ(stops, 1);

  input::setControl2("<Mouse>/delta", {10, 5});
  world.step();
  // A pointer delta belongs to a single frame. Left at its value it would go on turning the view.
  input::setControl2("<Mouse>/delta", {0, 0});
  world.step();
  // 10 units times the horizontal sensitivity of 2 gives 20 degrees, while the 5 vertical units
  // pass through unscaled.
  EXPECT_NEAR(toEulerDeg(g.transform().rotation()).y, 20.f, 1e-3f);
  EXPECT_NEAR(look.pitch(), 5.f, 1e-4f);
  EXPECT_GT(c.eyeForward().y, 0.08f) << "looking up";
  look.setInvertLook(true);
  look.addPitch(200);
  // Inverted, a large positive pitch goes downwards and is held at the lower limit.
  EXPECT_FLOAT_EQ(look.pitch(), look.minPitch());

  // The stick turns by sensitivity x rotation rate x frame time, only while the pointer is still.
  const float yaw = toEulerDeg(g.transform().rotation()).y;
  input::setControl2("<Gamepad>/rightStick", {1, 0});
  world.stepFrames(2);
  input::setControl2("<Gamepad>/rightStick", {0, 0});
  world.step();
  // Two frames of full deflection at 1/60 s each; the step after the stick is released adds
  // nothing.
  EXPECT_NEAR(toEulerDeg(g.transform().rotation()).y - yaw, 2 * c.rotationRate() / 60.f, 1e-3f);

  input::setControl("<Keyboard>/space", 1);
  world.step();
  EXPECT_TRUE(c.isJumping());
  input::setControl("<Keyboard>/space", 0);
  input::setControl("<Keyboard>/w", 0);
  world.stepSeconds(1.5f);
  EXPECT_TRUE(c.isGrounded());
  input::reset();
}

TEST_F(MovementTest, HooksRunOncePerFixedStep) {
  TestCharacter& c = spawn();
  // Taken after spawning, which has already run a step of its own.
  const int before = c.steps;
  world.step(1.f / 30.f);   // two fixed steps in one frame
  EXPECT_EQ(c.steps - before, 2);
  c.setMovementMode(CharacterMovement::Mode::None);
  c.input = {0, 1};
  world.stepFrames(10);
  // The hook runs even with movement switched off: 2 + 10 = 12. Only the position must not change.
  EXPECT_EQ(c.steps - before, 12);
  EXPECT_NEAR(feet(c).z, 0.f, 1e-5f);

  c.setMovementMode(CharacterMovement::Mode::Walking);
  c.sprint();
  EXPECT_TRUE(c.isSprinting());
  c.setCanEverSprint(false);
  // Withdrawing the permission ends the sprint at once, without a step, but the request is
  // remembered and takes effect again when the permission returns.
  EXPECT_FALSE(c.isSprinting());
  EXPECT_EQ(c.sprintStops, 1);
  c.setCanEverSprint(true);
  EXPECT_TRUE(c.isSprinting()) << "the held request resumes";
  c.stopSprinting();
  // One stop came from the lost permission and one from the withdrawn request.
  EXPECT_EQ(c.sprintStops, 2);
}

}  // namespace
