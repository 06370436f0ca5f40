/*
 * Runs the UI service: it lays out canvases, feeds input to them, draws them and registers the UI
 * types. Input actions and the inject functions put pointer events in one queue, which the input
 * phase dispatches after a layout pass and before navigation. The layout pass walks the live root
 * canvases and rebuilds a flat list of draw nodes in paint order; drawing reads that list forwards
 * and hit tests read it backwards. These steps share one State, made by installUi and dropped by
 * shutdownUi, and functions that need it do nothing or return a default while there is none.
 */
#include "engine/ui/ui.hpp"

#include <algorithm>
#include <filesystem>

#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/input/action.hpp"
#include "engine/input/input.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/gl_ui_drawer.hpp"
#include "engine/ui/internal/layout_pass.hpp"
#include "engine/ui/internal/ui_state.hpp"

namespace eng::ui {

namespace detail {

namespace {
std::unique_ptr<State> g_state;
// Grows on each install and shutdown, so callbacks registered for an earlier State can tell that
// it is gone.
std::uint64_t g_generation = 0;
}  // namespace

State* state() { return g_state.get(); }

// Walks from the object up to the root. The first live group that is not interactable blocks the
// object; a live interactable group with ignoreParentGroups ends the walk, so groups above it no
// longer count. Without any group the answer is true.
bool isInteractableUnder(const GameObject& g) {
  for (const Transform* t = &g.transform(); t; t = t->parent()) {
    const CanvasGroup* cg = t->gameObject().getComponent<CanvasGroup>();
    if (!cg || !cg->isLive()) continue;
    if (!cg->interactable) return false;
    if (cg->ignoreParentGroups) return true;
  }
  return true;
}

void setFocusedField(TextField* f) {
  if (State* s = state()) s->focusedField = Ref<TextField>(f);
}

// The stored handle alone is not enough: a field that is no longer live or has ended its edit
// counts as no focus, so keys and text are not sent to it.
TextField* focusedField() {
  State* s = state();
  TextField* f = s ? s->focusedField.get() : nullptr;
  return f && f->isLive() && f->isFocused() ? f : nullptr;
}

void queueEvent(State& s, PendingEvent e) {
  // A NaN would slip through the clip test in raycastIn, where every comparison with it is false,
  // so such events are stopped before they enter the queue.
  if (!isFinite(e.pos) || !isFinite(e.scroll)) {
    log::warning("UI: a pointer event with a non-finite position was dropped");
    return;
  }
  s.queue.push_back(e);
}

// ---------------- the layout pass ----------------

namespace {

// State inherited down the hierarchy. visit takes it by value, so what a group or mask changes
// reaches its own subtree and not its siblings.
struct Ctx {
  float alpha = 1;
  bool blocks = true;
  bool clipped = false;
  vec4 clip{0.f};
  int canvas = 0;
};

// Screen-space box around the frame as (min x, min y, max x, max y). All four corners are
// transformed because under a rotation the extremes need not come from min and max. The result is
// axis aligned, so a rotated mask clips to its enclosing box.
vec4 boundsOf(const Frame& f) {
  const vec2 a = f.rect.min, b = f.rect.max();
  const vec2 c[4] = {f.toScreen.apply(a), f.toScreen.apply({a.x, b.y}), f.toScreen.apply(b), f.toScreen.apply({b.x, a.y})};
  vec2 lo = c[0], hi = c[0];
  for (const vec2& p : c) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {lo.x, lo.y, hi.x, hi.y};
}

// Handles one object and then its children, depth first, so parents paint before children and
// earlier siblings before later ones. The order inside matters: fitter, frame, group and mask, own
// graphics, layout group, children. A null parent marks the canvas root, whose frame comes from
// the screen size.
void visit(State& s, GameObject& g, const Frame* parent, Ctx ctx, const Canvas* root, ivec2 screen) {
  if (!g.activeInHierarchy()) return;
  Parts parts;
  partsOf(g, parts);
  RectTransform* rt = parts.rect;
  CanvasGroup* group = parts.group && parts.group->isLive() ? parts.group : nullptr;
  RectMask* mask = parts.mask && parts.mask->isLive() ? parts.mask : nullptr;
  LayoutGroup* lg = parts.layout && parts.layout->isLive() ? parts.layout : nullptr;
  ContentSizeFitter* fitter = parts.fitter && parts.fitter->isLive() ? parts.fitter : nullptr;
  Frame f;
  if (!parent) {
    f = rootFrame(*root, screen);
  } else {
    // Runs before childFrame, so the frame is computed from the rect as the fitter leaves it.
    if (fitter && rt) applyFitter(*fitter, *rt, parent->rect);
    f = childFrame(*parent, rt, g.transform());
  }
  if (group) {
    // Nested alphas multiply: 0.5 inside 0.5 gives 0.25. With ignoreParentGroups the inner group
    // starts afresh and gives 0.5, and its blocksRaycasts likewise replaces the inherited value.
    const float a = clamp01(group->alpha);
    if (group->ignoreParentGroups) {
      ctx.alpha = a;
      ctx.blocks = group->blocksRaycasts;
    } else {
      ctx.alpha *= a;
      ctx.blocks = ctx.blocks && group->blocksRaycasts;
    }
  }
  // Applied before the object's own graphics are recorded, so a mask clips those as well as its
  // children. Nested masks intersect: x from 0 to 100 and x from 60 to 150 leave 60 to 100. Masks
  // that do not overlap leave a box with min above max, which no point passes in the hit test.
  if (mask) {
    const vec4 b = boundsOf(f);
    if (ctx.clipped) {
      ctx.clip = {std::max(ctx.clip.x, b.x), std::max(ctx.clip.y, b.y), std::min(ctx.clip.z, b.z), std::min(ctx.clip.w, b.w)};
    } else {
      ctx.clip = b;
      ctx.clipped = true;
    }
  }
  for (int i = 0; i < parts.graphicCount; ++i) {
    const Graphic* graphic = parts.graphics[i];
    if (!graphic->isLive()) continue;
    DrawNode n;
    n.graphic = graphic;
    // The node outlives this pass, and the graphic may be destroyed before a later hit test. Hit
    // tests therefore go through this handle, while the plain pointer serves drawing right after a
    // pass.
    n.ref = Ref<Graphic>(const_cast<Graphic*>(graphic));
    n.frame = f;
    n.alpha = ctx.alpha;
    n.clipped = ctx.clipped;
    n.clip = ctx.clip;
    n.canvas = ctx.canvas;
    n.raycast = graphic->raycastTarget && ctx.blocks;
    // Stores the index the node is about to get, so this has to come before the push_back.
    if (n.raycast) s.raycastOrder.push_back(s.nodes.size());
    s.nodes.push_back(std::move(n));
  }
  // Needs this object's finished rect, and must run before the children are visited, because their
  // frames are computed in that visit.
  if (lg) runLayoutGroup(*lg, f.rect);
  for (Transform* child : g.transform().children()) visit(s, child->gameObject(), &f, ctx, root, screen);
}

}  // namespace

// Rebuilds every node from scratch. Only live root canvases start a walk; whatever hangs below
// them is reached by visit. The dirty flag is cleared first, so a change that marks the layout
// dirty during the pass still causes another one later.
void layoutPass(State& s) {
  s.nodes.clear();
  s.raycastOrder.clear();
  s.layoutDirty = false;
  const ivec2 screen = screenSize();
  std::vector<Canvas*> roots;
  for (Canvas* c : s.canvases)
    if (c->isLive() && c->isRootCanvas()) roots.push_back(c);
  // Lower sortOrder paints first and is hit last; equal orders fall back to the component
  // sequence.
  std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortOrder != b->sortOrder ? a->sortOrder < b->sortOrder : a->sequence() < b->sequence();
  });
  for (std::size_t i = 0; i < roots.size(); ++i) {
    Ctx ctx;
    ctx.canvas = static_cast<int>(i);
    visit(s, roots[i]->gameObject(), nullptr, ctx, roots[i], screen);
  }
}

