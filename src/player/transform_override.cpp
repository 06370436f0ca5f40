#include "player/transform_override.hpp"

#include "engine/core/log.hpp"

namespace holdout {

void TransformOverride::SetExtraOffset(eng::vec3 offset) {
  if (!eng::isFinite(offset)) {
    eng::log::warning("TransformOverride: '{0}' ignores a non-finite offset", path());
    return;
  }
  extraOffset = offset;
}

// Rotation and scale are left alone: only the position is pinned.
void TransformOverride::lateUpdate() { transform().setLocalPosition(extraOffset); }

}  // namespace holdout
