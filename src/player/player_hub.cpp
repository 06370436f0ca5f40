/*
 * Looks for the hub on the hierarchy's root object only, not its children.
 */
#include "player/player_hub.hpp"

namespace holdout {

IPlayerHub* FindPlayerHub(const eng::Component& from) {
  return from.transform().root().gameObject().getComponent<IPlayerHub>();
}

}  // namespace holdout