// Returns the object of the topmost graphic under p, or null. It walks the raycast targets from
// last painted to first and stops at the first hit. Liveness and raycastTarget are checked again
// because both can change after the pass without marking it dirty.
GameObject* raycastIn(State& s, vec2 p) {
  if (s.layoutDirty) layoutPass(s);
  for (std::size_t k = s.raycastOrder.size(); k-- > 0;) {
    const DrawNode& n = s.nodes[s.raycastOrder[k]];
    Graphic* g = n.ref.get();
    if (!g || !g->isLive() || !g->raycastTarget) continue;
    if (n.clipped && (p.x < n.clip.x || p.y < n.clip.y || p.x > n.clip.z || p.y > n.clip.w)) continue;
    // The point is taken into the frame's own space, so rotated and scaled rects are tested
    // exactly. A transform without an inverse cannot be hit.
    auto inv = n.frame.toScreen.inverse();
    if (inv && n.frame.rect.contains(inv->apply(p))) return &g->gameObject();
  }
  return nullptr;
}

// ---------------- actions ----------------

namespace {

bool hasTouchscreen() {
  for (const DeviceInfo& d : input::devices())
    if (d.cls == DeviceClass::Touchscreen) return true;
  return false;
}

vec2 g_mouse{0.f};
vec2 g_touch[10];

void onPoint(const ActionContext& c) {
  State* s = state();
  if (!s) return;
  // Click and scroll events take their position from here, since their own action value is not a
  // position.
  g_mouse = c.value;
  queueEvent(*s, {PendingEvent::Kind::Move, kMousePointer, c.value, vec2(0.f)});
}
void onClickDown(const ActionContext&) {
  if (State* s = state()) queueEvent(*s, {PendingEvent::Kind::Down, kMousePointer, g_mouse, vec2(0.f)});
}
void onClickUp(const ActionContext&) {
  if (State* s = state()) queueEvent(*s, {PendingEvent::Kind::Up, kMousePointer, g_mouse, vec2(0.f)});
}
void onScrollWheel(const ActionContext& c) {
  if (State* s = state()) queueEvent(*s, {PendingEvent::Kind::Scroll, kMousePointer, g_mouse, c.value});
}
// Reads the finger slot from the sixth character of the action name: "Touch3Press" gives 3. The
// single digit keeps the result within the ten entries of g_touch; other names, or a missing
// action, give -1, and the callers drop the event.
int touchSlot(const ActionContext& c) {
  if (c.action) {
    const std::string& n = c.action->name();   // "Touch3Position"
    if (n.size() > 5 && n.compare(0, 5, "Touch") == 0 && n[5] >= '0' && n[5] <= '9') return n[5] - '0';
  }
  return -1;
}
void onTouchPosition(const ActionContext& c) {
  const int i = touchSlot(c);
  State* s = state();
  if (i < 0 || !s) return;
  // Remembered even without a touchscreen; only the queueing depends on one. A later press or
  // release uses this position.
  g_touch[i] = c.value;
  if (hasTouchscreen()) queueEvent(*s, {PendingEvent::Kind::Move, i, c.value, vec2(0.f)});
}
void onTouchDown(const ActionContext& c) {
  const int i = touchSlot(c);
  State* s = state();
  if (i >= 0 && s && hasTouchscreen()) queueEvent(*s, {PendingEvent::Kind::Down, i, g_touch[i], vec2(0.f)});
}
void onTouchUp(const ActionContext& c) {
  const int i = touchSlot(c);
  State* s = state();
  if (i >= 0 && s && hasTouchscreen()) queueEvent(*s, {PendingEvent::Kind::Up, i, g_touch[i], vec2(0.f)});
}

// A key tapped within one frame is back at rest when navigation reads the action: keep its direction.
void onNavigate(const ActionContext& c) {
  State* s = state();
  const MoveDirection d = directionOf(c.value);
  if (s && d != MoveDirection::None) s->tappedMove = d;
}

// An action that already exists, for instance from the file, is returned with its bindings
// untouched. The kind and paths are used only when the action has to be created.
InputAction& ensureAction(InputActionMap& map, const char* name, ActionKind kind, std::initializer_list<const char*> paths) {
  if (InputAction* a = map.find(name)) return *a;
  InputAction& a = map.addAction(name, kind);
  for (const char* p : paths) a.addBinding(p);
  return a;
}

// Takes the actions from the file when there is one and fills gaps with defaults, so the handlers
// below always have an action to subscribe to. Everything is subscribed before the asset is
// enabled at the end.
void loadActions(State& s) {
  const auto file = assets().root() / "input/ui_actions.json";
  LoadReport report(file.string());
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) {
    s.actions = InputActionAsset::fromFile(file, report);
    report.flushToLog();
  }
  if (!s.actions) s.actions = std::make_unique<InputActionAsset>();
  InputActionMap* ui = s.actions->findMap("UI");
  if (!ui) {
    // With no UI map, Navigate is created here because it needs a composite for the arrow keys,
    // which ensureAction cannot add. The ensureAction call below then finds it and keeps these
    // bindings.
    ui = &s.actions->addMap("UI");
    InputAction& nav = ui->addAction("Navigate", ActionKind::Vector2);
    nav.addCompositeBinding("<Keyboard>/upArrow", "<Keyboard>/downArrow", "<Keyboard>/leftArrow", "<Keyboard>/rightArrow");
    nav.addBinding("<Gamepad>/leftStick");
    nav.addBinding("<Gamepad>/dpad");
  }
  s.navigateAction = &ensureAction(*ui, "Navigate", ActionKind::Vector2, {"<Gamepad>/leftStick"});
  s.submitAction = &ensureAction(*ui, "Submit", ActionKind::Button, {"<Keyboard>/enter", "<Gamepad>/buttonSouth"});
  s.cancelAction = &ensureAction(*ui, "Cancel", ActionKind::Button, {"<Keyboard>/escape", "<Gamepad>/buttonEast"});
  s.nextAction = &ensureAction(*ui, "Next", ActionKind::Button, {"<Keyboard>/tab"});
  s.navigateAction->performed.subscribe(&onNavigate);
  InputAction& point = ensureAction(*ui, "Point", ActionKind::Vector2, {"<Mouse>/position"});
  InputAction& click = ensureAction(*ui, "Click", ActionKind::Button, {"<Mouse>/leftButton"});
  InputAction& wheel = ensureAction(*ui, "ScrollWheel", ActionKind::Vector2, {"<Mouse>/scroll"});
  point.performed.subscribe(&onPoint);
  point.canceled.subscribe(&onPoint);
  click.performed.subscribe(&onClickDown);
  click.canceled.subscribe(&onClickUp);
  wheel.performed.subscribe(&onScrollWheel);
  // Touches: one press and one position action per finger slot.
  InputActionMap& touch = s.actions->findMap("UITouch") ? *s.actions->findMap("UITouch") : s.actions->addMap("UITouch");
  for (int i = 0; i < 10; ++i) {
    const std::string base = eng::format("<Touchscreen>/touch{0}/", i);
    InputAction* press = touch.find(eng::format("Touch{0}Press", i));
    if (!press) {
      press = &touch.addAction(eng::format("Touch{0}Press", i), ActionKind::Button);
      press->addBinding(base + "press");
    }
    InputAction* pos = touch.find(eng::format("Touch{0}Position", i));
    if (!pos) {
      pos = &touch.addAction(eng::format("Touch{0}Position", i), ActionKind::Vector2);
      pos->addBinding(base + "position");
    }
    press->performed.subscribe(&onTouchDown);
    press->canceled.subscribe(&onTouchUp);
    pos->performed.subscribe(&onTouchPosition);
  }
  s.actions->enable();
}

