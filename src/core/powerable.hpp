#pragma once

namespace holdout {

// What a power switch powers: a generic interactable that needs power, the upgrade station, a staged
// powerable.
class IPowerable {
 public:
  virtual ~IPowerable() = default;
  virtual void Power() = 0;
};

}  // namespace holdout
