/*
 * Collects a floating pickup on contact with the player and fills in the HUD entry of a running
 * effect. A trigger contact sets a flag, hands the kind to the level's director through
 * OnPowerUpCollected, then returns the pickup to the pool. The HUD half only writes into its
 * widgets; the director decides when.
 */
#include "world/powerup.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/math.hpp"
#include "engine/core/time.hpp"
#include "engine/pool/pool.hpp"
#include "player/player.hpp"
#include "world/powerup_data.hpp"
#include "world/powerup_system.hpp"

namespace holdout {

void VKLPowerup::describe(eng::Fields<VKLPowerup>& f) {
  f.field("powerupData", &VKLPowerup::powerupData);
  f.field("collectSound", &VKLPowerup::collectSound);
}

void VKLPowerup::onTriggerEnter(eng::Collider& other) {
  if (collected_ || !other.gameObject().compareTag(kPlayerTag)) return;
  // Set before the effect runs, so a second contact finds the pickup already used.
  collected_ = true;
  if (VKLPlayer* player = other.gameObject().getComponent<VKLPlayer>()) OnPowerUpCollected(*player);
  eng::pool::despawn(gameObject());
}

void VKLPowerup::update() {
  eng::Transform& t = transform();
  // Multiplying from the left turns a tilted pickup about the fixed Y axis, not its own. A 0.02 s
  // frame adds 1.8 degrees.
  t.setRotation(eng::angleAxisDeg(kSpinDegreesPerSecond * eng::time::dt(), {0, 1, 0}) * t.rotation());
}

void VKLPowerup::OnPowerUpCollected(VKLPlayer& player) {
  const VKLPowerupData* data = powerupData.get();
  if (!data) {
    eng::log::warning("VKLPowerup: '{0}' has no power-up data; collected without effect", path());
    return;
  }
  VKLPowerupSystem* director = VKLPowerupSystem::Instance();
  if (!director) {
    eng::log::warning("VKLPowerup: no power-up director in the level; \"{0}\" collected without effect",
                      data->PowerupName());
    return;
  }
  // The player's source keeps playing after the caller despawns the pickup.
  if (eng::AudioSource* source = player.GetAudioSource())
    if (const eng::AudioClip* clip = collectSound.get()) source->playOneShot(*clip);
  director->ActivatePowerup(*data, player);
}

void VKLPowerupUI::describe(eng::Fields<VKLPowerupUI>& f) {
  f.field("icon", &VKLPowerupUI::icon);
  f.field("timerText", &VKLPowerupUI::timerText);
}

void VKLPowerupUI::SetTimer(int seconds) {
  if (eng::ui::Text* t = timerText.get()) t->setText(std::to_string(seconds));
}

void VKLPowerupUI::SetPowerupData(const VKLPowerupData& data) {
  if (eng::ui::Image* img = icon.get()) img->sprite = data.icon;
}

}  // namespace holdout
