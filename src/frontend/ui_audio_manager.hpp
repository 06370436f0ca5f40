#pragma once
// The scene's one audio source for UI one-shots. It does not survive scene loads: the first feedback
// control that starts in a scene creates one when there is none.
#include "engine/audio/audio_clip.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"

namespace eng {
class AudioSource;
}

namespace holdout {

class UIAudioManager : public eng::Component {
 public:
  static UIAudioManager* Instance();
  // Creates an object "UIAudioManager" with the component when no instance is live.
  static void EnsureAudioManager();

  void PlayOneShot(const eng::AudioClip& clip, float pitch);

  void awake() override;
  void onDestroy() override;

 private:
  eng::Ref<eng::AudioSource> audioSource;
  bool claimed_ = false;
};

}  // namespace holdout
