#include "player/transform_override.hpp"

#include "engine/core/check.hpp"
#include "engine/core/fields.hpp"

namespace holdout {

void TransformOverride::describe(eng::Fields<TransformOverride>& f) {
  f.field("extraOffset", &TransformOverride::extraOffset);
}

void TransformOverride::SetExtraOffset(eng::vec3 offset) {
  // Offsets come from gun data, whose loader refuses non-finite numbers.
  ENG_ASSERT(eng::isFinite(offset), "a non-finite view offset");
  extraOffset = offset;
}

// Rotation and scale are left alone: only the position is pinned.
void TransformOverride::lateUpdate() { transform().setLocalPosition(extraOffset); }

}  // namespace holdout
