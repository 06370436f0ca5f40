#pragma once
// What an AI chases and damages: the player and the window barricades.
#include "engine/core/math.hpp"

namespace holdout {

struct AIDamageInfo {
  float damage = 0;
};

class IAITarget {
 public:
  virtual ~IAITarget() = default;
  virtual void OnTargeted() = 0;
  virtual void OnUntargeted() = 0;
  virtual void Damage(AIDamageInfo info) = 0;
  virtual bool IsValid() = 0;                // still worth chasing and attacking
  virtual eng::vec3 GetPosition() = 0;       // where to path to and measure attack range against
};

}  // namespace holdout
