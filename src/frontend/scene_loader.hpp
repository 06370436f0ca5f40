#pragma once
// A plain list of scenes to load (a developer scene picker): one button per entry, a preview panel on
// hover, and the load through the loading screen without a background picture.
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

namespace holdout {

class SceneloadData : public eng::Asset {
 public:
  std::string sceneName;
  std::string sceneDescription;
  eng::AssetRef<const eng::ui::Sprite> scenePreviewImage;

  static void describe(eng::Fields<SceneloadData>& f);
};

struct ScenePreviewUI {
  eng::Ref<eng::ui::Text> sceneNameText;
  eng::Ref<eng::ui::Text> sceneDescriptionText;
  eng::Ref<eng::ui::Image> scenePreviewImage;

  void ShowPreview(const SceneloadData& data);

  static void describe(eng::Fields<ScenePreviewUI>& f);
};

class SceneloadButton : public eng::Component, public eng::ui::IPointerEnter {
 public:
  eng::AssetRef<const SceneloadData> sceneloadData;
  ScenePreviewUI scenePreviewUI;
  eng::Ref<eng::ui::Button> button;
  eng::Ref<eng::ui::Text> sceneNameText;

  void SetSceneLoadData(const SceneloadData& data);
  // Through the loading screen when there is one, else directly in single mode.
  void LoadScene();

  void onPointerEnter(const eng::ui::PointerEvent&) override;

  static void describe(eng::Fields<SceneloadButton>& f);
};

class SceneloaderManager : public eng::Component {
 public:
  std::vector<eng::AssetRef<const SceneloadData>> sceneloadData;
  eng::TemplateRef sceneLoadButtonPrefab;
  eng::Ref<eng::Transform> sceneLoadButtonParent;
  ScenePreviewUI scenePreviewUI;

  void CreateSceneButtons();
  void start() override { CreateSceneButtons(); }

  static void describe(eng::Fields<SceneloaderManager>& f);
};

}  // namespace holdout
