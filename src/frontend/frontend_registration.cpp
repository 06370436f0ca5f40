/*
 * Registers the front end's components, six directly under their class names and the rest through
 * four functions that each look after their own group.
 */
#include "frontend/frontend_registration.hpp"

#include "engine/core/registry.hpp"
#include "frontend/app_utilities.hpp"
#include "frontend/cutscene_container.hpp"
#include "frontend/cutscene_director.hpp"
#include "frontend/developer_components.hpp"
#include "frontend/example_player_controller.hpp"
#include "frontend/frame_recorder.hpp"
#include "frontend/key_sound_test.hpp"
#include "frontend/random_music_player.hpp"
#include "frontend/random_sfx_player.hpp"
#include "frontend/touch_controls_registration.hpp"

namespace holdout {

void registerFrontend(eng::Registry& reg) {
  reg.component<ExamplePlayerController>("ExamplePlayerController");
  reg.component<KeySoundTest>("KeySoundTest");
  reg.component<VKLCutsceneContainer>("VKLCutsceneContainer");
  reg.component<VKLCutsceneDirector>("VKLCutsceneDirector");
  reg.component<RandomMusicPlayer>("RandomMusicPlayer");
  reg.component<RandomSFXPlayer>("RandomSFXPlayer");
  registerTouchControls(reg);
  registerAppUtilities(reg);
  // This adds more than component types: the recorder's ResetCapture is registered as a named
  // operation too, so a plain component line here could not replace the call.
  registerFrameRecorder(reg);
  registerDeveloperComponents(reg);
}

}  // namespace holdout
