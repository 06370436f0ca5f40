#pragma once
// The persistent loading screen every scene change goes through: it fades in, shows a random tip and an
// optional background picture, loads the scene asynchronously while a bar shows the progress, fades out and
// hides itself. One lives for the whole game; a second copy (the main menu loaded again) removes itself.
//
// The fades and the optional delay run on real time, so a load asked for while the game is paused (time
// scale 0) still completes.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/sprite.hpp"

namespace eng {
class LoadOperation;
}

namespace holdout {

// A list of loading-screen tips; Tip picks one at random on each read.
class LoadingSceneTip : public eng::Asset {
 public:
  std::vector<std::string> tips;

  // One entry, uniformly at random; empty when the list is empty.
  std::string Tip() const;

  static void describe(eng::Fields<LoadingSceneTip>& f);
};

class LoadSceneManager : public eng::Component {
 public:
  static constexpr float kFadeSeconds = 0.5f;

  // The live loading screen, or null. It stays the instance while hidden between loads.
  static LoadSceneManager* Instance();

  // Loads through the loading screen when there is one, else directly and at once in single mode.
  static void LoadOrDirect(const std::string& sceneName, const eng::ui::Sprite* background, eng::Color backgroundColor);

  std::string SceneName;
  bool LoadAdditively = false;  // single mode by default, so no old scene stays loaded behind the new one
  bool loadDelayed = false;
  bool loadOnStart = false;
  float delay = 2.f;  // seconds of real time between the fade-in and the load
  eng::AssetRef<const LoadingSceneTip> tipData;
  eng::Ref<eng::ui::CanvasGroup> loadingScreen;
  eng::Ref<eng::ui::Image> loadingBar;
  eng::Ref<eng::ui::Text> loadingTip;
  eng::Ref<eng::ui::Image> background;

  // Loads SceneName, keeping the bar and background as they are.
  void StartLoadScene();
  // Loads the named scene over the given background picture (may be null) tinted with the colour.
  void StartLoadScene(const std::string& sceneName, const eng::ui::Sprite* backgroundSprite,
                      eng::Color backgroundColor);
  // Deactivates the loading screen's object (the end of the fade-out).
  void HideLoadingScreen();

  // From the accepted request until the screen is hidden again; requests meanwhile are ignored.
  bool IsLoading() const;
  // The load of the running sequence, once it started; null before, and when the name was refused.
  const std::shared_ptr<eng::LoadOperation>& CurrentLoad() const { return load_; }

  void awake() override;
  void start() override;
  void onDestroy() override;

  static void describe(eng::Fields<LoadSceneManager>& f);

 private:
  bool Begin(const std::string& sceneName);
  eng::Routine LoadSequence(std::string sceneName);
  void FadeOut();

  bool claimed_ = false;
  eng::RoutineHandle routine_;
  eng::TweenHandle fadeIn_, fadeOut_;
  std::shared_ptr<eng::LoadOperation> load_;
};

// Marks the loading-screen object; it has no behaviour of its own.
class LoadingScreenManager : public eng::Component {};

// Keeps its object alive across scene loads.
class DontDestroyOnLoad : public eng::Component {
 public:
  void awake() override;
};

// What menu buttons bind to for a plain scene change: no background, fully transparent tint.
class LoadScene : public eng::Component {
 public:
  void Load(std::string sceneName);
};

}  // namespace holdout
