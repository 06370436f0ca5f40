// Application utilities: the version label, quitting, the address check before the browser, the debug
// panel's toggle (by operation and by key) and read-out, and the presence hook on round starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/gameplay_events.hpp"
#include "engine/core/app.hpp"
#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/graphic.hpp"
#include "frontend/app_utilities.hpp"
#include "frontend/ui_menu.hpp"
#include "menus_fixture.hpp"

using namespace holdout;

namespace {

// Records each address handed to the application's open call, so a test can read what got through
// the check.
class AppUtilities : public holdout::testing::MenusWorld {
 protected:
  void SetUp() override {
    MenusWorld::SetUp();
    eng::input::reset();
    eng::app::setOpenUrlRecorder([this](std::string_view u) { opened.emplace_back(u); });
  }
  void TearDown() override {
    // The recorder captures this fixture, so it is taken out before the fixture goes.
    eng::app::setOpenUrlRecorder({});
    // A quit request is not part of the world, and the quit test starts by expecting none.
    eng::app::resetQuit();
    eng::input::reset();
    MenusWorld::TearDown();
  }
  std::vector<std::string> opened;
};

TEST_F(AppUtilities, TheVersionLabelNamesTheGameItsVersionAndThePlatform) {
  EXPECT_EQ(VersionTextSetter::Label("1.4.2", "Linux"), "Holdout v1.4.2 (Linux)");
#if defined(__linux__) && !defined(__ANDROID__)
  // Android defines __linux__ as well, so the condition leaves it out.
  EXPECT_EQ(VersionTextSetter::Platform(), "Linux");
#endif
}

TEST_F(AppUtilities, TheMainMenuShowsTheVersionLabel) {
  eng::LoadReport report;
  ASSERT_NE(eng::scenes::loadFromFile(*eng::scenes::fileFor("K Main Menu"), report), nullptr);
  ASSERT_FALSE(report.hasErrors());
  world.step();
  eng::GameObject* label = eng::findObject("Version");
  ASSERT_NE(label, nullptr);
  ASSERT_NE(label->getComponent<eng::ui::Text>(), nullptr);
  // Compared with a label built from the running version and platform, so a version change needs
  // no edit here.
  EXPECT_EQ(label->getComponent<eng::ui::Text>()->text(),
            VersionTextSetter::Label(eng::app::version(), VersionTextSetter::Platform()));
}

TEST_F(AppUtilities, QuitAsksTheRunLoopToStop) {
  auto& c = eng::createObject("Quit").addComponent<CloseApplication>();
  // Checked first, so that the request seen below must come from the call in between.
  EXPECT_FALSE(eng::app::quitRequested());
  c.CloseApplicationMethod();
  EXPECT_TRUE(eng::app::quitRequested());
}

// Only http and https addresses with a host reach the browser, as one argument; the rest are refused.
TEST_F(AppUtilities, OnlyHttpAndHttpsAddressesWithAHostOpen) {
  auto& open = eng::createObject("Link").addComponent<OpenURL>();
  struct Row {
    const char* address;
    bool opens;
  };
  // The accepted rows show that the scheme may be in capitals and that a query may follow the
  // host. The refused ones lack a host or a scheme, use another scheme, or carry a user name, a
  // space or a semicolon.
  const Row rows[] = {
      {"https://example.org/leaderboard?page=2", true},
      {"HTTP://example.org", true},
      {"https://", false},
      {"https:///path", false},
      {"https://user@example.org", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"example.org", false},
      {"https://example.org/a b", false},
      {"https://example.org/;rm -rf ~", false},
      {"", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.address);
    // Emptied for each row, so the size counts this address alone.
    opened.clear();
    open.OpenURLMethod(row.address);
    EXPECT_EQ(opened.size(), row.opens ? 1u : 0u);
    if (row.opens) {
      // The address arrives as it was given: the capital scheme is not rewritten.
      EXPECT_EQ(opened[0], row.address);
    }
  }
  opened.clear();
  // Without an argument the method opens the component's own url.
  open.url = "https://example.org/news";
  open.OpenURLMethod();
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/news"}));
}

// The first toggle shows the panel and the second hides it; the key does the same on each press.
TEST_F(AppUtilities, TheDebugPanelTogglesByOperationAndByKey) {
  eng::GameObject& panel = eng::createObject("Debug Panel");
  auto& debug = eng::createObject("Debug").addComponent<VKLDebugUI>();
  debug.debugUI = eng::Ref<eng::GameObject>(&panel);
  // The reference is set before this first step, which leaves the panel hidden; that is why the
  // first toggle shows it.
  world.step();
  EXPECT_FALSE(panel.activeSelf());
  debug.ToggleDebugUI();
  EXPECT_TRUE(panel.activeSelf());
  debug.ToggleDebugUI();
  EXPECT_FALSE(panel.activeSelf());

  // The panel is hidden at this point. One press shows it; if the second held frame counted as
  // another press, it would end up hidden again.
  eng::input::setControl("<Keyboard>/f2", 1);
  world.step();
  world.step();   // held: still one press
  EXPECT_TRUE(panel.activeSelf());
  // A frame with the key up, so that the next 1 is a new press.
  eng::input::setControl("<Keyboard>/f2", 0);
  world.step();
  eng::input::setControl("<Keyboard>/f2", 1);
  world.step();
  EXPECT_FALSE(panel.activeSelf());
}

TEST_F(AppUtilities, TheReadoutShowsFrameTimeAndDashesWithoutARunOrPlayer) {
  auto& readout = eng::createObject("Readout").addComponent<VKLDebugReadout>();
  world.step(0.02f);
  // 0.02 s is 20 ms; the newline in the searched text makes sure that nothing follows the unit.
  EXPECT_NE(readout.Readout().find("Frame: 20 ms\n"), std::string::npos) << readout.Readout();
  // Searched as one string, so the order of the three lines is checked too.
  EXPECT_NE(readout.Readout().find("Round: -\nZombies alive: -\nPosition: -\n"), std::string::npos);
}

TEST_F(AppUtilities, ThePresenceHookHearsRoundStartsOnlyWhileEnabled) {
  // Other listeners may be subscribed already, so the test compares with this count and not with
  // zero.
  const std::size_t before = VKLGameplayEvents::OnWaveSystemRoundStart.count();
  auto& hook = eng::createObject("Presence").addComponent<VKLRichPresenceUpdater>();
  // The hook subscribes as it is added, before any world step.
  EXPECT_EQ(VKLGameplayEvents::OnWaveSystemRoundStart.count(), before + 1);
  VKLGameplayEvents::WaveSystemRoundStarted({3});   // heard, and nothing breaks
  // Disabling unsubscribes at once, again without a step.
  hook.setEnabled(false);
  EXPECT_EQ(VKLGameplayEvents::OnWaveSystemRoundStart.count(), before);
}

}  // namespace
