#pragma once
// Receivers of the arm clips' animation events, and the props and effects the arms show.
//
// CharacterAnimationEventHandler sits on the arms' animator object. Its receivers, by event name:
//   "ShowSyringe", "HideSyringe"       the syringe of an inject
//   "ShowMelee" (int)                  the melee weapon's holder: 1 shows it, any other value hides it
//   "ShowElementalRock", "HideElementalRock"
//   "ElementalRockBurst"               the rock breaks: its burst plays, with one of the energy explosions
// WeaponAnimationEventHandler sits on weapon models and ignores every event their clips carry.
#include <vector>

#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"

namespace eng {
class AudioClip;
class AudioSource;
class Material;
class MeshRenderer;
class ParticleSystem;
}  // namespace eng

namespace holdout {

class CharacterAnimationEventHandler : public eng::Component {
 public:
  // ---- serialized ----
  eng::Ref<eng::GameObject> syringe;
  eng::Ref<eng::GameObject> meleeParent;
  eng::Ref<eng::GameObject> elementalRock;
  eng::Ref<eng::ParticleSystem> elementalRockBreak;
  std::vector<eng::Ref<eng::MeshRenderer>> elementalRockRenderer;
  std::vector<eng::Ref<eng::ParticleSystem>> elementalRockEmbers;
  std::vector<eng::Ref<eng::MeshRenderer>> elementalRockEmbersRenderers;
  std::vector<eng::Ref<eng::ParticleSystem>> energyExplosions;
  eng::Ref<eng::ParticleSystem> upgradeVFX;
  eng::AssetRef<const eng::AudioClip> elementalRockSmashSFX;
  eng::Ref<eng::AudioSource> audioSource;
  static void describe(eng::Fields<CharacterAnimationEventHandler>& f);

  // ---- called by the arms animator ----
  void PlayUpgradeVFX();
  void PlayElementalSFX();
  void SetEmbersMaterial(const eng::Material* material);
  void SetRockSmashMaterial(const eng::Material* material);

  // ---- animation events ----
  void ShowSyringe() { setActive(syringe, true); }
  void HideSyringe() { setActive(syringe, false); }
  void ShowMelee(int show) { setActive(meleeParent, show == 1); }
  void ShowElementalRock() { setActive(elementalRock, true); }
  void HideElementalRock() { setActive(elementalRock, false); }
  void ElementalRockBurst();

  static void registerEvents();

 private:
  static void setActive(const eng::Ref<eng::GameObject>& object, bool active);
};

class WeaponAnimationEventHandler : public eng::Component {
 public:
  static void describe(eng::Fields<WeaponAnimationEventHandler>&) {}
};

}  // namespace holdout
