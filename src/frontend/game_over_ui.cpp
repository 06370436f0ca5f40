/*
 * Fills the game-over panel from the result of one run and leads back to the main menu. SetText
 * writes the labels through show, which skips a label that is not set, so a panel may leave some
 * out. update asks for the selection again each time it runs, and LoadMainMenu picks between the
 * loading screen and a direct load.
 */
#include "frontend/game_over_ui.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/text.hpp"
#include "engine/scene/scene_loader.hpp"
#include "frontend/load_scene_manager.hpp"
#include "frontend/ui_menu.hpp"

namespace holdout {

void VKLGameOverUI::describe(eng::Fields<VKLGameOverUI>& f) {
  f.field("title", &VKLGameOverUI::title);
  f.field("username", &VKLGameOverUI::username);
  f.field("kills", &VKLGameOverUI::kills);
  f.field("points", &VKLGameOverUI::points);
  f.field("round", &VKLGameOverUI::round);
  f.field("backgroundColor", &VKLGameOverUI::backgroundColor);
}

namespace {
void show(const eng::Ref<eng::ui::Text>& text, std::string value) {
  if (eng::ui::Text* t = text.get()) t->setText(std::move(value));
}
}  // namespace

void VKLGameOverUI::SetText(const GameResult& result) {
  const int roundNumber = result.roundReached;
  if (result.won) {
    show(title, "SURVIVED!");
    show(round, "YOU ESCAPED ON ROUND " + std::to_string(roundNumber));
  } else {
    show(title, "Game Over");
    show(round, "YOU DIED ON ROUND " + std::to_string(roundNumber));
  }
  // The player typed the name: it shows as typed, never as markup.
  show(username, eng::escapeRichText(result.username));
  show(kills, std::to_string(result.kills) + " Kills");
  show(points, std::to_string(result.points) + " Points");
}

void VKLGameOverUI::update() { SelectFirstControl(gameObject()); }

void VKLGameOverUI::LoadMainMenu() {
  if (LoadSceneManager* loader = LoadSceneManager::Instance()) {
    // The null sprite means no picture: StartLoadScene puts it on the loading background together
    // with backgroundColor, which then is what the player sees.
    loader->StartLoadScene(kMainMenuScene, nullptr, backgroundColor);
    return;
  }
  eng::scenes::loadNow(kMainMenuScene);
}

}  // namespace holdout
