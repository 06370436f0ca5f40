/*
 * Turns the touchscreen's press and position controls into a per-frame list of touches by
 * comparing each finger with its previous sample. The functions share one process-wide state: the
 * claims, the last known fingers, the list and the frame it was built for. The first caller in an
 * input frame does the sampling and later ones reuse its list. Claims decide whether the list is
 * handed out, not whether fingers are tracked.
 */
#include "engine/input/touch.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/text.hpp"
#include "engine/input/input.hpp"

namespace eng::touch {

namespace {

struct Finger {
  bool down = false;
  vec2 pos{0.f};
};

struct State {
  std::vector<Ref<GameObject>> claims;
  std::array<Finger, kMaxTouches> fingers{};
  std::vector<Touch> list;
  std::int64_t sampledFrame = -1;
  std::array<std::string, kMaxTouches> pressPaths, positionPaths;
  State() {
    for (int i = 0; i < kMaxTouches; ++i) {
      pressPaths[static_cast<std::size_t>(i)] = eng::format("<Touchscreen>/touch{0}/press", i);
      positionPaths[static_cast<std::size_t>(i)] = eng::format("<Touchscreen>/touch{0}/position", i);
    }
  }
};

// Allocated once and never deleted, so it stays usable while other statics are being destroyed.
State& state() {
  static State* s = new State();
  return *s;
}

void prune(State& s) {
  std::erase_if(s.claims, [](const Ref<GameObject>& r) { return !r; });
}

// Once per input frame: compares each finger with what it was at the last sample.
void sample(State& s) {
  const std::int64_t frame = input::inputFrame();
  // A second comparison in the same frame would set the fingers against themselves and turn Began
  // into Stationary.
  if (frame == s.sampledFrame) return;
  s.sampledFrame = frame;
  s.list.clear();
  for (int i = 0; i < kMaxTouches; ++i) {
    const auto slot = static_cast<std::size_t>(i);
    Finger& f = s.fingers[slot];
    const bool down = input::controlValue(s.pressPaths[slot]) >= 0.5f;
    const vec2 pos = input::controlValue2(s.positionPaths[slot]);
    // Testing the old state as well keeps a lifted finger in the list for one more sample, as
    // Ended.
    if (down || f.down) {
      Touch t;
      t.id = i;
      t.screenPos = pos;
      if (down && !f.down) t.phase = TouchPhase::Began;
      else if (!down) t.phase = TouchPhase::Ended;
      else t.phase = pos == f.pos ? TouchPhase::Stationary : TouchPhase::Moved;
      if (t.phase != TouchPhase::Began) t.delta = pos - f.pos;
      s.list.push_back(t);
    }
    f.down = down;
    f.pos = pos;
  }
}

}  // namespace

void claim(Ref<GameObject> owner) {
  State& s = state();
  prune(s);
  if (!owner || std::find(s.claims.begin(), s.claims.end(), owner) != s.claims.end()) return;
  s.claims.push_back(owner);
}

void release(Ref<GameObject> owner) {
  State& s = state();
  std::erase(s.claims, owner);
  prune(s);
}

bool enabled() {
  State& s = state();
  prune(s);
  return !s.claims.empty();
}

std::span<const Touch> active() {
  State& s = state();
  sample(s);
  if (!enabled()) return {};
  return s.list;
}

void detail::sampleFrame() { sample(state()); }

void reset() {
  State& s = state();
  s.claims.clear();
  s.fingers = {};
  s.list.clear();
  s.sampledFrame = -1;
}

}  // namespace eng::touch
