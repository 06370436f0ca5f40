// The UI's per-frame CPU cost on a HUD-sized tree (about 200 widgets, rich-text labels with inline
// sprites): the layout pass alone, the draw list (layout included), the draw list while the counters'
// texts change every frame, and a whole headless frame with the UI installed.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/text.hpp"
#include "engine/testing/test_world.hpp"
#include "engine/ui/ui.hpp"

namespace {

using namespace eng;
using namespace eng::ui;

// Widgets keep raw pointers to the sprites and the glyph set held here, so a Hud must stay at one
// address while its tree is being laid out or drawn.
struct Hud {
  UiTexture icons;
  std::unique_ptr<Sprite> key, pad;
  SpriteSet glyphs;
  // The five labels that the changing-counters benchmark rewrites on every iteration. The "FULL
  // AUTO" label is left out and keeps its text.
  std::vector<Text*> counters;
  // Goes up once per image, label and button, not for bare containers such as bars and rows. A
  // full build ends at 198: 8 in the bars, 7 loose labels, 24 icons, 24 in the touch column and
  // 135 in the board.
  int widgets = 0;

  // Both anchors collapse to one point before the position is set, because the position is an
  // offset from that point. Anchor {1, 0} with {-160, 60} therefore needs the negative x to move
  // inward from the right edge.
  GameObject& node(GameObject& parent, const char* name, vec2 size, vec2 pos, vec2 anchor) {
    GameObject& g = createRect(name, &parent.transform(), size);
    auto* rt = g.getComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->setAnchoredPosition(pos);
    return g;
  }
  // Starts every image with the same sprite and returns it by reference, so callers set the type,
  // fill or colour afterwards.
  Image& image(GameObject& parent, vec2 size, vec2 pos, vec2 anchor) {
    ++widgets;
    auto& img = node(parent, "Image", size, pos, anchor).addComponent<Image>();
    img.sprite = key.get();
    return img;
  }
  // The glyph set is assigned before the text, and its entries give the names that sprite tags
  // inside the string refer to.
  Text& text(GameObject& parent, vec2 size, vec2 pos, vec2 anchor, std::string s) {
    ++widgets;
    auto& t = node(parent, "Text", size, pos, anchor).addComponent<Text>();
    t.spriteSet = &glyphs;
    t.fontSize = 28;
    t.setText(std::move(s));
    return t;
  }

