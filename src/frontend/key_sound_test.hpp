#pragma once
#include <memory>
// A developer check that input reaches sound: plays the clip as a one-shot on the source each time the
// named action of the game's input actions is performed.
#include <string>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"

namespace eng {
class AudioSource;
class InputAction;
struct ActionContext;
}  // namespace eng

namespace holdout {

class KeySoundTest : public eng::Component {
 public:
  std::string action = "Jump";
  eng::AssetRef<const eng::AudioClip> clip;
  eng::Ref<eng::AudioSource> source;   // on this object when not set
  float volumeScale = 1;

  int plays() const { return plays_; }

  static void describe(eng::Fields<KeySoundTest>& f);
  void onEnable() override;
  void onDisable() override;

 private:
  void onPerformed(const eng::ActionContext&);
  eng::InputAction* bound_ = nullptr;
  std::weak_ptr<void> boundLife_;   // the action asset may go first
  int plays_ = 0;
};

}  // namespace holdout
