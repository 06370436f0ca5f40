#pragma once
// The game-over panel: the headline, the user name, kills, points and the round line of one run, and a
// button back to the main menu through the loading screen.
#include <string>

#include "core/game_result.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/ui/graphic.hpp"

namespace holdout {

inline constexpr const char* kMainMenuScene = "K Main Menu";

class VKLGameOverUI : public eng::Component {
 public:
  eng::Ref<eng::ui::Text> title;
  eng::Ref<eng::ui::Text> username;
  eng::Ref<eng::ui::Text> kills;
  eng::Ref<eng::ui::Text> points;
  eng::Ref<eng::ui::Text> round;
  eng::Color backgroundColor{0.f, 0.f, 0.f, 1.f};   // what the loading screen fades in over

  // Fills the five texts from the result; numbers in decimal without grouping.
  void SetText(const GameResult& result);
  // The button: "K Main Menu" through the loading screen, or a direct load when there is none.
  void LoadMainMenu();

  // While shown, its button holds the selection (once it is live and started), whatever the run's firing
  // clicks did to it, so Enter and a gamepad's A work at once.
  void update() override;

  static void describe(eng::Fields<VKLGameOverUI>& f);
};

}  // namespace holdout
