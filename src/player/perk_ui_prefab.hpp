#pragma once
// An owned perk's icon on the HUD, on the root of the perk's icon template: the perk's picture and its
// name, by which the HUD finds the icon to take away again.
#include <string>

#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/sprite.hpp"
#include "player/player_hud.hpp"

namespace holdout {

class PerkUIPrefab : public eng::Component, public IPerkIcon {
 public:
  void SetSprite(const eng::ui::Sprite* sprite);
  // Also writes the name under the picture, when the icon has a label.
  void SetName(std::string name);
  const std::string& PerkName() const override { return perkName; }

  static void describe(eng::Fields<PerkUIPrefab>& f);

 private:
  eng::Ref<eng::ui::Image> image;
  eng::Ref<eng::ui::Text> nameText;
  std::string perkName;
};

}  // namespace holdout
