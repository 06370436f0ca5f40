/*
 * Builds a scene picker from data. At start the manager instantiates the button template once per
 * non-empty entry under the chosen parent and gives each button its scene data and the preview
 * panel's references. From then on the buttons act without the manager: a pointer entering one
 * fills the shared panel, and a click asks LoadSceneManager to load the scene by name.
 */
#include "frontend/scene_loader.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/template.hpp"
#include "frontend/load_scene_manager.hpp"

namespace holdout {

void SceneloadData::describe(eng::Fields<SceneloadData>& f) {
  f.field("sceneName", &SceneloadData::sceneName).nonEmpty();
  f.field("sceneDescription", &SceneloadData::sceneDescription);
  f.field("scenePreviewImage", &SceneloadData::scenePreviewImage);
}

void ScenePreviewUI::describe(eng::Fields<ScenePreviewUI>& f) {
  f.field("sceneNameText", &ScenePreviewUI::sceneNameText);
  f.field("sceneDescriptionText", &ScenePreviewUI::sceneDescriptionText);
  f.field("scenePreviewImage", &ScenePreviewUI::scenePreviewImage);
}

void SceneloadButton::describe(eng::Fields<SceneloadButton>& f) {
  f.field("sceneloadData", &SceneloadButton::sceneloadData);
  f.field("scenePreviewUI", &SceneloadButton::scenePreviewUI);
  f.field("button", &SceneloadButton::button);
  f.field("sceneNameText", &SceneloadButton::sceneNameText);
}

void SceneloaderManager::describe(eng::Fields<SceneloaderManager>& f) {
  f.field("sceneloadData", &SceneloaderManager::sceneloadData);
  f.field("sceneLoadButtonPrefab", &SceneloaderManager::sceneLoadButtonPrefab);
  f.field("sceneLoadButtonParent", &SceneloaderManager::sceneLoadButtonParent);
  f.field("scenePreviewUI", &SceneloaderManager::scenePreviewUI);
}

// Unset widgets are skipped, so a panel may show just part of the data. Data without a picture
// puts an empty sprite on the image, so the previous scene's picture does not linger.
void ScenePreviewUI::ShowPreview(const SceneloadData& data) {
  if (eng::ui::Text* t = sceneNameText.get()) t->setText(data.sceneName);
  if (eng::ui::Text* t = sceneDescriptionText.get()) t->setText(data.sceneDescription);
  if (eng::ui::Image* img = scenePreviewImage.get()) img->sprite = data.scenePreviewImage;
}

// Call it once per button, since each call adds another click listener. The data is referred to by
// its address, so pass the asset itself rather than a local copy.
void SceneloadButton::SetSceneLoadData(const SceneloadData& data) {
  sceneloadData = eng::AssetRef<const SceneloadData>(&data);
  if (eng::ui::Text* t = sceneNameText.get()) t->setText(data.sceneName);
  if (eng::ui::Button* b = button.get()) {
    // The listener holds a checked reference instead of a bare this, so a click after the
    // component is gone does nothing.
    b->onClick.addListener(eng::Ref<eng::GameObject>(&gameObject()), [self = eng::Ref<SceneloadButton>(this)] {
      if (SceneloadButton* me = self.get()) me->LoadScene();
    });
  }
}

void SceneloadButton::LoadScene() {
  if (const SceneloadData* d = sceneloadData.get())
    LoadSceneManager::LoadOrDirect(d->sceneName, nullptr, eng::Color{0.f, 0.f, 0.f, 0.f});
}

void SceneloadButton::onPointerEnter(const eng::ui::PointerEvent&) {
  if (const SceneloadData* d = sceneloadData.get()) scenePreviewUI.ShowPreview(*d);
}

void SceneloaderManager::CreateSceneButtons() {
  const eng::Template* t = sceneLoadButtonPrefab.get();
  if (!t) {
    if (!sceneloadData.empty())
      eng::log::warning("SceneloaderManager on '{0}': no button template; no scene buttons", gameObject().path());
    return;
  }
  for (const auto& ref : sceneloadData) {
    const SceneloadData* data = ref.get();
    // Skipped before instantiating, so an empty entry leaves no blank button behind.
    if (!data) continue;
    eng::GameObject& made = eng::instantiate(*t, sceneLoadButtonParent.get());
    SceneloadButton* b = made.getComponent<SceneloadButton>();
    if (!b) {
      eng::log::warning("SceneloaderManager on '{0}': the button template has no SceneloadButton", gameObject().path());
      continue;
    }
    b->SetSceneLoadData(*data);
    // This copies the references, not the widgets: the buttons all write to the same panel.
    b->scenePreviewUI = scenePreviewUI;
  }
}

}  // namespace holdout
