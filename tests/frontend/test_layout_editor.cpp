// The touch-HUD layout: saving and loading the layout through the preferences, what a bad saved text
// does, resetting to the authored layout, dragging on a scaled canvas, and several layout components at
// once sharing the touch switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/assets.hpp"
#include "engine/core/prefs.hpp"
#include "engine/input/touch.hpp"
#include "engine/scene/template.hpp"
#include "engine/settings/settings_collection.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/selectable.hpp"
#include "frontend/mobile_ui_editor.hpp"
#include "touch_fixture.hpp"

using namespace holdout;
using eng::vec2;
using eng::vec3;

namespace {

// Tests here build controls and layout components in code, then drive them through the text stored
// under "UIElementsData". The helpers below make a control, wire a layout component to its
// controls, and write saved text directly. expectAt then compares a control with the place, size
// and opacity it should have.
class LayoutEditor : public holdout::testing::TouchWorld {
 protected:
  void SetUp() override {
    TouchWorld::SetUp();
    // An empty object list: apart from the canvas, the controls, sliders and layout components
    // come from the helpers or the test itself.
    loadScene(nlohmann::json::array());
    eng::setGlobalSettings(&settings);
    settings.getOrCreateBool("enableMobileControls", true);
    canvas = &makeCanvas();
  }
  void TearDown() override {
    // The global pointer refers to a member of this fixture, so it is cleared before the fixture
    // goes away; otherwise it would dangle into the next test.
    eng::setGlobalSettings(nullptr);
    TouchWorld::TearDown();
  }

  // A control as authored: its place, size and icon alpha.
  MobileUIElement& element(const char* name, vec3 pos, float alpha = 1.f, float scale = 1.f) {
    eng::GameObject& g = eng::ui::createRect(name, &canvas->transform(), vec2(100.f));
    // Kept inactive until the icon, its alpha and buttonIcon are set, so whatever runs on
    // activation finds a finished control. The alpha and scale given here are what a reset later
    // restores.
    g.setActive(false);
    g.transform().setLocalPosition(pos);
    g.transform().setLocalScale(vec3(scale));
    auto& img = g.addComponent<eng::ui::Image>();
    img.color.a = alpha;
    auto& e = g.addComponent<MobileUIElement>();
    e.buttonIcon = &img;
    g.setActive(true);
    return e;
  }
  MobileUIEditor& editor(const char* name, std::vector<MobileUIElement*> els, MobileUIElement* pause = nullptr,
                         bool sliders = false) {
    eng::GameObject& g = eng::createObject(name);
    g.setActive(false);
    auto& ed = g.addComponent<MobileUIEditor>();
    for (MobileUIElement* e : els) {
      ed.elements.emplace_back(e);
      // The link runs both ways. A control handed to a second layout component would point back to
      // the later one.
      e->mobileUIEditor = &ed;
    }
    ed.pauseElement = pause;
    if (sliders) {
      auto slider = [&](const char* n, float lo, float hi) {
        // The range is set before the layout component gets the slider, so setting it up cannot
        // change a control. Scale runs from 0.5 to 2 and opacity from 0.1 to 1.
        auto& s = eng::ui::createRect(n, &canvas->transform()).addComponent<eng::ui::Slider>();
        s.setRange(lo, hi);
        return &s;
      };
      ed.scaleSlider = slider("Scale", 0.5f, 2.f);
      ed.opacitySlider = slider("Opacity", 0.1f, 1.f);
    }
    // Activated last, with the controls, pause control and sliders in place, because the first
    // load runs in the frames stepped next. Saved text must be stored before this call to be seen
    // by that load; tests that store it later call Load themselves.
    g.setActive(true);
    world.stepFrames(2);   // past the load's short delay
    return ed;
  }
  // Bypasses Save, so a test can store damaged text or ids that no control has.
  static void saved(const std::string& text) { eng::prefs().setString("UIElementsData", text); }
  // Writes a layout of one element and cuts out what lies between the first '[' and the last ']',
  // giving a bare object to join with others. In {"elements":[X]} the '[' is at index 12; if X has
  // 50 characters, the ']' is at 63 and the length is 63 - 12 - 1 = 50.
  static std::string entry(const char* id, vec3 p, float scale, float opacity) {
    MobileUIData d;
    d.elements.push_back({id, p, scale, opacity});
    const std::string one = WriteMobileUIData(d);
    return one.substr(one.find('[') + 1, one.rfind(']') - one.find('[') - 1);
  }
  // Joins the entries as raw text, with a comma before each but the first. Nothing is checked, so
  // a broken entry can sit beside a good one.
  static std::string layout(std::vector<std::string> entries) {
    std::string s = "{\"elements\":[";
    for (std::size_t i = 0; i < entries.size(); ++i) s += (i ? "," : "") + entries[i];
    return s + "]}";
  }
  // A size or opacity is held in two places, the element's own field and the transform or icon,
  // and both must agree. Positions are compared exactly, the other values to within float
  // rounding. The element needs its buttonIcon set.
  static void expectAt(const MobileUIElement& e, vec3 pos, float scale, float opacity) {
    EXPECT_EQ(e.transform().localPosition(), pos);
    EXPECT_FLOAT_EQ(e.transform().localScale().x, scale);
    EXPECT_FLOAT_EQ(e.scale, scale);
    EXPECT_FLOAT_EQ(e.opacity, opacity);
    EXPECT_FLOAT_EQ(e.buttonIcon->color.a, opacity);
  }

