#pragma once
// Tweens of UI properties, from the value when the tween starts (after its delay) to the target. Each
// tween belongs to the component's object. Alpha and fill stay within [0, 1]; colours keep rgb >= 0 and
// alpha within [0, 1], so overshooting eases (punch, elastic) cannot leave the range.
#include "engine/tween/tween.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"

namespace eng::tween {

TweenHandle alpha(ui::CanvasGroup& group, float to, float seconds, TweenOptions opts = {});
TweenHandle fill(ui::Image& image, float to, float seconds, TweenOptions opts = {});
TweenHandle color(ui::Text& text, Color to, float seconds, TweenOptions opts = {});
TweenHandle color(ui::Image& image, Color to, float seconds, TweenOptions opts = {});

}  // namespace eng::tween
