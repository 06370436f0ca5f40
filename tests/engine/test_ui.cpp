// The UI: rect placement, pointer delivery and blocking, drags, rich text and outside text, layouts,
// canvas-group alpha, sliders and the other controls, keyboard navigation, tweens and the draw list.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/text.hpp"
#include "engine/input/input.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/testing/test_world.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui.hpp"
#include "engine/ui/ui_driver.hpp"
#include "engine/ui/ui_tweens.hpp"

using namespace eng;
using namespace eng::ui;

namespace {

class UiTest : public ::testing::Test {
 protected:
  UiTest() {
    registerUi(world.registry());
    installUi(world.engine());
    setScreenSize({1920, 1080});
  }
  ~UiTest() override { shutdownUi(); }

  GameObject& makeCanvas(std::string name = "Canvas") {
    GameObject& g = createObject(std::move(name));
    g.addComponent<RectTransform>();
    g.addComponent<Canvas>();
    return g;
  }
  // A rect under `parent` with point anchors at `anchor`, pivot `pivot`, at `pos` with `size`.
  static GameObject& rect(GameObject& parent, const char* name, vec2 size, vec2 pos = vec2(0.f), vec2 anchor = vec2(0.5f),
                          vec2 pivot = vec2(0.5f)) {
    GameObject& g = createRect(name, &parent.transform(), size);
    auto* rt = g.getComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->pivot = pivot;
    rt->setAnchoredPosition(pos);
    return g;
  }
  static Button& button(GameObject& parent, const char* name, vec2 size, vec2 pos, int& clicks) {
    GameObject& g = rect(parent, name, size, pos);
    g.addComponent<Image>();
    auto& b = g.addComponent<Button>();
    b.onClick.addListener({}, [&clicks] { ++clicks; });
    return b;
  }
  // Three buttons one above the other under a canvas, the top one selected first; one frame run.
  EventSystem& columnOfThree(Button* (&b)[3], int (&clicks)[3]) {
    GameObject& canvas = makeCanvas();
    auto& es = createObject("EventSystem").addComponent<EventSystem>();
    for (int i = 0; i < 3; ++i) b[i] = &button(canvas, "Item", {300, 60}, {0, 100.f - 100.f * static_cast<float>(i)}, clicks[i]);
    es.firstSelected = &b[0]->gameObject();
    world.step();
    return es;
  }
  static void expectCorners(const GameObject& g, vec2 bl, vec2 tr) {
    const auto c = g.getComponent<RectTransform>()->worldCorners();
    EXPECT_NEAR(c[0].x, bl.x, 1e-3f) << g.name();
    EXPECT_NEAR(c[0].y, bl.y, 1e-3f) << g.name();
    EXPECT_NEAR(c[2].x, tr.x, 1e-3f) << g.name();
    EXPECT_NEAR(c[2].y, tr.y, 1e-3f) << g.name();
  }
  static std::vector<UiDrawCmd> drawList() {
    std::vector<UiDrawCmd> cmds;
    buildDrawList(cmds);
    return cmds;
  }
  static std::vector<UiDrawCmd> cmdsOf(const Graphic& g) {
    std::vector<UiDrawCmd> out;
    for (const UiDrawCmd& c : drawList())
      if (c.source == &g) out.push_back(c);
    return out;
  }

