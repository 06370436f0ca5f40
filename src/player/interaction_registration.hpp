#pragma once

namespace eng {
class Registry;
}

namespace holdout {

// The interaction probe and the glyph data assets of its prompts.
void registerInteraction(eng::Registry& reg);

}  // namespace holdout
