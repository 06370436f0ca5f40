#pragma once
// The UI service: registration, installation, the layout pass, the draw list and pointer input.
//
// Each frame: in the input phase (after the input system) the UI lays out, then delivers the pointer
// events that arrived (mouse, touches, injected ones) and the navigation actions; in the render phase it
// lays out again and, with a GPU, draws every root canvas over the scene (an overlay pass of the
// renderer). Headless, the tree, the layout and the draw list are plain data that tests read.
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/ui/dropdown.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/events.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/sprite.hpp"
#include "engine/ui/text_field.hpp"

namespace eng {
class Engine;
class Registry;
}  // namespace eng

namespace eng::ui {

// One textured, coloured quad of the frame's UI, in drawing order.
struct UiDrawCmd {
  vec2 pos[4];                          // screen pixels: bottom-left, bottom-right, top-right, top-left
  vec2 uv[4];
  Color color;                          // straight alpha; tint and canvas-group alpha applied
  const UiTexture* texture = nullptr;   // null: plain colour
  bool clipped = false;
  vec4 clip{0.f};                       // xMin, yMin, xMax, yMax in pixels, when clipped
  int canvas = 0;                       // the root canvas's place in drawing order
  const Graphic* source = nullptr;      // valid until the end of the frame
};

enum class PointerPhase { Move, Down, Up, Cancel };

// Queues a pointer event, delivered in the next input phase (or by processEvents). A Down or Up also
// moves the pointer there first. Cancel releases it without a click.
void injectPointer(int pointerId, PointerPhase phase, vec2 screenPos);
void injectScroll(int pointerId, vec2 screenPos, vec2 notches);
// Characters typed into the focused text field (the windowed backend forwards SDL_TEXTINPUT here).
void injectText(std::string_view utf8);
// Whether a text field is being edited: the backend turns SDL text input (and a phone's keyboard) on.
bool wantsTextInput();
// Delivers the queued pointer events now (the input phase does it every frame).
void processEvents();
// Moves the selection as a navigation action would (when an event system is live).
void navigate(MoveDirection dir);
void submit();
void cancel();

// Places every rect under the root canvases and runs the layouts; also fixes what pointers hit.
void layout();
// Lays out, then lists the quads of every root canvas in drawing order. Replaces `out`.
void buildDrawList(std::vector<UiDrawCmd>& out);

// The screen the canvases fill. {0, 0} (the default) follows the renderer's frame size.
void setScreenSize(ivec2 pixels);
ivec2 screenSize();

// The topmost raycast target at a screen point (as of the last layout), or null.
GameObject* raycast(vec2 screen);
// Every raycast target there, topmost first.
void raycastAll(vec2 screen, std::vector<GameObject*>& out);
// Finds or creates a live event system in the active scene.
EventSystem& ensureEventSystem();

}  // namespace eng::ui

namespace eng {

class InputActionAsset;

// Component types "eng.Canvas", "eng.RectTransform", "eng.Image", ..., their enums, the Sprite, SpriteSet
// and Font assets, and the .png and .ttf media loaders.
void registerUi(Registry& reg);
// Fresh per-engine state: hooks into the input and render phases, the UI actions, the overlay pass.
void installUi(Engine& engine);
void shutdownUi();
// The UI actions (assets/input/ui_actions.json, else built in); null before installUi.
InputActionAsset* uiActions();

}  // namespace eng