  eng::testing::TestWorld world;
};

// Collects what an event raised.
template <class T>
struct Recorder {
  std::vector<std::decay_t<T>> seen;
  void on(T v) { seen.push_back(v); }
};

TweenOptions linear() {
  TweenOptions o;
  o.ease = Ease::Linear;
  return o;
}

// ---------------- rects ----------------

TEST_F(UiTest, CanvasScaleFollowsTheScreenAndTheMatchFactor) {
  Canvas& c = *makeCanvas().getComponent<Canvas>();
  struct Case {
    ivec2 screen;
    float match;
    float scale;
  };
  const Case cases[] = {{{1920, 1080}, 0.5f, 1.f}, {{960, 540}, 0.5f, 0.5f}, {{960, 1080}, 0.f, 0.5f},
                        {{960, 1080}, 1.f, 1.f},   {{960, 1080}, 0.5f, std::sqrt(0.5f)}, {{3840, 2160}, 0.3f, 2.f}};
  for (const Case& k : cases) {
    c.matchWidthOrHeight = k.match;
    EXPECT_NEAR(c.scaleFactorFor(k.screen), k.scale, 1e-5f) << k.screen.x << "x" << k.screen.y << " match " << k.match;
  }
  c.scaleMode = CanvasScaleMode::ConstantPixelSize;
  c.pixelScale = 2;
  EXPECT_EQ(c.scaleFactorFor({100, 100}), 2.f);
}

TEST_F(UiTest, AnchorsAndPivotsGiveTheSameLayoutAtTwoScreenSizes) {
  GameObject& canvas = makeCanvas();
  GameObject& corner = rect(canvas, "Corner", {200, 100}, {10, 20}, {0, 0}, {0, 0});
  GameObject& inset = rect(canvas, "Inset", {-40, -40});
  inset.getComponent<RectTransform>()->setAnchors({0, 0}, {1, 1});
  GameObject& topRight = rect(canvas, "TopRight", {300, 50}, {-10, -10}, {1, 1}, {1, 1});
  GameObject& half = rect(corner, "Half", {0, 0});   // the right half of Corner
  half.getComponent<RectTransform>()->setAnchors({0.5f, 0}, {1, 1});

  expectCorners(corner, {10, 20}, {210, 120});
  expectCorners(inset, {20, 20}, {1900, 1060});
  expectCorners(topRight, {1610, 1020}, {1910, 1070});
  expectCorners(half, {110, 20}, {210, 120});
  auto* rt = corner.getComponent<RectTransform>();
  EXPECT_TRUE(rt->containsScreenPoint({110, 70}));
  EXPECT_FALSE(rt->containsScreenPoint({5, 70}));
  EXPECT_EQ(*rt->screenToLocal({110, 70}), vec2(100, 50));   // from the pivot, its bottom-left corner
  EXPECT_EQ(rt->rect(), (Rect{{0, 0}, {200, 100}}));

  // Half the pixels: the canvas keeps its 1920 x 1080 units and everything lands at half the position.
  setScreenSize({960, 540});
  expectCorners(corner, {5, 10}, {105, 60});
  expectCorners(inset, {10, 10}, {950, 530});
  expectCorners(topRight, {805, 510}, {955, 535});
  expectCorners(half, {55, 10}, {105, 60});
  EXPECT_EQ(*rt->screenToLocal({55, 35}), vec2(100, 50));

  // Scale and rotation act about the pivot.
  setScreenSize({1920, 1080});
  topRight.transform().setLocalScale({2, 2, 1});
  expectCorners(topRight, {1310, 970}, {1910, 1070});
  corner.transform().setLocalEulerAngles({0, 0, 90});
  const auto c = rt->worldCorners();
  EXPECT_NEAR(c[0].x, 10, 1e-3f);
  EXPECT_NEAR(c[2].x, -90, 1e-3f);   // the rect now points up and to the left of its pivot
  EXPECT_NEAR(c[2].y, 220, 1e-3f);
}

// ---------------- pointers ----------------

TEST_F(UiTest, ButtonClicksFromTheMouseAndInjectedTouchesButNotThroughABlocker) {
  GameObject& canvas = makeCanvas();
  createObject("EventSystem").addComponent<EventSystem>();
  int clicks = 0;
  Button& b = button(canvas, "Button", {200, 100}, {0, 0}, clicks);
  const vec2 centre = UiDriver::centerOf(b.gameObject());
  EXPECT_EQ(centre, vec2(960, 540));

  // The mouse through the input system: a press and a release in one frame are one click.
  input::setControl2("<Mouse>/position", centre);
  input::setControl("<Mouse>/leftButton", 1);
  input::setControl("<Mouse>/leftButton", 0);
  world.step();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(EventSystem::current()->pointerOverBlockingUi(kMousePointer));
  EXPECT_TRUE(b.isPointerInside());

  // An injected touch: down on the button, up elsewhere is no click; down and up on it is.
  injectPointer(3, PointerPhase::Down, centre);
  injectPointer(3, PointerPhase::Up, {10, 10});
  world.step();
  EXPECT_EQ(clicks, 1);
  injectPointer(3, PointerPhase::Down, centre + vec2(90, 40));
  world.step();
  EXPECT_TRUE(EventSystem::current()->pointerOverBlockingUi(3));
  injectPointer(3, PointerPhase::Up, centre + vec2(90, 40));
  world.step();
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(EventSystem::current()->pointerOverBlockingUi(3));   // a lifted finger is nowhere

  // Fingers through the input system count once a touchscreen is there (the mouse stands in otherwise).
  input::setControl2("<Touchscreen>/touch1/position", centre);
  input::setControl("<Touchscreen>/touch1/press", 1);
  input::setControl("<Touchscreen>/touch1/press", 0);
  world.step();
  EXPECT_EQ(clicks, 2);
  input::pushDeviceChange({DeviceClass::Touchscreen, "", "Touchscreen", 3}, DeviceChange::Added);
  input::setControl2("<Touchscreen>/touch1/position", centre);
  input::setControl("<Touchscreen>/touch1/press", 1);
  input::setControl("<Touchscreen>/touch1/press", 0);
  world.step();
  EXPECT_EQ(clicks, 3);
  clicks = 2;

  // A full-screen image drawn after the button takes the hits.
  GameObject& cover = rect(canvas, "Cover", {0, 0});
  cover.getComponent<RectTransform>()->stretchToParent();
  auto& coverImage = cover.addComponent<Image>();
  coverImage.color = {0, 0, 0, 0};   // invisible still blocks
  UiDriver mouse;
  EXPECT_EQ(mouse.click(b.gameObject()), &cover);
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(b.isPointerInside());
  // Not a raycast target, or under a group that lets pointers through: the button gets it again.
  coverImage.raycastTarget = false;
  EXPECT_EQ(mouse.click(b.gameObject()), &b.gameObject());
  EXPECT_EQ(clicks, 3);
  coverImage.raycastTarget = true;
  cover.addComponent<CanvasGroup>().blocksRaycasts = false;
  mouse.click(b.gameObject());
  EXPECT_EQ(clicks, 4);
  // A canvas of a lower sort order is drawn below, so a blocker there does not cover.
  cover.getComponent<CanvasGroup>()->blocksRaycasts = true;
  GameObject& under = makeCanvas("Under");
  under.getComponent<Canvas>()->sortOrder = -1;
  cover.transform().setParent(&under.transform(), false);
  mouse.click(b.gameObject());
  EXPECT_EQ(clicks, 5);
  // Not interactable: no click, and a disabled colour.
  b.interactable = false;
  mouse.click(b.gameObject());
  EXPECT_EQ(clicks, 5);
  EXPECT_EQ(b.currentState(), SelectionState::Disabled);
}

// An on-screen control the player moves on the layout screen.
class DragMover : public Component, public IDrag, public IBeginDrag, public IEndDrag {
 public:
  int begins = 0, ends = 0;
  void onBeginDrag(const PointerEvent&) override { ++begins; }
  void onDrag(const PointerEvent& e) override { transform().setLocalPosition(transform().localPosition() + vec3(e.delta, 0)); }
  void onEndDrag(const PointerEvent&) override { ++ends; }
};

TEST_F(UiTest, DragMovesAnElementByThePointerDeltaInPixels) {
  GameObject& canvas = makeCanvas();
  setScreenSize({960, 540});   // canvas scale 0.5: the delta is still pixels, as the layout editor wants
  GameObject& pad = rect(canvas, "Jump Button", {100, 100}, {300, -100});
  pad.addComponent<Image>();
  auto& mover = pad.addComponent<DragMover>();
  int clicks = 0;
  Button& other = button(canvas, "Other", {100, 100}, {-300, 0}, clicks);

  UiDriver finger(0);
  EXPECT_EQ(finger.drag(pad, {100, -40}, 5), &pad);
  EXPECT_EQ(pad.transform().localPosition(), vec3(400, -140, 0));
  EXPECT_EQ(mover.begins, 1);
  EXPECT_EQ(mover.ends, 1);

  // Under the threshold (10 px) nothing moves; a drag on a control that does not drag moves nothing.
  finger.drag(pad, {6, 0}, 1);
  EXPECT_EQ(pad.transform().localPosition(), vec3(400, -140, 0));
  EXPECT_EQ(mover.begins, 1);
  finger.drag(other.gameObject(), {80, 0}, 4);
  EXPECT_EQ(other.transform().localPosition(), vec3(-300, 0, 0));
  EXPECT_EQ(clicks, 0);   // released away from the button
}

// ---------------- text ----------------

TEST_F(UiTest, OutsideTextShowsItsMarkupAsPlainText) {
  GameObject& canvas = makeCanvas();
  GameObject& row = rect(canvas, "Name", {1600, 100});
  auto& text = row.addComponent<Text>();
  text.color = {1, 1, 1, 1};
  auto countVisible = [](const std::string& s) {
    int n = 0;
    for (char c : s) n += c != ' ' ? 1 : 0;
    return n;
  };
  const std::string names[] = {"<color=red>x</color>", "<sprite name=\"e\"/>", "<b>Bold</b> <size=80>big</size>",
                               "<sprite name=\"a b\"/>", "a<<b>>c"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // richText off: every character as written, in the text's own colour.
    text.richText = false;
    text.setText(name);
    EXPECT_EQ(text.shownText(), name);
    const TextLayout& plain = text.layout();
    EXPECT_EQ(static_cast<int>(plain.glyphs.size()), countVisible(name));
    for (const TextGlyph& g : plain.glyphs) {
      EXPECT_EQ(g.color, text.color);
      EXPECT_EQ(g.sprite, nullptr);
    }
    // escapeRichText in a rich widget: the same characters, the zero-width spaces unseen.
    text.richText = true;
    text.setText(escapeRichText(name));
    EXPECT_EQ(text.shownText(), name);
    EXPECT_EQ(static_cast<int>(text.layout().glyphs.size()), countVisible(name));
  }
  // The same markup in a rich widget takes effect.
  text.setText("<color=red>x</color>");
  EXPECT_EQ(text.shownText(), "x");
  ASSERT_EQ(text.layout().glyphs.size(), 1u);
  EXPECT_EQ(text.layout().glyphs[0].color, (Color{1, 0, 0, 1}));
  // An unsafe sprite name stays text even with markup on.
  text.setText("<sprite name=\"a b\"/>");
  EXPECT_EQ(text.shownText(), "<sprite name=\"a b\"/>");
}

TEST_F(UiTest, RichTextParsesTagsAndKeepsWhatItCannotRead) {
  struct Case {
    const char* in;
    const char* shown;
  };
  const Case cases[] = {
      {"<b>a</b>b", "ab"},
      {"<color=#00FF0080>g</color>", "g"},
      {"<COLOR=Yellow>y</color>", "y"},
      {"<color=nope>z</color>", "<color=nope>z"},   // an unknown colour is text; the stray closing tag goes
      {"<size=50%>s</size><size=12>t</size>", "st"},
      {"<size=-3>u", "<size=-3>u"},
      {"<i>v</i>", "<i>v</i>"},
      {"<\xE2\x80\x8B" "b>w", "<b>w"},
      {"<sprite name=\"<Mouse>/leftButton\"/>x", "x"},
      {"<sprite name=\"bad\xC3\xA9\"/>", "<sprite name=\"bad\xC3\xA9\"/>"},
      {"a\nb", "a\nb"},
      {"\xFF", "\xEF\xBF\xBD"},
  };
  std::vector<RichItem> items;
  for (const Case& c : cases) {
    parseRichText(c.in, true, items);
    EXPECT_EQ(plainText(items), c.shown) << c.in;
  }
  parseRichText("<color=#00FF0080>g</color><b>h</b><size=50%>i", true, items);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_TRUE(items[0].hasColor);
  EXPECT_NEAR(items[0].color.a, 128.f / 255.f, 1e-6f);
  EXPECT_TRUE(items[1].bold);
  EXPECT_FALSE(items[1].hasColor);
  EXPECT_EQ(items[2].sizeFactor, 0.5f);
  EXPECT_TRUE(isSafeSpriteName("<Gamepad>/buttonWest"));
  EXPECT_FALSE(isSafeSpriteName("a b"));
  EXPECT_FALSE(isSafeSpriteName("x\"y"));
  EXPECT_FALSE(isSafeSpriteName(""));
}

TEST_F(UiTest, InlineSpriteTagsResolveFromTheSpriteSet) {
  UiTexture keys;
  keys.width = keys.height = 4;
  keys.pixels.assign(64, 255);
  auto e = Sprite::fromTexture(&keys, {0, 0, 2, 2});
  auto mouse = Sprite::fromTexture(&keys, {2, 0, 2, 1});
  SpriteSet set;
  set.add("e", e.get());
  set.add("<Mouse>/leftButton", mouse.get());

  GameObject& canvas = makeCanvas();
  auto& text = rect(canvas, "Prompt", {1000, 100}).addComponent<Text>();
  text.spriteSet = &set;
  text.setText("Press <sprite name=\"e\"/> to buy, <sprite name=\"<Mouse>/leftButton\"/> to fire");
  EXPECT_EQ(text.shownText(), "Press  to buy,  to fire");
  std::vector<const TextGlyph*> sprites;
  for (const TextGlyph& g : text.layout().glyphs)
    if (g.sprite) sprites.push_back(&g);
  ASSERT_EQ(sprites.size(), 2u);
  EXPECT_EQ(sprites[0]->sprite, e.get());
  EXPECT_EQ(sprites[1]->sprite, mouse.get());
  EXPECT_NEAR(sprites[0]->box.size.x, sprites[0]->box.size.y, 1e-3f);          // square sprite
  EXPECT_NEAR(sprites[1]->box.size.x, 2 * sprites[1]->box.size.y, 1e-3f);      // 2:1 sprite
  EXPECT_GT(sprites[1]->box.min.x, sprites[0]->box.max().x);
  int quads = 0;
  for (const UiDrawCmd& c : cmdsOf(text)) quads += c.texture == &keys ? 1 : 0;
  EXPECT_EQ(quads, 2);

  // A safe name the set lacks draws nothing and warns once; no set at all is the same.
  text.setText("<sprite name=\"f\"/><sprite name=\"f\"/>");
  EXPECT_TRUE(text.layout().glyphs.empty());
  EXPECT_EQ(world.log().countContaining("no sprite named 'f'"), 1u);
}

TEST_F(UiTest, TextWrapsAlignsAndCutsOverflow) {
  GameObject& canvas = makeCanvas();
  auto& text = rect(canvas, "Body", {10000, 100}).addComponent<Text>();
  text.fontSize = 20;
  text.setText("aaa bbb ccc");
  const float oneLine = text.preferredExtent().x;
  EXPECT_GT(oneLine, 0);
  EXPECT_EQ(text.layout().lineCount, 1);
  // Narrow enough for two words: three words wrap onto two lines, the third word first on the second.
  text.setText("aaa bbb");
  const float twoWords = text.preferredExtent().x;
  text.setText("aaa bbb ccc");
  text.getComponent<RectTransform>()->size = {twoWords + 1, 1000};
  const TextLayout& wrapped = text.layout();
  EXPECT_EQ(wrapped.lineCount, 2);
  EXPECT_EQ(wrapped.glyphs.back().line, 1);
  EXPECT_NEAR(text.preferredExtent().y, wrapped.extent.y, 1e-3f);
  // Centre alignment puts a short line in the middle of the rect.
  text.getComponent<RectTransform>()->size = {1000, 100};
  text.alignment = TextAnchor::MiddleCenter;
  const TextLayout& centred = text.layout();
  const float mid = (centred.glyphs.front().box.min.x + centred.glyphs.back().box.max().x) * 0.5f;
  EXPECT_NEAR(mid, 0, 2);
  // Lines below the rect: dropped, with an ellipsis closing the last one kept.
  text.alignment = TextAnchor::UpperLeft;
  text.getComponent<RectTransform>()->size = {twoWords + 1, 25};
  text.overflow = TextOverflow::Ellipsis;
  const TextLayout& cut = text.layout();
  EXPECT_TRUE(cut.truncated);
  EXPECT_EQ(cut.lineCount, 1);
  EXPECT_EQ(cut.glyphs.back().codepoint, U'\u2026');
  text.overflow = TextOverflow::Truncate;
  EXPECT_EQ(text.layout().lineCount, 1);
  EXPECT_NE(text.layout().glyphs.back().codepoint, U'\u2026');
}

// ---------------- layout ----------------

TEST_F(UiTest, VerticalLayoutStacksChildrenInsideItsPadding) {
  GameObject& canvas = makeCanvas();
  GameObject& list = rect(canvas, "List", {300, 400}, {0, 0}, {0, 0}, {0, 0});
  auto& v = list.addComponent<VerticalLayout>();
  v.padding = {10, 10, 10, 10};
  v.spacing = 5;
  v.controlChildWidth = v.controlChildHeight = true;
  v.expandChildHeight = false;
  std::vector<GameObject*> rows;
  for (int i = 0; i < 3; ++i) {
    GameObject& r = rect(list, "Row", {50, 50}, {123, 456});   // whatever they were, the layout places them
    r.addComponent<LayoutElement>().preferredHeight = 50;
    rows.push_back(&r);
  }
  GameObject& skipped = rect(list, "Ignored", {20, 20}, {7, 7});
  skipped.addComponent<LayoutElement>().ignoreLayout = true;
  GameObject& hidden = rect(list, "Hidden", {20, 20});
  hidden.setActive(false);
  layout();
  for (int i = 0; i < 3; ++i) {
    const float top = 390.f - 55.f * static_cast<float>(i);
    expectCorners(*rows[static_cast<std::size_t>(i)], {10, top - 50}, {290, top});
  }
  EXPECT_EQ(skipped.transform().localPosition(), vec3(7, 7, 0));

  // Expanding heights share the rest of the room.
  v.expandChildHeight = true;
  layout();
  const float each = (380.f - 10.f) / 3.f;
  expectCorners(*rows[0], {10, 390 - each}, {290, 390});
  expectCorners(*rows[2], {10, 10}, {290, 10 + each});

  // A content size fitter on the list grows it to its rows (as under a scroll view).
  v.expandChildHeight = false;
  auto& fit = list.addComponent<ContentSizeFitter>();
  fit.verticalFit = FitMode::PreferredSize;
  layout();
  EXPECT_NEAR(list.getComponent<RectTransform>()->rect().size.y, 10 + 3 * 50 + 2 * 5 + 10, 1e-3f);
}

TEST_F(UiTest, HorizontalLayoutSharesFlexibleWidthAndAlignsFixedChildren) {
  GameObject& canvas = makeCanvas();
  GameObject& bar = rect(canvas, "Bar", {400, 100}, {0, 0}, {0, 0}, {0, 0});
  auto& h = bar.addComponent<HorizontalLayout>();
  h.controlChildWidth = h.controlChildHeight = true;
  h.expandChildWidth = false;
  const float flex[] = {1, 2, 1};
  std::vector<GameObject*> cells;
  for (float f : flex) {
    GameObject& c = rect(bar, "Cell", {10, 10});
    c.addComponent<LayoutElement>().flexibleWidth = f;
    cells.push_back(&c);
  }
  layout();
  expectCorners(*cells[0], {0, 0}, {100, 100});
  expectCorners(*cells[1], {100, 0}, {300, 100});
  expectCorners(*cells[2], {300, 0}, {400, 100});

  // Sizes left alone and centred: 3 x 50 wide with 10 between, in the middle of 400.
  h.controlChildWidth = h.controlChildHeight = false;
  h.spacing = 10;
  h.childAlignment = TextAnchor::MiddleCenter;
  for (GameObject* c : cells) {
    c->getComponent<LayoutElement>()->flexibleWidth = -1;
    c->getComponent<RectTransform>()->size = {50, 20};
  }
  layout();
  expectCorners(*cells[0], {115, 40}, {165, 60});
  expectCorners(*cells[2], {235, 40}, {285, 60});

  // A text child asks for its own width.
  h.controlChildWidth = true;
  auto& label = rect(bar, "Label", {1, 1}).addComponent<Text>();
  label.setText("Hello");
  layout();
  EXPECT_NEAR(label.getComponent<RectTransform>()->rect().size.x, label.preferredExtent().x, 1e-3f);
  EXPECT_GT(label.preferredExtent().x, 10);
}

// ---------------- drawing ----------------

TEST_F(UiTest, CanvasGroupAlphaMultipliesDownTheTree) {
  GameObject& canvas = makeCanvas();
  GameObject& panel = rect(canvas, "Panel", {400, 400});
  panel.addComponent<CanvasGroup>().alpha = 0.5f;
  GameObject& inner = rect(panel, "Inner", {200, 200});
  auto& innerGroup = inner.addComponent<CanvasGroup>();
  innerGroup.alpha = 0.5f;
  auto& img = rect(inner, "Icon", {100, 100}).addComponent<Image>();
  img.color = {1, 0, 0, 0.8f};
  auto& panelImage = panel.addComponent<Image>();

  ASSERT_EQ(cmdsOf(img).size(), 1u);
  EXPECT_NEAR(cmdsOf(img)[0].color.a, 0.2f, 1e-6f);
  EXPECT_NEAR(cmdsOf(panelImage)[0].color.a, 0.5f, 1e-6f);
  innerGroup.ignoreParentGroups = true;
  EXPECT_NEAR(cmdsOf(img)[0].color.a, 0.4f, 1e-6f);
  // Alpha 0 draws nothing but still blocks pointers; an inactive branch does neither.
  innerGroup.alpha = 0;
  EXPECT_TRUE(cmdsOf(img).empty());
  layout();
  EXPECT_EQ(raycast({960, 540}), &img.gameObject());
  inner.setActive(false);
  EXPECT_TRUE(cmdsOf(img).empty());
  layout();
  EXPECT_EQ(raycast({960, 540}), &panel);
}

TEST_F(UiTest, FilledAndSlicedImagesBuildTheirQuads) {
  GameObject& canvas = makeCanvas();
  UiTexture tex;
  tex.width = tex.height = 16;
  tex.pixels.assign(16 * 16 * 4, 255);
  auto sprite = Sprite::fromTexture(&tex);
  sprite->border = {4, 4, 4, 4};
  auto& img = rect(canvas, "Bar", {200, 100}, {0, 0}, {0, 0}, {0, 0}).addComponent<Image>();
  img.sprite = sprite.get();

  img.type = ImageType::Sliced;
  auto cmds = cmdsOf(img);
  ASSERT_EQ(cmds.size(), 9u);
  EXPECT_EQ(cmds[0].pos[2], vec2(4, 4));   // the bottom-left corner keeps the 4-pixel border
  EXPECT_EQ(cmds[0].uv[2], vec2(0.25f, 0.75f));
  img.fillCenter = false;
  EXPECT_EQ(cmdsOf(img).size(), 8u);

  img.type = ImageType::Filled;
  img.fillMethod = FillMethod::Horizontal;
  img.fillAmount = 0.25f;
  cmds = cmdsOf(img);
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0].pos[2], vec2(50, 100));
  EXPECT_EQ(cmds[0].uv[2].x, 0.25f);
  img.fillOrigin = 1;
  EXPECT_EQ(cmdsOf(img)[0].pos[0], vec2(150, 0));
  img.fillMethod = FillMethod::Vertical;
  img.fillOrigin = 0;
  EXPECT_EQ(cmdsOf(img)[0].pos[2], vec2(200, 25));

  // Radial: one quad per quarter turn started.
  img.fillMethod = FillMethod::Radial360;
  const std::pair<float, std::size_t> radial[] = {{0.f, 0}, {0.1f, 1}, {0.25f, 1}, {0.3f, 2}, {0.6f, 3}, {1.f, 4}};
  for (auto [amount, quads] : radial) {
    img.fillAmount = amount;
    EXPECT_EQ(cmdsOf(img).size(), quads) << amount;
  }
  // From the bottom, clockwise: the first quarter is the bottom-left one.
  img.fillAmount = 0.25f;
  cmds = cmdsOf(img);
  for (const vec2& p : cmds[0].pos) {
    EXPECT_LE(p.x, 100.f + 1e-3f);
    EXPECT_LE(p.y, 50.f + 1e-3f);
  }
}

