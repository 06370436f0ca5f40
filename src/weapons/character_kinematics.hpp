#pragma once
// CharacterKinematics: keeps the first-person hands on the held item. After the arms animation has posed
// the bones, each arm is bent by an analytic two-bone IK solve so that its hand reaches a target placed on
// the item, blended by per-arm weights. The right arm's weight follows the arms animator's "Alpha IK Hand
// Right", which the clips drive; the left arm's weight fades out and back around one-handed actions
// (DisableAlphaLeft), and while it is out LeftHandBusy holds back reloads, melee, throws and interaction.
//
// Releases overlap (an interact during an inject): the hand stays away and busy until the last of them
// has held for its time, and only then fades back. Each new release stops the fade that was running.
#include <vector>

#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/tween/tween.hpp"
#include "player/arms_animator.hpp"

namespace eng {
class Animator;
}

namespace holdout {

class CharacterKinematics : public eng::Component, public IArmKinematics {
 public:
  // Late in the late update: after the view offset and the motion appliers have moved the item, so the
  // hands meet it where it is drawn.
  static constexpr int kExecutionOrder = 200;
  static constexpr const char* kMissingAnimatorLine = "CharacterKinematics: characterAnimator is null.";
  // The one-value release: the hand leaves after a short delay and comes back with an in-out sine.
  static constexpr float kReleaseDelay = 0.15f;
  static constexpr float kReleaseTime = 0.25f;
  static constexpr float kReturnTime = 0.33f;

  // ---- serialized ----
  eng::Ref<eng::Animator> characterAnimator;
  eng::Ref<eng::Transform> armLeftTarget;
  float armLeftWeightPosition = 1;
  float armLeftWeightRotation = 1;
  std::vector<eng::Ref<eng::Transform>> armLeftHierarchy;    // upper arm, forearm, hand
  eng::Ref<eng::Transform> armRightTarget;
  float armRightWeightPosition = 1;
  float armRightWeightRotation = 1;
  std::vector<eng::Ref<eng::Transform>> armRightHierarchy;
  eng::Ref<eng::Transform> hint;   // pole both elbows bend towards
  float weightHint = 0;
  float alphaLeft = 0;             // 0..1, tweened by the releases
  float alphaRight = 0;            // overwritten every frame from the animator
  static void describe(eng::Fields<CharacterKinematics>& f);

  bool LeftHandBusy() override { return leftHandBusy; }

  // Start a release and do not wait for it.
  void DisableAlphaLeft(float holdTime);
  void DisableAlphaLeft(float enterTime, float delay, float holdTime);
  // Start a release; the handle completes once the left hand is given back.
  eng::TaskHandle SetAlphaTask(float holdTime);
  eng::TaskHandle SetAlphaTask(float enterTime, float delay, float holdTime);
  void SetAlphaLeft(float value) { alphaLeft = value; }

  // One arm towards `target` with these weights (world space); the shared pole when set and weighted.
  // A hierarchy of fewer than three live transforms, or no target, does nothing.
  void SolveTwoBoneIK(const std::vector<eng::Ref<eng::Transform>>& hierarchy, eng::Transform* target,
                      float weightPosition, float weightRotation);

  void update() override;
  void lateUpdate() override;

 private:
  eng::Task ReleaseTask(float enterTime, float delay, float holdTime, bool linear);
  eng::TaskHandle startRelease(float enterTime, float delay, float holdTime, bool linear);
  void fadeAlphaTo(float to, float seconds, float delay, eng::Ease ease);

  bool leftHandBusy = false;
  int activeReleases = 0;          // releases still within their hold time
  eng::TweenHandle alphaTween;     // the fade running now, if any
};

}  // namespace holdout
