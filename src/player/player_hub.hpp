#pragma once
// The player hub as the player's own parts reach it. VKLPlayer, on the root of the player object,
// implements it; its concrete accessors may narrow the return types (VKLPlayerCharacter*,
// VKLPlayerViewmodelAnimator*), since those implement the interfaces returned here.
#include <string>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace holdout {

class VKLPlayerInventory;
class VKLPlayerValues;
class VKLPlayerVitals;
class IPlayerCharacter;
class IArmsAnimator;

class IPlayerHub {
 public:
  virtual ~IPlayerHub() = default;
  virtual VKLPlayerInventory* GetInventory() = 0;
  virtual VKLPlayerValues* GetPlayerValues() = 0;
  virtual VKLPlayerVitals* GetPlayerVitals() = 0;
  virtual IPlayerCharacter* GetPlayerCharacter() = 0;
  virtual IArmsAnimator* GetPCHAnimator() = 0;
  virtual std::string GetUsername() = 0;     // CurrentUsername() (core/user_name.hpp)
  virtual void PlayDeathSound() = 0;         // one death clip, as a one-shot on the player's audio source
  virtual void SetOverride(eng::vec3 offset) = 0;   // the view offset of the arms (TransformOverride)
};

// The hub on the root of `from`'s hierarchy; null when there is none.
IPlayerHub* FindPlayerHub(const eng::Component& from);

// A part of the player found in its hierarchy (inactive objects included), for rigs without a hub.
template <class T>
T* FindInPlayer(const eng::Component& from) {
  return from.transform().root().gameObject().getComponentInChildren<T>(true);
}

}  // namespace holdout
