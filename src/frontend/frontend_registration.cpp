#include "frontend/frontend_registration.hpp"

#include "engine/core/registry.hpp"
#include "frontend/example_player_controller.hpp"
#include "frontend/key_sound_test.hpp"

namespace holdout {

void registerFrontend(eng::Registry& reg) {
  reg.component<ExamplePlayerController>("ExamplePlayerController");
  reg.component<KeySoundTest>("KeySoundTest");
}

}  // namespace holdout
