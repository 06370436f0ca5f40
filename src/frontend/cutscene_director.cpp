/*
 * Walks an index around the cutscene list, activating and playing the entry it points at. The
 * cycle has no update of its own: a finished container calls OnCurrentCutsceneEnded, which starts
 * the next. Activation sets currentCutscene from currentIndex, so it must run before PlayCurrent.
 */
#include "frontend/cutscene_director.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/log.hpp"
#include "engine/tween/tween.hpp"
#include "frontend/cutscene_container.hpp"

namespace holdout {

void VKLCutsceneDirector::describe(eng::Fields<VKLCutsceneDirector>& f) {
  f.field("cutscenes", &VKLCutsceneDirector::cutscenes);
}

void VKLCutsceneDirector::validate(eng::LoadReport& r) {
  if (cutscenes.empty()) r.warning("cutscenes", "empty: no cutscene plays");
  for (std::size_t i = 0; i < cutscenes.size(); ++i)
    if (!cutscenes[i]) r.warning("cutscenes" + eng::indexSegment(i), "empty: the cycle stops there");
}

void VKLCutsceneDirector::start() {
  if (cutscenes.empty()) {
    eng::log::warning("VKLCutsceneDirector on '{0}': no cutscenes to play", gameObject().path());
    return;
  }
  currentIndex = 0;
  ActivateCurrentCutscene();
  PlayCurrent();
}

void VKLCutsceneDirector::ActivateCurrentCutscene() {
  // Indexes without a check: callers rule out an empty list first and keep currentIndex in range.
  currentCutscene = cutscenes[static_cast<std::size_t>(currentIndex)];
  // The others go off first, so that two are never live at once.
  for (std::size_t i = 0; i < cutscenes.size(); ++i)
    if (VKLCutsceneContainer* c = cutscenes[i].get(); c && static_cast<int>(i) != currentIndex)
      c->gameObject().setActive(false);
  if (VKLCutsceneContainer* c = currentCutscene.get()) c->gameObject().setActive(true);
}

void VKLCutsceneDirector::AdvanceCutscene() {
  if (cutscenes.empty()) return;
  // Wraps at the end: with three entries, index 2 becomes (2 + 1) % 3 = 0. A single entry follows
  // itself, so it loops.
  currentIndex = (currentIndex + 1) % static_cast<int>(cutscenes.size());
  ActivateCurrentCutscene();
}

void VKLCutsceneDirector::PlayCurrent() {
  if (VKLCutsceneContainer* c = currentCutscene.get()) {
    c->StartCutscene();
    return;
  }
  // With no container playing, no end is reported, so entries after the gap are not reached.
  eng::log::warning("VKLCutsceneDirector on '{0}': cutscene {1} is missing, the cycle stops", gameObject().path(),
                    currentIndex);
}

void VKLCutsceneDirector::OnCurrentCutsceneEnded() {
  AdvanceCutscene();
  PlayCurrent();
}

void VKLCutsceneDirector::onDisable() { eng::tween::killAll(gameObject()); }

}  // namespace holdout
