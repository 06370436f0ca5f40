#pragma once
// What the footsteps need of an impact surface: its name. The weapons' surface implements it, so the
// player's footsteps read floors without knowing the weapons.
#include <string>

namespace holdout {

class IFootSurface {
 public:
  virtual ~IFootSurface() = default;
  virtual const std::string& FootSurfaceName() const = 0;
};

}  // namespace holdout
