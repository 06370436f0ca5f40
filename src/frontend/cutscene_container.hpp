#pragma once
// One fly-through: moves its dolly from the start to the end of its spline over `duration` seconds of game
// time, then tells its director, which moves on to the next one. A container with no director loops
// itself; one with no dolly only keeps the time.
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/tween/tween.hpp"

namespace eng {
class SplineDolly;
}

namespace holdout {

class VKLCutsceneDirector;

class VKLCutsceneContainer : public eng::Component {
 public:
  eng::Ref<VKLCutsceneDirector> cutsceneDirector;
  eng::Ref<eng::SplineDolly> dolly;   // a virtual camera on its object rides it
  float duration = 15;

  // Plays the cutscene once, from the start of the spline.
  void StartCutscene();
  bool Playing() const { return tween_.alive(); }

  void onDisable() override;
  static void describe(eng::Fields<VKLCutsceneContainer>& f);

 private:
  void SetDollyPosition(float position);
  void FinishCutscene();

  eng::TweenHandle tween_;
};

}  // namespace holdout
