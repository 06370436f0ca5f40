#pragma once
// A front-end world with a touchscreen: a 1000 x 800 screen and a pixel-for-pixel canvas, with fingers
// written on the touchscreen controls as a device would write them.
#include <string>

#include "engine/core/object.hpp"
#include "engine/core/text.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui.hpp"
#include "menus_fixture.hpp"

namespace holdout::testing {

class TouchWorld : public MenusWorld {
 protected:
  static constexpr float kWidth = 1000.f, kHeight = 800.f;

  void SetUp() override {
    MenusWorld::SetUp();
    eng::ui::setScreenSize({static_cast<int>(kWidth), static_cast<int>(kHeight)});
  }
  void TearDown() override {
    eng::ui::setScreenSize({0, 0});
    MenusWorld::TearDown();
  }

  // A screen-space canvas whose units are pixels.
  eng::GameObject& makeCanvas(float pixelScale = 1.f) {
    eng::GameObject& g = eng::createObject("Canvas");
    g.addComponent<eng::ui::RectTransform>();
    auto& c = g.addComponent<eng::ui::Canvas>();
    c.scaleMode = eng::ui::CanvasScaleMode::ConstantPixelSize;
    c.pixelScale = pixelScale;
    return g;
  }
  // A rect filling its parent.
  static eng::GameObject& fullRect(eng::GameObject& parent, const char* name) {
    eng::GameObject& g = eng::ui::createRect(name, &parent.transform());
    g.getComponent<eng::ui::RectTransform>()->stretchToParent();
    return g;
  }

  static std::string touchPath(int finger, const char* what) {
    return eng::format("<Touchscreen>/touch{0}/{1}", finger, what);
  }
  // Changes seen in the next frame.
  static void down(int finger, eng::vec2 at) {
    eng::input::setControl2(touchPath(finger, "position"), at);
    eng::input::setControl(touchPath(finger, "press"), 1.f);
  }
  static void move(int finger, eng::vec2 to) { eng::input::setControl2(touchPath(finger, "position"), to); }
  static void up(int finger) { eng::input::setControl(touchPath(finger, "press"), 0.f); }
};

}  // namespace holdout::testing