TEST_F(UiTest, RectMaskClipsDrawingAndHits) {
  GameObject& canvas = makeCanvas();
  GameObject& view = rect(canvas, "Viewport", {200, 100}, {0, 0}, {0, 0}, {0, 0});
  view.addComponent<RectMask>();
  auto& inside = rect(view, "Inside", {50, 50}, {100, 50}, {0, 0}, {0.5f, 0.5f}).addComponent<Image>();
  auto& outside = rect(view, "Outside", {50, 50}, {500, 50}, {0, 0}, {0.5f, 0.5f}).addComponent<Image>();
  auto cmds = cmdsOf(inside);
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_TRUE(cmds[0].clipped);
  EXPECT_EQ(cmds[0].clip, vec4(0, 0, 200, 100));
  EXPECT_TRUE(cmdsOf(outside).empty());
  layout();
  EXPECT_EQ(raycast({100, 50}), &inside.gameObject());
  EXPECT_EQ(raycast({500, 50}), nullptr);
}

// ---------------- controls ----------------

TEST_F(UiTest, SliderFollowsDragsAndSetValueNotifiesOnlyWhenAsked) {
  GameObject& canvas = makeCanvas();
  GameObject& root = rect(canvas, "Slider", {200, 20}, {100, 100}, {0, 0}, {0, 0});
  root.addComponent<Image>();
  auto& s = root.addComponent<Slider>();
  GameObject& area = rect(root, "Handle Area", {0, 0});
  area.getComponent<RectTransform>()->stretchToParent();
  GameObject& fill = rect(root, "Fill", {0, 0});
  GameObject& handle = rect(area, "Handle", {20, 20});
  handle.addComponent<Image>();
  s.fillRect = fill.getComponent<RectTransform>();
  s.handleRect = handle.getComponent<RectTransform>();
  Recorder<float> rec;
  s.valueChanged.subscribe(rec, &Recorder<float>::on);
  std::vector<float>& seen = rec.seen;

  UiDriver mouse;
  mouse.pressAt({150, 110});   // a quarter along: the value jumps there
  EXPECT_NEAR(s.value(), 0.25f, 1e-5f);
  mouse.moveTo({250, 110});    // three quarters
  EXPECT_NEAR(s.value(), 0.75f, 1e-5f);
  mouse.moveTo({400, 110});    // beyond the end
  mouse.release();
  EXPECT_EQ(s.value(), 1.f);
  EXPECT_EQ(fill.getComponent<RectTransform>()->anchorMax.x, 1.f);
  EXPECT_EQ(handle.getComponent<RectTransform>()->anchorMin.x, 1.f);
  ASSERT_EQ(seen.size(), 3u);

  seen.clear();
  s.setValue(0.3f, false);
  EXPECT_EQ(s.value(), 0.3f);
  EXPECT_TRUE(seen.empty());
  s.setValue(0.3f);
  EXPECT_TRUE(seen.empty());   // unchanged
  s.setValue(0.6f);
  EXPECT_EQ(seen, std::vector<float>{0.6f});
  expectCorners(handle, {100 + 0.6f * 200 - 10, 100}, {100 + 0.6f * 200 + 10, 120});

  s.setRange(0, 10);
  s.wholeNumbers = true;
  s.setValue(3.4f);
  EXPECT_EQ(s.value(), 3.f);
  s.setValue(std::nanf(""));
  EXPECT_EQ(s.value(), 3.f);
  // Grabbing the handle off its centre does not make it jump.
  s.wholeNumbers = false;
  s.setValue(5, false);
  layout();
  const vec2 h = UiDriver::centerOf(handle);
  mouse.pressAt(h + vec2(6, 0));
  EXPECT_NEAR(s.value(), 5.f, 1e-4f);
  mouse.moveTo(h + vec2(26, 0));   // 20 px = a tenth of the track
  mouse.release();
  EXPECT_NEAR(s.value(), 6.f, 1e-4f);
}