void onAnyButton(const ControlInfo& info) {
  if (TextField* f = focusedField()) f->key(info.path);
}

// Layout comes first so that pointers are tested against this frame's positions. Navigation
// follows the pointers and so sees any selection they changed.
void inputPhase(State& s) {
  layoutPass(s);
  dispatchPointers(s);
  handleNavigation(s);
}

void drawOverlay(ivec2 frame) {
  // Static so that the buffer keeps its capacity between frames; buildDrawList empties it each
  // time.
  static std::vector<UiDrawCmd> cmds;
  buildDrawList(cmds);
  if (!cmds.empty()) glDrawUi(cmds, screenSize(), frame);
}

}  // namespace

}  // namespace detail

// ---------------- public ----------------

void layout() {
  if (detail::State* s = detail::state()) detail::layoutPass(*s);
}

// Always runs a full layout pass, dirty or not, so the commands match the present state of the
// objects. Nodes are emitted in paint order, and those with zero alpha are skipped although they
// can still be hit by a raycast.
void buildDrawList(std::vector<UiDrawCmd>& out) {
  out.clear();
  detail::State* s = detail::state();
  if (!s) return;
  detail::layoutPass(*s);
  for (const detail::DrawNode& n : s->nodes) {
    if (!(n.alpha > 0.f)) continue;
    detail::DrawContext ctx;
    ctx.out = &out;
    ctx.node = &n;
    n.graphic->emit(ctx);
  }
}

