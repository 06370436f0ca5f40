/*
 * Turns pointer, selection and submit events on a control into scale tweens, sounds or custom
 * events. UIElement reduces the engine's callbacks to Enter, Exit and Click, then Play walks the
 * shared response list and hands each match to UIElementEvent::PlayEvent with this control's
 * object and rest scale. The responses hold no state of a control, which lets many controls share
 * one list. start must run first, because it records the rest scale that the tweens work from.
 */
#include "frontend/ui_element.hpp"

#include <string>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/registry.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/selectable.hpp"
#include "frontend/ui_audio_manager.hpp"

namespace holdout {

void UIElementEvent::describe(eng::Fields<UIElementEvent>& f) {
  f.field("eventType", &UIElementEvent::eventType);
  f.field("hoverEvent", &UIElementEvent::hoverEvent);
  f.field("expandedScale", &UIElementEvent::expandedScale);
  f.field("expandTweenType", &UIElementEvent::expandTweenType);
  f.field("shrinkTweenType", &UIElementEvent::shrinkTweenType);
  f.field("bounceTweenType", &UIElementEvent::bounceTweenType);
  f.field("expandTime", &UIElementEvent::expandTime).min(0);
  f.field("shrinkTime", &UIElementEvent::shrinkTime).min(0);
  f.field("bounceTime", &UIElementEvent::bounceTime).min(0);
  f.field("randomPitch", &UIElementEvent::randomPitch);
  f.field("audioClips", &UIElementEvent::audioClips);
  f.field("customEvent", &UIElementEvent::customEvent);
}

void UIElementData::describe(eng::Fields<UIElementData>& f) {
  f.field("UIElementEvents", &UIElementData::UIElementEvents);
}

void UIElement::describe(eng::Fields<UIElement>& f) { f.field("UIElementData", &UIElement::UIElementDataAsset); }

namespace {

eng::TweenOptions unscaled(eng::Ease ease) {
  eng::TweenOptions o;
  o.ease = ease;
  o.time = eng::TimeBase::Unscaled;
  return o;
}

}  // namespace

// Tween targets come from the rest scale, not the current one, so repeated or interrupted
// responses do not add up. With a rest scale of 1 and expandedScale 1.1, Expand ends at 1.1 even
// when it begins at 1.05.
void UIElementEvent::PlayEvent(eng::GameObject& target, eng::vec3 originalScale) {
  const float pitch = eng::random().range(randomPitch.x, randomPitch.y);
  eng::Transform& t = target.transform();
  switch (hoverEvent) {
    case UIElementEventAction::Expand:
      eng::tween::scale(t, originalScale * expandedScale, expandTime, unscaled(expandTweenType));
      break;
    case UIElementEventAction::Shrink:
      eng::tween::scale(t, originalScale, shrinkTime, unscaled(shrinkTweenType));
      break;
    case UIElementEventAction::Audio: {
      const eng::AudioClip* clip = nullptr;
      // A failed pick and a picked entry without a clip both leave clip null and end in the
      // warning below.
      if (auto* pick = eng::random().pick(audioClips)) clip = pick->get();
      if (!clip) {
        const std::string where = target.path();
        // The object's path is part of the key, so each silent control is reported once instead of
        // on every hover.
        eng::log::warnOnce("UIElementEvent.Audio:" + where,
                           "UIElementEvent: an Audio response on '{0}' has no clip; skipped", where);
        break;
      }
      UIAudioManager::EnsureAudioManager();
      if (UIAudioManager* audio = UIAudioManager::Instance()) audio->PlayOneShot(*clip, pitch);
      break;
    }
    case UIElementEventAction::Bounce: {
      eng::TweenOptions up = unscaled(bounceTweenType);
      // The way back is a second tween of the same length, started when the way out completes.
      up.onComplete = [tr = eng::Ref<eng::Transform>(&t), originalScale, seconds = bounceTime, ease = bounceTweenType] {
        // This runs after PlayEvent has returned and the target may be gone by then, so the
        // transform is held by handle and the other values are copied. With the default bounceTime
        // the whole bounce takes 0.15 + 0.15 = 0.3 seconds.
        if (eng::Transform* back = tr.get()) eng::tween::scale(*back, originalScale, seconds, unscaled(ease));
      };
      eng::tween::scale(t, originalScale * expandedScale, bounceTime, std::move(up));
      break;
    }
    case UIElementEventAction::CustomEvent:
      customEvent.invoke();
      break;
  }
}

void UIElement::start() {
  originalScale_ = transform().localScale();
  // Before the button is read, so even a control that never gives feedback makes the scene's audio manager.
  UIAudioManager::EnsureAudioManager();
  // Read once: a later change of the button's interactable flag does not reach this control.
  // Without a button the control stays interactable.
  if (auto* button = gameObject().getComponent<eng::ui::Button>()) isInteractable_ = button->interactable;
}

// The flag is a reference to hovered_ or selected_, and only a change of their combined state
// plays anything. Pointer enter gives false to true and plays Enter, and the select that follows
// gives true to true and plays nothing. If the pointer then leaves, selected_ still holds, so Exit
// waits for the deselect.
void UIElement::SetHighlight(bool& flag, bool on) {
  const bool before = hovered_ || selected_;
  flag = on;
  const bool after = hovered_ || selected_;
  if (after != before) Play(after ? UIElementEventType::Enter : UIElementEventType::Exit);
}

void UIElement::Play(UIElementEventType type) {
  if (!isInteractable_) return;
  UIElementData* data = UIElementDataAsset.get();
  if (!data) return;
  for (UIElementEvent& e : data->UIElementEvents)
    if (e.EventType() == type) e.PlayEvent(gameObject(), originalScale_);
}

void registerUiElementEnums(eng::Registry& reg) {
  reg.enumType<UIElementEventType>(
      {{"Enter", UIElementEventType::Enter}, {"Exit", UIElementEventType::Exit}, {"Click", UIElementEventType::Click}});
  reg.enumType<UIElementEventAction>({{"Expand", UIElementEventAction::Expand},
                                      {"Shrink", UIElementEventAction::Shrink},
                                      {"Audio", UIElementEventAction::Audio},
                                      {"Bounce", UIElementEventAction::Bounce},
                                      {"CustomEvent", UIElementEventAction::CustomEvent}});
}

}  // namespace holdout
