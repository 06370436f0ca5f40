#pragma once
// Feedback of UI controls: a UIElement plays the responses of its shared UIElementData (grow, shrink,
// bounce, a random click sound, a custom event) when the pointer enters or leaves the control, when it is
// clicked, and when it is selected, deselected or submitted with a gamepad or keyboard. The scale tweens
// run on real time so the menus animate while the game is paused.
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/event_list.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/tween/ease.hpp"
#include "engine/ui/events.hpp"

namespace eng {
class Registry;
}

namespace holdout {

enum class UIElementEventType { Enter, Exit, Click };
enum class UIElementEventAction { Expand, Shrink, Audio, Bounce, CustomEvent };

struct UIElementEvent {
  UIElementEventType eventType = UIElementEventType::Enter;
  UIElementEventAction hoverEvent = UIElementEventAction::Expand;
  float expandedScale = 1.1f;
  eng::Ease expandTweenType = eng::Ease::NotUsed;
  eng::Ease shrinkTweenType = eng::Ease::NotUsed;
  eng::Ease bounceTweenType = eng::Ease::NotUsed;
  float expandTime = 0.15f;
  float shrinkTime = 0.15f;
  float bounceTime = 0.15f;
  eng::vec2 randomPitch{0.9f, 1.1f};
  std::vector<eng::AssetRef<const eng::AudioClip>> audioClips;
  eng::EventList customEvent;

  UIElementEventType EventType() const { return eventType; }
  // Runs this response on the target, whose rest scale is `originalScale`.
  void PlayEvent(eng::GameObject& target, eng::vec3 originalScale);

  static void describe(eng::Fields<UIElementEvent>& f);
};

// A feedback style shared by every control that uses it.
class UIElementData : public eng::Asset {
 public:
  std::vector<UIElementEvent> UIElementEvents;
  static void describe(eng::Fields<UIElementData>& f);
};

class UIElement : public eng::Component,
                  public eng::ui::IPointerEnter,
                  public eng::ui::IPointerExit,
                  public eng::ui::IPointerClick,
                  public eng::ui::ISelect,
                  public eng::ui::IDeselect,
                  public eng::ui::ISubmit {
 public:
  eng::AssetRef<UIElementData> UIElementDataAsset;

  eng::vec3 OriginalScale() const { return originalScale_; }
  bool IsInteractable() const { return isInteractable_; }

  // Plays every response of that trigger, in list order, when the control was interactable at start.
  void Play(UIElementEventType type);

  void start() override;
  void onDisable() override { hovered_ = selected_ = false; }
  // The pointer entering selects the control, so one gesture brings both an enter and a select: the Enter
  // responses play once, when the control becomes hovered or selected, and the Exit ones once, when it is
  // neither any more.
  void onPointerEnter(const eng::ui::PointerEvent&) override { SetHighlight(hovered_, true); }
  void onPointerExit(const eng::ui::PointerEvent&) override { SetHighlight(hovered_, false); }
  void onPointerClick(const eng::ui::PointerEvent&) override { Play(UIElementEventType::Click); }
  void onSelect(const eng::ui::UiEvent&) override { SetHighlight(selected_, true); }
  void onDeselect(const eng::ui::UiEvent&) override { SetHighlight(selected_, false); }
  void onSubmit(const eng::ui::UiEvent&) override { Play(UIElementEventType::Click); }

  static void describe(eng::Fields<UIElement>& f);

 private:
  void SetHighlight(bool& flag, bool on);
  eng::vec3 originalScale_{1.f};
  bool isInteractable_ = true;
  bool hovered_ = false, selected_ = false;
};

void registerUiElementEnums(eng::Registry& reg);

}  // namespace holdout
