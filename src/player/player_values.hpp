#pragma once
// Named player values: a table of floats used as multipliers and counters ("PointsMultiplier",
// "DamageMultiplier", "MaxEquipableCount", ...). Perks and level scripting set them; the gun, the
// inventory, the vitals and level conditions read them.
//
// Two layers, so that a timed effect cannot clobber a lasting one:
// - the base value of each name, written by perks and listener actions (SetPlayerValue, CreatePlayerValue);
// - overrides, each owned by a source (a power-up kind, a component), written with SetOverride and removed
//   by that source when its effect ends.
// A read returns the newest live override of the name, else the base. An override of a component source
// dies with the component. Expiring a power-up therefore brings back whatever the perks had set, not 1.
//
// A read of a missing name creates its base with the reader's default (and maxValue 100); a later read with
// another default returns the stored value. The table only grows. Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"

namespace eng {
class Asset;
class LoadReport;
}

namespace holdout {

struct PlayerValue {
  std::string name;
  float value = 0;
  float maxValue = 100;   // stored with the value and kept when it is set; nothing clamps to it
};

// The named values the gun divides by ("RPM Multiplier", "ReloadSpeedMultiplier"). A record that sets one
// from data must give a number above 0; readers assert it.
bool PlayerValueMustBePositive(std::string_view name);
// The load-time check of a record's change: for a name above, anything but a positive number is reported
// and replaced by 1, the value that changes nothing.
void ValidatePlayerValueChange(std::string_view name, float& change, eng::LoadReport& report);

// A perk's entry: the number replaces the value, it is not added.
struct PerkPlayerValue {
  std::string playerValueName;
  float playerValueChange = 0;
  const std::string& PlayerValueName() const { return playerValueName; }
  float PlayerValueChange() const { return playerValueChange; }
  void validate(eng::LoadReport& report) { ValidatePlayerValueChange(playerValueName, playerValueChange, report); }
  static void describe(eng::Fields<PerkPlayerValue>& f);
};

// A power-up's entry, the same shape; applied as an override of the power-up kind (see above).
struct PowerupPlayerValue {
  std::string playerValueName;
  float playerValueChange = 0;
  const std::string& PlayerValueName() const { return playerValueName; }
  float PlayerValueChange() const { return playerValueChange; }
  void validate(eng::LoadReport& report) { ValidatePlayerValueChange(playerValueName, playerValueChange, report); }
  static void describe(eng::Fields<PowerupPlayerValue>& f);
};

// Who owns an override, compared by identity. A data asset lives for the whole program; a component
// source stops counting once it is destroyed.
class PlayerValueSource {
 public:
  PlayerValueSource() = default;   // none: SetOverride refuses it
  static PlayerValueSource Of(const eng::Asset& asset);
  static PlayerValueSource Of(const eng::Component& component);

  bool IsNone() const { return !asset_ && objectId_ == 0; }
  bool IsLive() const;
  bool operator==(const PlayerValueSource& o) const { return asset_ == o.asset_ && objectId_ == o.objectId_; }

 private:
  const eng::Asset* asset_ = nullptr;
  eng::ObjectId objectId_ = 0;
  eng::Ref<const eng::Component> component_;
};

class VKLPlayerValues : public eng::Component {
 public:
  static constexpr float kDefaultMaxValue = 100;

  // Stores a new base record under the name, replacing value and maxValue of any earlier one.
  PlayerValue CreatePlayerValue(std::string_view name, float value, float maxValue);
  // Sets the base value; a missing name is created with maxValue 100, an existing one keeps its maxValue.
  void SetPlayerValue(std::string_view name, float value);
  // The effective record: base maxValue, value from the newest live override or else the base. A missing
  // base is created with defaultValue first.
  PlayerValue GetPlayerValue(std::string_view name, float defaultValue);
  // True when the name has a base or a live override; creates nothing.
  bool ValueExists(std::string_view name) const;

  // Adds the source's override of the name, or replaces it; either way it becomes the newest.
  void SetOverride(std::string_view name, float value, const PlayerValueSource& source);
  // Removes the source's override of one name, or of every name.
  void ClearOverride(std::string_view name, const PlayerValueSource& source);
  void ClearOverrides(const PlayerValueSource& source);
  bool HasOverride(std::string_view name) const;   // a live one

 private:
  struct Override {
    PlayerValueSource source;
    float value = 0;
    std::uint64_t sequence = 0;
  };
  const Override* newestLive(std::string_view name) const;
  void pruneDead(std::vector<Override>& list);

  std::map<std::string, PlayerValue, std::less<>> values;
  std::map<std::string, std::vector<Override>, std::less<>> overrides;
  std::uint64_t nextSequence_ = 1;
};

}  // namespace holdout