// Negative sizes become 0, and the override counts only when both sides are above 0. Passing (0,
// 0), or even (800, 0), thus returns to the renderer's size.
void setScreenSize(ivec2 px) {
  if (detail::State* s = detail::state()) {
    s->screenOverride = glm::max(px, ivec2(0));
    s->layoutDirty = true;
  }
}

ivec2 screenSize() {
  detail::State* s = detail::state();
  if (s && s->screenOverride.x > 0 && s->screenOverride.y > 0) return s->screenOverride;
  // At least 1 by 1, so layout never gets an empty screen.
  return glm::max(renderer::screenSize(), ivec2(1));
}

GameObject* raycast(vec2 screen) {
  detail::State* s = detail::state();
  return s ? detail::raycastIn(*s, screen) : nullptr;
}

// Same tests as raycastIn but without stopping at the first hit, so the list runs from topmost to
// bottom. An object with two hit graphics appears twice.
void raycastAll(vec2 p, std::vector<GameObject*>& out) {
  out.clear();
  detail::State* s = detail::state();
  if (!s) return;
  if (s->layoutDirty) detail::layoutPass(*s);
  for (std::size_t k = s->raycastOrder.size(); k-- > 0;) {
    const detail::DrawNode& n = s->nodes[s->raycastOrder[k]];
    Graphic* g = n.ref.get();
    if (!g || !g->isLive() || !g->raycastTarget) continue;
    if (n.clipped && (p.x < n.clip.x || p.y < n.clip.y || p.x > n.clip.z || p.y > n.clip.w)) continue;
    auto inv = n.frame.toScreen.inverse();
    if (inv && n.frame.rect.contains(inv->apply(p))) out.push_back(&g->gameObject());
  }
}

