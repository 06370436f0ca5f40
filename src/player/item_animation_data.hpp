#pragma once
// The held item's animation data (recoil, lowering, leaning and offsets) as the arms read it; the gun's
// VKLPlayerGunAnimData derives from it.
#include <cstdint>

#include "engine/core/object.hpp"

namespace holdout {

// The data types belong to the procedural motions (weapons/feel_data.hpp).
enum class MotionType : std::int32_t;
class RecoilData;
class LowerData;
class LeaningData;
class ItemOffsets;

class ItemAnimationDataBehaviour : public eng::Component {
 public:
  ~ItemAnimationDataBehaviour() override = default;
  // Each may be none.
  virtual RecoilData* GetCameraRecoilData() = 0;
  virtual RecoilData* GetWeaponRecoilData() = 0;
  virtual RecoilData* GetRecoilData(MotionType type) = 0;   // the weapon's for Item, else the camera's
  virtual LowerData* GetLowerData() = 0;
  virtual LeaningData* GetLeaningData() = 0;
  virtual ItemOffsets* GetItemOffsets() = 0;
};

}  // namespace holdout