  eng::SettingsCollection settings;
  // The parent of new controls and sliders. A test that wants another canvas must change this
  // before it calls element().
  eng::GameObject* canvas = nullptr;
};

TEST_F(LayoutEditor, ASavedLayoutRoundTripsThroughThePreferencesInItsOwnForm) {
  MobileUIElement& fire = element("Fire", {300, -200, 0});
  MobileUIElement& jump = element("Jump", {350, -100, 0});
  MobileUIEditor& ed = editor("Layout", {&fire, &jump});
  // Values such as 40.1 and 1.37 have no exact binary form, so they show whether the saved text
  // carries enough digits.
  fire.transform().setLocalPosition({-12.25f, 40.1f, 0});
  fire.applyScale(1.37f);
  fire.applyOpacity(0.66f);
  ed.Save();
  const std::string text = eng::prefs().getString("UIElementsData");
  // A result of 0 means the text starts with exactly this, which fixes the key order and the lack
  // of spaces as part of the saved form.
  EXPECT_EQ(text.find("{\"elements\":[{\"id\":\"Fire\",\"position\":{\"x\":"), 0u) << text;
  EXPECT_LT(text.find("\"scale\""), text.find("\"opacity\""));

  MobileUIData back;
  std::string error;
  std::vector<std::string> dropped;
  ASSERT_TRUE(ReadMobileUIData(text, back, error, dropped)) << error;
  ASSERT_EQ(back.elements.size(), 2u);
  EXPECT_TRUE(dropped.empty());
  EXPECT_EQ(back.elements[0].id, "Fire");
  // Compared exactly, not nearly: a float written to the text and read back must be the same
  // float.
  EXPECT_EQ(back.elements[0].position, vec3(-12.25f, 40.1f, 0));
  EXPECT_EQ(back.elements[0].scale, 1.37f);
  EXPECT_EQ(back.elements[0].opacity, 0.66f);
  EXPECT_EQ(back.elements[1].id, "Jump");

  // Moved away and loaded again: back where it was saved.
  fire.transform().setLocalPosition({0, 0, 0});
  fire.applyScale(1);
  ed.Load();
  expectAt(fire, {-12.25f, 40.1f, 0}, 1.37f, 0.66f);
  expectAt(jump, {350, -100, 0}, 1, 1);
}

TEST_F(LayoutEditor, LoadRaisesTooSmallSizesAndAlphasAndIgnoresUnknownIds) {
  struct Case {
    float scale, opacity, loadedScale, loadedOpacity;
  };
  // Scale has a floor of 0.5 and opacity one of 0.1, applied separately: {1, 0} keeps its scale
  // and gets opacity 0.1, while {-4, -1} is raised to both floors. A scale of 3 stays, though the
  // slider in these tests ends at 2.
  const Case cases[] = {{0.2f, 0.5f, 0.5f, 0.5f}, {1, 0, 1, 0.1f}, {3, 1, 3, 1}, {-4, -1, 0.5f, 0.1f}};
  MobileUIElement& fire = element("Fire", {300, -200, 0});
  MobileUIEditor& ed = editor("Layout", {&fire});
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.scale << ", " << c.opacity);
    // The unknown id comes first, so a load that gave up there would leave Fire unmoved and fail
    // the check.
    saved(layout({entry("Gone", {1, 1, 0}, 2, 1), entry("Fire", {10, 20, 0}, c.scale, c.opacity)}));
    ed.Load();
    expectAt(fire, {10, 20, 0}, c.loadedScale, c.loadedOpacity);
  }
}

