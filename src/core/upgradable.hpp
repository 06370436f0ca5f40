#pragma once

namespace holdout {

// What the upgrade station upgrades (the gun). Upgrade on an item already upgraded does nothing.
class IUpgradable {
 public:
  virtual ~IUpgradable() = default;
  virtual bool IsUpgraded() = 0;
  virtual void Upgrade() = 0;
};

}  // namespace holdout
