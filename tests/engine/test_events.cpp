// Multicast events: subscription order, removal rules, changes during a raise and dead receivers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/event.hpp"
#include "engine/testing/test_world.hpp"

using namespace eng;

namespace {

std::vector<std::string> g_seen;
// Global because handlers change the event while it is being raised; the tests share it, so the
// fixture empties it.
Event<int> g_event;

struct Listener : Component {
  std::string name;
  Listener* removeOnRaise = nullptr;
  bool addLateOnRaise = false;
  void onValue(int v) {
    g_seen.push_back(name + ":" + std::to_string(v));
    if (removeOnRaise) g_event.unsubscribe(*removeOnRaise, &Listener::onValue);
    if (addLateOnRaise) {
      // Cleared before subscribing, so a second raise does not add onOther once more.
      addLateOnRaise = false;
      g_event.subscribe(*this, &Listener::onOther);
    }
  }
  void onOther(int v) { g_seen.push_back(name + ".other:" + std::to_string(v)); }
  void onThrow(int) { throw std::runtime_error("handler failed"); }
  void onNested(int v) {
    g_seen.push_back(name + ":" + std::to_string(v));
    // The guard ends the recursion: 1 raises 2, and 2 raises nothing.
    if (v == 1) g_event.raise(2);
  }
};

void freeHandler(int v) { g_seen.push_back("free:" + std::to_string(v)); }

class Events : public ::testing::Test {
 protected:
  void SetUp() override {
    g_seen.clear();
    g_event.clear();
  }
  // Runs before the world member is destroyed, so the event holds no listener of this test past
  // that point.
  void TearDown() override { g_event.clear(); }
  Listener& make(std::string name) {
    auto& l = createObject(name).addComponent<Listener>();
    l.name = std::move(name);
    return l;
  }
  eng::testing::TestWorld world;
};

TEST_F(Events, DuplicatesAreAllowedAndUnsubscribeRemovesTheLastEqualOne) {
  auto& a = make("a");
  g_event.subscribe(a, &Listener::onValue);
  g_event.subscribe(freeHandler);
  g_event.subscribe(a, &Listener::onValue);
  g_event.raise(1);
  EXPECT_EQ(g_seen, (std::vector<std::string>{"a:1", "free:1", "a:1"}));
  g_event.unsubscribe(a, &Listener::onValue);
  g_event.unsubscribe(a, &Listener::onOther);   // never subscribed: nothing
  g_seen.clear();
  g_event.raise(2);
  // Had the first a been removed instead, the order would be free:2, a:2.
  EXPECT_EQ(g_seen, (std::vector<std::string>{"a:2", "free:2"}));
  EXPECT_EQ(g_event.count(), 2u);
}

TEST_F(Events, ChangesDuringARaiseApplyFromTheNextRaise) {
  auto& a = make("a");
  auto& b = make("b");
  a.removeOnRaise = &b;
  a.addLateOnRaise = true;
  g_event.subscribe(a, &Listener::onValue);
  g_event.subscribe(b, &Listener::onValue);
  g_event.raise(1);
  // b was removed during the raise but still runs in it; the added handler waits.
  EXPECT_EQ(g_seen, (std::vector<std::string>{"a:1", "b:1"}));
  g_seen.clear();
  // removeOnRaise is still set, so this raise unsubscribes b a second time, which does nothing.
  g_event.raise(2);
  EXPECT_EQ(g_seen, (std::vector<std::string>{"a:2", "a.other:2"}));
}

TEST_F(Events, DestroyedOrMarkedReceiversAreSkipped) {
  auto& a = make("a");
  auto& b = make("b");
  g_event.subscribe(a, &Listener::onValue);
  g_event.subscribe(b, &Listener::onValue);
  // Marks b: the first raise meets it in that state, the second after world.step() has run. It is
  // skipped both times.
  destroy(b.gameObject());
  g_event.raise(1);
  world.step();
  g_event.raise(2);
  EXPECT_EQ(g_seen, (std::vector<std::string>{"a:1", "a:2"}));
}

TEST_F(Events, NestedRaisesCompleteInsideTheOuterOne) {
  auto& a = make("a");
  auto& b = make("b");
  g_event.subscribe(a, &Listener::onNested);
  g_event.subscribe(b, &Listener::onValue);
  g_event.raise(1);
  // a records 1 and raises 2 at once; that inner raise reaches a and b before the outer one gets
  // to b, hence b:2 ahead of b:1.
  EXPECT_EQ(g_seen, (std::vector<std::string>{"a:1", "a:2", "b:2", "b:1"}));
}

TEST_F(Events, AnExceptionIsLoggedAndEndsTheRaise) {
  auto& a = make("a");
  auto& b = make("b");
  g_event.subscribe(a, &Listener::onThrow);
  g_event.subscribe(b, &Listener::onValue);
  g_event.raise(1);
  // b comes after the throwing handler and is not reached, yet raise() itself returns normally:
  // the exception ends up in the log.
  EXPECT_TRUE(g_seen.empty());
  EXPECT_TRUE(world.log().contains(log::Level::Error, "handler failed"));
  EXPECT_TRUE(world.log().contains("a:"));
}

}  // namespace
