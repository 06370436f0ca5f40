#pragma once
// AnimatorParameterHashes: the parameter names of the arms' controller, hashed once (at compile time) with
// the animator's own name hash, so the per-frame writes compare ints.
#include "engine/anim/hash.hpp"

namespace holdout::AnimatorParameterHashes {

inline constexpr int Aim = eng::animHash("Aim");
inline constexpr int Running = eng::animHash("Running");
inline constexpr int Crouching = eng::animHash("Crouching");
inline constexpr int Reloading = eng::animHash("Reloading");
inline constexpr int Holstered = eng::animHash("Holstered");
inline constexpr int Aiming = eng::animHash("Aiming");
inline constexpr int Movement = eng::animHash("Movement");
inline constexpr int LeaningForward = eng::animHash("Leaning Forward");
inline constexpr int AimingSpeedMultiplier = eng::animHash("Aiming Speed Multiplier");
inline constexpr int Horizontal = eng::animHash("Horizontal");
inline constexpr int Vertical = eng::animHash("Vertical");
inline constexpr int PlayRateLocomotionForward = eng::animHash("Play Rate Locomotion Forward");
inline constexpr int PlayRateLocomotionSideways = eng::animHash("Play Rate Locomotion Sideways");
inline constexpr int PlayRateLocomotionBackwards = eng::animHash("Play Rate Locomotion Backwards");
inline constexpr int AlphaIKHandRight = eng::animHash("Alpha IK Hand Right");
inline constexpr int AlphaActionOffset = eng::animHash("Alpha Action Offset");
// In the controller for its own use; no code writes or reads them.
inline constexpr int Leaning = eng::animHash("Leaning");
inline constexpr int LeaningInput = eng::animHash("Leaning Input");
inline constexpr int Stop = eng::animHash("Stop");
inline constexpr int Inspecting = eng::animHash("Inspecting");
inline constexpr int Meleeing = eng::animHash("Meleeing");
inline constexpr int Grenading = eng::animHash("Grenading");
inline constexpr int BoltAction = eng::animHash("Bolt Action");
inline constexpr int Holstering = eng::animHash("Holstering");
inline constexpr int Lowered = eng::animHash("Lowered");
inline constexpr int AlphaIKHandLeft = eng::animHash("Alpha IK Hand Left");
inline constexpr int Turning = eng::animHash("Turning");

}  // namespace holdout::AnimatorParameterHashes
