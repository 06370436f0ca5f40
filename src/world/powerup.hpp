#pragma once
// The floating pickup of a power-up and its entry on the HUD.
//
// VKLPowerup sits on the root of a pickup template with a trigger collider. The player walking into it
// collects it: the level's power-up director runs the kind's effect, and the pickup goes back to the pool
// (any collider tagged "Player" uses it up, with or without a player hub on it).
//
// VKLPowerupUI sits on the root of a HUD entry template: the kind's icon and the seconds left.
#include <string>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/ui/graphic.hpp"

namespace holdout {

class VKLPlayer;
class VKLPowerupData;

class VKLPowerup : public eng::Component, public eng::ITriggerReceiver {
 public:
  static constexpr const char* kPlayerTag = "Player";
  static constexpr float kSpinDegreesPerSecond = 90;   // turns about its upright axis, so it catches the eye

  // Set by the kind that drops the pickup; a pickup placed by hand names its kind here.
  eng::AssetRef<const VKLPowerupData> powerupData;
  eng::AssetRef<const eng::AudioClip> collectSound;   // on the player's own source when collected

  // Hands the kind to the level's director, which runs its effect; plays the collect sound.
  virtual void OnPowerUpCollected(VKLPlayer& player);

  void onTriggerEnter(eng::Collider& other) override;
  void onEnable() override { collected_ = false; }
  void update() override;

  static void describe(eng::Fields<VKLPowerup>& f);

 private:
  bool collected_ = false;   // two colliders of the player in one step collect it once
};

class VKLPowerupUI : public eng::Component {
 public:
  eng::Ref<eng::ui::Image> icon;
  eng::Ref<eng::ui::Text> timerText;

  void SetTimer(int seconds);                    // the number in decimal digits
  void SetPowerupData(const VKLPowerupData& data);   // the kind's icon

  static void describe(eng::Fields<VKLPowerupUI>& f);
};

}  // namespace holdout
