#pragma once
// The round HUD: the large round number, the zombies alive, the zombies still to come and the countdown of
// the pause between rounds. A record held by the round director, which refreshes it every frame and
// starts the round-change animation at each round end: the number flies to a showcase position, doubles in
// size, blinks white while the pause runs, turns into the coming round's number and flies back.
#include <string>

#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/routine.hpp"
#include "engine/ui/graphic.hpp"

namespace holdout {

class AIWaveData;

struct AIWaveUI {
  static constexpr float kMoveSeconds = 1.f;
  static constexpr float kNumberChangeDelay = 0.5f;  // after the number arrived
  static constexpr float kGrowSeconds = 0.5f;
  static constexpr float kShrinkSeconds = 1.f;
  static constexpr float kBlinkLerpRate = 0.02f;
  static constexpr float kBlinkThreshold = 0.1f;

  std::string aiType = "Zombie";
  eng::Ref<eng::ui::Text> currentWaveText;
  eng::Ref<eng::ui::Text> aiAliveText;
  eng::Ref<eng::ui::Text> aiLeftText;
  eng::Ref<eng::ui::Text> waveCountdownText;
  eng::vec2 waveCountMovePosition{0.f};
  eng::vec2 waveCountStartPos{0.f};  // set by InitializeWaveText

  // Level start: remembers where the round number rests, and its scale and colour, once.
  void InitializeWaveText();
  // The round number as shown to the player: the 1-based number of the round.
  void SetRoundText(int shownRound);
  // "7 Zombies alive", "3 Zombies left", "Next round in 4.25" (0.00 during a round).
  void Refresh(float countdown, const AIWaveData* wave);
  // At a round end: `pause` is the director's time between rounds, `nextRound` its counter + 1. An
  // animation that starts while the last one runs replaces it: the running tweens and the blink stop, and
  // the number starts again from its resting scale and colour.
  void PlayRoundChangeAnimation(float pause, int nextRound);

  // Blinks a text between its colour now and `target` for half of `blinkTime`, moving `lerpRate` of the
  // way to the goal each frame; at the end the text has its starting colour again.
  static eng::Routine BlinkText(eng::Ref<eng::ui::Text> text, eng::Color target, float blinkTime, float lerpRate);

  eng::vec3 BaseScale() const { return baseScale_; }
  eng::Color BaseColor() const { return baseColor_; }
  bool Initialized() const { return initialized_; }

  static void describe(eng::Fields<AIWaveUI>& f);

 private:
  eng::vec3 baseScale_{1.f};
  eng::Color baseColor_;
  bool initialized_ = false;
  eng::RoutineHandle blink_;
};

}  // namespace holdout
