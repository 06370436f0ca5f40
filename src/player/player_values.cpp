/*
 * Keeps base records and override lists in two maps and works out on each read which one applies.
 * Base writes leave the overrides alone and override writes leave the base alone, so clearing an
 * override uncovers the current base. Liveness of a source is tested when reading, so an override
 * whose component is gone loses its effect without being cleared; its entry is dropped when its
 * list is next written.
 */
#include "player/player_values.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/asset.hpp"
#include "engine/core/check.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/load_report.hpp"

namespace holdout {

void PerkPlayerValue::describe(eng::Fields<PerkPlayerValue>& f) {
  f.field("playerValueName", &PerkPlayerValue::playerValueName).nonEmpty();
  f.field("playerValueChange", &PerkPlayerValue::playerValueChange);
}

void PowerupPlayerValue::describe(eng::Fields<PowerupPlayerValue>& f) {
  f.field("playerValueName", &PowerupPlayerValue::playerValueName).nonEmpty();
  f.field("playerValueChange", &PowerupPlayerValue::playerValueChange);
}

bool PlayerValueMustBePositive(std::string_view name) {
  return name == "RPM Multiplier" || name == "ReloadSpeedMultiplier";
}

void ValidatePlayerValueChange(std::string_view name, float& change, eng::LoadReport& report) {
  // Written as change > 0 so that NaN fails too and is replaced like 0 and negatives. Other names
  // pass unchecked.
  if (!PlayerValueMustBePositive(name) || change > 0) return;
  report.error("playerValueChange", "\"" + std::string(name) + "\" must be above 0; using 1");
  change = 1;
}

PlayerValueSource PlayerValueSource::Of(const eng::Asset& asset) {
  PlayerValueSource s;
  s.asset_ = &asset;
  return s;
}

PlayerValueSource PlayerValueSource::Of(const eng::Component& component) {
  PlayerValueSource s;
  s.objectId_ = component.id();   // never reused, unlike the address
  s.component_ = eng::Ref<const eng::Component>(&component);
  return s;
}

bool PlayerValueSource::IsLive() const {
  if (asset_) return true;
  const eng::Component* c = component_.get();
  // A component stops counting as soon as it is marked for destruction, even while the Ref still
  // resolves. A source that names nothing is not live either.
  return c && !c->isMarkedForDestroy();
}

PlayerValue VKLPlayerValues::CreatePlayerValue(std::string_view name, float value, float maxValue) {
  PlayerValue record{std::string(name), value, maxValue};
  auto it = values.find(name);
  if (it == values.end()) values.emplace(record.name, record);
  else it->second = record;
  return record;
}

void VKLPlayerValues::SetPlayerValue(std::string_view name, float value) {
  auto it = values.find(name);
  if (it == values.end()) {
    CreatePlayerValue(name, value, kDefaultMaxValue);
    return;
  }
  // Only the base changes: with an override of 4 live, setting 3 here still reads as 4, and the 3
  // shows once that override is cleared.
  it->second.value = value;
}

PlayerValue VKLPlayerValues::GetPlayerValue(std::string_view name, float defaultValue) {
  auto it = values.find(name);
  // The default is stored even if an override hides it, and is what reads return after the
  // override ends.
  if (it == values.end())
    it = values.emplace(std::string(name), PlayerValue{std::string(name), defaultValue, kDefaultMaxValue}).first;
  // A copy, so the override's value never gets into the stored base.
  PlayerValue out = it->second;
  if (const Override* o = newestLive(name)) out.value = o->value;
  return out;
}

bool VKLPlayerValues::ValueExists(std::string_view name) const {
  return values.find(name) != values.end() || newestLive(name) != nullptr;
}

void VKLPlayerValues::SetOverride(std::string_view name, float value, const PlayerValueSource& source) {
  // Only code makes sources; one that names none would leave an override nothing could ever remove.
  ENG_ASSERT(!source.IsNone(), "an override needs a source");
  auto it = overrides.find(name);
  if (it == overrides.end()) it = overrides.emplace(std::string(name), std::vector<Override>{}).first;
  auto& list = it->second;
  pruneDead(list);
  // Erasing and appending moves the source to the front of the contest. If A sets 2, B sets 4 and
  // A then sets 3, reads give 3, and 4 again once A clears.
  list.erase(std::remove_if(list.begin(), list.end(), [&](const Override& o) { return o.source == source; }),
             list.end());
  list.push_back({source, value, nextSequence_++});
}

void VKLPlayerValues::ClearOverride(std::string_view name, const PlayerValueSource& source) {
  auto it = overrides.find(name);
  if (it == overrides.end()) return;
  auto& list = it->second;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const Override& o) { return o.source == source; }),
             list.end());
  pruneDead(list);
}

void VKLPlayerValues::ClearOverrides(const PlayerValueSource& source) {
  for (auto& [name, list] : overrides) {
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Override& o) { return o.source == source; }),
               list.end());
    // The list may end up empty while its key stays; newestLive treats that as no override.
    pruneDead(list);
  }
}

bool VKLPlayerValues::HasOverride(std::string_view name) const { return newestLive(name) != nullptr; }

// The result points into a list, so it holds only until the next SetOverride or clear. Being
// const, this cannot prune and skips dead entries instead.
const VKLPlayerValues::Override* VKLPlayerValues::newestLive(std::string_view name) const {
  auto it = overrides.find(name);
  if (it == overrides.end()) return nullptr;
  const Override* best = nullptr;
  for (const Override& o : it->second)
    if (o.source.IsLive() && (!best || o.sequence > best->sequence)) best = &o;
  return best;
}

void VKLPlayerValues::pruneDead(std::vector<Override>& list) {
  list.erase(std::remove_if(list.begin(), list.end(), [](const Override& o) { return !o.source.IsLive(); }),
             list.end());
}

}  // namespace holdout
