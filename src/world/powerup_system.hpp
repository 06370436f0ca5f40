#pragma once
// The level's power-up director: zombie deaths may drop a power-up where they fell, listed rounds end
// with a max-ammunition drop where the last zombie fell, and collected kinds run their effects here.
//
// The director keeps the run-time state of every kind it meets (seconds left of a timed effect, its HUD
// entry, who collected it), fresh for each level. A kind runs one effect at a time: collecting it again
// while it runs sets its count back to the full duration and keeps the one HUD entry. The countdowns are
// routines of the director, so they do not hang on the player object; one that a deactivation stopped is
// started again whenever the director is enabled or a timed kind is collected.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/gameplay_events.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

namespace eng {
class Registry;
}

namespace holdout {

class AIBarricade;
class AIWaveData;
class VKLPlayer;
class VKLPowerupData;
class VKLPowerupUI;

class VKLPowerupSystem : public eng::Component {
 public:
  static constexpr const char* kNoPowerupsLine = "No powerups assigned to the powerup system";

  std::vector<eng::AssetRef<VKLPowerupData>> powerups;   // the kinds zombies may drop
  eng::AssetRef<VKLPowerupData> maxAmmoPowerup;         // dropped at the end of the rounds below
  std::vector<eng::AssetRef<AIWaveData>> maxAmmoWaves;
  eng::vec3 lastDropPosition{0.f};                      // 1 m above the last zombie death

  // The live director of the loaded levels (the first one), or null.
  static VKLPowerupSystem* Instance();

  // Uniform over `powerups`; null when there is none.
  VKLPowerupData* GetRandomPowerup();
  void HandleZombieDeath(ZombieDeathInfo info);
  void HandleRoundEnd(WaveRoundEndInfo info);

  // The whole effect of collecting a kind: its effects, its HUD entry, its countdown when timed, and the
  // ammunition refill.
  void ActivatePowerup(const VKLPowerupData& data, VKLPlayer& player);

  // ---- state, for the HUD, the summary and tests ----
  int SecondsLeft(const VKLPowerupData& data) const;   // 0 when idle
  VKLPowerupUI* EntryOf(const VKLPowerupData& data) const;
  struct ActiveTimed {
    std::string name;
    int secondsLeft = 0;
  };
  // The timed kinds running now, in the order they were first met.
  std::vector<ActiveTimed> ActiveTimedPowerups() const;

  void start() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  static void describe(eng::Fields<VKLPowerupSystem>& f);

 private:
  struct KindState {
    const VKLPowerupData* data = nullptr;
    std::int32_t powerUpTimer = 0;
    eng::Ref<VKLPowerupUI> powerupUI;
    eng::Ref<VKLPlayer> playerCache;
    eng::RoutineHandle countdown;
  };

  KindState& StateOf(const VKLPowerupData& data);
  const KindState* FindState(const VKLPowerupData& data) const;
  void ResetRuntimeState();
  void CacheBarricades();
  void CreatePowerupUI(KindState& state);
  void StartPowerupTimer(KindState& state);
  void SetTimer(KindState& state);
  void EndEffect(KindState& state);
  eng::Routine PowerupTimerRoutine(const VKLPowerupData* data);

  std::deque<KindState> kinds_;   // a deque: states stay put while the list grows
  std::vector<eng::Ref<AIBarricade>> barricadeCache_;
};

// The headless runner's "powerups" key: each running timed kind's "name" and "secondsLeft". Empty list
// when none runs; nothing without a director.
void WritePowerupSummary(nlohmann::ordered_json& out);

// The power-up types and the summary key.
void registerPowerups(eng::Registry& reg);

}  // namespace holdout
