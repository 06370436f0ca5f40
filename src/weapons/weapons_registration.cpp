/*
 * Makes the weapon enums, assets, components and callable operations known to the engine's
 * registry in a single call. The strings are the names by which data refers to them, as
 * IsThrowableTemplate does when it looks up a component's type. They are therefore part of the
 * data format: a C++ class can be renamed freely, but a changed string no longer matches existing
 * data.
 */
#include "weapons/weapons_registration.hpp"

#include "engine/core/registry.hpp"
#include "player/player_input.hpp"
#include "player/player_inventory.hpp"
#include "weapons/animation_event_handlers.hpp"
#include "weapons/character_kinematics.hpp"
#include "weapons/feel_data.hpp"
#include "weapons/gun_data.hpp"
#include "weapons/gun_visual.hpp"
#include "weapons/hit_effects.hpp"
#include "weapons/hit_surfaces.hpp"
#include "weapons/motion.hpp"
#include "weapons/motions.hpp"
#include "weapons/player_gun.hpp"
#include "weapons/player_summary.hpp"
#include "weapons/player_viewmodel_animator.hpp"
#include "weapons/quick_grenade.hpp"
#include "weapons/quick_melee.hpp"
#include "weapons/throwable.hpp"
#include "weapons/weapon_mod.hpp"
#include "weapons/weapon_pickup.hpp"

