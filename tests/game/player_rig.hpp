/*
 * Builds a player out of real values, vitals and inventory components, with recording fakes around
 * them, and hands a test direct pointers to the parts. PlayerRig's constructor creates the
 * objects; from then on the real components reach the fakes through the hub's accessors and the
 * HUD slot. The hub stores no part itself: its part accessors search the player at call time. The
 * fakes mostly count calls or keep the values passed, while FakeCharacter also changes its flags
 * and passes the end of a sprint on to the vitals.
 */
#pragma once
// A player built in code for the game tests: a hub and stand-ins for the parts that other folders own
// (movement character, arms, HUD), recording what the player's own components ask of them.
#include <string>
#include <vector>

#include "core/gameplay_events.hpp"
#include "core/user_name.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/event.hpp"
#include "engine/core/object.hpp"
#include "player/arms_animator.hpp"
#include "player/player_character.hpp"
#include "player/player_hub.hpp"
#include "player/player_hud.hpp"
#include "player/player_inventory.hpp"
#include "player/player_values.hpp"
#include "player/player_vitals.hpp"

namespace holdout::fakes {

// The bar fields start at -1, so a test can tell a bar that was never set from one set to 0.
// Direct sets and tweens are kept apart, which shows which of the two calls was made.
struct FakeHud : eng::Component, IPlayerHud {
  float healthBar = -1, staminaBar = -1, healthTween = -1, staminaTween = -1;
  int bloodPulses = 0;
  std::vector<std::string> despawnedPerks;
  std::vector<int> pointsShown;
  // Claiming the slot is what lets code find this HUD without a pointer to it.
  void awake() override { Slot().claim(*this); }
  void SetHealthBarValue(float v) override { healthBar = v; }
  void TweenHealthBarValue(float v) override { healthTween = v; }
  void SetStaminaBarValue(float v) override { staminaBar = v; }
  void TweenStaminaBarValue(float v) override { staminaTween = v; }
  void PulseBlood() override { ++bloodPulses; }
  void DespawnPerkUI(const std::string& perk) override { despawnedPerks.push_back(perk); }
  // Keeps the values in call order, so repeated updates show up as separate entries.
  void UpdatePointsText(int points) override { pointsShown.push_back(points); }
};

struct FakeCharacter : eng::Component, IPlayerCharacter {
  eng::Event<> jumped;
  bool sprinting = false, canSprint = true, canJump = true, prone = false, inputEnabled = true;
  int stopSprintCalls = 0, stopTheSprintCalls = 0, proneCalls = 0, stopProneCalls = 0;
  eng::Event<>& OnJumped() override { return jumped; }
  bool IsSprinting() override { return sprinting; }
  void StopSprinting() override {
    // Unlike StopTheSprint, this clears the sprinting flag and does not tell the vitals.
    ++stopSprintCalls;
    sprinting = false;
  }
  // As the real character does: stamina goes back to regeneration.
  void StopTheSprint() override {
    // The sprinting flag stays as it was; a test that needs it false must clear it itself.
    ++stopTheSprintCalls;
    // The null check lets the character also stand in a player without vitals.
    if (auto* v = FindInPlayer<VKLPlayerVitals>(*this)) v->OnSprintEnded();
  }
  void SetCanSprint(bool b) override { canSprint = b; }
  void SetCanJump(bool b) override { canJump = b; }
  void Prone() override {
    ++proneCalls;
    prone = true;
  }
  void StopProne() override {
    ++stopProneCalls;
    prone = false;
  }
  void SetInputEnabled(bool b) override { inputEnabled = b; }
};

struct FakeArms : eng::Component, IArmsAnimator {
  int deathAnimations = 0, injectAnimations = 0, equipAnimations = 0, unequipAnimations = 0;
  const eng::AnimatorController* controller = nullptr;
  void PlayDeathAnimation() override { ++deathAnimations; }
  void PlayInjectAnimation() override { ++injectAnimations; }
  void RefreshOverrideController(const eng::AnimatorController* c) override { controller = c; }
  void PlayEquipAnimation() override { ++equipAnimations; }
  void PlayUnequipAnimation() override { ++unequipAnimations; }
};

// The hub as VKLPlayer will be: accessors to the parts, the user name, the death sound, the view offset.
struct FakeHub : eng::Component, IPlayerHub {
  int deathSounds = 0;
  std::vector<eng::vec3> overrides;
  // Looked up on each call, so it also finds an inventory added after the hub, as PlayerRig does.
  VKLPlayerInventory* GetInventory() override { return FindInPlayer<VKLPlayerInventory>(*this); }
  VKLPlayerValues* GetPlayerValues() override { return FindInPlayer<VKLPlayerValues>(*this); }
  VKLPlayerVitals* GetPlayerVitals() override { return FindInPlayer<VKLPlayerVitals>(*this); }
  IPlayerCharacter* GetPlayerCharacter() override { return FindInPlayer<FakeCharacter>(*this); }
  IArmsAnimator* armsOverride = nullptr;   // arms with more than FakeArms records (a gun's animations)
  // An override wins over the FakeArms in the player, which then records nothing that comes
  // through the hub.
  IArmsAnimator* GetPCHAnimator() override { return armsOverride ? armsOverride : FindInPlayer<FakeArms>(*this); }
  std::string GetUsername() override { return CurrentUsername(); }
  void PlayDeathSound() override { ++deathSounds; }
  void SetOverride(eng::vec3 offset) override { overrides.push_back(offset); }
};

// Player (hub, values, character, arms, vitals) with a child "Inventory"; a separate HUD object.
struct PlayerRig {
  // Without a HUD, `hud` stays null and no slot is claimed.
  explicit PlayerRig(bool withHud = true) {
    if (withHud) hud = &eng::createObject("HUD").addComponent<FakeHud>();
    root = &eng::createObject("Player");
    hub = &root->addComponent<FakeHub>();
    values = &root->addComponent<VKLPlayerValues>();
    character = &root->addComponent<FakeCharacter>();
    arms = &root->addComponent<FakeArms>();
    vitals = &root->addComponent<VKLPlayerVitals>();
    inventoryObject = &eng::createObject("Inventory");
    // Parented before the inventory component is added, so that component is inside the player
    // from its first moment.
    inventoryObject->transform().setParent(&root->transform());
    inventory = &inventoryObject->addComponent<VKLPlayerInventory>();
  }
  FakeHud* hud = nullptr;
  eng::GameObject* root = nullptr;
  FakeHub* hub = nullptr;
  VKLPlayerValues* values = nullptr;
  FakeCharacter* character = nullptr;
  FakeArms* arms = nullptr;
  VKLPlayerVitals* vitals = nullptr;
  eng::GameObject* inventoryObject = nullptr;
  VKLPlayerInventory* inventory = nullptr;
};

}  // namespace holdout::fakes
