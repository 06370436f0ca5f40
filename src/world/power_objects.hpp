#pragma once
// Power in stages: a switch's PowerObjects listener powers every object it lists; an IncrementalPowerable
// counts the stages still missing; an IncrementalDoor follows one and slides a stage of its travel with
// every Power.
#include <cstdint>
#include <vector>

#include "core/interactable.hpp"
#include "core/powerable.hpp"
#include "engine/core/event.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace holdout {

// The listener of a power switch: its use powers each listed object, in order.
class PowerObjects : public InteractableListener {
 public:
  std::vector<eng::Ref<eng::GameObject>> powerables;

  void start() override;
  void OnInteracted(VKLPlayer& player) override;
  void validate(eng::LoadReport& r) override;

  // One entry per listed object: its first IPowerable, or none (skipped when powering).
  const std::vector<eng::Ref<IPowerable>>& PowerableComponents() const { return powerableComponents; }

  static void describe(eng::Fields<PowerObjects>& f);

 private:
  void FindPowerables();

  std::vector<eng::Ref<IPowerable>> powerableComponents;
  bool found = false;
};

// A counter of power stages: fully powered once maxPowerLevel Power calls have come. It never refills;
// further calls count on below zero and raise both events again.
class IncrementalPowerable : public eng::Component, public IPowerable {
 public:
  std::int32_t maxPowerLevel = 3;   // the number of stages, at least 1

  eng::Event<> OnPowered;        // every Power
  eng::Event<> OnFullyPowered;   // every Power that leaves no stage missing

  void awake() override;
  void Power() override;

  std::int32_t PowerLevel() const { return powerLevel; }   // stages still missing
  std::int32_t MaxPowerLevel() const { return maxPowerLevel; }
  // How far the stages have come, in [0, 1].
  float PoweredFraction() const;

  static void describe(eng::Fields<IncrementalPowerable>& f);

 private:
  std::int32_t powerLevel = 3;
};

// A door that slides a stage of the way from where it starts to poweredPosition with every Power of its
// powerable, and never closes again. While disabled it ignores Power.
class IncrementalDoor : public eng::Component {
 public:
  static constexpr float kMoveSeconds = 1.f;

  eng::Ref<IncrementalPowerable> powerable;
  eng::vec3 poweredPosition{0.f};   // world space

  void start() override;
  void onEnable() override;
  void onDisable() override;
  void validate(eng::LoadReport& r) override;

  void UpdateDoorPosition();
  eng::vec3 ClosedPosition() const { return closedPosition; }

  static void describe(eng::Fields<IncrementalDoor>& f);

 private:
  void CaptureClosedPosition();

  eng::vec3 closedPosition{0.f};
  bool closedCaptured = false;
};

}  // namespace holdout
