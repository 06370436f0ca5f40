/*
 * Bends both arms towards their targets in each late update and runs the timed releases that let
 * the left hand leave the item. update fetches the right arm's alpha from the animator; lateUpdate
 * scales each arm's weights by its alpha and solves. A release is a task that fades alphaLeft to
 * 0, waits, and, if it is the last one active, fades it back to 1. Overlapping releases share one
 * counter, one busy flag and one tween.
 */
#include "weapons/character_kinematics.hpp"

#include "engine/anim/animator.hpp"
#include "engine/anim/ik.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "weapons/animator_parameter_hashes.hpp"

namespace holdout {

void CharacterKinematics::describe(eng::Fields<CharacterKinematics>& f) {
  f.field("characterAnimator", &CharacterKinematics::characterAnimator);
  f.field("armLeftTarget", &CharacterKinematics::armLeftTarget);
  f.field("armLeftWeightPosition", &CharacterKinematics::armLeftWeightPosition);
  f.field("armLeftWeightRotation", &CharacterKinematics::armLeftWeightRotation);
  f.field("armLeftHierarchy", &CharacterKinematics::armLeftHierarchy);
  f.field("armRightTarget", &CharacterKinematics::armRightTarget);
  f.field("armRightWeightPosition", &CharacterKinematics::armRightWeightPosition);
  f.field("armRightWeightRotation", &CharacterKinematics::armRightWeightRotation);
  f.field("armRightHierarchy", &CharacterKinematics::armRightHierarchy);
  f.field("hint", &CharacterKinematics::hint);
  f.field("weightHint", &CharacterKinematics::weightHint);
  f.field("alphaLeft", &CharacterKinematics::alphaLeft);
  f.field("alphaRight", &CharacterKinematics::alphaRight);
}

// ---- left-hand releases ----

void CharacterKinematics::DisableAlphaLeft(float holdTime) { SetAlphaTask(holdTime); }

void CharacterKinematics::DisableAlphaLeft(float enterTime, float delay, float holdTime) {
  SetAlphaTask(enterTime, delay, holdTime);
}

eng::TaskHandle CharacterKinematics::SetAlphaTask(float holdTime) {
  return startRelease(kReleaseTime, kReleaseDelay, holdTime, false);
}

// The caller's own timings come with a linear fade; the one-value form leaves the ease at NotUsed
// instead.
eng::TaskHandle CharacterKinematics::SetAlphaTask(float enterTime, float delay, float holdTime) {
  return startRelease(enterTime, delay, holdTime, true);
}

eng::TaskHandle CharacterKinematics::startRelease(float enterTime, float delay, float holdTime, bool linear) {
  // A task, not a routine: a hand let go of comes back even if the arms are hidden meanwhile.
  return eng::runTask(ReleaseTask(enterTime, delay, holdTime, linear), gameObject());
}

void CharacterKinematics::fadeAlphaTo(float to, float seconds, float delay, eng::Ease ease) {
  // Only one fade drives the weight: the newest request wins from wherever the last one left it.
  alphaTween.kill();
  eng::TweenOptions opts;
  opts.ease = ease;
  opts.delay = delay;
  // The start value is read now, not when the delay ends. A return interrupted at 0.6 therefore
  // fades from 0.6 to 0 without a jump.
  alphaTween = eng::tween::value(gameObject(), alphaLeft, to, seconds, [this](float v) { SetAlphaLeft(v); }, opts);
}

eng::Task CharacterKinematics::ReleaseTask(float enterTime, float delay, float holdTime, bool linear) {
  // Counted before the first wait, so a release that ends meanwhile already sees this one.
  ++activeReleases;
  fadeAlphaTo(0, enterTime, delay, linear ? eng::Ease::Linear : eng::Ease::NotUsed);
  leftHandBusy = true;
  // The hold runs from the start of the release, not from the end of the fade. With the default
  // timings the weight reaches 0 after 0.15 + 0.25 = 0.4 s, so a shorter hold starts the return
  // before the hand is fully away.
  co_await eng::seconds(holdTime);
  // Example: one release starts at 0 s and holds 1 s, another starts at 0.2 s and holds 0.5 s. The
  // second ends at 0.7 s, takes the count from 2 to 1 and waits; the first ends at 1 s, reaches 0
  // and brings the hand back.
  if (--activeReleases > 0) {
    // A longer release still holds the hand: it fades back when it ends.
    co_await eng::waitWhile([this] { return activeReleases > 0; });
    co_return;
  }
  // The busy flag drops as the return begins, so other actions are allowed during the 0.33 s the
  // hand takes to come back.
  fadeAlphaTo(1, kReturnTime, 0, eng::Ease::InOutSine);
  leftHandBusy = false;
}

// ---- solve ----

void CharacterKinematics::SolveTwoBoneIK(const std::vector<eng::Ref<eng::Transform>>& hierarchy,
                                         eng::Transform* target, float weightPosition, float weightRotation) {
  // The size test guards the three subscripts below; entries after the third are ignored.
  if (!target || hierarchy.size() < 3) return;
  eng::Transform* upper = hierarchy[0].get();
  eng::Transform* mid = hierarchy[1].get();
  eng::Transform* tip = hierarchy[2].get();
  if (!upper || !mid || !tip) return;
  eng::TwoBoneIKGoal goal;
  goal.position = target->position();
  goal.rotation = target->rotation();
  goal.positionWeight = weightPosition;
  goal.rotationWeight = weightRotation;
  if (eng::Transform* pole = hint.get(); pole && weightHint > 0) {
    goal.usePole = true;
    goal.pole = pole->position();
    goal.poleWeight = weightHint;
  }
  eng::solveTwoBoneIK(*upper, *mid, *tip, goal);
}

void CharacterKinematics::update() {
  if (eng::Animator* a = characterAnimator.get()) alphaRight = a->getFloat(AnimatorParameterHashes::AlphaIKHandRight);
}

void CharacterKinematics::lateUpdate() {
  if (!characterAnimator.get()) {
    eng::log::warning(kMissingAnimatorLine);
    return;
  }
  // The serialized weights are scaled by the alpha, not replaced: a position weight of 0.8 at
  // alphaLeft 0.5 solves with 0.4.
  SolveTwoBoneIK(armLeftHierarchy, armLeftTarget.get(), armLeftWeightPosition * alphaLeft,
                 armLeftWeightRotation * alphaLeft);
  SolveTwoBoneIK(armRightHierarchy, armRightTarget.get(), armRightWeightPosition * alphaRight,
                 armRightWeightRotation * alphaRight);
}

}  // namespace holdout