// Only queues the event; handlers run at the next input phase or processEvents call. A phase other
// than Move, Down or Up is queued as Cancel.
void injectPointer(int id, PointerPhase phase, vec2 pos) {
  detail::State* s = detail::state();
  if (!s) return;
  using K = detail::PendingEvent::Kind;
  const K kind = phase == PointerPhase::Move ? K::Move : phase == PointerPhase::Down ? K::Down : phase == PointerPhase::Up ? K::Up : K::Cancel;
  detail::queueEvent(*s, {kind, id, pos, vec2(0.f)});
}

void injectScroll(int id, vec2 pos, vec2 notches) {
  if (detail::State* s = detail::state()) detail::queueEvent(*s, {detail::PendingEvent::Kind::Scroll, id, pos, notches});
}

void injectText(std::string_view utf8) {
  if (TextField* f = detail::focusedField()) f->typeText(utf8);
}

bool wantsTextInput() { return detail::focusedField() != nullptr; }

// Dispatches queued pointer events at once, on a fresh layout. Unlike the input phase it does not
// handle navigation.
void processEvents() {
  detail::State* s = detail::state();
  if (!s) return;
  detail::layoutPass(*s);
  detail::dispatchPointers(*s);
}

void navigate(MoveDirection dir) {
  if (detail::State* s = detail::state()) {
    if (s->layoutDirty) detail::layoutPass(*s);
    detail::moveSelection(*s, dir);
  }
}

void submit() {
  EventSystem* es = EventSystem::current();
  if (!es) return;
  UiEvent e{es};
  detail::execute<ISubmit>(es->selected(), "onSubmit", [&](ISubmit& h) { h.onSubmit(e); });
  // Handlers may have changed what is shown, so the next hit test lays out again. The state is
  // looked up after the call because a handler could have shut the service down.
  if (detail::State* s = detail::state()) s->layoutDirty = true;
}

