/*
 * Fills in a perk's HUD icon, skipping a picture or label that is not assigned.
 */
#include "player/perk_ui_prefab.hpp"

#include "engine/core/fields.hpp"

namespace holdout {

void PerkUIPrefab::describe(eng::Fields<PerkUIPrefab>& f) {
  f.field("image", &PerkUIPrefab::image);
  f.field("perkName", &PerkUIPrefab::perkName);
  f.field("nameText", &PerkUIPrefab::nameText);
}

// The name is stored even without a label to show it.
void PerkUIPrefab::SetName(std::string name) {
  perkName = std::move(name);
  if (eng::ui::Text* t = nameText.get()) t->setText(perkName);
}

// A null sprite is assigned as it is, replacing the previous one.
void PerkUIPrefab::SetSprite(const eng::ui::Sprite* sprite) {
  if (eng::ui::Image* img = image.get()) img->sprite = sprite;
}

}  // namespace holdout
