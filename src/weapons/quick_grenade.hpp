#pragma once
// The quick grenade: "Grenade" throws one with whatever is in hand, from a small stock that starts full and
// gains 2 at every round start, up to its limit. A press reserves a grenade at once, so a wind-up longer than
// the cooldown cannot hand the last grenade to two throws; the count drops when the grenade leaves the hand.
#include <cstdint>

#include "core/gameplay_events.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "core/value_channels.hpp"
#include "player/player_input.hpp"
#include "weapons/throwable.hpp"

namespace holdout {

class VKLPlayer;
class VKLPlayerUI;

class VKLPlayerQuickGrenade : public eng::Component, public IQuickGrenade {
 public:
  static constexpr float kCooldown = 1.0f;
  static constexpr float kThrowForce = 50;   // along the view
  static constexpr float kLiftForce = 2;     // straight up
  static constexpr std::int32_t kRoundStartGrenades = 2;

  // ---- serialized ----
  eng::Ref<VKLPlayer> player;
  eng::Ref<eng::Transform> throwParent;
  eng::AssetRef<const VKLThrowableData> throwableData;
  std::int32_t maxGrenades = 4;
  std::int32_t grenadesLeft = 4;
  eng::AssetRef<values::IntVariable> grenadesLeftVariable;
  eng::Ref<VKLPlayerUI> playerUI;
  static void describe(eng::Fields<VKLPlayerQuickGrenade>& f);

  // ---- state ----
  double nextThrowTime = 0;
  std::int32_t grenadesReserved = 0;   // pressed for, not yet released

  const VKLThrowableData* ThrowableData() const { return throwableData.get(); }
  std::int32_t GrenadesLeft() const { return grenadesLeft; }

  void TryThrow() override;
  bool CanThrow();
  void AddGrenades(std::int32_t count);
  void RefillGrenades();
  void RefreshGrenadeHud();
  // The launch impulse for a view direction: 50 along it (normalised; a near-zero one gives none) and 2 up.
  static eng::vec3 LaunchForce(eng::vec3 viewDirection);

  void start() override;
  void onEnable() override;
  void onDisable() override;

 private:
  void StartThrow();
  // A task, not a routine: nothing cancels a wind-up once it has started, not even the thrower's death.
  eng::Task ThrowRoutine();
  void ConsumeGrenade();
  void OnWaveSystemRoundStart(WaveRoundStartInfo info);
};

}  // namespace holdout
