#pragma once
// The held item's animation data (recoil, lowering, leaning and offsets) as the arms read it; the gun's
// VKLPlayerGunAnimData derives from it.
#include "engine/core/object.hpp"

namespace holdout {

class ItemAnimationDataBehaviour : public eng::Component {
 public:
  ~ItemAnimationDataBehaviour() override = default;
};

}  // namespace holdout
