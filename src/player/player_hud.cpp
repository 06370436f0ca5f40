#include "player/player_hud.hpp"

#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/check.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/text.hpp"
#include "engine/pool/pool.hpp"
#include "engine/scene/template.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui_tweens.hpp"

namespace holdout {

void UIStatBar::describe(eng::Fields<UIStatBar>& f) {
  f.field("mainSlider", &UIStatBar::mainSlider);
  f.field("mainEaseType", &UIStatBar::mainEaseType);
  f.field("mainSliderTweenSpeed", &UIStatBar::mainSliderTweenSpeed).min(0);
  f.field("tweenSlider", &UIStatBar::tweenSlider);
  f.field("tweenEaseType", &UIStatBar::tweenEaseType);
  f.field("tweenSliderTweenSpeed", &UIStatBar::tweenSliderTweenSpeed).min(0);
}

void VKLPlayerUI::describe(eng::Fields<VKLPlayerUI>& f) {
  f.field("pointsText", &VKLPlayerUI::pointsText);
  f.field("interactionText", &VKLPlayerUI::interactionText);
  f.field("ammoText", &VKLPlayerUI::ammoText);
  f.field("fireModeText", &VKLPlayerUI::fireModeText);
  f.field("staminaBar", &VKLPlayerUI::staminaBar);
  f.field("healthBar", &VKLPlayerUI::healthBar);
  f.field("vignetteScreen", &VKLPlayerUI::vignetteScreen);
  f.field("bloodScreen", &VKLPlayerUI::bloodScreen);
  f.field("perkUIHolder", &VKLPlayerUI::perkUIHolder);
  f.field("powerupUIHolder", &VKLPlayerUI::powerupUIHolder);
  f.field("throwableUIHolder", &VKLPlayerUI::throwableUIHolder);
  f.field("throwableUIPrefab", &VKLPlayerUI::throwableUIPrefab);
}

eng::InstanceSlot<IPlayerHud>& IPlayerHud::Slot() {
  static eng::InstanceSlot<IPlayerHud> slot;
  return slot;
}

IWeaponHud* WeaponHud() { return dynamic_cast<IWeaponHud*>(IPlayerHud::Instance()); }

// ---------------- UIStatBar ----------------

namespace {

// Bar values are the stats' normalized values, finite for any loaded stat.
float checked(float v) {
  ENG_ASSERT(std::isfinite(v), "a non-finite bar value");
  return v;
}

eng::TweenOptions easeOptions(eng::Ease ease) {
  eng::TweenOptions o;
  o.ease = ease;
  return o;
}

}  // namespace

void UIStatBar::SetValue(float value) {
  value = checked(value);
  eng::ui::Image* m = mainSlider.get();
  eng::ui::Image* t = tweenSlider.get();
  // The trail waits for the main tween (which starts the trail's own when it ends), so both count for it.
  const bool mainBusy = m && eng::tween::count(m->gameObject()) > 0;
  const bool trailBusy = mainBusy || (t && eng::tween::count(t->gameObject()) > 0);
  if (m && !mainBusy) m->setFillAmount(value);
  if (t && !trailBusy) t->setFillAmount(value);
}

void UIStatBar::TweenValue(float value) {
  value = checked(value);
  eng::ui::Image* m = mainSlider.get();
  eng::ui::Image* t = tweenSlider.get();
  // A new change replaces the last one's tweens, trailing one included; both fills go on from where they stand.
  if (m) eng::tween::killAll(m->gameObject());
  if (t) eng::tween::killAll(t->gameObject());

  // The trailing tween's parameters are copied into the completion: the bar lives in its HUD, which may go
  // before the main fill's object does.
  auto startTrailing = [trail = tweenSlider, value, ease = tweenEaseType, seconds = tweenSliderTweenSpeed] {
    if (eng::ui::Image* img = trail.get()) eng::tween::fill(*img, value, seconds, easeOptions(ease));
  };
  if (!m) {
    startTrailing();
    return;
  }
  eng::TweenOptions o = easeOptions(mainEaseType);
  o.onComplete = std::move(startTrailing);
  eng::tween::fill(*m, value, mainSliderTweenSpeed, std::move(o));
}

// ---------------- VKLPlayerUI ----------------

void VKLPlayerUI::awake() {
  if (!IPlayerHud::Slot().claim(*this)) {
    // One HUD per level: the first keeps the slot, so the player's parts never talk to two canvases.
    eng::log::warning("VKLPlayerUI: '{0}' found another HUD live and removes itself", path());
    eng::destroy(gameObject());
    return;
  }
  claimed_ = true;
}

void VKLPlayerUI::onDestroy() {
  if (claimed_) IPlayerHud::Slot().release(*this);
  claimed_ = false;
}

void VKLPlayerUI::UpdatePointsText(int points) {
  if (eng::ui::Text* t = pointsText.get()) t->setText("$" + std::to_string(points));
}

void VKLPlayerUI::UpdateAmmoText(int bulletsLeft, int reserve) {
  if (eng::ui::Text* t = ammoText.get()) t->setText(eng::format("{0} / {1}", bulletsLeft, reserve));
}

void VKLPlayerUI::UpdateFireModeText(std::string_view modeName) {
  if (eng::ui::Text* t = fireModeText.get()) t->setText(std::string(modeName));
}

void VKLPlayerUI::SetInteractionText(std::string text) {
  if (eng::ui::Text* t = interactionText.get()) t->setText(std::move(text));
}

void VKLPlayerUI::SetInteractionTextSpriteAsset(const eng::ui::SpriteSet* sprites) {
  if (eng::ui::Text* t = interactionText.get()) t->spriteSet = sprites;
}

void VKLPlayerUI::EnableInteractionText() {
  if (eng::ui::Text* t = interactionText.get()) t->gameObject().setActive(true);
}

void VKLPlayerUI::DisableInteractionText() {
  if (eng::ui::Text* t = interactionText.get()) t->gameObject().setActive(false);
}

void VKLPlayerUI::Flash(eng::ui::CanvasGroup* group) {
  if (!group) return;
  group->gameObject().setActive(true);
  eng::TweenOptions o;
  o.ease = eng::Ease::Punch;
  o.loop = eng::LoopMode::PingPong;
  o.loops = 2;   // forward and back once
  // The first flash to finish hides the screen. It also puts the alpha back to rest, since a flash started
  // over a running one begins (and so ends) part-way up; without the reset each overlap would leave a tint.
  eng::Ref<eng::ui::CanvasGroup> ref(group);
  o.onComplete = [ref] {
    if (eng::ui::CanvasGroup* g = ref.get()) {
      g->gameObject().setActive(false);
      g->setAlpha(0);
    }
  };
  eng::tween::alpha(*group, kFlashAlpha, kFlashSeconds, std::move(o));
}

void VKLPlayerUI::DespawnPerkUI(const std::string& perkName) {
  eng::Transform* holder = perkUIHolder.get();
  if (!holder) return;
  for (eng::Transform* child : holder->children()) {
    eng::GameObject& g = child->gameObject();
    // A despawned pooled icon stays under the holder, inactive; it must not count again.
    if (!g.activeSelf() || g.isMarkedForDestroy()) continue;
    const IPerkIcon* icon = g.getComponent<IPerkIcon>();
    if (icon && icon->PerkName() == perkName) {
      eng::pool::despawn(g);
      return;
    }
  }
}

void VKLPlayerUI::UpdateThrowables(const eng::ui::Sprite* icon, int count) {
  eng::Transform* holder = throwableUIHolder.get();
  if (!holder) return;
  holder->destroyChildren();
  if (count <= 0) return;
  const eng::Template* t = throwableUIPrefab.get();
  if (!t) {
    eng::log::warning("VKLPlayerUI: '{0}' has no throwable icon template; the counter stays empty", path());
    return;
  }
  for (int i = 0; i < count; ++i) {
    eng::GameObject& made = eng::instantiate(*t, holder);
    if (eng::ui::Image* img = made.getComponent<eng::ui::Image>()) img->sprite = icon;
  }
}

}  // namespace holdout