TEST_F(LayoutEditor, ABadSavedLayoutKeepsTheAuthoredOneWithAWarning) {
  MobileUIElement& fire = element("Fire", {300, -200, 0});
  MobileUIElement& jump = element("Jump", {350, -100, 0});
  MobileUIEditor& ed = editor("Layout", {&fire, &jump});
  // Nothing is stored yet, so the load that runs while editor() steps its frames reports this
  // once.
  EXPECT_EQ(world.log().countContaining("No saved data found."), 1u) << "a first start: authored layout";
  expectAt(fire, {300, -200, 0}, 1, 1);

  const std::string good = entry("Jump", {5, 6, 0}, 1.5f, 0.5f);
  const char* unreadable[] = {"", "{\"elements\":[{\"id\":\"Fire\",\"posi", "[1,2]", "{\"elements\":3}",
                              "{\"elements\":[{\"id\":\"Fire\",\"position\":{\"x\":NaN,\"y\":0,\"z\":0}}]}"};
  for (const char* text : unreadable) {
    SCOPED_TRACE(text);
    // Cleared each round, so the warning found below belongs to this text and not to an earlier
    // one.
    world.log().clear();
    saved(text);
    ed.Load();
    expectAt(fire, {300, -200, 0}, 1, 1);
    expectAt(jump, {350, -100, 0}, 1, 1);
    EXPECT_TRUE(world.log().contains(eng::log::Level::Warning, "keeping the authored layout"));
  }

  // Entries with a missing, mistyped or non-finite value are dropped; the good one still applies.
  const std::string badEntries[] = {
      "{\"id\":\"Fire\",\"position\":{\"x\":1,\"y\":2,\"z\":0},\"scale\":1}",
      "{\"id\":\"Fire\",\"position\":{\"x\":1,\"y\":2},\"scale\":1,\"opacity\":1}",
      "{\"id\":\"Fire\",\"position\":{\"x\":1,\"y\":2,\"z\":0},\"scale\":\"big\",\"opacity\":1}",
      "{\"id\":\"Fire\",\"position\":{\"x\":1e300,\"y\":2,\"z\":0},\"scale\":1,\"opacity\":1}",
      "{\"id\":7,\"position\":{\"x\":1,\"y\":2,\"z\":0},\"scale\":1,\"opacity\":1}"};
  // The last number case, 1e300, is valid JSON and fits a double but is far too large for a float,
  // so it has to be caught as non-finite.
  for (const std::string& bad : badEntries) {
    SCOPED_TRACE(bad);
    world.log().clear();
    // The good entry moved Jump to (5, 6) in the round before. Putting it back makes the check
    // below prove that this round's load applied it.
    jump.transform().setLocalPosition({350, -100, 0});
    saved(layout({bad, good}));
    ed.Load();
    expectAt(fire, {300, -200, 0}, 1, 1);
    EXPECT_EQ(jump.transform().localPosition(), vec3(5, 6, 0));
    // One bad entry gives one warning; the good entry after it adds none.
    EXPECT_EQ(world.log().countContaining("that entry is ignored"), 1u);
  }
}

TEST_F(LayoutEditor, ResetPutsTheAuthoredLayoutBackAndASaveKeepsItsAlphas) {
  MobileUIElement& fire = element("Fire", {300, -200, 0}, 0.8f, 1.2f);
  MobileUIElement& jump = element("Jump", {350, -100, 0}, 0.4f);
  MobileUIEditor& ed = editor("Layout", {&fire, &jump}, nullptr, true);
  // The sliders act on the selected element, so the selection has to come before their values are
  // set.
  ed.OnElementSelected(&fire);
  ed.scaleSlider->setValue(1.8f);
  ed.opacitySlider->setValue(0.3f);
  fire.transform().setLocalPosition({0, 0, 0});
  expectAt(fire, {0, 0, 0}, 1.8f, 0.3f);

  ed.ResetUI();
  // The reset restores what element() was given, not a default: scale 1.2 and opacity 0.8 for
  // Fire, opacity 0.4 for Jump.
  expectAt(fire, {300, -200, 0}, 1.2f, 0.8f);
  expectAt(jump, {350, -100, 0}, 1, 0.4f);
  // Fire is still selected, so the sliders must move back with it; otherwise they would show 1.8
  // and 0.3 for a control that no longer has them.
  EXPECT_FLOAT_EQ(ed.scaleSlider->value(), 1.2f);
  EXPECT_FLOAT_EQ(ed.opacitySlider->value(), 0.8f);

  ed.Save();
  // Both opacities are changed after the save, so the load has something to undo and the checks
  // cannot pass on leftover values.
  fire.applyOpacity(1);
  jump.applyOpacity(1);
  ed.Load();
  EXPECT_FLOAT_EQ(fire.opacity, 0.8f) << "what the reset showed is what was saved";
  EXPECT_FLOAT_EQ(jump.opacity, 0.4f);
}