TEST_F(UiTest, TogglesInAGroupKeepOneOn) {
  GameObject& canvas = makeCanvas();
  auto& group = canvas.addComponent<ToggleGroup>();
  Toggle* t[2];
  for (int i = 0; i < 2; ++i) {
    GameObject& g = rect(canvas, "Toggle", {100, 100}, {static_cast<float>(i) * 200 - 100, 0});
    g.addComponent<Image>();
    t[i] = &g.addComponent<Toggle>();
    t[i]->group = &group;
  }
  t[0]->setIsOn(true);
  group.registerToggle(*t[1]);
  group.registerToggle(*t[0]);
  Recorder<bool> rec;
  t[0]->onValueChanged.subscribe(rec, &Recorder<bool>::on);
  UiDriver mouse;
  mouse.click(t[1]->gameObject());
  EXPECT_TRUE(t[1]->isOn());
  EXPECT_FALSE(t[0]->isOn());
  EXPECT_EQ(rec.seen, std::vector<bool>{false});
  mouse.click(t[1]->gameObject());   // the one that is on stays on
  EXPECT_TRUE(t[1]->isOn());
  group.allowSwitchOff = true;
  mouse.click(t[1]->gameObject());
  EXPECT_FALSE(t[1]->isOn());
  EXPECT_FALSE(group.anyTogglesOn());
}

