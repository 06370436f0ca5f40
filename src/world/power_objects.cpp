/*
 * Lets one interaction power a list of objects, and provides a powerable that fills in stages and
 * a door that follows it. PowerObjects calls Power on each target; IncrementalPowerable counts a
 * level down and raises its events; IncrementalDoor listens to OnPowered and moves by
 * PoweredFraction.
 */
#include "world/power_objects.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/core/fields.hpp"
#include "engine/core/load_report.hpp"
#include "engine/tween/tween.hpp"

namespace holdout {

void PowerObjects::describe(eng::Fields<PowerObjects>& f) { f.field("powerables", &PowerObjects::powerables); }

// Bad entries are only warnings, because OnInteracted passes over them and still powers the rest.
void PowerObjects::validate(eng::LoadReport& r) {
  for (std::size_t i = 0; i < powerables.size(); ++i) {
    eng::GameObject* object = powerables[i].get();
    const std::string field = "powerables" + eng::indexSegment(i);
    if (!object)
      r.warning(field, "empty: skipped when the switch is used");
    else if (!object->getComponent<IPowerable>())
      r.warning(field, "'" + object->name() + "' has nothing to power: skipped when the switch is used");
  }
}

void PowerObjects::start() { FindPowerables(); }

void PowerObjects::FindPowerables() {
  found = true;
  powerableComponents.clear();
  powerableComponents.reserve(powerables.size());
  for (const eng::Ref<eng::GameObject>& entry : powerables) {
    eng::GameObject* object = entry.get();
    IPowerable* p = object ? object->getComponent<IPowerable>() : nullptr;
    // An entry without a target still gets an empty reference, so both lists keep the same length
    // and indexes.
    powerableComponents.push_back(p ? eng::Ref<IPowerable>(p) : eng::Ref<IPowerable>());
  }
}

void PowerObjects::OnInteracted(VKLPlayer&) {
  if (!found) FindPowerables();   // used before its first frame
  // A copy: powering may reach level scripts that change this list.
  const std::vector<eng::Ref<IPowerable>> targets = powerableComponents;
  for (const eng::Ref<IPowerable>& target : targets)
    if (IPowerable* p = target.get()) p->Power();
}

void IncrementalPowerable::describe(eng::Fields<IncrementalPowerable>& f) {
  f.field("maxPowerLevel", &IncrementalPowerable::maxPowerLevel).min(1);
}

void IncrementalPowerable::awake() {
  maxPowerLevel = std::max<std::int32_t>(maxPowerLevel, 1);
  // The level counts down from full, so 0 means fully powered.
  powerLevel = maxPowerLevel;
}

void IncrementalPowerable::Power() {
  // Stops at the smallest integer, since going below it would overflow. The level may pass 0, and
  // each further use then raises both events again.
  if (powerLevel > std::numeric_limits<std::int32_t>::min()) --powerLevel;
  OnPowered.raise();
  if (powerLevel <= 0) OnFullyPowered.raise();
}

float IncrementalPowerable::PoweredFraction() const {
  const float stages = static_cast<float>(std::max<std::int32_t>(maxPowerLevel, 1));
  // With 4 stages, one use leaves level 3 and gives 1 - 3/4 = 0.25. Level -1 would give 1.25,
  // which the clamp holds at 1.
  return std::clamp(1.f - static_cast<float>(powerLevel) / stages, 0.f, 1.f);
}

void IncrementalDoor::describe(eng::Fields<IncrementalDoor>& f) {
  f.field("powerable", &IncrementalDoor::powerable);
  f.field("poweredPosition", &IncrementalDoor::poweredPosition);
}

void IncrementalDoor::validate(eng::LoadReport& r) {
  if (!powerable) r.warning("powerable", "not set: the door never moves");
}

void IncrementalDoor::start() { CaptureClosedPosition(); }

void IncrementalDoor::CaptureClosedPosition() {
  // Captured only once: taken again after the door has moved, the start point would drift and
  // later targets with it.
  if (closedCaptured) return;
  closedCaptured = true;
  closedPosition = transform().position();
}

void IncrementalDoor::onEnable() {
  if (IncrementalPowerable* p = powerable.get()) p->OnPowered.subscribe(*this, &IncrementalDoor::UpdateDoorPosition);
}

void IncrementalDoor::onDisable() {
  if (IncrementalPowerable* p = powerable.get()) p->OnPowered.unsubscribe(*this, &IncrementalDoor::UpdateDoorPosition);
}

void IncrementalDoor::UpdateDoorPosition() {
  IncrementalPowerable* p = powerable.get();
  if (!p) return;
  CaptureClosedPosition();   // powered before its first frame
  // Measured from the closed position, not from where the door is now, so steps don't add up. From
  // height 0 to 4, a fraction of 0.25 gives 1 and 0.5 gives 2, even if the door is still moving.
  const eng::vec3 target = closedPosition + (poweredPosition - closedPosition) * p->PoweredFraction();
  eng::tween::move(transform(), target, kMoveSeconds);
}

}  // namespace holdout