void cancel() {
  EventSystem* es = EventSystem::current();
  if (!es) return;
  UiEvent e{es};
  detail::execute<ICancel>(es->selected(), "onCancel", [&](ICancel& h) { h.onCancel(e); });
  if (detail::State* s = detail::state()) s->layoutDirty = true;
}

// Reuses the current event system and creates an object for one only when there is none.
EventSystem& ensureEventSystem() {
  if (EventSystem* es = EventSystem::current()) return *es;
  GameObject& g = createObject("EventSystem");
  return g.addComponent<EventSystem>();
}

}  // namespace eng::ui

namespace eng {

using namespace eng::ui;

void registerUi(Registry& reg) {
  reg.enumType<CanvasScaleMode>({{"ConstantPixelSize", CanvasScaleMode::ConstantPixelSize},
                                 {"ScaleWithScreenSize", CanvasScaleMode::ScaleWithScreenSize}});
  reg.enumType<ImageType>({{"Simple", ImageType::Simple}, {"Sliced", ImageType::Sliced}, {"Filled", ImageType::Filled}});
  reg.enumType<FillMethod>(
      {{"Horizontal", FillMethod::Horizontal}, {"Vertical", FillMethod::Vertical}, {"Radial360", FillMethod::Radial360}});
  reg.enumType<TextAnchor>({{"UpperLeft", TextAnchor::UpperLeft},
                            {"UpperCenter", TextAnchor::UpperCenter},
                            {"UpperRight", TextAnchor::UpperRight},
                            {"MiddleLeft", TextAnchor::MiddleLeft},
                            {"MiddleCenter", TextAnchor::MiddleCenter},
                            {"MiddleRight", TextAnchor::MiddleRight},
                            {"LowerLeft", TextAnchor::LowerLeft},
                            {"LowerCenter", TextAnchor::LowerCenter},
                            {"LowerRight", TextAnchor::LowerRight}});
  reg.enumType<TextOverflow>(
      {{"Overflow", TextOverflow::Overflow}, {"Truncate", TextOverflow::Truncate}, {"Ellipsis", TextOverflow::Ellipsis}});
  reg.enumType<Transition>({{"None", Transition::None}, {"ColorTint", Transition::ColorTint}});
  reg.enumType<NavigationMode>({{"None", NavigationMode::None},
                                {"Horizontal", NavigationMode::Horizontal},
                                {"Vertical", NavigationMode::Vertical},
                                {"Automatic", NavigationMode::Automatic},
                                {"Explicit", NavigationMode::Explicit}});
  reg.enumType<SliderDirection>({{"LeftToRight", SliderDirection::LeftToRight},
                                 {"RightToLeft", SliderDirection::RightToLeft},
                                 {"BottomToTop", SliderDirection::BottomToTop},
                                 {"TopToBottom", SliderDirection::TopToBottom}});
  reg.enumType<FitMode>(
      {{"Unconstrained", FitMode::Unconstrained}, {"MinSize", FitMode::MinSize}, {"PreferredSize", FitMode::PreferredSize}});
  reg.enumType<ScrollMovement>({{"Unrestricted", ScrollMovement::Unrestricted}, {"Clamped", ScrollMovement::Clamped}});

  // These names are the "type" strings in asset files, so renaming one breaks the files that use
  // it.
  reg.asset<Sprite>("Sprite");
  reg.asset<SpriteSet>("SpriteSet");
  reg.mediaLoader({".png"}, [](const std::filesystem::path& file, LoadReport& report) -> std::unique_ptr<Asset> {
    std::error_code ec;
    // Sprite textures are named relative to the assets root, and generic_string gives forward
    // slashes on every platform. A PNG named directly and a sprite asset naming the same path then
    // share one cache entry.
    const auto rel = std::filesystem::relative(file, assets().root(), ec);
    auto s = std::make_unique<Sprite>();
    s->texture = ec ? file.generic_string() : rel.generic_string();
    s->validate(report);
    // validate has already reported the failure; null keeps an unreadable picture from becoming an
    // asset.
    if (!s->textureData()) return nullptr;
    return s;
  });
  reg.mediaLoader({".ttf"}, [](const std::filesystem::path& file, LoadReport& report) -> std::unique_ptr<Asset> {
    return Font::fromFile(file, report);
  });

  reg.component<RectTransform>("eng.RectTransform");
  reg.component<Canvas>("eng.Canvas");
  reg.component<CanvasGroup>("eng.CanvasGroup");
  reg.component<RectMask>("eng.RectMask");
  reg.abstractComponent<Graphic>("eng.Graphic");
  reg.component<Image>("eng.Image");
  reg.component<Text>("eng.Text");
  reg.component<EventSystem>("eng.EventSystem");
  reg.component<Selectable>("eng.Selectable");
  reg.component<Button>("eng.Button");
  reg.component<ToggleGroup>("eng.ToggleGroup");
  reg.component<Toggle>("eng.Toggle");
  reg.component<Slider>("eng.Slider");
  reg.component<Dropdown>("eng.Dropdown");
  reg.component<TextField>("eng.TextField");
  reg.component<ScrollRect>("eng.ScrollRect");
  reg.abstractComponent<LayoutGroup>("eng.LayoutGroup");
  reg.component<HorizontalLayout>("eng.HorizontalLayout");
  reg.component<VerticalLayout>("eng.VerticalLayout");
  reg.component<LayoutElement>("eng.LayoutElement");
  reg.component<ContentSizeFitter>("eng.ContentSizeFitter");

  reg.op<Text, std::string>("SetText", &Text::setText);
  reg.op<Selectable, bool>("SetInteractable", &Selectable::setInteractable);
  reg.op<Selectable>("Select", &Selectable::select);
  reg.op<Button>("Press", &Button::press);
  reg.op<CanvasGroup, float>("SetAlpha", &CanvasGroup::setAlpha);
  reg.op<Image, float>("SetFillAmount", &Image::setFillAmount);
  reg.op<Toggle>("Toggle", &Toggle::toggle);
}

// Replaces any running service, picks up components that are already live, then connects actions,
// hooks and the overlay. The callbacks capture the generation: a first install ends at 2, a second
// at 4, so callbacks from the first compare 4 with 2 and do nothing.
void installUi(Engine& engine) {
  using namespace eng::ui::detail;
  shutdownUi();
  g_state = std::make_unique<State>();
  State& s = *g_state;
  s.engine = &engine;
  s.generation = ++g_generation;
  const std::uint64_t gen = s.generation;
  // Components that went live before the service was installed.
  std::vector<Component*> live;
  engine.forEachComponent([&](Component& c) {
    if (c.isLive()) live.push_back(&c);
  });
  // Registers components in sequence order, whatever order the engine visits them in.
  std::stable_sort(live.begin(), live.end(), [](const Component* a, const Component* b) { return a->sequence() < b->sequence(); });
  for (Component* c : live) {
    // Separate tests rather than a chain, so each list is checked on its own for every component.
    if (auto* p = dynamic_cast<Canvas*>(c)) addTo(s.canvases, p);
    if (auto* p = dynamic_cast<EventSystem*>(c)) addTo(s.eventSystems, p);
    if (auto* p = dynamic_cast<Selectable*>(c)) addTo(s.selectables, p);
  }
  loadActions(s);
  s.anyButton = input::onAnyButtonPress(&onAnyButton);
  engine.addHook(Phase::Input, [gen] {
    if (g_state && g_state->generation == gen) inputPhase(*g_state);
  }, input::kHookPriority + 50);
  engine.addHook(Phase::Render, [gen] {
    // With a GPU the overlay pass lays out and draws; headless the layout still runs for the frame.
    if (g_state && g_state->generation == gen && !renderer::hasGpu()) layoutPass(*g_state);
  }, -100);
  s.overlayId = renderer::addOverlayPass([gen](ivec2 frame) {
    if (g_state && g_state->generation == gen) drawOverlay(frame);
  }, 100);
}

// May be called with nothing installed. The overlay pass is removed while its id can still be read
// from the state. The engine hooks stay registered but find no state, or a newer generation, and
// return.
void shutdownUi() {
  using namespace eng::ui::detail;
  if (g_state) {
    if (g_state->overlayId >= 0) renderer::removeOverlayPass(g_state->overlayId);
    g_state.reset();
  }
  ++g_generation;
}

InputActionAsset* uiActions() {
  auto* s = eng::ui::detail::state();
  return s ? s->actions.get() : nullptr;
}

}  // namespace eng
