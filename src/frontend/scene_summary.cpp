/*
 * Fills the summary from the active scene and the loading screen; without a running engine it adds
 * nothing, and without a LoadSceneManager it leaves out the loadingScreen key.
 */
#include "frontend/scene_summary.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/engine.hpp"
#include "engine/platform/summary.hpp"
#include "engine/scene/scene_loader.hpp"
#include "frontend/load_scene_manager.hpp"

namespace holdout {

void WriteSceneSummary(nlohmann::ordered_json& out) {
  if (!eng::Engine::current()) return;
  out["scene"] = eng::scenes::active().name();
  if (LoadSceneManager* m = LoadSceneManager::Instance()) {
    const eng::ui::CanvasGroup* group = m->loadingScreen.get();
    // Without a canvas group, being active is enough; with one, alpha 0 counts as hidden.
    const bool visible = m->gameObject().activeInHierarchy() && (!group || group->alpha > 0.f);
    out["loadingScreen"] = {{"visible", visible}, {"loading", m->IsLoading()}};
  }
}

void AddSceneSummaryProvider() {
  static bool added = false;
  if (added) return;
  added = true;
  eng::summary::addProvider(&WriteSceneSummary);
}

}  // namespace holdout
