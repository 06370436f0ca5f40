#pragma once
// The kill streak of the "Streak Striker" perk: while the player owns it, every zombie kill starts or
// refreshes a streak that adds 0.01 to a damage factor, shown as "{0}X DAMAGE" over a bar that drains in
// 5 s; the display pulses and the streak music fades in. The streak ends when the bar is empty. The gun
// multiplies its damage by the factor (StreakDamageFactor), on top of "DamageMultiplier".
//
// The music's fade is kept by handle: it is cancelled when a streak ends (the volume goes to 0) and before
// a new one begins, so a short streak never leaves the music playing and streaks never stack fades.
#include <string>

#include "core/gameplay_events.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "player/player_hub.hpp"

namespace holdout {

class VKLPlayerStreakManager : public eng::Component {
 public:
  static constexpr const char* kStreakPerk = "Streak Striker";
  static constexpr float kFactorPerKill = 0.01f;
  static constexpr float kBeatDuration = 0.5f;     // the pulse's period
  static constexpr float kEntryScale = 1.5f;
  static constexpr float kEntrySeconds = 0.5f;
  static constexpr float kPulseScale = 1.1f;
  static constexpr float kMusicFadeSeconds = 10;

  void HandleZombieDeath(ZombieDeathInfo info);
  void StartStreak();
  void EndStreak();

  bool StreakActive() const { return streakActive; }
  float TimeLeft() const { return timeLeft; }
  float DamageMultiplier() const { return damageMultiplier; }
  // The streak's player: the one set in the scene, else the player manager's (the HUD is built before the
  // player is spawned).
  IPlayerHub* StreakPlayer() const;
  void SetPlayer(IPlayerHub* hub) { player = eng::Ref<IPlayerHub>(hub); }

  // The live manager; null when the level has none.
  static VKLPlayerStreakManager* Instance();

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void update() override;
  void onDestroy() override;

  static void describe(eng::Fields<VKLPlayerStreakManager>& f);

  float decayRate = 0.2f;   // of the bar, per second

 private:
  void showFactor();

  eng::Ref<IPlayerHub> player;
  eng::Ref<eng::Transform> streakUI;
  eng::Ref<eng::ui::CanvasGroup> canvasGroup;   // kept for the scene; not read here
  eng::Ref<eng::ui::Text> currentStreakText;
  eng::Ref<eng::AudioSource> streakMusic;
  eng::Ref<eng::ui::Image> currentStreakTimeLeft;

  bool streakActive = false;
  float timeLeft = 0;
  float damageMultiplier = 1;
  eng::TweenHandle musicFade;
  bool claimed_ = false;
};

// The factor the running streak adds to this player's damage: 1 with no streak or no manager.
float StreakDamageFactor(const IPlayerHub* player);

}  // namespace holdout