TEST_F(UiTest, DropdownOpensAListAndChoosesAnItem) {
  GameObject& canvas = makeCanvas();
  GameObject& root = rect(canvas, "Quality", {300, 60}, {0, 200});
  root.addComponent<Image>();
  auto& d = root.addComponent<Dropdown>();
  auto& caption = rect(root, "Caption", {300, 60}).addComponent<Text>();
  d.captionText = &caption;
  d.setOptions({"Low", "Medium", "High"});
  EXPECT_EQ(caption.text(), "Low");
  Recorder<int> rec;
  d.valueChanged.subscribe(rec, &Recorder<int>::on);
  std::vector<int>& values = rec.seen;

  UiDriver mouse;
  mouse.click(root);
  ASSERT_TRUE(d.isExpanded());
  GameObject* list = d.list();
  ASSERT_EQ(list->transform().childCount(), 3);
  layout();
  GameObject& high = list->transform().child(2).gameObject();
  EXPECT_LT(UiDriver::centerOf(high).y, UiDriver::centerOf(root).y);   // the list hangs below
  EXPECT_EQ(mouse.selected(), &list->transform().child(0).gameObject());
  mouse.click(high);
  EXPECT_FALSE(d.isExpanded());
  EXPECT_EQ(d.value(), 2);
  EXPECT_EQ(caption.text(), "High");
  EXPECT_EQ(values, std::vector<int>{2});
  world.step();   // the list goes at the end of the frame
  EXPECT_EQ(mouse.selected(), &root);

  // A click outside closes it unchanged; so does cancel.
  mouse.click(root);
  ASSERT_TRUE(d.isExpanded());
  mouse.clickAt({10, 10});
  EXPECT_FALSE(d.isExpanded());
  mouse.click(root);
  mouse.cancel();
  EXPECT_FALSE(d.isExpanded());
  EXPECT_EQ(values, std::vector<int>{2});
  d.setValue(7, false);
  EXPECT_EQ(d.value(), 2);
  mouse.click(root);   // left open: the world goes with the list still there
  EXPECT_TRUE(d.isExpanded());
}

