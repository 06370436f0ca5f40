/*
 * Turns animation events and direct calls into visible effects on the arms: props switched on or
 * off, particles started, a sound played, materials swapped. An event finds its method through the
 * name bound in registerEvents, so the clips and that table must agree on spelling. References are
 * resolved at each use, and one that resolves to null just skips its step. The methods keep no
 * state of their own between calls; what lasts is the change made to the scene objects.
 */
#include "weapons/animation_event_handlers.hpp"

#include "engine/anim/anim_events.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/random.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"

namespace holdout {

void CharacterAnimationEventHandler::describe(eng::Fields<CharacterAnimationEventHandler>& f) {
  f.field("syringe", &CharacterAnimationEventHandler::syringe);
  f.field("meleeParent", &CharacterAnimationEventHandler::meleeParent);
  f.field("elementalRock", &CharacterAnimationEventHandler::elementalRock);
  f.field("elementalRockBreak", &CharacterAnimationEventHandler::elementalRockBreak);
  f.field("elementalRockRenderer", &CharacterAnimationEventHandler::elementalRockRenderer);
  f.field("elementalRockEmbers", &CharacterAnimationEventHandler::elementalRockEmbers);
  f.field("elementalRockEmbersRenderers", &CharacterAnimationEventHandler::elementalRockEmbersRenderers);
  f.field("energyExplosions", &CharacterAnimationEventHandler::energyExplosions);
  f.field("upgradeVFX", &CharacterAnimationEventHandler::upgradeVFX);
  f.field("elementalRockSmashSFX", &CharacterAnimationEventHandler::elementalRockSmashSFX);
  f.field("audioSource", &CharacterAnimationEventHandler::audioSource);
}

// Static because the bindings name member functions of the type, not one instance. ShowMelee is
// the one receiver here that takes an argument, the event's int.
void CharacterAnimationEventHandler::registerEvents() {
  using H = CharacterAnimationEventHandler;
  eng::anim::registerEvent<H>("ShowSyringe", &H::ShowSyringe);
  eng::anim::registerEvent<H>("HideSyringe", &H::HideSyringe);
  eng::anim::registerEvent<H>("ShowMelee", &H::ShowMelee);
  eng::anim::registerEvent<H>("ShowElementalRock", &H::ShowElementalRock);
  eng::anim::registerEvent<H>("HideElementalRock", &H::HideElementalRock);
  eng::anim::registerEvent<H>("ElementalRockBurst", &H::ElementalRockBurst);
}

void CharacterAnimationEventHandler::setActive(const eng::Ref<eng::GameObject>& object, bool active) {
  if (eng::GameObject* o = object.get()) o->setActive(active);
}

void CharacterAnimationEventHandler::PlayUpgradeVFX() {
  if (eng::ParticleSystem* p = upgradeVFX.get()) p->play();
}

// Needs both the source and the clip: the clip is dereferenced, so the test has to come first.
void CharacterAnimationEventHandler::PlayElementalSFX() {
  eng::AudioSource* source = audioSource.get();
  const eng::AudioClip* clip = elementalRockSmashSFX.get();
  if (source && clip) source->playOneShot(*clip);
}

void CharacterAnimationEventHandler::SetEmbersMaterial(const eng::Material* material) {
  for (const auto& r : elementalRockEmbersRenderers)
    if (eng::MeshRenderer* m = r.get()) m->setMaterial(material);
}

void CharacterAnimationEventHandler::SetRockSmashMaterial(const eng::Material* material) {
  for (const auto& r : elementalRockRenderer)
    if (eng::MeshRenderer* m = r.get()) m->setMaterial(material);
}

void CharacterAnimationEventHandler::ElementalRockBurst() {
  if (eng::ParticleSystem* p = elementalRockBreak.get()) {
    // Switched on before play, so that a burst whose object was left inactive still shows. Nothing
    // in this class switches it off again.
    p->gameObject().setActive(true);
    p->play();
  }
  const int pick = eng::random().index(energyExplosions.size());
  // A negative pick means there is nothing to choose from. It must be caught before the cast
  // below, where -1 would become a huge subscript.
  if (pick < 0) return;
  // If the chosen slot holds no live system, no explosion plays; there is no second draw.
  if (eng::ParticleSystem* p = energyExplosions[static_cast<std::size_t>(pick)].get()) {
    p->gameObject().setActive(true);
    p->play();
  }
}

}  // namespace holdout
