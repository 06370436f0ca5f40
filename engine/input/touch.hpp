#pragma once
// Touches as a list: the fingers on the screen this frame, each with its phase, screen position and the
// movement since the previous frame. Read from the touchscreen controls ("<Touchscreen>/touchN/press" and
// "position", N the finger slot 0 to 9), whoever fed them: the SDL backend, the input-script player or a
// test. Positions are pixels with a bottom-left origin.
//
// The list is only served while someone claims it. Claims are counted per object, so one owner letting
// go does not switch touch off for another; a claim lapses when its object is destroyed.
#include <span>

#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"

namespace eng {

class GameObject;

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
  int id = 0;   // the finger slot
  TouchPhase phase = TouchPhase::Began;
  vec2 screenPos{0.f};
  vec2 delta{0.f};   // pixels since the previous frame; zero when it began
};

namespace touch {

inline constexpr int kMaxTouches = 10;

// Claiming twice from one object counts once; releasing an object that holds no claim does nothing.
void claim(Ref<GameObject> owner);
void release(Ref<GameObject> owner);
// Whether any live object holds a claim.
bool enabled();
// The touches of the current input frame (the same list for every reader of a frame): a finger that went
// down is Began, one held is Moved or Stationary, one lifted is Ended for one frame. Empty while not
// enabled. Fingers that go down and up between two frames are not seen.
std::span<const Touch> active();
// Forgets the fingers and the claims (a fresh run, tests).
void reset();

namespace detail {
// Takes this frame's fingers; the input phase calls it after processing the queue, so a finger's movement
// is measured frame to frame whether or not anyone read the list in between.
void sampleFrame();
}  // namespace detail

}  // namespace touch

}  // namespace eng