TEST_F(UiTest, TextFieldTakesTypedTextAsPlainTextWithinItsLimit) {
  GameObject& canvas = makeCanvas();
  GameObject& root = rect(canvas, "Name Field", {400, 60});
  root.addComponent<Image>();
  auto& field = root.addComponent<TextField>();
  auto& shown = rect(root, "Text", {400, 60}).addComponent<Text>();
  auto& hint = rect(root, "Placeholder", {400, 60}).addComponent<Text>();
  field.textComponent = &shown;
  field.placeholder = &hint;
  field.characterLimit = 8;
  Recorder<const std::string&> rec;
  field.onEndEdit.subscribe(rec, &Recorder<const std::string&>::on);
  std::vector<std::string>& ended = rec.seen;
  world.step();
  EXPECT_TRUE(hint.enabled());

  UiDriver mouse;
  mouse.click(root);
  ASSERT_TRUE(field.isFocused());
  EXPECT_TRUE(wantsTextInput());
  EXPECT_FALSE(hint.enabled());
  mouse.type("<b>\xC3\xA9t\xC3\xA9 long");
  EXPECT_EQ(field.text(), "<b>\xC3\xA9t\xC3\xA9 l");   // eight code points
  EXPECT_FALSE(shown.richText);
  EXPECT_EQ(shown.shownText(), "<b>\xC3\xA9t\xC3\xA9 l");
  mouse.key("<Keyboard>/backspace");
  mouse.key("<Keyboard>/backspace");
  mouse.key("<Keyboard>/backspace");
  EXPECT_EQ(field.text(), "<b>\xC3\xA9t");
  mouse.key("<Keyboard>/enter");
  EXPECT_FALSE(field.isFocused());
  EXPECT_FALSE(wantsTextInput());
  EXPECT_EQ(ended, std::vector<std::string>{"<b>\xC3\xA9t"});
  // Escape gives back the text from before the edit.
  mouse.click(root);
  mouse.type("zz");
  mouse.key("<Keyboard>/escape");
  EXPECT_EQ(field.text(), "<b>\xC3\xA9t");
  EXPECT_EQ(ended.size(), 2u);
}

