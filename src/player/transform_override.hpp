#pragma once
// Pins the local position of its object to a stored offset in every late frame, after the ordinary
// updates; the arms' view offset per gun. Execution order 300: after arm kinematics and motion appliers.
#include "engine/core/fields_fwd.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace holdout {

class TransformOverride : public eng::Component {
 public:
  static constexpr int kExecutionOrder = 300;

  eng::vec3 ExtraOffset() const { return extraOffset; }
  void SetExtraOffset(eng::vec3 offset);   // applied at the next late frame

  void lateUpdate() override;

  static void describe(eng::Fields<TransformOverride>& f);

 private:
  eng::vec3 extraOffset{0.f};
};

}  // namespace holdout
