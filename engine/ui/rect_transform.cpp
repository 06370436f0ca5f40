/*
 * Works out where each UI rect lies on the screen, as a frame: a rect in its own space, with the
 * pivot at the origin, and an affine map from there to pixels. frameOf climbs from an object to
 * its topmost canvas, takes that canvas's frame from the screen size and scale factor, then
 * applies one child frame per level on the way down. The RectTransform queries go through it on
 * each call and store no result, so they follow field changes at once but cost a climb through the
 * parents. Enabled canvases also enter themselves in the shared UI state.
 */
#include "engine/ui/rect_transform.hpp"

#include <cmath>
#include <typeindex>
#include <unordered_map>

#include "engine/core/component_type.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/internal/ui_state.hpp"

namespace eng::ui {

// Inverts the two axes through the determinant, then carries the translation through the result. A
// scale of 2 with translation (10, 0) has determinant 4 and inverts to a scale of 0.5 with
// translation (-5, 0), so 14 maps back to 2.
std::optional<Affine2> Affine2::inverse() const {
  const float det = x.x * y.y - y.x * x.y;
  // Written as a negated comparison so that a NaN determinant is rejected too.
  if (!(std::fabs(det) > 1e-12f) || !std::isfinite(det)) return std::nullopt;
  Affine2 r;
  r.x = vec2(y.y, -x.y) / det;
  r.y = vec2(-y.x, x.x) / det;
  r.t = -(r.x * t.x + r.y * t.y);
  return r;
}

namespace detail {

namespace {

// -1: not a UI node part; else its kind.
int kindOf(const Component& c) {
  // By C++ class, not by registry entry: a test world's registry dies with it and its addresses come back.
  static std::unordered_map<std::type_index, int> cache;
  const std::type_index t(typeid(c));
  if (auto it = cache.find(t); it != cache.end()) return it->second;
  // Runs once per class, and the -1 of other components is remembered as well. nodeKind must
  // therefore depend on the class alone, never on an object's state.
  const auto* p = dynamic_cast<const NodePart*>(&c);
  const int k = p ? static_cast<int>(p->nodeKind()) : -1;
  cache.emplace(t, k);
  return k;
}

}  // namespace

// Sorts the object's components by kind in one pass. The first of each kind wins, and those marked
// for destruction are passed over, so a replacement added beside one is found right away. Whether
// a component is enabled is not checked here.
void partsOf(const GameObject& g, Parts& out) {
  out = Parts();
  for (auto& c : g.components()) {
    if (c->isMarkedForDestroy()) continue;
    const int k = kindOf(*c);
    if (k < 0) continue;
    // The static casts rest on kindOf: a kind of 0 or more means the dynamic cast succeeded for
    // this class. A class must also derive from the type that its kind is cast to below.
    auto* p = static_cast<NodePart*>(c.get());
    switch (static_cast<NodePart::Kind>(k)) {
      case NodePart::Kind::Rect: if (!out.rect) out.rect = static_cast<RectTransform*>(p); break;
      case NodePart::Kind::Canvas: if (!out.canvas) out.canvas = static_cast<Canvas*>(p); break;
      case NodePart::Kind::Group: if (!out.group) out.group = static_cast<CanvasGroup*>(p); break;
      case NodePart::Kind::Mask: if (!out.mask) out.mask = static_cast<RectMask*>(p); break;
      case NodePart::Kind::LayoutGroup: if (!out.layout) out.layout = static_cast<LayoutGroup*>(p); break;
      case NodePart::Kind::Fitter: if (!out.fitter) out.fitter = static_cast<ContentSizeFitter*>(p); break;
      case NodePart::Kind::LayoutElement: if (!out.element) out.element = static_cast<LayoutElement*>(p); break;
      case NodePart::Kind::Graphic:
        // At most four graphics are kept, in component order; further ones are ignored.
        if (out.graphicCount < 4) out.graphics[out.graphicCount++] = static_cast<const Graphic*>(p);
        break;
    }
  }
}

const Graphic* Parts::liveGraphic() const {
  for (int i = 0; i < graphicCount; ++i)
    if (graphics[i]->isLive()) return graphics[i];
  return nullptr;
}

// Gives size and pivot offset only, not the place in the parent. In an 800 by 600 parent, anchors
// (0, 0) and (1, 0), size (-20, 40) and a centred pivot give 780 by 40 with its minimum at (-390,
// -20).
Rect childRect(const Rect& parent, const RectTransform* rt) {
  if (!rt) return {-parent.size * 0.5f, parent.size};
  const vec2 size = parent.size * (rt->anchorMax - rt->anchorMin) + rt->size;
  return {-size * rt->pivot, size};
}

// Keeps overwriting the result while climbing, so the topmost canvas remains. The object's own
// canvas counts.
Canvas* rootCanvasOf(const GameObject& g) {
  Canvas* top = nullptr;
  for (const Transform* t = &g.transform(); t; t = t->parent())
    if (Canvas* c = t->gameObject().getComponent<Canvas>()) top = c;
  return top;
}

Frame rootFrame(const Canvas& c, ivec2 screen) {
  const vec2 px = vec2(glm::max(screen, ivec2(1)));
  const float s = c.scaleFactorFor(screen);
  Frame f;
  const vec2 size = px / s;
  f.rect = {-size * 0.5f, size};
  f.toScreen = {vec2(s, 0.f), vec2(0.f, s), px * 0.5f};
  return f;
}

Frame childFrame(const Frame& parent, const RectTransform* rt, const Transform& t) {
  Frame f;
  vec2 anchorRef;
  if (rt) {
    const vec2 span = rt->anchorMax - rt->anchorMin;
    const vec2 size = parent.rect.size * span + rt->size;
    // The point that the local position is measured from: the pivot's fraction of the way between
    // the anchors. With both anchors at (1, 1) it is the parent's top-right corner whatever the
    // pivot; with full stretch and a centred pivot it is the parent's centre.
    anchorRef = parent.rect.min + parent.rect.size * (rt->anchorMin + span * rt->pivot);
    f.rect = {-size * rt->pivot, size};
  } else {
    anchorRef = parent.rect.center();
    f.rect = {-parent.rect.size * 0.5f, parent.rect.size};
  }
  const vec3 lp = t.localPosition();
  const quat q = t.localRotation();
  const vec3 s = t.localScale();
  Affine2 local;
  // The scaled axes are rotated in 3D and then lose their z, so a tilt shows as foreshortening: 60
  // degrees about y halves the width on screen.
  local.x = vec2(q * vec3(s.x, 0.f, 0.f));
  local.y = vec2(q * vec3(0.f, s.y, 0.f));
  // The rect's origin is its pivot, so placing the origin here makes the scale and rotation above
  // act about the pivot.
  local.t = anchorRef + vec2(lp);
  f.toScreen = parent.toScreen * local;
  return f;
}

Frame frameOf(const GameObject& g) {
  // The chain from the object up; the topmost canvas on it is where the frames start.
  constexpr int kMaxDepth = 64;
  const Transform* chain[kMaxDepth];
  const RectTransform* rects[kMaxDepth];
  const Canvas* root = nullptr;
  int n = 0;
  int rootIndex = -1;
  Parts parts;
  for (const Transform* t = &g.transform(); t && n < kMaxDepth; t = t->parent()) {
    partsOf(t->gameObject(), parts);
    chain[n] = t;
    rects[n] = parts.rect;
    // Each canvas found higher up replaces the one before, so a nested canvas ends up as an
    // ordinary level of the chain.
    if (parts.canvas) {
      rootIndex = n;
      root = parts.canvas;
    }
    ++n;
  }
  const ivec2 screen = screenSize();
  Frame f;
  int i;
  if (root) {
    f = rootFrame(*root, screen);
    // Starts just below the canvas: for button, panel, canvas at 0, 1, 2 the loop handles 1, then
    // 0. If the object is the canvas itself, the loop doesn't run and the root frame is the
    // answer. Transforms above the canvas have no effect.
    i = rootIndex - 1;
  } else {
    // No canvas: the screen is the parent, in pixels.
    f.rect = {vec2(0.f), vec2(glm::max(screen, ivec2(1)))};
    i = n - 1;
  }
  for (; i >= 0; --i) f = childFrame(f, rects[i], *chain[i]);
  return f;
}

}  // namespace detail

// ---------------- RectTransform ----------------

vec2 RectTransform::anchoredPosition() const { return vec2(transform().localPosition()); }

// A NaN or infinity is refused because it would spread through the frames of the whole subtree.
void RectTransform::setAnchoredPosition(vec2 p) {
  if (!isFinite(p)) {
    log::warning("RectTransform.setAnchoredPosition: non-finite position ignored on '{0}'", gameObject().path());
    return;
  }
  const vec3 lp = transform().localPosition();
  transform().setLocalPosition(vec3(p, lp.z));
}

// With the anchors at the parent's corners the span is the whole parent, so a size of zero means
// exactly its size. Pivot, rotation and scale stay as they are.
void RectTransform::stretchToParent() {
  anchorMin = vec2(0.f);
  anchorMax = vec2(1.f);
  size = vec2(0.f);
  setAnchoredPosition(vec2(0.f));
}

Rect RectTransform::rect() const { return detail::frameOf(gameObject()).rect; }

void RectTransform::setRectSize(vec2 s) {
  if (!isFinite(s)) return;
  const Transform* p = transform().parent();
  vec2 parentSize;
  if (p) {
    parentSize = detail::frameOf(p->gameObject()).rect.size;
  } else {
    parentSize = vec2(screenSize());
  }
  if (getComponent<Canvas>()) return;   // a root canvas is sized by the screen
  // Undoes the sum in childFrame. Stretched across a parent 800 wide, a wanted width of 300 stores
  // -500; with both anchors at one point the wanted size is stored unchanged.
  size = s - parentSize * (anchorMax - anchorMin);
}

// Each corner is mapped separately, so a rotated rect yields its true corners and not a bounding
// box.
std::array<vec2, 4> RectTransform::worldCorners() const {
  const detail::Frame f = detail::frameOf(gameObject());
  const vec2 a = f.rect.min, b = f.rect.max();
  return {f.toScreen.apply(a), f.toScreen.apply({a.x, b.y}), f.toScreen.apply(b), f.toScreen.apply({b.x, a.y})};
}

// Tests the point in the rect's own space, which keeps the test exact under rotation. Points on
// the edge count as inside; a rect scaled to zero contains nothing.
bool RectTransform::containsScreenPoint(vec2 screen) const {
  const detail::Frame f = detail::frameOf(gameObject());
  auto inv = f.toScreen.inverse();
  return inv && f.rect.contains(inv->apply(screen));
}

std::optional<vec2> RectTransform::screenToLocal(vec2 screen) const {
  auto inv = detail::frameOf(gameObject()).toScreen.inverse();
  if (!inv) return std::nullopt;
  return inv->apply(screen);
}

vec2 RectTransform::localToScreen(vec2 local) const { return detail::frameOf(gameObject()).toScreen.apply(local); }

Canvas* RectTransform::canvas() const { return detail::rootCanvasOf(gameObject()); }

void RectTransform::describe(Fields<RectTransform>& f) {
  f.field("anchorMin", &RectTransform::anchorMin);
  f.field("anchorMax", &RectTransform::anchorMax);
  f.field("pivot", &RectTransform::pivot);
  f.field("size", &RectTransform::size).oldKey("sizeDelta");
}

// ---------------- Canvas ----------------

float Canvas::scaleFactorFor(ivec2 screen) const {
  if (scaleMode == CanvasScaleMode::ConstantPixelSize) return pixelScale > 1e-4f && std::isfinite(pixelScale) ? pixelScale : 1.f;
  // At least one pixel each way, which keeps the logarithms below finite for an empty window.
  const vec2 px = vec2(glm::max(screen, ivec2(1)));
  if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0)) return 1.f;
  const float m = clamp01(matchWidthOrHeight);
  // Blending logarithms lets opposite changes cancel. With a 1920 by 1080 reference, a 3840 by 540
  // screen gives 1 and -1, so a match of 0.5 yields a scale of 1, where averaging the factors 2
  // and 0.5 would give 1.25.
  const float lw = std::log2(px.x / referenceResolution.x);
  const float lh = std::log2(px.y / referenceResolution.y);
  const float s = std::exp2(lw + (lh - lw) * m);
  return std::isfinite(s) && s > 1e-4f ? s : 1.f;
}