TEST_F(UiTest, ScrollViewScrollsClampedAndADragOverAButtonIsNoClick) {
  GameObject& canvas = makeCanvas();
  GameObject& view = rect(canvas, "Scroll View", {200, 100}, {0, 0}, {0, 0}, {0, 0});
  view.addComponent<Image>();
  view.addComponent<RectMask>();
  auto& scroll = view.addComponent<ScrollRect>();
  scroll.horizontal = false;
  scroll.inertia = false;
  GameObject& content = rect(view, "Content", {200, 300}, {0, 0}, {0, 1}, {0, 1});
  scroll.content = content.getComponent<RectTransform>();
  int clicks = 0;
  Button& b = button(content, "Row", {200, 50}, {0, -25}, clicks);
  b.getComponent<RectTransform>()->anchorMin = b.getComponent<RectTransform>()->anchorMax = vec2(0.5f, 1);
  expectCorners(b.gameObject(), {0, 50}, {200, 100});
  EXPECT_EQ(scroll.normalizedPosition().y, 1.f);   // at the top

  UiDriver mouse;
  mouse.scroll(view, {0, -1});   // the wheel towards the player: the content moves up
  EXPECT_EQ(content.transform().localPosition().y, 30.f);
  mouse.scroll(view, {0, -100});
  EXPECT_EQ(content.transform().localPosition().y, 200.f);   // clamped at the bottom
  EXPECT_EQ(scroll.normalizedPosition().y, 0.f);
  scroll.setNormalizedPosition({0, 1});
  EXPECT_EQ(content.transform().localPosition().y, 0.f);

  // Dragging the list by the button scrolls it and the button does not click.
  mouse.drag(b.gameObject(), {0, 20}, 2);
  EXPECT_EQ(content.transform().localPosition().y, 20.f);
  EXPECT_EQ(clicks, 0);
  mouse.click(b.gameObject());
  EXPECT_EQ(clicks, 1);
  // Scrolled out of the viewport, the button neither draws nor takes hits.
  scroll.setNormalizedPosition({0, 0});
  EXPECT_TRUE(cmdsOf(*b.getComponent<Image>()).empty());
  layout();
  EXPECT_EQ(mouse.clickAt({100, 25}), &view);   // where the row would be, below the view's content
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, KeyboardNavigationMovesTheSelectionAndSubmitClicks) {
  int clicks[3] = {0, 0, 0};
  Button* b[3];
  EventSystem& es = columnOfThree(b, clicks);
  EXPECT_EQ(es.selected(), &b[0]->gameObject());
  EXPECT_EQ(b[0]->currentState(), SelectionState::Selected);

  input::setControl("<Keyboard>/downArrow", 1);
  world.step();
  EXPECT_EQ(es.selected(), &b[1]->gameObject());
  EXPECT_FALSE(b[0]->isSelected());
  // Held: it repeats after the delay, not before.
  world.stepSeconds(0.4f);
  EXPECT_EQ(es.selected(), &b[1]->gameObject());
  world.stepSeconds(0.15f);
  EXPECT_EQ(es.selected(), &b[2]->gameObject());
  input::setControl("<Keyboard>/downArrow", 0);
  world.step();
  // Nothing further down: the selection stays.
  input::setControl("<Keyboard>/downArrow", 1);
  world.step();
  input::setControl("<Keyboard>/downArrow", 0);
  EXPECT_EQ(es.selected(), &b[2]->gameObject());

  input::setControl("<Keyboard>/enter", 1);
  input::setControl("<Keyboard>/enter", 0);
  world.step();
  EXPECT_EQ(clicks[2], 1);
  EXPECT_EQ(clicks[0] + clicks[1], 0);
  // The gamepad stick moves it too; explicit links win over geometry.
  b[2]->navigation.mode = NavigationMode::Explicit;
  b[2]->navigation.selectOnUp = b[0];
  input::setControl2("<Gamepad>/leftStick", {0, 1});
  world.step();
  input::setControl2("<Gamepad>/leftStick", {0, 0});
  world.step();
  EXPECT_EQ(es.selected(), &b[0]->gameObject());
  // A non-interactable control is skipped.
  b[1]->interactable = false;
  UiDriver driver;
  driver.navigate(MoveDirection::Down);
  EXPECT_EQ(es.selected(), &b[2]->gameObject());
}

// What a player does with keys and a mouse: a key tapped and let go within one frame still moves; Tab and
// Shift+Tab go through the controls in drawing order, wrapping; the hovered control is the selected one;
// a hidden control drops the selection, so showing and selecting it again is a real selection.
TEST_F(UiTest, TapsTabsHoverAndHidingKeepOneSelectedControl) {
  int clicks[3] = {0, 0, 0};
  Button* b[3];
  EventSystem& es = columnOfThree(b, clicks);
  auto tap = [&](const char* key) {
    input::setControl(key, 1);
    input::setControl(key, 0);
    world.step();
  };
  tap("<Keyboard>/downArrow");
  EXPECT_EQ(es.selected(), &b[1]->gameObject());

  struct Step {
    bool shift;
    int expect;
  };
  for (const Step& st : {Step{false, 2}, Step{false, 0}, Step{true, 2}, Step{true, 1}}) {
    SCOPED_TRACE(::testing::Message() << (st.shift ? "Shift+Tab" : "Tab") << " to " << st.expect);
    if (st.shift) input::setControl("<Keyboard>/leftShift", 1);
    tap("<Keyboard>/tab");
    input::setControl("<Keyboard>/leftShift", 0);
    world.step();
    EXPECT_EQ(es.selected(), &b[st.expect]->gameObject());
  }

  UiDriver pointer;
  pointer.hover(b[2]->gameObject());
  EXPECT_EQ(es.selected(), &b[2]->gameObject());
  EXPECT_EQ(b[2]->currentState(), SelectionState::Selected);
  EXPECT_EQ(b[1]->currentState(), SelectionState::Normal);
  pointer.moveTo({5, 5});   // off every control: the selection stays for the keys
  EXPECT_EQ(es.selected(), &b[2]->gameObject());
  tap("<Keyboard>/enter");
  EXPECT_EQ(clicks[2], 1);
  world.stepSeconds(0.2f);   // past the pressed flash

  b[2]->gameObject().setActive(false);
  EXPECT_EQ(es.selected(), nullptr);
  b[2]->gameObject().setActive(true);
  es.setSelected(&b[2]->gameObject());
  EXPECT_EQ(b[2]->currentState(), SelectionState::Selected);
}

// ---------------- tweens ----------------

