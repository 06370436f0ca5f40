#include "frontend/cutscene_container.hpp"

#include "engine/core/fields.hpp"
#include "engine/render/camera_effects.hpp"
#include "frontend/cutscene_director.hpp"

namespace holdout {

void VKLCutsceneContainer::describe(eng::Fields<VKLCutsceneContainer>& f) {
  f.field("cutsceneDirector", &VKLCutsceneContainer::cutsceneDirector);
  f.field("dolly", &VKLCutsceneContainer::dolly);
  f.field("duration", &VKLCutsceneContainer::duration).min(0);
}

void VKLCutsceneContainer::StartCutscene() {
  tween_.kill();
  eng::TweenOptions opts;
  opts.onComplete = [this] { FinishCutscene(); };
  // Runs on this object, so deactivating the container (the director's cycle) can cancel it.
  tween_ = eng::tween::value(gameObject(), 0.f, 1.f, duration, [this](float v) { SetDollyPosition(v); }, opts);
}

void VKLCutsceneContainer::SetDollyPosition(float position) {
  if (eng::SplineDolly* d = dolly.get()) d->setPathPosition(position);
}

void VKLCutsceneContainer::FinishCutscene() {
  if (VKLCutsceneDirector* director = cutsceneDirector.get()) {
    director->OnCurrentCutsceneEnded();
    return;
  }
  StartCutscene();
}

void VKLCutsceneContainer::onDisable() {
  // Without the completion: a container switched off mid-flight must not advance the cycle.
  eng::tween::killAll(gameObject());
}

}  // namespace holdout
