#pragma once
// The interactable contract (player interaction to world stations) and the base of listener components
// that give a generic interactable its effect.
#include <string>

#include "core/forward.hpp"
#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"

namespace holdout {

class IInteractable {
 public:
  virtual ~IInteractable() = default;
  virtual void Interact(VKLPlayer& player) = 0;
  virtual void OnStopInteract(VKLPlayer& player) = 0;
  virtual std::string GetInteractionText(VKLPlayer& player) = 0;        // shown after "Press <glyph> to "
  virtual std::string GetUnableToInteractText(VKLPlayer& player) = 0;   // shown alone when not interactable
  virtual bool IsInteractable(VKLPlayer& player) = 0;
  virtual bool IsEnabled() = 0;                                         // the probe keeps only enabled ones
  // Whether the use repeats while the input is held: the prompt then begins "Hold " instead of "Press ".
  virtual bool IsHoldInteraction() const { return false; }
};

// Handlers are compared by receiver and member function, so a listener removes itself by value.
using InteractHandler = eng::Event<VKLPlayer&>;

// The source a listener hangs on: the generic interactable delivers its effect through this event once
// price, conditions and delay are satisfied.
class IInteractNotifier {
 public:
  virtual ~IInteractNotifier() = default;
  virtual InteractHandler& OnInteract() = 0;
};

// Reacts to the interactable on its own object while enabled; a disabled listener takes no part in an
// effect delivered meanwhile.
class InteractableListener : public eng::Component {
 public:
  virtual void OnInteracted(VKLPlayer& player) = 0;

  void awake() override;
  void onEnable() override;
  void onDisable() override;

  IInteractNotifier* Interactable() const { return interactable.get(); }

 protected:
  eng::Ref<IInteractNotifier> interactable;
};

}  // namespace holdout
