/*
 * Finds which feel applies and samples its curves, and lists the fields of the data types for the
 * engine. StanceOf reduces the animator's bools to one stance, Feel::GetState maps that stance to
 * a state, and EvaluateCurves turns a curve set from such data into a vector at a given time. The
 * lookups change nothing, so several motions can read the same asset.
 */
#include "weapons/feel_data.hpp"

#include <algorithm>

#include "engine/anim/animator.hpp"
#include "engine/anim/hash.hpp"
#include "engine/core/fields.hpp"

namespace holdout {

namespace {
// The same names are hashed in AnimatorParameterHashes, so a rename in the controller has to be
// made in both places. The bool read here is "Aim"; "Aiming" is a separate parameter.
constexpr int kRunning = eng::animHash("Running");
constexpr int kAim = eng::animHash("Aim");
constexpr int kCrouching = eng::animHash("Crouching");
}  // namespace

// The order of the tests decides when several bools are set: aiming while crouched gives Aiming,
// and Running hides both. Without an animator the stance is Standing.
FeelStance StanceOf(const eng::Animator* armsAnimator) {
  if (!armsAnimator) return FeelStance::Standing;
  if (armsAnimator->getBool(kRunning)) return FeelStance::Running;
  if (armsAnimator->getBool(kAim)) return FeelStance::Aiming;
  if (armsAnimator->getBool(kCrouching)) return FeelStance::Crouching;
  return FeelStance::Standing;
}

// The size test also guards the subscripts. An empty set gives the zero vector, and so does a set
// of two or four curves, rather than a partly filled result.
eng::vec3 EvaluateCurves(const Curves& curves, float t) {
  if (curves.size() != 3) return eng::vec3(0.f);
  return {curves[0].evaluate(t), curves[1].evaluate(t), curves[2].evaluate(t)};
}

// Takes the latest key over both sets: location curves ending at 0.2, 0.3 and 0.25 with a rotation
// curve ending at 0.5 give 0.5. A set that does not have three curves still counts here, although
// EvaluateCurves would return zero for it.
float ACurves::LongestDuration() const {
  float longest = 0;
  // Loops over pointers so that the curve vectors are not copied.
  for (const Curves* set : {&locationCurves, &rotationCurves})
    for (const eng::AnimationCurve& c : *set) longest = std::max(longest, c.lastKeyTime());
  return longest;
}

void ACurves::describe(eng::Fields<ACurves>& f) {
  f.field("locationMultiplier", &ACurves::locationMultiplier);
  f.field("locationSpring", &ACurves::locationSpring);
  f.field("locationCurves", &ACurves::locationCurves);
  f.field("rotationMultiplier", &ACurves::rotationMultiplier);
  f.field("rotationSpring", &ACurves::rotationSpring);
  f.field("rotationCurves", &ACurves::rotationCurves);
}

void SwayDirection::describe(eng::Fields<SwayDirection>& f) {
  f.field("locationMultiplier", &SwayDirection::locationMultiplier);
  f.field("locationCurves", &SwayDirection::locationCurves);
  f.field("rotationMultiplier", &SwayDirection::rotationMultiplier);
  f.field("rotationCurves", &SwayDirection::rotationCurves);
}

void SwayType::describe(eng::Fields<SwayType>& f) {
  f.field("horizontal", &SwayType::horizontal);
  f.field("vertical", &SwayType::vertical);
}

// One spring setting serves both look and movement; a SwayDirection carries curves and multipliers
// but no spring of its own.
void SwayData::describe(eng::Fields<SwayData>& f) {
  f.field("look", &SwayData::look);
  f.field("movement", &SwayData::movement);
  f.field("springSettings", &SwayData::springSettings);
}

void FeelStateOffset::describe(eng::Fields<FeelStateOffset>& f) {
  f.field("offsetLocation", &FeelStateOffset::offsetLocation);
  f.field("springSettingsLocation", &FeelStateOffset::springSettingsLocation);
  f.field("offsetRotation", &FeelStateOffset::offsetRotation);
  f.field("springSettingsRotation", &FeelStateOffset::springSettingsRotation);
}

// A state holds only references, so two stances can point at the same offset, sway or curve asset.
void FeelState::describe(eng::Fields<FeelState>& f) {
  f.field("offset", &FeelState::offset);
  f.field("swayData", &FeelState::swayData);
  f.field("jumpingCurves", &FeelState::jumpingCurves);
  f.field("fallingCurves", &FeelState::fallingCurves);
  f.field("landingCurves", &FeelState::landingCurves);
}

// Returns a reference into this Feel, so it must not outlive the asset. Standing leaves the switch
// and shares the final return with any value outside the enumerators, so there is a result on
// every path.
const FeelState& Feel::GetState(FeelStance stance) const {
  switch (stance) {
    case FeelStance::Running: return running;
    case FeelStance::Aiming: return aiming;
    case FeelStance::Crouching: return crouching;
    case FeelStance::Standing: break;
  }
  return standing;
}

void Feel::describe(eng::Fields<Feel>& f) {
  f.field("standing", &Feel::standing);
  f.field("crouching", &Feel::crouching);
  f.field("aiming", &Feel::aiming);
  f.field("running", &Feel::running);
}

void FeelPreset::describe(eng::Fields<FeelPreset>& f) {
  f.field("cameraFeel", &FeelPreset::cameraFeel);
  f.field("itemFeel", &FeelPreset::itemFeel);
}

// The preset is private; listing it here lets the serialized data fill it without going through
// SetPreset.
void FeelManager::describe(eng::Fields<FeelManager>& f) { f.field("preset", &FeelManager::preset); }

// Recoil has curves for standing and aiming only, unlike the four states of a Feel.
void RecoilData::describe(eng::Fields<RecoilData>& f) {
  f.field("standingStateMultiplier", &RecoilData::standingStateMultiplier);
  f.field("standingState", &RecoilData::standingState);
  f.field("useSin", &RecoilData::useSin);
  f.field("sinXMultiplier", &RecoilData::sinXMultiplier);
  f.field("sinYMultiplier", &RecoilData::sinYMultiplier);
  f.field("sinZMultiplier", &RecoilData::sinZMultiplier);
  f.field("useCos", &RecoilData::useCos);
  f.field("aimingStateMultiplier", &RecoilData::aimingStateMultiplier);
  f.field("aimingState", &RecoilData::aimingState);
}

// Four pairs match the stances; the action pair is a fifth pose with no FeelStance value.
void ItemOffsets::describe(eng::Fields<ItemOffsets>& f) {
  f.field("standingLocation", &ItemOffsets::standingLocation);
  f.field("standingRotation", &ItemOffsets::standingRotation);
  f.field("aimingLocation", &ItemOffsets::aimingLocation);
  f.field("aimingRotation", &ItemOffsets::aimingRotation);
  f.field("runningLocation", &ItemOffsets::runningLocation);
  f.field("runningRotation", &ItemOffsets::runningRotation);
  f.field("crouchingLocation", &ItemOffsets::crouchingLocation);
  f.field("crouchingRotation", &ItemOffsets::crouchingRotation);
  f.field("actionLocation", &ItemOffsets::actionLocation);
  f.field("actionRotation", &ItemOffsets::actionRotation);
}

// Location and rotation share the one interpolation spring, whereas FeelStateOffset has a spring
// for each.
void LowerData::describe(eng::Fields<LowerData>& f) {
  f.field("locationOffset", &LowerData::locationOffset);
  f.field("rotationOffset", &LowerData::rotationOffset);
  f.field("interpolation", &LowerData::interpolation);
}

void LeaningData::describe(eng::Fields<LeaningData>& f) {
  f.field("itemAiming", &LeaningData::itemAiming);
  f.field("itemStanding", &LeaningData::itemStanding);
  f.field("cameraAiming", &LeaningData::cameraAiming);
  f.field("cameraStanding", &LeaningData::cameraStanding);
}

}  // namespace holdout
