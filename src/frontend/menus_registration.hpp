#pragma once
namespace eng {
class Registry;
}

namespace holdout {

// The loading screen, the level select, the menus and their UI feedback.
void registerMenus(eng::Registry& reg);

}  // namespace holdout
