// Listener components hang on the interactable of their own object only while they are enabled.
#include <gtest/gtest.h>

#include "core/interactable.hpp"
#include "engine/core/engine.hpp"
#include "engine/testing/test_world.hpp"
#include "game_registration.hpp"

using namespace holdout;

namespace {

struct Switch : eng::Component, IInteractNotifier {
  InteractHandler onInteract;
  InteractHandler& OnInteract() override { return onInteract; }
};

struct CountingListener : InteractableListener {
  int uses = 0;
  VKLPlayer* last = nullptr;
  void OnInteracted(VKLPlayer& player) override {
    ++uses;
    last = &player;
  }
};

TEST(InteractableListener, ReceivesTheUserWhileEnabled) {
  eng::testing::TestWorld world;
  registerGame(world.registry());
  auto& station = eng::createObject("Power Switch");
  auto& source = station.addComponent<Switch>();
  auto& listener = station.addComponent<CountingListener>();
  EXPECT_EQ(listener.Interactable(), &source);

  // The hub is only handed through to the listener here, so any address stands in for it.
  VKLPlayer& player = *reinterpret_cast<VKLPlayer*>(&station);
  source.onInteract.raise(player);
  EXPECT_EQ(listener.uses, 1);
  EXPECT_EQ(listener.last, &player);

  listener.setEnabled(false);
  source.onInteract.raise(player);
  EXPECT_EQ(listener.uses, 1);
  EXPECT_EQ(source.onInteract.count(), 0u);

  auto& lonely = eng::createObject("Lonely").addComponent<CountingListener>();
  EXPECT_EQ(lonely.Interactable(), nullptr);
  EXPECT_TRUE(world.log().contains("has no interactable"));
}

}  // namespace