TEST_F(UiTest, UiTweensDriveAlphaFillAndColourWithinRange) {
  GameObject& canvas = makeCanvas();
  GameObject& panel = rect(canvas, "Panel", {100, 100});
  auto& group = panel.addComponent<CanvasGroup>();
  auto& bar = panel.addComponent<Image>();
  auto& label = rect(panel, "Label", {100, 20}).addComponent<Text>();
  group.alpha = 0;
  bar.fillAmount = 1;
  tween::alpha(group, 1, 1.f, linear());
  tween::fill(bar, 0.5f, 0.5f, linear());
  tween::color(label, Color{1, 0, 0, 1}, 1.f, linear());
  tween::color(bar, Color{0, 0, 1, 0.5f}, 1.f, linear());
  EXPECT_EQ(tween::count(panel), 3);
  world.stepSeconds(0.25f);
  EXPECT_NEAR(group.alpha, 0.25f, 0.02f);
  EXPECT_NEAR(bar.fillAmount, 0.75f, 0.02f);
  world.stepSeconds(1.f);
  EXPECT_EQ(group.alpha, 1.f);
  EXPECT_EQ(bar.fillAmount, 0.5f);
  EXPECT_EQ(label.color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(bar.color, (Color{0, 0, 1, 0.5f}));
  // An overshooting ease never leaves [0, 1]; a non-finite target is refused.
  group.alpha = 0.9f;
  TweenOptions back;
  back.ease = Ease::OutBack;
  tween::alpha(group, 1.f, 1.f, back);
  float highest = 0;
  for (int i = 0; i < 60; ++i) {
    world.step();
    highest = std::max(highest, group.alpha);
  }
  EXPECT_LE(highest, 1.f);
  EXPECT_FALSE(tween::fill(bar, std::nanf(""), 1.f).alive());
}

// ---------------- data ----------------

TEST_F(UiTest, SceneFilesNameTheUiComponents) {
  LoadReport report("ui_scene.json");
  Scene* scene = scenes::loadFromJson(nlohmann::json::parse(R"({"format": 1, "name": "Menu", "objects": [
      {"id": "es", "name": "EventSystem", "components": [{"type": "eng.EventSystem", "fields": {"firstSelected": {"object": "play"}}}]},
      {"id": "canvas", "name": "Canvas", "components": [
        {"type": "eng.RectTransform"},
        {"type": "eng.Canvas", "fields": {"referenceResolution": [1280, 720], "matchWidthOrHeight": 1, "sortOrder": 2}}],
       "children": [
        {"id": "list", "name": "List", "components": [
          {"type": "eng.RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [-20, -20]}},
          {"type": "eng.VerticalLayout", "fields": {"spacing": 4, "padding": {"top": 8}, "childAlignment": "UpperCenter"}},
          {"type": "eng.CanvasGroup", "fields": {"alpha": 0.5}}],
         "children": [
          {"id": "play", "name": "Play", "components": [
            {"type": "eng.RectTransform", "fields": {"sizeDelta": [200, 40]}},
            {"type": "eng.Image", "fields": {"color": "#336699", "type": "Filled", "fillMethod": "Radial360", "fillAmount": 0.5}},
            {"type": "eng.Button", "fields": {"navigation": {"mode": "Vertical"}, "colors": {"fadeDuration": 0}}}]},
          {"id": "name", "name": "Name", "components": [
            {"type": "eng.RectTransform"},
            {"type": "eng.Text", "fields": {"text": "Player", "richText": false, "alignment": "MiddleRight", "overflow": "Ellipsis"}}]},
          {"id": "volume", "name": "Volume", "components": [
            {"type": "eng.RectTransform"},
            {"type": "eng.Slider", "fields": {"minValue": 0, "maxValue": 10, "value": 7, "wholeNumbers": true}}]}]}]}]})"),
                                      "Menu", report);
  ASSERT_NE(scene, nullptr);
  EXPECT_TRUE(report.problems().empty()) << report.problems().front().line();
  GameObject* play = findObject("Play");
  auto* img = play->getComponent<Image>();
  EXPECT_EQ(img->type, ImageType::Filled);
  EXPECT_EQ(img->fillMethod, FillMethod::Radial360);
  EXPECT_NEAR(img->color.b, 0x99 / 255.f, 1e-6f);
  EXPECT_EQ(play->getComponent<Button>()->navigation.mode, NavigationMode::Vertical);
  EXPECT_EQ(play->getComponent<RectTransform>()->size, vec2(200, 40));
  auto* text = findObject("Name")->getComponent<Text>();
  EXPECT_EQ(text->text(), "Player");
  EXPECT_FALSE(text->richText);
  EXPECT_EQ(text->alignment, TextAnchor::MiddleRight);
  EXPECT_EQ(findObject("Volume")->getComponent<Slider>()->value(), 7.f);
  EXPECT_EQ(findObject("List")->getComponent<VerticalLayout>()->padding.top, 8.f);
  EXPECT_EQ(findObject("Canvas")->getComponent<Canvas>()->sortOrder, 2);
  world.step();
  EXPECT_EQ(EventSystem::current()->selected(), play);
  // Placed by the layout: centred at the top of the list, under the padding.
  const auto c = play->getComponent<RectTransform>()->worldCorners();
  EXPECT_NEAR((c[0].x + c[2].x) * 0.5f, 960, 1e-3f);
  EXPECT_NEAR(c[2].y, 1080 - 10 * 1.5f - 8 * 1.5f, 1e-3f);   // canvas scale 1.5 (1080 / 720)
}

// ---------------- pictures ----------------

class UiPictureTest : public UiTest {
 protected:
  void SetUp() override {
    installRender(world.engine());
    if (!renderer::enablePictures({64, 64})) GTEST_SKIP() << "no GLES 3 context on this machine";
    setScreenSize({0, 0});   // follow the frame
  }
  void TearDown() override { shutdownRender(); }
};

TEST_F(UiPictureTest, CanvasDrawsOverTheFrame) {
  GameObject& canvas = makeCanvas();
  canvas.getComponent<Canvas>()->scaleMode = CanvasScaleMode::ConstantPixelSize;
  auto& back = rect(canvas, "Back", {64, 64}, {0, 0}, {0, 0}, {0, 0}).addComponent<Image>();
  back.color = {0, 0, 0, 1};   // no camera clears the frame here
  auto& left = rect(canvas, "Left", {32, 64}, {0, 0}, {0, 0}, {0, 0}).addComponent<Image>();
  left.color = {1, 0, 0, 1};
  auto& right = rect(canvas, "Right", {32, 64}, {32, 0}, {0, 0}, {0, 0}).addComponent<Image>();
  right.color = {0, 0, 1, 0.5f};
  auto& text = rect(canvas, "Text", {64, 64}).addComponent<Text>();
  text.fontSize = 40;
  text.alignment = TextAnchor::MiddleCenter;
  text.setText("\xE2\x96\x88");   // a full block: its middle is solid
  text.color = {0, 1, 0, 1};
  world.step();
  std::vector<std::uint8_t> px;
  ASSERT_TRUE(renderer::readFrame({0, 0, 64, 64}, px));
  auto at = [&](int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * 64 + static_cast<std::size_t>(x)) * 4;
    return std::array<int, 3>{px[i], px[i + 1], px[i + 2]};
  };
  EXPECT_EQ(at(2, 2), (std::array<int, 3>{255, 0, 0}));
  EXPECT_NEAR(at(61, 2)[2], 128, 3);   // half-blue over black
  EXPECT_LT(at(61, 2)[0], 3);
  EXPECT_GT(at(32, 32)[1], 200);  // the glyph's middle
}

}  // namespace
