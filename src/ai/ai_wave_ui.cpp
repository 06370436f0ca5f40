/*
 * Writes the round numbers into the HUD texts and animates the large round number between rounds.
 * The animation is a set of tweens started together, the later ones held back by delays, plus a
 * coroutine that blinks the colour. All of them work from the resting position, scale and colour
 * stored by InitializeWaveText, which is why a restarted animation still ends where the first one
 * began.
 */
#include "ai/ai_wave_ui.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ai/ai_wave_data.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/object.hpp"
#include "engine/core/text.hpp"
#include "engine/core/time.hpp"
#include "engine/tween/tween.hpp"

namespace holdout {

namespace {

// Refresh runs every frame, so the comparison spares the text a setText when nothing changed. A
// missing text is skipped.
void setIfChanged(eng::ui::Text* t, std::string s) {
  if (t && t->text() != s) t->setText(std::move(s));
}

float colorDistance(eng::Color a, eng::Color b) {
  const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
  return std::sqrt(dr * dr + dg * dg + db * db + da * da);
}

eng::TweenOptions ease(eng::Ease e, float delay = 0) {
  eng::TweenOptions o;
  o.ease = e;
  o.delay = delay;
  return o;
}

}  // namespace

void AIWaveUI::InitializeWaveText() {
  eng::ui::Text* t = currentWaveText.get();
  if (!t) return;
  const eng::vec3 p = t->transform().localPosition();
  // Taken again on each call, unlike the scale and colour below, which are stored only the first
  // time.
  waveCountStartPos = eng::vec2(p.x, p.y);
  // Stored once: an animation started over a running one must not take the enlarged, half-blinked number
  // for its resting state.
  if (!initialized_) {
    baseScale_ = t->transform().localScale();
    baseColor_ = t->color;
    initialized_ = true;
  }
}

void AIWaveUI::SetRoundText(int shownRound) { setIfChanged(currentWaveText.get(), eng::format("{0}", shownRound)); }

void AIWaveUI::Refresh(float countdown, const AIWaveData* wave) {
  const int alive = wave ? wave->AIAlive() : 0;
  const int left = wave ? wave->AILeftToSpawn() : 0;
  setIfChanged(aiAliveText.get(), eng::format("{0} {1}s alive", alive, aiType));
  setIfChanged(aiLeftText.get(), eng::format("{0} {1}s left", left, aiType));
  // The countdown may dip a hair below 0 in the frame before a round starts; it never reads negative.
  setIfChanged(waveCountdownText.get(), "Next round in " + eng::fixed(std::max(countdown, 0.f), 2));
}

void AIWaveUI::PlayRoundChangeAnimation(float pause, int nextRound) {
  eng::ui::Text* t = currentWaveText.get();
  if (!t) return;
  if (!initialized_) InitializeWaveText();
  if (!std::isfinite(pause) || pause < 0) pause = 0;

  eng::Transform& tr = t->transform();
  eng::GameObject& owner = t->gameObject();
  // Replace, never stack: the last animation's moves, scales, pending number change and blink all stop.
  eng::tween::killAll(owner);
  blink_.stop();
  // A stopped blink never reaches its own colour reset, and the new one takes the text's present
  // colour as its starting colour, so this must come before it starts.
  t->color = baseColor_;

  const eng::Ref<eng::ui::Text> ref(t);
  const int shown = nextRound + 1;
  eng::TweenOptions out = ease(eng::Ease::InOutQuad);
  // The number changes half a second after the one-second move ends, 1.5 seconds in. The callbacks
  // hold a Ref because the text may be gone by then.
  out.onComplete = [ref, shown] {
    eng::ui::Text* text = ref.get();
    if (!text) return;
    eng::TweenOptions wait;
    wait.ease = eng::Ease::Linear;
    wait.onComplete = [ref, shown] {
      if (eng::ui::Text* x = ref.get()) x->setText(eng::format("{0}", shown));
    };
    eng::tween::value(text->gameObject(), 0.f, kNumberChangeDelay, kNumberChangeDelay, {}, std::move(wait));
  };
  eng::tween::moveLocal(tr, eng::vec3(waveCountMovePosition, 0.f), kMoveSeconds, std::move(out));
  eng::tween::scale(tr, baseScale_ * 2.f, kGrowSeconds, ease(eng::Ease::InOutQuad));
  blink_ = t->startRoutine(BlinkText(ref, eng::Color{1, 1, 1, 1}, pause, kBlinkLerpRate));
  // The way back starts at half the pause, just as the blink ends: with a pause of 10 it leaves at
  // 5 seconds and lands at 6.
  eng::tween::moveLocal(tr, eng::vec3(waveCountStartPos, 0.f), kMoveSeconds, ease(eng::Ease::InOutQuad, pause * 0.5f));
  eng::tween::scale(tr, baseScale_, kShrinkSeconds, ease(eng::Ease::Linear, pause * 0.5f));
}

eng::Routine AIWaveUI::BlinkText(eng::Ref<eng::ui::Text> text, eng::Color target, float blinkTime, float lerpRate) {
  eng::ui::Text* t = text.get();
  if (!t) co_return;
  const eng::Color start = t->color;
  bool towardsTarget = true;
  float timer = blinkTime * 0.5f;
  const float k = std::clamp(lerpRate, 0.f, 1.f);
  while (timer > 0) {
    // Looked up again after each suspension, since the text can be destroyed between frames.
    t = text.get();
    if (!t) co_return;
    const eng::Color goal = towardsTarget ? target : start;
    // Each step covers a fixed part of the remaining distance, so the pace follows the frame rate:
    // at 0.02 a, distance of 1 takes 114 frames to fall below the threshold of 0.1.
    t->color = eng::lerp(t->color, goal, k);
    if (colorDistance(t->color, goal) < kBlinkThreshold) towardsTarget = !towardsTarget;
    timer -= eng::time::dt();
    co_await eng::nextFrame();
  }
  if ((t = text.get())) t->color = start;
}

void AIWaveUI::describe(eng::Fields<AIWaveUI>& f) {
  f.field("aiType", &AIWaveUI::aiType);
  f.field("currentWaveText", &AIWaveUI::currentWaveText);
  f.field("aiAliveText", &AIWaveUI::aiAliveText);
  f.field("aiLeftText", &AIWaveUI::aiLeftText);
  f.field("waveCountdownText", &AIWaveUI::waveCountdownText);
  f.field("waveCountMovePosition", &AIWaveUI::waveCountMovePosition);
}

}  // namespace holdout
