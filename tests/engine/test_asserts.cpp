// Programmer errors stop debug and sanitizer builds: runtime setters take values that validated data
// cannot make (no NaN reaches them from a file), so a bad one is a bug in the caller, not a warning.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "engine/anim/anim.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/check.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/load_report.hpp"
#include "engine/movement/look.hpp"
#include "engine/physics/joint.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/testing/test_world.hpp"

using namespace eng;

namespace {

const float kNaN = std::nanf("");

// An animator whose controller (kept in the world's asset store) has one float parameter, "Speed".
Animator& animatorWithSpeed(GameObject& g) {
  auto c = std::make_unique<AnimatorController>();
  AnimatorParameter speed;
  speed.name = "Speed";
  c->parameters.push_back(speed);
  c->layers.emplace_back().name = "Base";
  LoadReport r;
  c->build(r);
  auto* controller = static_cast<AnimatorController*>(assets().add("test/speed-controller", std::move(c)));
  Animator& a = g.addComponent<Animator>();
  a.setController(controller);
  return a;
}

class ProgrammerErrors : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ENG_ASSERTS_ON) GTEST_SKIP() << "asserts compile away in release builds";
    // The world may run threads (loaders, the network worker): the child re-runs the test alone.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
};

TEST_F(ProgrammerErrors, NonFiniteOrOutOfRangeValuesInEngineSettersAssert) {
  struct Case {
    const char* what;
    std::function<void(GameObject&)> call;
  };
  const std::vector<Case> cases = {
      {"animator float", [](GameObject& g) { animatorWithSpeed(g).setFloat("Speed", kNaN); }},
      {"damped animator float", [](GameObject& g) { animatorWithSpeed(g).setFloat("Speed", 1.f, 0.1f, kNaN); }},
      {"look yaw", [](GameObject& g) { g.addComponent<LookBase>().addYaw(kNaN); }},
      {"look sensitivity", [](GameObject& g) { g.addComponent<LookBase>().setMouseVerticalSensitivity(kNaN); }},
      {"one-shot volume", [](GameObject& g) {
         auto clip = AudioClip::fromSamples({0.f, 0.f}, 1, 8000);
         g.addComponent<AudioSource>().playOneShot(*clip, kNaN);
       }},
      {"source pitch", [](GameObject& g) { g.addComponent<AudioSource>().setPitch(kNaN); }},
      {"body mass", [](GameObject& g) { g.addComponent<Rigidbody>().setMass(0); }},
      {"body force", [](GameObject& g) { g.addComponent<Rigidbody>().addForce({0, kNaN, 0}); }},
      {"joint axis", [](GameObject& g) { g.addComponent<HingeJoint>().setAxis({0, 0, 0}); }},
  };
  for (const Case& c : cases) {
    EXPECT_DEATH(
        {
          eng::testing::TestWorld world;
          c.call(createObject("Subject"));
        },
        "assertion failed")
        << c.what;
  }
}

}  // namespace
