/*
 * Builds the level select and starts the chosen level. LevelPreviewManager::start makes a button
 * per level asset and gives each its data and a reference back to the manager. Pointing at or
 * selecting a button sends its level to ShowLevelPreview, which fills the preview and may switch
 * the board panel; clicking loads the level through LoadLevelData. Levels are held as plain
 * pointers to assets, so the assets must outlive the buttons and the preview.
 */
#include "frontend/level_preview.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/template.hpp"
#include "frontend/leaderboard_ui.hpp"
#include "frontend/load_scene_manager.hpp"

namespace holdout {

void LevelPreviewUI::describe(eng::Fields<LevelPreviewUI>& f) {
  f.field("levelName", &LevelPreviewUI::levelName);
  f.field("levelDescription", &LevelPreviewUI::levelDescription);
  f.field("levelPreviewImage", &LevelPreviewUI::levelPreviewImage);
}

void LevelPreviewButton::describe(eng::Fields<LevelPreviewButton>& f) {
  f.field("buttonText", &LevelPreviewButton::buttonText);
  f.field("button", &LevelPreviewButton::button);
}

void LevelPreviewData::describe(eng::Fields<LevelPreviewData>& f) {
  // Must be filled: the name is not just a label, LoadLevelData also passes it on as the name of
  // the scene to load.
  f.field("levelName", &LevelPreviewData::levelName).nonEmpty();
  f.field("levelDescription", &LevelPreviewData::levelDescription);
  f.field("levelPreviewSprite", &LevelPreviewData::levelPreviewSprite);
  f.field("leaderboardData", &LevelPreviewData::leaderboardData);
}

void LevelPreviewUI::ShowPreview(const LevelPreviewData& data) {
  if (eng::ui::Text* t = levelName.get()) t->setText(data.LevelName());
  if (eng::ui::Text* t = levelDescription.get()) t->setText(data.LevelDescription());
  // Assigned even when the level has no sprite, so the picture of the level shown before does not
  // stay.
  if (eng::ui::Image* img = levelPreviewImage.get()) img->sprite = data.levelPreviewSprite;
}

void LoadLevelData(const LevelPreviewData& data) {
  LoadSceneManager::LoadOrDirect(data.LevelName(), data.LevelPreviewSprite(), eng::Color{1.f, 1.f, 1.f, 1.f});
}

// ---------------- LevelPreviewManager ----------------

void LevelPreviewManager::describe(eng::Fields<LevelPreviewManager>& f) {
  f.field("levelPreviewUI", &LevelPreviewManager::levelPreviewUI);
  f.field("levelPreviewData", &LevelPreviewManager::levelPreviewData);
  f.field("levelPreviewButton", &LevelPreviewManager::levelPreviewButton);
  f.field("levelPreviewButtonParent", &LevelPreviewManager::levelPreviewButtonParent);
  f.field("leaderboard", &LevelPreviewManager::leaderboard);
}

LevelPreviewButton* LevelPreviewManager::CreateButton() {
  const eng::Template* t = levelPreviewButton.get();
  if (!t) {
    eng::log::warning("LevelPreviewManager on '{0}': no button template; the level list stays empty",
                      gameObject().path());
    return nullptr;
  }
  eng::GameObject& made = eng::instantiate(*t, levelPreviewButtonParent.get());
  // The component may sit on the template's root or deeper; the root is tried first.
  LevelPreviewButton* b = made.getComponent<LevelPreviewButton>();
  if (!b) b = made.getComponentInChildren<LevelPreviewButton>(true);
  if (!b) {
    eng::log::warning("LevelPreviewManager on '{0}': the button template has no LevelPreviewButton",
                      gameObject().path());
    return nullptr;
  }
  buttons_.emplace_back(b);
  return b;
}

void LevelPreviewManager::start() {
  // Empty slots are dropped before the count is judged, so a list made only of unset references
  // also ends in the single disabled button.
  std::vector<const LevelPreviewData*> levels;
  for (const auto& ref : levelPreviewData)
    if (ref) levels.push_back(ref.get());
  if (levels.empty()) {
    if (LevelPreviewButton* b = CreateButton()) b->DisableButton();
    return;
  }
  for (const LevelPreviewData* level : levels)
    if (LevelPreviewButton* b = CreateButton()) b->Initialize(*level, *this);
}

void LevelPreviewManager::ShowLevelPreview(const LevelPreviewData& data) {
  levelPreviewUI.ShowPreview(data);
  previewed_ = &data;
  // The board panel follows the level; showing the same level again does not download it again.
  VKLLeaderboard* panel = leaderboard.get();
  const LeaderboardData* board = data.GetLeaderboardData();
  // Compared by board, not by level: two levels that share a board cause one download. A level
  // without a board leaves the panel and boardShown_ as they are, so going back to the earlier
  // level does not download again either.
  if (panel && board && board != boardShown_) {
    boardShown_ = board;
    panel->GetLeaderboard(board);
  }
}

void LevelPreviewManager::LoadPreviewedLevel() {
  // Stays null until a button has been pointed at or selected, so Start can be pressed before
  // there is a level to load.
  if (!previewed_) {
    eng::log::info("LevelPreviewManager: no level is shown yet, so there is nothing to start");
    return;
  }
  LoadLevelData(*previewed_);
}

// ---------------- LevelPreviewButton ----------------

void LevelPreviewButton::Initialize(const LevelPreviewData& data, LevelPreviewManager& manager) {
  levelData_ = &data;
  manager_ = eng::Ref<LevelPreviewManager>(&manager);
  if (eng::ui::Text* t = buttonText.get()) t->setText(data.LevelName());
  if (eng::ui::Button* b = button.get()) {
    // The listener holds a reference instead of this, and looks the button up at the click; if the
    // button is gone by then, the click does nothing.
    b->onClick.addListener(eng::Ref<eng::GameObject>(&gameObject()), [self = eng::Ref<LevelPreviewButton>(this)] {
      if (LevelPreviewButton* me = self.get()) me->LoadLevel();
    });
  }
}

// Used on a button that never went through Initialize. Its levelData_ is still null, so hovering
// or selecting it shows no preview and LoadLevel has nothing to load.
void LevelPreviewButton::DisableButton() {
  if (eng::ui::Button* b = button.get()) b->setInteractable(false);
  if (eng::ui::Text* t = buttonText.get()) t->setText("Coming soon...");
}

void LevelPreviewButton::LoadLevel() {
  if (levelData_) LoadLevelData(*levelData_);
}

// Pointer and selection both end here, so mouse and gamepad drive the same preview.
void LevelPreviewButton::Show() {
  if (!levelData_) return;
  if (LevelPreviewManager* m = manager_.get()) m->ShowLevelPreview(*levelData_);
}

}  // namespace holdout
