#pragma once
// The shipped player and HUD on a floor, with boxes to look at that carry an interactable. The player
// stands at the origin looking along +Z, so a target placed `d` ahead of the eye is `d` from the probe.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/scene/template.hpp"
#include "engine/ui/graphic.hpp"
#include "player/arms_animator.hpp"
#include "player/player_hud.hpp"
#include "player/player_interaction.hpp"
#include "player_world.hpp"

namespace holdout::testing {

// An interactable that counts what the probe asks of it.
struct ProbeTarget : eng::Component, IInteractable {
  int interacts = 0, stops = 0;
  bool interactable = true, hold = false;
  std::string text = "use it.", unableText = "Not now.";
  void Interact(VKLPlayer&) override { ++interacts; }
  void OnStopInteract(VKLPlayer&) override { ++stops; }
  std::string GetInteractionText(VKLPlayer&) override { return text; }
  std::string GetUnableToInteractText(VKLPlayer&) override { return unableText; }
  bool IsInteractable(VKLPlayer&) override { return interactable; }
  bool IsEnabled() override { return enabled(); }
  bool IsHoldInteraction() const override { return hold; }
};

struct FakeArmKinematics : eng::Component, IArmKinematics {
  bool busy = false;
  bool LeftHandBusy() override { return busy; }
};

struct ReloadingItem : FakeAimItem {
  bool reloading = false;
  bool IsReloading() override { return reloading; }
};

class InteractionWorld : public PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    world.registry().component<ReloadingItem>("test.ReloadingItem");
  }

  // Floor, HUD, player; one settled frame.
  void start() {
    loadLevel(nlohmann::json::array());
    const eng::Template* t = eng::assets().load<eng::Template>("templates/hud");
    ASSERT_NE(t, nullptr);
    hud = eng::instantiate(*t).getComponent<VKLPlayerUI>();
    ASSERT_NE(hud, nullptr);
    spawnPlayer();
    probe = hub->gameObject().getComponent<VKLPlayerInteraction>();
    ASSERT_NE(probe, nullptr);
    input = hub->GetInput();
    ASSERT_NE(input, nullptr);
  }

  eng::vec3 eye() const { return hub->GetFPCam()->position(); }

  // A box 0.6 x 0.6 x 0.2 whose near face is `distance` ahead of the eye, with a component T on it.
  template <class T>
  T& addTarget(const std::string& name, float distance) {
    eng::GameObject& g = eng::createObject(name);
    g.addComponent<eng::BoxCollider>().setSize({0.6f, 0.6f, 0.2f});
    placeAt(g, distance);
    return g.addComponent<T>();
  }
  void placeAt(eng::GameObject& g, float distance) { g.transform().setPosition(eye() + eng::vec3(0, 0, distance + 0.1f)); }
  void moveAway(eng::GameObject& g) { g.transform().setPosition({30, 0.3f, 30}); }

  std::string prompt() const { return hud->interactionText.get()->text(); }
  bool promptShown() const { return hud->interactionText.get()->gameObject().activeSelf(); }
  const eng::ui::SpriteSet* promptSprites() const { return hud->interactionText.get()->spriteSet.get(); }

  // A held item that can be told to reload.
  ReloadingItem& holdReloadingItem() {
    if (!itemTemplate)
      itemTemplate = eng::Template::fromEntry(
          {{"name", "Reloading Item"}, {"components", {{{"type", "test.ReloadingItem"}, {"fields", nlohmann::json::object()}}}}});
    itemData.itemName = "Reloading Item";
    itemData.itemPrefab = eng::TemplateRef(itemTemplate.get());
    eng::GameObject* made = hub->GetInventory()->CreateEquipable(itemData);
    EXPECT_NE(made, nullptr);
    hub->GetInventory()->SetEquipableIndex(hub->GetInventory()->GetEquipableCount() - 1);
    return *made->getComponent<ReloadingItem>();
  }

  void tap(const char* path) {
    press(path);
    world.step();
    release(path);
    world.step();
  }

  VKLPlayerUI* hud = nullptr;
  VKLPlayerInteraction* probe = nullptr;
  VKLPlayerInput* input = nullptr;
};

}  // namespace holdout::testing
