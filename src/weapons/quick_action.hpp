#pragma once
// What the knife and the grenade both wait for before they take the left hand off the item in hand.

namespace holdout {

class VKLPlayer;

// Not while the inventory switches, nor while the item in hand reloads, nor while the left hand is still on
// another one-handed action.
bool QuickActionAllowed(VKLPlayer& hub);

}  // namespace holdout
