#pragma once
// The level select: one button per level data asset, a preview panel that shows the level under the
// pointer or the selection, and the load of the level through the loading screen with its preview picture
// as the loading background.
#include <string>
#include <vector>

#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/ui/events.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/sprite.hpp"
#include "frontend/leaderboard_data.hpp"

namespace holdout {

class VKLLeaderboard;

class LevelPreviewData : public eng::Asset {
 public:
  std::string levelName;
  std::string levelDescription;
  eng::AssetRef<const eng::ui::Sprite> levelPreviewSprite;
  eng::AssetRef<const LeaderboardData> leaderboardData;

  const std::string& LevelName() const { return levelName; }
  const std::string& LevelDescription() const { return levelDescription; }
  const eng::ui::Sprite* LevelPreviewSprite() const { return levelPreviewSprite.get(); }
  const LeaderboardData* GetLeaderboardData() const { return leaderboardData.get(); }

  static void describe(eng::Fields<LevelPreviewData>& f);
};

struct LevelPreviewUI {
  eng::Ref<eng::ui::Text> levelName;
  eng::Ref<eng::ui::Text> levelDescription;
  eng::Ref<eng::ui::Image> levelPreviewImage;

  void ShowPreview(const LevelPreviewData& data);

  static void describe(eng::Fields<LevelPreviewUI>& f);
};

class LevelPreviewButton;

class LevelPreviewManager : public eng::Component {
 public:
  LevelPreviewUI levelPreviewUI;
  std::vector<eng::AssetRef<const LevelPreviewData>> levelPreviewData;
  eng::TemplateRef levelPreviewButton;
  eng::Ref<eng::Transform> levelPreviewButtonParent;
  // The board panel that follows the level shown; optional.
  eng::Ref<VKLLeaderboard> leaderboard;

  void ShowLevelPreview(const LevelPreviewData& data);
  // The level last shown in the preview, or null.
  const LevelPreviewData* PreviewedLevel() const { return previewed_; }
  // Loads the previewed level as its button would (the panel's Start button); nothing when none is shown.
  void LoadPreviewedLevel();
  const std::vector<eng::Ref<LevelPreviewButton>>& Buttons() const { return buttons_; }

  void start() override;

  static void describe(eng::Fields<LevelPreviewManager>& f);

 private:
  LevelPreviewButton* CreateButton();
  const LevelPreviewData* previewed_ = nullptr;
  const LeaderboardData* boardShown_ = nullptr;
  std::vector<eng::Ref<LevelPreviewButton>> buttons_;
};

class LevelPreviewButton : public eng::Component, public eng::ui::IPointerEnter, public eng::ui::ISelect {
 public:
  eng::Ref<eng::ui::Text> buttonText;
  eng::Ref<eng::ui::Button> button;

  eng::ui::Button* Button() const { return button.get(); }
  const LevelPreviewData* LevelData() const { return levelData_; }

  void Initialize(const LevelPreviewData& data, LevelPreviewManager& manager);
  void DisableButton();
  // Through the loading screen when there is one, else directly in single mode.
  void LoadLevel();

  void onPointerEnter(const eng::ui::PointerEvent&) override { Show(); }
  void onSelect(const eng::ui::UiEvent&) override { Show(); }

  static void describe(eng::Fields<LevelPreviewButton>& f);

 private:
  void Show();
  const LevelPreviewData* levelData_ = nullptr;
  eng::Ref<LevelPreviewManager> manager_;
};

// Loads the level the button stands for; bound to the button's click by Initialize.
void LoadLevelData(const LevelPreviewData& data);

}  // namespace holdout