TEST_F(LayoutEditor, SelectingMovesTheSlidersWithoutTheirRangeChangingTheElement) {
  MobileUIElement& fire = element("Fire", {300, -200, 0});
  MobileUIEditor& ed = editor("Layout", {&fire}, nullptr, true);
  // A stored scale of 3 is beyond the slider's end at 2. Selecting Fire stops the slider at 2, and
  // if that were written back as a user's change, the control would shrink without being touched.
  saved(layout({entry("Fire", {0, 0, 0}, 3, 1)}));
  ed.Load();
  ed.OnElementSelected(&fire);
  EXPECT_EQ(ed.SelectedElement(), &fire);
  EXPECT_FLOAT_EQ(ed.scaleSlider->value(), 2.f);
  EXPECT_FLOAT_EQ(fire.scale, 3.f);
}

TEST_F(LayoutEditor, ADragFollowsTheFingerOnAScaledCanvasAndStaysOnScreen) {
  // A canvas at twice the pixels: 100 px of finger are 50 canvas units.
  eng::GameObject& doubled = makeCanvas(2.f);
  // Has to come before element(), which parents the control to whatever canvas is current.
  canvas = &doubled;
  MobileUIElement& fire = element("Fire", {0, 0, 0});   // at the screen's centre (500, 400)
  editor("Layout", {&fire});
  eng::ui::PointerEvent e;
  e.delta = {100, -40};
  fire.onDrag(e);
  // Screen pixels are divided by the canvas scale: 100 / 2 = 50 and -40 / 2 = -20.
  EXPECT_EQ(fire.transform().localPosition(), vec3(50, -20, 0));

  e.delta = {5000, 0};   // far past the right edge: its centre stops at the edge
  fire.onDrag(e);
  // Unchecked, x would be 50 + 5000 / 2 = 2550. The edge is 500 px from the centre, which is 500 /
  // 2 = 250 units, and y keeps its earlier value.
  EXPECT_NEAR(fire.transform().localPosition().x, 250.f, 1e-3f);
  EXPECT_NEAR(fire.transform().localPosition().y, -20.f, 1e-3f);

  fire.isDraggable = false;
  e.delta = {-100, 0};
  fire.onDrag(e);
  // With dragging off the move is ignored; otherwise x would be 250 - 50 = 200.
  EXPECT_NEAR(fire.transform().localPosition().x, 250.f, 1e-3f);
}

TEST_F(LayoutEditor, TwoLayoutComponentsShareTheTouchSwitchAndASaveReachesTheOther) {
  MobileUIElement& hudFire = element("Fire", {300, -200, 0});
  MobileUIElement& hudPause = element("Pause", {400, 300, 0});
  // The pause button is passed apart from the elements, which is why it stays visible when the
  // setting hides the others.
  MobileUIEditor& hud = editor("HUD Layout", {&hudFire}, &hudPause);
  MobileUIElement& screenFire = element("Fire", {300, -200, 0});
  MobileUIEditor& screen = editor("Layout Screen", {&screenFire}, nullptr, true);
  EXPECT_EQ(world.log().countContaining("No saved data found."), 2u) << "once per enabled layout component";
  ASSERT_TRUE(eng::touch::enabled());

  screenFire.transform().setLocalPosition({-100, 50, 0});
  screenFire.applyScale(1.5f);
  screen.Save();
  // The two controls are separate objects matched by their shared id, "Fire".
  expectAt(hudFire, {-100, 50, 0}, 1.5f, 1);   // applied on the other layout component at once

  // Closing the layout screen leaves the HUD's controls working.
  screen.gameObject().setActive(false);
  // The HUD's layout component is still enabled, so disabling one of the two must not switch touch
  // off for both.
  EXPECT_TRUE(eng::touch::enabled());
  EXPECT_TRUE(hudFire.gameObject().activeSelf());

  // The setting off: everything hidden but the pause button, and touch off.
  auto* setting = dynamic_cast<eng::TypedSetting<bool>*>(settings.find("enableMobileControls"));
  ASSERT_NE(setting, nullptr);
  setting->set(false);
  EXPECT_FALSE(hudFire.gameObject().activeSelf());
  EXPECT_TRUE(hudPause.gameObject().activeSelf());
  EXPECT_FALSE(eng::touch::enabled());
  setting->set(true);
  EXPECT_TRUE(hudFire.gameObject().activeSelf());
  EXPECT_TRUE(eng::touch::enabled());
  hud.gameObject().setActive(false);
  // With the screen already closed, this was the last enabled layout component, so touch goes off
  // even though the setting is on.
  EXPECT_FALSE(eng::touch::enabled());
  setting->set(false);
  EXPECT_TRUE(hudFire.gameObject().activeSelf()) << "a disabled layout component no longer follows the setting";
}

