/*
 * Caches the notifier in awake, then ties the subscription to the enabled state; with no notifier
 * on the object both hooks do nothing.
 */
#include "core/interactable.hpp"

#include "engine/core/log.hpp"

namespace holdout {

void InteractableListener::awake() {
  interactable = getComponent<IInteractNotifier>();
  if (!interactable)
    eng::log::warning("InteractableListener: '{0}' has no interactable on its object; it will never fire", path());
}

void InteractableListener::onEnable() {
  if (IInteractNotifier* source = interactable.get())
    source->OnInteract().subscribe(*this, &InteractableListener::OnInteracted);
}

// Must pass the same pair as onEnable, or the subscription stays.
void InteractableListener::onDisable() {
  if (IInteractNotifier* source = interactable.get())
    source->OnInteract().unsubscribe(*this, &InteractableListener::OnInteracted);
}

}  // namespace holdout