namespace holdout {

void registerWeapons(eng::Registry& reg) {
  // A new enumerator has to be added to its list here as well as to the enum, or it has no name
  // that data can use.
  reg.enumType<FireMode>({{"SemiAuto", FireMode::SemiAuto}, {"FullAuto", FireMode::FullAuto}, {"Burst", FireMode::Burst}});
  reg.enumType<Mechanism>({{"Normal", Mechanism::Normal}, {"BoltAction", Mechanism::BoltAction}});
  reg.enumType<ReloadMechanism>({{"Normal", ReloadMechanism::Normal}, {"Chamber", ReloadMechanism::Chamber}});
  reg.enumType<ParticleQuality>(
      {{"Low", ParticleQuality::Low}, {"Medium", ParticleQuality::Medium}, {"High", ParticleQuality::High}});
  reg.enumType<ControlType>({{"KeyboardMouse", ControlType::KeyboardMouse},
                             {"Xbox", ControlType::Xbox},
                             {"PlayStation", ControlType::PlayStation},
                             {"Mobile", ControlType::Mobile},
                             {"Other", ControlType::Other}});

  reg.asset<VKLGunData>("VKLGunData");
  reg.asset<VKLGunAudioData>("VKLGunAudioData");
  reg.asset<VKLGunVisualData>("VKLGunVisualData");
  reg.asset<VKLGunVisual>("VKLGunVisual");
  reg.asset<SpawnableParticle>("SpawnableParticle");

  // Weapon mods: the data files name the mod asset by the base every holder of a mod knows.
  reg.enumType<HitEffectType>({{"SpawnGameobject", HitEffectType::SpawnGameobject}});
  // String and class differ here: data that says VKLHitEffect gets a VKLWeaponMod, which derives
  // from that base. Fields such as the throwable's hitEffects refer to the base, so changing the
  // string to match the class would break the data that uses it.
  reg.asset<VKLWeaponMod>("VKLHitEffect");
  // An abstract entry, here and for Motion, names a type that is not created by itself; objects
  // carry concrete components instead.
  reg.abstractComponent<HitEffectBase>("HitEffectBase");
  reg.component<BallLightningHitEffect>("BallLightningHitEffect");
  reg.component<ExplosionHitEffect>("ExplosionHitEffect");

  // Procedural motion: feel data, per-item data, the appliers and their motions.
  reg.enumType<MotionType>({{"Camera", MotionType::Camera}, {"Item", MotionType::Item}});
  reg.enumType<ApplyMode>({{"Override", ApplyMode::Override}, {"Add", ApplyMode::Add}});
  reg.asset<ACurves>("ACurves");
  reg.asset<SwayType>("SwayType");
  reg.asset<SwayData>("SwayData");
  reg.asset<FeelStateOffset>("FeelStateOffset");
  reg.asset<Feel>("Feel");
  reg.asset<FeelPreset>("FeelPreset");
  reg.asset<RecoilData>("RecoilData");
  reg.asset<ItemOffsets>("ItemOffsets");
  reg.asset<LowerData>("LowerData");
  reg.asset<LeaningData>("LeaningData");
  reg.component<FeelManager>("FeelManager");
  reg.component<ItemAnimationData>("ItemAnimationData");
  reg.component<VKLPlayerGunAnimData>("VKLPlayerGunAnimData");
  reg.abstractComponent<Motion>("Motion");
  // The execution order comes from the class's own constant, so it is changed there and not here.
  // Only this component and CharacterKinematics pass one in this function.
  reg.component<MotionApplier>("MotionApplier", MotionApplier::kExecutionOrder);
  reg.component<OffsetMotion>("OffsetMotion");
  reg.component<SwayMotion>("SwayMotion");
  reg.component<RecoilMotion>("RecoilMotion");
  reg.component<JumpMotion>("JumpMotion");
  reg.component<LandMotion>("LandMotion");

  reg.component<VKLPlayerGun>("VKLPlayerGun");
  // Easily confused with VKLGunVisual, which is registered above as an asset; this one is a
  // component.
  reg.component<VKLGunVisualEffect>("VKLGunVisualEffect");
  reg.component<VKLSurface>("VKLSurface");
  reg.component<BloodSplatSpawner>("BloodSplatSpawner");
  reg.component<DamageTester>("DamageTester");
  reg.component<VKLPlayerInput>("VKLPlayerInput");
  reg.component<WeaponPickup>("WeaponPickup");
  reg.component<CharacterKinematics>("CharacterKinematics", CharacterKinematics::kExecutionOrder);
  reg.component<VKLPlayerViewmodelAnimator>("VKLPlayerViewmodelAnimator");
  reg.component<CharacterAnimationEventHandler>("CharacterAnimationEventHandler");
  reg.component<WeaponAnimationEventHandler>("WeaponAnimationEventHandler");
  // A static call, made once per registration and not once for each handler in a scene.
  CharacterAnimationEventHandler::registerEvents();

  // The quick knife and the grenades.
  reg.asset<VKLMeleeAudioData>("VKLMeleeAudioData");
  reg.asset<VKLPlayerQuickMeleeData>("VKLPlayerQuickMeleeData");
  reg.asset<VKLThrowableData>("VKLThrowableData");
  reg.component<VKLPlayerQuickMelee>("VKLPlayerQuickMelee");
  reg.component<VKLPlayerQuickGrenade>("VKLPlayerQuickGrenade");
  // The grenade needs its own entry besides its base: IsThrowableTemplate looks up the exact type
  // string. A new throwable kind left out here would not be found, and validate would report its
  // template as having no VKLThrowable.
  reg.component<VKLThrowable>("VKLThrowable");
  reg.component<VKLGrenade>("VKLGrenade");

  // What level bindings and stations may call by name.
  reg.op<VKLPlayerGun, int>("AddAmmo", &VKLPlayerGun::AddAmmo);
  // FillAmmo is registered twice, for the gun and for the inventory; the class given as template
  // argument tells the two apart.
  reg.op<VKLPlayerGun>("FillAmmo", &VKLPlayerGun::FillAmmo);
  reg.op<VKLPlayerGun>("Upgrade", &VKLPlayerGun::Upgrade);
  // The inventory gets only an operation here; this function does not register it as a component.
  reg.op<VKLPlayerInventory>("FillAmmo", &VKLPlayerInventory::FillAmmo);
  reg.op<DamageTester>("ResetValues", &DamageTester::ResetValues);

  // Takes no registry, so its effect lies outside reg: running registerWeapons again on another
  // registry would call it a second time.
  AddPlayerSummaryProvider();
}

}  // namespace holdout
