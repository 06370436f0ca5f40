/*
 * Carries out a bought perk on a player: values, sound, HUD icon, then the inventory entry. Three
 * flags switch the first three steps independently, and a missing target skips its own step
 * without stopping the later ones.
 */
#include "player/perk_data.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/template.hpp"
#include "player/perk_ui_prefab.hpp"
#include "player/player.hpp"
#include "player/player_hud.hpp"

namespace holdout {

// The base's fields are described first, so a perk's data also carries what every item has, such
// as the itemName used below.
void VKLPerkData::describe(eng::Fields<VKLPerkData>& f) {
  VKLPlayerItem::describe(f);
  f.field("modifyPlayerValue", &VKLPerkData::modifyPlayerValue);
  f.field("playSound", &VKLPerkData::playSound);
  f.field("createUI", &VKLPerkData::createUI);
  f.field("sound", &VKLPerkData::sound);
  f.field("perkPlayerValues", &VKLPerkData::perkPlayerValues);
  f.field("hitEffect", &VKLPerkData::hitEffect);
  f.field("cost", &VKLPerkData::cost);
  f.field("perkUIPrefab", &VKLPerkData::perkUIPrefab);
  f.field("perkSprite", &VKLPerkData::perkSprite);
}

// The cost is not read here, and a second call would run each enabled step again and make another
// icon, so call it once per purchase.
void VKLPerkData::ApplyPerk(VKLPlayer& player) {
  if (modifyPlayerValue) {
    // Entries run in list order, so if two name the same value, the later one stands.
    if (VKLPlayerValues* values = player.GetPlayerValues())
      for (const PerkPlayerValue& entry : perkPlayerValues) values->SetPlayerValue(entry.playerValueName, entry.playerValueChange);
    // Health and stamina read their multipliers only when told, so a bigger maximum shows at once.
    if (VKLPlayerVitals* vitals = player.GetPlayerVitals()) vitals->RefreshMultiplier();
  }
  if (playSound) {
    eng::AudioSource* source = player.GetAudioSource();
    if (const eng::AudioClip* clip = sound.get(); source && clip) source->playOneShot(*clip);
  }
  if (createUI) {
    VKLPlayerUI* hud = VKLPlayerUI::Get();
    eng::Transform* holder = hud ? hud->PerkUIHolder() : nullptr;
    const eng::Template* icon = perkUIPrefab.get();
    if (holder && icon) {
      eng::GameObject& made = eng::instantiate(*icon, holder);
      if (auto* ui = made.getComponent<PerkUIPrefab>()) {
        ui->SetSprite(perkSprite.get());
        ui->SetName(itemName);
      } else {
        // The bare icon stays under the holder; the perk still counts.
        eng::log::warning("VKLPerkData: the icon of \"{0}\" has no PerkUIPrefab on its root", itemName);
      }
    }
  }
  // Outside the flags, so a perk with all three off is still recorded.
  if (VKLPlayerInventory* inventory = player.GetInventory()) inventory->AddPerk(*this);
}

}  // namespace holdout