TEST_F(LayoutEditor, TwoElementsOfOneNameBothSaveAndBothLoadIntoTheFirst) {
  MobileUIElement& first = element("Button", {100, 0, 0});
  MobileUIElement& second = element("Button", {200, 0, 0});
  MobileUIEditor& ed = editor("Layout", {&first, &second});
  first.transform().setLocalPosition({1, 1, 0});
  second.transform().setLocalPosition({2, 2, 0});
  ed.Save();
  MobileUIData data;
  std::string error;
  std::vector<std::string> dropped;
  ASSERT_TRUE(ReadMobileUIData(eng::prefs().getString("UIElementsData"), data, error, dropped));
  EXPECT_EQ(data.elements.size(), 2u);
  first.transform().setLocalPosition({9, 9, 0});
  second.transform().setLocalPosition({8, 8, 0});
  // Both entries carry the id "Button" and find the first control, which goes to (1, 1) and then
  // (2, 2). The second control is not matched and stays at (8, 8).
  ed.Load();
  EXPECT_EQ(first.transform().localPosition(), vec3(2, 2, 0)) << "the later entry wins";
  EXPECT_EQ(second.transform().localPosition(), vec3(8, 8, 0));
}

TEST_F(LayoutEditor, TheShippedLayoutScreenRearrangesTheShippedTouchHud) {
  const eng::Template* hudT = eng::assets().load<eng::Template>("templates/touch_hud");
  const eng::Template* screenT = eng::assets().load<eng::Template>("templates/menus/touch_layout");
  ASSERT_TRUE(hudT && screenT);
  eng::GameObject& hud = eng::instantiate(*hudT, &canvas->transform());
  eng::GameObject& screen = eng::instantiate(*screenT, &canvas->transform());
  screen.setActive(true);
  world.stepFrames(2);
  EXPECT_EQ(world.log().count(eng::log::Level::Error), 0u) << world.log().dump();
  auto* editor = screen.getComponent<MobileUIEditor>();
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(editor->elements.size(), 12u);
  ASSERT_TRUE(editor->scaleSlider && editor->opacitySlider);

  // Searches by the element's id and returns the first match, or null, which the assert below
  // turns into a clear failure.
  auto named = [](eng::GameObject& root, const std::string& name) -> MobileUIElement* {
    std::vector<MobileUIElement*> all;
    root.getComponentsInChildren(all, true);
    for (MobileUIElement* e : all)
      if (e->id == name) return e;
    return nullptr;
  };
  MobileUIElement* layoutFire = named(screen, "Fire Button");
  MobileUIElement* hudFire = named(hud, "Fire Button");
  ASSERT_TRUE(layoutFire && hudFire);
  editor->OnElementSelected(layoutFire);
  editor->scaleSlider->setValue(1.5f);
  eng::ui::PointerEvent drag;
  drag.delta = {-40, 30};
  layoutFire->onDrag(drag);
  editor->Save();
  // Compared with the layout screen's control instead of fixed numbers, as the distance moved
  // depends on the canvas scale.
  EXPECT_EQ(hudFire->transform().localPosition(), layoutFire->transform().localPosition());
  EXPECT_FLOAT_EQ(hudFire->scale, 1.5f);
  // The opacity slider is not touched here, so this is the opacity the layout screen's control
  // already had.
  EXPECT_FLOAT_EQ(hudFire->opacity, 0.66f);

  // Back closes the screen; the HUD keeps touch on.
  screen.setActive(false);
  EXPECT_TRUE(eng::touch::enabled());
}

}  // namespace