float Canvas::scaleFactor() const { return scaleFactorFor(screenSize()); }

// Uses the same one-pixel minimum as rootFrame, so it agrees with the size of a root canvas's
// rect.
vec2 Canvas::canvasSize() const { return vec2(glm::max(screenSize(), ivec2(1))) / scaleFactor(); }

// Starts at the parent, so the canvas doesn't count itself.
bool Canvas::isRootCanvas() const {
  for (const Transform* t = transform().parent(); t; t = t->parent())
    if (t->gameObject().getComponent<Canvas>()) return false;
  return true;
}

// Without a UI state there is no list to join, hence the check; onDisable mirrors it.
void Canvas::onEnable() {
  if (auto* s = detail::state()) detail::addTo(s->canvases, this);
}

void Canvas::onDisable() {
  if (auto* s = detail::state()) detail::removeFrom(s->canvases, this);
}

void Canvas::describe(Fields<Canvas>& f) {
  f.field("scaleMode", &Canvas::scaleMode);
  f.field("referenceResolution", &Canvas::referenceResolution);
  f.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight).min(0).max(1);
  f.field("pixelScale", &Canvas::pixelScale).greater(0);
  f.field("sortOrder", &Canvas::sortOrder);
}

// ---------------- CanvasGroup ----------------

void CanvasGroup::setAlpha(float a) {
  // Checked before the clamp, so a bad value leaves the current alpha untouched.
  if (!std::isfinite(a)) {
    log::warning("CanvasGroup.setAlpha: non-finite alpha ignored on '{0}'", gameObject().path());
    return;
  }
  alpha = clamp01(a);
}

void CanvasGroup::describe(Fields<CanvasGroup>& f) {
  f.field("alpha", &CanvasGroup::alpha).min(0).max(1);
  f.field("interactable", &CanvasGroup::interactable);
  f.field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  f.field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

// Anchors and pivot keep their defaults of 0.5, so at local position zero the new rect is centred
// in its parent. A null parent leaves the object where createObject put it.
GameObject& createRect(std::string name, Transform* parent, vec2 size) {
  GameObject& g = createObject(std::move(name));
  if (parent) g.transform().setParent(parent, false);
  auto& rt = g.addComponent<RectTransform>();
  rt.size = size;
  return g;
}

}  // namespace eng::ui
