#pragma once
// Listener actions on the player: level scripting puts these beside a generic interactable, and each does
// one thing to the player who used it once price, conditions and delay are met. A listener whose reference
// is missing is reported at load and does nothing.
#include <string>
#include <vector>

#include "core/interactable.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "player/player_item.hpp"

namespace eng {
class AudioClip;
class LoadReport;
}

namespace holdout {

class VKLPlayer;

// Plays its sound once on the player's audio source, over whatever that source already plays.
class PlayPlayerSound : public InteractableListener {
 public:
  eng::AssetRef<const eng::AudioClip> soundToPlay;

  void OnInteracted(VKLPlayer& player) override;
  void validate(eng::LoadReport& r) override;
  static void describe(eng::Fields<PlayPlayerSound>& f);
};

// Takes the player out of play for disableTime seconds of game time (so a pause makes it longer): no input,
// no movement, no collisions, not drawn, not chased or hurt by zombies. The player's object stays active,
// so its inventory, reloads and vitals carry on, and the timer runs on the player, not on this listener.
class DisablePlayer : public InteractableListener {
 public:
  float disableTime = 6;

  void OnInteracted(VKLPlayer& player) override;
  static void describe(eng::Fields<DisablePlayer>& f);
};

// Moves the player's character to the target's world position; the view keeps its direction.
class TeleportPlayer : public InteractableListener {
 public:
  eng::Ref<eng::Transform> target;

  void OnInteracted(VKLPlayer& player) override;
  void validate(eng::LoadReport& r) override;
  static void describe(eng::Fields<TeleportPlayer>& f);
};

// Sets a named player value: the number replaces the value, it is not added. The vitals pick up a health
// or stamina multiplier set this way at their next refresh.
class ModifyPlayerValue : public InteractableListener {
 public:
  std::string valueName;
  float valueChange = 0;

  void OnInteracted(VKLPlayer& player) override;
  void validate(eng::LoadReport& r) override;
  static void describe(eng::Fields<ModifyPlayerValue>& f);
};

// Hands the item over under the inventory's capacity rule: with the hands full it replaces the item in hand.
// Whether the player already holds it is not asked.
class AddPlayerItem : public InteractableListener {
 public:
  eng::AssetRef<VKLPlayerItem> item;

  void OnInteracted(VKLPlayer& player) override;
  void validate(eng::LoadReport& r) override;
  static void describe(eng::Fields<AddPlayerItem>& f);
};

// Added to the player's object by DisablePlayer. Switches off what it finds on (the player's input and
// interaction probe, the character's input, simulation and capsule, the player's renderers) and later
// back on exactly those. A second suspension while one lasts ends at the later of the two times.
class PlayerSuspension : public eng::Component {
 public:
  void Suspend(VKLPlayer& player, float seconds);
  void Resume();
  bool IsSuspended() const { return suspended_; }
  double ResumeTime() const { return until_; }

 private:
  static eng::Task ResumeWhenDue(eng::Ref<PlayerSuspension> self);
  void switchOff(VKLPlayer& player);

  bool suspended_ = false;
  double until_ = 0;
  eng::Ref<VKLPlayer> player_;
  std::vector<eng::Ref<eng::Component>> switchedOff_;
  bool characterInputOff_ = false;
  bool simulationOff_ = false;
  eng::CancelToken timer_;
};

}  // namespace holdout
