/*
 * Makes the front end's asset types, components and callable operations known to the engine
 * registry under string names. The groups run from the loading screen through level select, scene
 * loading, menus, UI elements and pausing to settings, and two groups also add a summary provider.
 * An operation ties a name to a member function of a component. The names are literals separate
 * from the C++ identifiers, so renaming a class here leaves its registered name alone, while
 * editing a literal makes a lookup by the old name miss.
 */
#include "frontend/menus_registration.hpp"

#include <string>

#include "engine/core/registry.hpp"
#include "frontend/game_pauser.hpp"
#include "frontend/level_preview.hpp"
#include "frontend/load_scene_manager.hpp"
#include "frontend/scene_loader.hpp"
#include "frontend/scene_summary.hpp"
#include "frontend/settings_integration.hpp"
#include "frontend/ui_audio_manager.hpp"
#include "frontend/ui_element.hpp"
#include "frontend/ui_menu.hpp"

namespace holdout {

void registerMenus(eng::Registry& reg) {
  reg.asset<LoadingSceneTip>("LoadingSceneTip");
  reg.component<LoadSceneManager>("LoadSceneManager");
  reg.component<LoadingScreenManager>("LoadingScreenManager");
  reg.component<DontDestroyOnLoad>("DontDestroyOnLoad");
  reg.component<LoadScene>("LoadScene");
  // StartLoadScene is overloaded, so the cast picks the form without parameters, which loads
  // whatever SceneName holds; the three-argument form is not registered.
  reg.op<LoadSceneManager>("StartLoadScene",
                           static_cast<void (LoadSceneManager::*)()>(&LoadSceneManager::StartLoadScene));
  reg.op<LoadSceneManager>("HideLoadingScreen", &LoadSceneManager::HideLoadingScreen);
  // The extra template argument is the parameter type: this operation takes the scene name from
  // its caller.
  reg.op<LoadScene, std::string>("Load", &LoadScene::Load);

  reg.asset<LevelPreviewData>("LevelPreviewData");
  reg.component<LevelPreviewManager>("LevelPreviewManager");
  reg.component<LevelPreviewButton>("LevelPreviewButton");
  reg.op<LevelPreviewManager>("LoadPreviewedLevel", &LevelPreviewManager::LoadPreviewedLevel);
  reg.op<LevelPreviewButton>("LoadLevel", &LevelPreviewButton::LoadLevel);

  reg.asset<SceneloadData>("SceneloadData");
  reg.component<SceneloaderManager>("SceneloaderManager");
  reg.component<SceneloadButton>("SceneloadButton");
  // This "LoadScene" is an operation of SceneloadButton and is distinct from the component
  // registered under the same name above.
  reg.op<SceneloadButton>("LoadScene", &SceneloadButton::LoadScene);

  reg.component<UIMenu>("UIMenu");
  reg.component<UIMenuManager>("UIMenuManager");
  reg.op<UIMenu>("Open", &UIMenu::Open);
  reg.op<UIMenu>("Close", &UIMenu::Close);
  // The cast selects the OpenMenu overload that takes a string, which matches the std::string
  // argument declared for the operation.
  reg.op<UIMenuManager, std::string>("OpenMenu",
                                     static_cast<void (UIMenuManager::*)(std::string)>(&UIMenuManager::OpenMenu));
  reg.component<CloseApplication>("CloseApplication");
  reg.op<CloseApplication>("CloseApplicationMethod", &CloseApplication::CloseApplicationMethod);

  registerUiElementEnums(reg);
  reg.asset<UIElementData>("UIElementData");
  reg.component<UIElement>("UIElement");
  reg.component<UIAudioManager>("UIAudioManager");
  AddSceneSummaryProvider();

  reg.component<VKLGamePauser>("VKLGamePauser");
  reg.op<VKLGamePauser>("PauseGame", &VKLGamePauser::PauseGame);
  reg.op<VKLGamePauser>("ResumeGame", &VKLGamePauser::ResumeGame);
  reg.op<VKLGamePauser>("ExitGame", &VKLGamePauser::ExitGame);
  AddPauseSummaryProvider();

  // Before the rows, so they find every setting made and the validators see which are active.
  reg.component<VKLSettingsInitializer>("VKLSettingsInitializer", -100);
  reg.component<VKLSettingRow>("VKLSettingRow");
  reg.component<VKLSettingValidator>("VKLSettingValidator");
  reg.component<LimitResSlider>("LimitResSlider");
}

}  // namespace holdout
