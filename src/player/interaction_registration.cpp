/*
 * Ties the interaction component and the two glyph asset types to their registry names, each
 * string matching its class name.
 */
#include "player/interaction_registration.hpp"

#include "engine/core/registry.hpp"
#include "player/input_glyphs.hpp"
#include "player/player_interaction.hpp"

namespace holdout {

void registerInteraction(eng::Registry& reg) {
  reg.component<VKLPlayerInteraction>("VKLPlayerInteraction");
  reg.asset<TMPSpriteAssets>("TMPSpriteAssets");
  reg.asset<SettingsProviderConverter>("SettingsProviderConverter");
}

}  // namespace holdout