  // The order matters: the sprites are cut from the icon texture, and the glyph set then takes
  // their raw pointers, so all of these have to exist before the first widget is made.
  void build() {
    icons.width = icons.height = 64;
    // Four bytes per pixel, 16,384 in all, every one 255: an opaque white texture.
    icons.pixels.assign(64 * 64 * 4, 255);
    key = Sprite::fromTexture(&icons, {0, 0, 32, 32});
    // Gives the sliced bar frames their fixed edges: 4 on each side of a 32-wide sprite leaves a
    // 24-wide middle to stretch.
    key->border = {4, 4, 4, 4};
    pad = Sprite::fromTexture(&icons, {32, 0, 32, 32});
    glyphs.add("e", key.get());
    // The name itself contains angle brackets. The touch buttons use it inside a quoted attribute,
    // so their labels also exercise that case in the tag parser.
    glyphs.add("<Gamepad>/buttonWest", pad.get());

    GameObject& canvas = createObject("HUD");
    canvas.addComponent<RectTransform>();
    canvas.addComponent<Canvas>();
    // Stat bars: frame, trailing fill, main fill, label.
    for (int i = 0; i < 2; ++i) {
      GameObject& bar = node(canvas, "Bar", {400, 30}, {220, 40.f + 40.f * static_cast<float>(i)}, {0, 0});
      image(bar, {400, 30}, {0, 0}, {0.5f, 0.5f}).type = ImageType::Sliced;
      for (int k = 0; k < 2; ++k) {
        Image& f = image(bar, {396, 26}, {0, 0}, {0.5f, 0.5f});
        f.type = ImageType::Filled;
        // The trailing fill (k = 0) gets 0.7 and the main fill (k = 1) gets 0.6, so the two differ
        // by a tenth of the bar.
        f.fillAmount = 0.7f - 0.1f * static_cast<float>(k);
      }
      text(bar, {400, 30}, {0, 0}, {0.5f, 0.5f}, i ? "<b>STAMINA</b>" : "<color=#FF4040>HEALTH</color>");
    }
    // Points, ammunition, fire mode, round counters.
    counters.push_back(&text(canvas, {300, 60}, {-160, 60}, {1, 0}, "$1250"));
    counters.push_back(&text(canvas, {300, 60}, {-160, 120}, {1, 0}, "30 / 120"));
    text(canvas, {300, 40}, {-160, 170}, {1, 0}, "<size=20>FULL AUTO</size>");
    counters.push_back(&text(canvas, {200, 120}, {120, -80}, {0, 1}, "12"));
    counters.push_back(&text(canvas, {400, 40}, {220, -160}, {0, 1}, "24 Zombies alive"));
    counters.push_back(&text(canvas, {400, 40}, {220, -200}, {0, 1}, "8 Zombies left"));
    // The interaction prompt with an inline glyph.
    text(canvas, {900, 60}, {0, -200}, {0.5f, 0.5f}, "Press <sprite name=\"e\"/> to buy <color=yellow>Speed Cola</color> [3000]");
    // Perk, power-up and throwable rows, laid out.
    const char* rows[] = {"Perks", "Powerups", "Throwables"};
    for (int r = 0; r < 3; ++r) {
      GameObject& row = node(canvas, rows[r], {600, 64}, {320, 120.f + 70.f * static_cast<float>(r)}, {0, 0});
      auto& h = row.addComponent<HorizontalLayout>();
      h.spacing = 4;
      h.controlChildWidth = h.controlChildHeight = true;
      // Eight 64-wide icons and seven gaps of 4 take 540 of the row's 600 units; with expansion
      // off, the spare 60 is not shared out among the icons.
      h.expandChildWidth = false;
      for (int k = 0; k < 8; ++k) {
        Image& icon = image(row, {64, 64}, {0, 0}, {0, 0});
        icon.gameObject().addComponent<LayoutElement>().preferredWidth = 64;
      }
    }
    // Touch controls: buttons with labels, in a vertical column.
    GameObject& column = node(canvas, "Touch", {220, 900}, {-130, 0}, {1, 0.5f});
    auto& v = column.addComponent<VerticalLayout>();
    v.spacing = 6;
    v.controlChildWidth = v.controlChildHeight = true;
    for (int k = 0; k < 12; ++k) {
      GameObject& b = node(column, "Button", {200, 60}, {0, 0}, {0.5f, 0.5f});
      // This button gets its Image directly instead of through image(), so it is counted by hand.
      // Its label is counted in text().
      ++widgets;
      b.addComponent<Image>();
      b.addComponent<Button>();
      text(b, {200, 60}, {0, 0}, {0.5f, 0.5f}, "<sprite name=\"<Gamepad>/buttonWest\"/> Reload");
    }
    // A leaderboard-like list of plain-text rows to reach the size of a full screen of UI.
    GameObject& board = node(canvas, "Board", {700, 800}, {0, 0}, {0.5f, 0.5f});
    board.addComponent<RectMask>();
    auto& list = board.addComponent<VerticalLayout>();
    list.controlChildWidth = list.controlChildHeight = true;
    list.expandChildHeight = false;
    // 45 rows that each prefer a height of 40 ask for 1800 units in a board 800 tall, so the
    // layout and the mask work on a list that is longer than its frame.
    for (int k = 0; k < 45; ++k) {
      GameObject& row = node(board, "Row", {700, 40}, {0, 0}, {0.5f, 0.5f});
      row.addComponent<LayoutElement>().preferredHeight = 40;
      image(row, {700, 40}, {0, 0}, {0.5f, 0.5f}).color = {0, 0, 0, 0.4f};
      Text& name = text(row, {400, 40}, {-120, 0}, {0.5f, 0.5f}, escapeRichText("<b>Player " + std::to_string(k) + "</b>"));
      name.richText = k % 2 == 0;   // both ways of showing outside text
      text(row, {100, 40}, {250, 0}, {0.5f, 0.5f}, std::to_string(100 - k));
    }
  }
};

// Shared setup for the benchmarks below, built once per benchmark function and outside the timed
// loop.
class UiBench {
 public:
  // The UI is installed and the screen size set before the tree is built. The draw list made here
  // is thrown away; it only keeps first-use work out of the measurements.
  UiBench() {
    installUi(world.engine());
    setScreenSize({1920, 1080});
    hud.build();
    std::vector<UiDrawCmd> warm;
    buildDrawList(warm);   // bakes the glyphs once
  }
  // Runs before the members are destroyed, so the UI shuts down while the world and the HUD still
  // exist.
  ~UiBench() { shutdownUi(); }
  // Declared before the HUD so that it is constructed first and destroyed last.
  eng::testing::TestWorld world;
  Hud hud;
};

// Nothing in the tree changes between iterations, so this is the cost of laying out a steady HUD.
void UiLayoutHud(benchmark::State& state) {
  UiBench b;
  for (auto _ : state) layout();
  state.counters["widgets"] = b.hud.widgets;
}
BENCHMARK(UiLayoutHud)->Unit(benchmark::kMicrosecond);

void UiDrawListHud(benchmark::State& state) {
  UiBench b;
  // Kept outside the loop so that its storage can carry over from one iteration to the next.
  std::vector<UiDrawCmd> cmds;
  for (auto _ : state) {
    buildDrawList(cmds);
    benchmark::DoNotOptimize(cmds.data());
  }
  state.counters["widgets"] = b.hud.widgets;
  // Taken from the list left by the last iteration.
  state.counters["quads"] = static_cast<double>(cmds.size());
}
BENCHMARK(UiDrawListHud)->Unit(benchmark::kMicrosecond);

void UiDrawListHudWithChangingCounters(benchmark::State& state) {
  UiBench b;
  std::vector<UiDrawCmd> cmds;
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    // The number grows with each iteration ("$1001", then "$1002"), so no label is handed the text
    // it already shows.
    for (Text* t : b.hud.counters) t->setText("$" + std::to_string(1000 + frame));
    buildDrawList(cmds);
    benchmark::DoNotOptimize(cmds.data());
  }
}
BENCHMARK(UiDrawListHudWithChangingCounters)->Unit(benchmark::kMicrosecond);

void UiHeadlessFrameHud(benchmark::State& state) {
  UiBench b;
  createObject("EventSystem").addComponent<EventSystem>();
  // One untimed frame after the event system is added, so its first step is not measured.
  b.world.step();
  for (auto _ : state) b.world.step();
}
BENCHMARK(UiHeadlessFrameHud)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
