/*
 * Binds the gun definition types to their named data fields and repairs a loaded gun whose values
 * would break firing or reloading. Each describe() pairs a field name with a member and sets its
 * limits, while VKLGunData::validate() replaces bad values with usable ones and reports most of
 * those changes. The two share state only through the members, and several limits stand in both,
 * so a change to one usually needs the other. The remaining functions are lookups on finished
 * data: a fire mode's name and the clip for a shot.
 */
#include "weapons/gun_data.hpp"

#include <cmath>
#include <string>

#include "engine/core/fields.hpp"
#include "engine/core/load_report.hpp"

namespace holdout {

// The limit is on the whole vector, since spread holds half-widths, for which a negative value has
// no meaning.
void SpreadSettings::describe(eng::Fields<SpreadSettings>& f) { f.field("spread", &SpreadSettings::spread).min(0); }

void VKLGunVisualData::describe(eng::Fields<VKLGunVisualData>& f) {
  f.field("upgradedGunMaterial", &VKLGunVisualData::upgradedGunMaterial);
}

// The result is a string literal, so callers may keep the pointer and must not free it.
const char* FireModeName(FireMode mode) {
  switch (mode) {
    case FireMode::SemiAuto: return "SemiAuto";
    case FireMode::FullAuto: return "FullAuto";
    case FireMode::Burst: return "Burst";
  }
  // Reached when the value matches no enumerator, for example 3 cast to FireMode; the caller still
  // gets a usable name instead of null.
  return "SemiAuto";
}

const eng::AudioClip* VKLGunData::ShotClip() const {
  if (fireSound) return fireSound.get();
  // wepAudioData is tested before it is dereferenced because a gun may have neither source.
  // upgradedShootSound plays no part in this choice.
  return wepAudioData ? wepAudioData->shootSound.get() : nullptr;
}

void VKLGunAudioData::describe(eng::Fields<VKLGunAudioData>& f) {
  f.field("upgradedShootSound", &VKLGunAudioData::upgradedShootSound);
  f.field("dryFireSound", &VKLGunAudioData::dryFireSound);
  f.field("shootSound", &VKLGunAudioData::shootSound);
  f.field("equipSound", &VKLGunAudioData::equipSound);
  f.field("unequipSound", &VKLGunAudioData::unequipSound);
  f.field("reloadSound", &VKLGunAudioData::reloadSound);
  f.field("fullReloadSound", &VKLGunAudioData::fullReloadSound);
  f.field("openSound", &VKLGunAudioData::openSound);
  f.field("insertSound", &VKLGunAudioData::insertSound);
  f.field("closeSound", &VKLGunAudioData::closeSound);
  f.field("chamberSound", &VKLGunAudioData::chamberSound);
}

// Values that would stall the gun (no cadence, a reload that never ends) or index past the mode list are
// replaced here, so the gun never divides by zero or reads out of range.
void VKLGunData::validate(eng::LoadReport& report) {
  // Written as !(rpm > 0) rather than rpm <= 0 so that NaN fails too, as every ordered comparison
  // with NaN is false. Infinity passes the first test and is caught by isfinite. A gun that never
  // set rpm still has the default 0 and ends up here with 600.
  if (!(rpm > 0) || !std::isfinite(rpm)) {
    // The cast to int makes the message read 600 instead of 600.000000.
    report.error("rpm", "must be above 0; using " + std::to_string(static_cast<int>(kFallbackRpm)));
    rpm = kFallbackRpm;
  }
  // The same test as for rpm, needed because reload durations divide by this value: 0 would give
  // an endless reload and infinity one of no length.
  if (!(reloadSpeed > 0) || !std::isfinite(reloadSpeed)) {
    report.error("reloadSpeed", "must be above 0; using 1");
    reloadSpeed = 1;
  }
  // Code that indexes the list can rely on at least one entry after this.
  if (fireModes.empty()) {
    report.error("fireModes", "lists no fire mode; using SemiAuto");
    fireModes.push_back(FireMode::SemiAuto);
  }
  // Corrected without a report. Zero is kept, so a gun may cast no rays.
  if (rayCount < 0) rayCount = 0;
  // Zero and negative counts both become 1, so a burst has at least one shot; this is a warning
  // where the cases above are errors.
  if (burstCount < 1) {
    report.warning("burstCount", "must be at least 1; using 1");
    burstCount = 1;
  }
  if (!std::isfinite(range) || range < 0) range = 0;
}

void VKLGunData::describe(eng::Fields<VKLGunData>& f) {
  // Adds the fields of the item base through the same object, so a gun's data can also set what it
  // inherits.
  VKLPlayerItem::describe(f);
  f.field("damage", &VKLGunData::damage);
  // greater(0) shuts out zero itself, unlike min(0), because this value and rpm serve as divisors.
  f.field("reloadSpeed", &VKLGunData::reloadSpeed).greater(0);
  f.field("rpm", &VKLGunData::rpm).greater(0);
  // No lower limit is set: the sign gives the direction of the kick on each axis.
  f.field("recoilAmount", &VKLGunData::recoilAmount);
  f.field("recoilSpeed", &VKLGunData::recoilSpeed).min(0);
  f.field("recoilEaseType", &VKLGunData::recoilEaseType);
  f.field("penetrationAmount", &VKLGunData::penetrationAmount).min(0);
  // The limit for both spreads is set once, in SpreadSettings::describe.
  f.field("hipSpread", &VKLGunData::hipSpread);
  f.field("aimSpread", &VKLGunData::aimSpread);
  f.field("range", &VKLGunData::range).min(0).allowInfinite();
  f.field("magazineSize", &VKLGunData::magazineSize).min(0);
  f.field("startingReserve", &VKLGunData::startingReserve).min(0);
  f.field("reloadTime", &VKLGunData::reloadTime).min(0);
  f.field("fullReloadTime", &VKLGunData::fullReloadTime).min(0);
  f.field("insertTime", &VKLGunData::insertTime).min(0);
  f.field("openTime", &VKLGunData::openTime).min(0);
  f.field("closeTime", &VKLGunData::closeTime).min(0);
  f.field("chamberTime", &VKLGunData::chamberTime).min(0);
  f.field("fireModes", &VKLGunData::fireModes).nonEmpty();
  f.field("mechanism", &VKLGunData::mechanism);
  f.field("reloadMechanism", &VKLGunData::reloadMechanism);
  f.field("hitLayer", &VKLGunData::hitLayer);
  f.field("allowAimedReload", &VKLGunData::allowAimedReload);
  f.field("allowChamberedRound", &VKLGunData::allowChamberedRound);
  f.field("rayCount", &VKLGunData::rayCount).min(0);
  f.field("burstCount", &VKLGunData::burstCount).min(1);
  f.field("cost", &VKLGunData::cost).min(0);
  f.field("ammoCost", &VKLGunData::ammoCost).min(0);
  f.field("upgradedAmmoCost", &VKLGunData::upgradedAmmoCost).min(0);
  f.field("extraOffset", &VKLGunData::extraOffset);
  f.field("movementSpeedMultiplier", &VKLGunData::movementSpeedMultiplier);
  f.field("fireSound", &VKLGunData::fireSound);
  f.field("wepAudioData", &VKLGunData::wepAudioData);
  f.field("wepVisualData", &VKLGunData::wepVisualData);
  f.field("shakePreset", &VKLGunData::shakePreset);
  f.field("gunWorldModel", &VKLGunData::gunWorldModel);
  f.field("gunOutlineArrayIndex", &VKLGunData::gunOutlineArrayIndex).min(0);
}

}  // namespace holdout
