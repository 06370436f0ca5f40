/*
 * Plays timed input from a text script: parseInputScript turns the text into events, and
 * InputScriptPlayer feeds those that are due into the input system. A player needs setEvents, then
 * bind, which resolves action names, then update with the current time; setEvents undoes the
 * binding, so bind must follow it again. Once bound, events_, actions_ and lives_ run in parallel,
 * with next_ as the shared read position. install adds a hook that calls update in the input
 * phase.
 */
#include "engine/input/input_script.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/text.hpp"
#include "engine/input/action.hpp"
#include "engine/input/input.hpp"

namespace eng {

namespace {

struct Token {
  std::string text;
  // Kept because quotes change the meaning: a quoted number is not taken as a number, and a quoted
  // "touch" is an action name instead of the keyword.
  bool quoted = false;
};

// Splits one line into tokens; '#' outside quotes ends it. Returns false with a reason on a bad quote.
bool tokenize(std::string_view line, std::vector<Token>& out, std::string& why) {
  std::size_t i = 0;
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
  while (i < line.size()) {
    if (space(line[i])) {
      ++i;
      continue;
    }
    if (line[i] == '#') break;
    Token t;
    if (line[i] == '"') {
      const auto close = line.find('"', i + 1);
      if (close == std::string_view::npos) {
        why = "unterminated quote";
        return false;
      }
      t.text = std::string(line.substr(i + 1, close - i - 1));
      t.quoted = true;
      i = close + 1;
      if (i < line.size() && !space(line[i]) && line[i] != '#') {
        why = "expected a space after the closing quote";
        return false;
      }
    } else {
      const std::size_t start = i;
      while (i < line.size() && !space(line[i]) && line[i] != '#' && line[i] != '"') ++i;
      if (i < line.size() && line[i] == '"') {
        why = "a quote inside a word";
        return false;
      }
      t.text = std::string(line.substr(start, i - start));
    }
    out.push_back(std::move(t));
  }
  return true;
}

// Succeeds only if the whole token is a finite number: "1.5s" stops from_chars at the 's', so
// r.ptr is not e, and "inf" parses but fails isfinite. v may have been written even when this
// returns false, so callers must drop the event.
template <class T>
bool number(const Token& t, T& v) {
  if (t.quoted || t.text.empty()) return false;
  const char* b = t.text.data();
  const char* e = b + t.text.size();
  if (*b == '+') ++b;   // from_chars takes no plus sign
  auto r = std::from_chars(b, e, v);
  return r.ec == std::errc{} && r.ptr == e && std::isfinite(v);
}

// "TIME touch ID PHASE X Y", the time already read.
bool parseTouch(const std::vector<Token>& tok, ScriptEvent& e, std::string& why) {
  e.kind = ScriptEvent::Touch;
  // Only a label: bind and update go by kind for touch events and don't look this name up.
  e.action = "touch";
  if (tok.size() < 6) {
    why = "'touch' needs ID began|moved|stationary|ended X Y";
    return false;
  }
  if (!number(tok[2], e.touchId) || e.touchId < 0 || e.touchId > 9) {
    why = eng::format("'{0}' is not a finger id (0 to 9)", tok[2].text);
    return false;
  }
  const std::string phase = toLower(tok[3].text);
  if (phase == "began") e.touchPhase = ScriptEvent::Began;
  else if (phase == "moved") e.touchPhase = ScriptEvent::Moved;
  else if (phase == "stationary") e.touchPhase = ScriptEvent::Stationary;
  else if (phase == "ended") e.touchPhase = ScriptEvent::Ended;
  else {
    why = eng::format("'{0}' is not began, moved, stationary or ended", tok[3].text);
    return false;
  }
  for (std::size_t i : {std::size_t(4), std::size_t(5)}) {
    if (!number(tok[i], i == 4 ? e.x : e.y)) {
      why = eng::format("'{0}' is not a finite number", tok[i].text);
      return false;
    }
  }
  e.hasY = true;
  if (tok.size() > 6) {
    why = eng::format("unexpected '{0}' after the event", tok[6].text);
    return false;
  }
  return true;
}

}  // namespace

std::vector<ScriptEvent> parseInputScript(std::string_view text, std::string& error) {
  error.clear();
  std::vector<ScriptEvent> out;
  int lineNo = 0;
  std::size_t pos = 0;
  // A pass with pos equal to the size is allowed, so an empty text still counts as one line. When
  // no newline is left, pos becomes size + 1 and the loop ends.
  while (pos <= text.size()) {
    const auto nl = text.find('\n', pos);
    const std::string_view line = text.substr(pos, nl == std::string_view::npos ? text.npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    ++lineNo;

    auto fail = [&](const std::string& why) {
      error = eng::format("line {0}: {1}", lineNo, why);
      out.clear();
    };
    std::vector<Token> tok;
    std::string why;
    if (!tokenize(line, tok, why)) {
      fail(why);
      return {};
    }
    if (tok.empty()) continue;

    ScriptEvent e;
    e.line = lineNo;
    if (!number(tok[0], e.time) || e.time < 0) {
      fail(eng::format("'{0}' is not a time in seconds (a number >= 0)", tok[0].text));
      return {};
    }
    if (tok.size() >= 2 && !tok[1].quoted && tok[1].text == "touch") {
      if (!parseTouch(tok, e, why)) {
        fail(why);
        return {};
      }
      out.push_back(std::move(e));
      continue;
    }
    if (tok.size() < 2 || tok[1].text.empty()) {
      fail(tok.size() < 2 ? "missing the action name" : "empty action name");
      return {};
    }
    e.action = tok[1].text;
    if (tok.size() < 3) {
      fail("missing the event kind (press, release or value)");
      return {};
    }
    const std::string kind = toLower(tok[2].text);
    // The number of tokens the event may have, counting time, action and kind. "1 Move value 0.5
    // -1" raises it to 5; a further token is an error, as is a fourth one after press or release.
    std::size_t expected = 3;
    if (kind == "press") {
      e.kind = ScriptEvent::Press;
    } else if (kind == "release") {
      e.kind = ScriptEvent::Release;
    } else if (kind == "value") {
      e.kind = ScriptEvent::Value;
      if (tok.size() < 4) {
        fail("'value' needs a number X (and optionally Y)");
        return {};
      }
      if (!number(tok[3], e.x)) {
        fail(eng::format("'{0}' is not a finite number", tok[3].text));
        return {};
      }
      expected = 4;
      if (tok.size() >= 5) {
        if (!number(tok[4], e.y)) {
          fail(eng::format("'{0}' is not a finite number", tok[4].text));
          return {};
        }
        e.hasY = true;
        expected = 5;
      }
    } else {
      fail(eng::format("'{0}' is not press, release or value", tok[2].text));
      return {};
    }
    if (tok.size() > expected) {
      fail(eng::format("unexpected '{0}' after the event", tok[expected].text));
      return {};
    }
    out.push_back(std::move(e));
  }
  return out;
}

// ---------------- player ----------------

InputScriptPlayer::InputScriptPlayer(std::vector<ScriptEvent> events) { setEvents(std::move(events)); }

InputScriptPlayer::~InputScriptPlayer() { uninstall(); }

void InputScriptPlayer::setEvents(std::vector<ScriptEvent> events) {
  // update stops at the first event that is not yet due, so the order must be by time. The sort is
  // stable so that a release and a press both at 2.0 keep their script order.
  std::stable_sort(events.begin(), events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
  events_ = std::move(events);
  actions_.clear();
  lives_.clear();
  next_ = 0;
  bound_ = false;
  touchAdded_ = false;
}

bool InputScriptPlayer::bind(InputActionAsset& asset, std::string& error) {
  InputActionAsset* one[] = {&asset};
  return bind(std::span<InputActionAsset* const>(one), error);
}

// Names are resolved into local lists that replace the members only when all are found; one
// unknown name clears the binding. If several assets have the name, the first in the span wins.
// Success also rewinds playback to the first event.
bool InputScriptPlayer::bind(std::span<InputActionAsset* const> assets, std::string& error) {
  error.clear();
  std::vector<InputAction*> found;
  std::vector<std::weak_ptr<void>> lives;
  for (const ScriptEvent& e : events_) {
    if (e.kind == ScriptEvent::Touch) {
      // Touch events need no action, but the placeholder keeps the indices in step with events_.
      found.push_back(nullptr);
      lives.emplace_back();
      continue;
    }
    InputAction* a = nullptr;
    for (InputActionAsset* asset : assets)
      if (asset && (a = asset->find(e.action))) break;
    if (!a) {
      error = eng::format("line {0}: unknown action '{1}'", e.line, e.action);
      actions_.clear();
      lives_.clear();
      bound_ = false;
      return false;
    }
    found.push_back(a);
    lives.push_back(a->lifeToken());
  }
  actions_ = std::move(found);
  lives_ = std::move(lives);
  next_ = 0;
  bound_ = true;
  return true;
}

void InputScriptPlayer::feed(const ScriptEvent& e, InputAction& a) {
  vec2 v{0.f};
  switch (e.kind) {
    case ScriptEvent::Press: v = {1.f, 0.f}; break;
    case ScriptEvent::Release: v = {0.f, 0.f}; break;
    case ScriptEvent::Value: v = {e.x, e.hasY ? e.y : 0.f}; break;
    case ScriptEvent::Touch: return;   // fed by feedTouch
  }
  const bool vector = a.kind() == ActionKind::Vector2;
  // Only the first binding counts. With a plain path the event becomes a change of that control,
  // which other actions bound to it see too; with no binding, a composite or an empty path, it is
  // injected into this action alone.
  const std::string path = a.bindingCount() > 0 && !a.isComposite(0) ? a.effectivePath(0) : std::string();
  if (path.empty()) {
    if (vector) a.inject(v);
    else a.inject(v.x);
    return;
  }
  // A vector action bound to one axis ("<Gamepad>/leftStick/x") takes the scalar.
  if (vector && parseControlPath(path).component < 0) input::setControl2(path, v);
  else input::setControl(path, v.x);
}

void InputScriptPlayer::feedTouch(const ScriptEvent& e) {
  const DeviceInfo device{DeviceClass::Touchscreen, "", "Scripted touchscreen", -2};
  // The device is announced before its first position and then not again until setEvents clears
  // the flag; a new bind alone doesn't repeat it.
  if (!touchAdded_) {
    input::pushDeviceChange(device, DeviceChange::Added);
    touchAdded_ = true;
  }
  const std::string base = eng::format("<Touchscreen>/touch{0}/", e.touchId);
  // Queued first, so the position is already up to date when the press or release is processed.
  // Moved and Stationary send nothing else.
  input::pushControl2(base + "position", {e.x, e.y}, device);
  if (e.touchPhase == ScriptEvent::Began) input::pushControl(base + "press", 1.f, device);
  if (e.touchPhase == ScriptEvent::Ended) input::pushControl(base + "press", 0.f, device);
}

void InputScriptPlayer::update(double now) {
  if (!bound_) {
    if (!finished()) log::warnOnce("input.scriptUnbound", "Input script: not bound to an action asset; nothing plays");
    return;
  }
  // A late call catches up: with events at 0.1, 0.2 and 0.5, update(0.3) feeds the first two.
  // next_ moves on before feeding, so a skipped event isn't tried again.
  while (next_ < events_.size() && events_[next_].time <= now) {
    const std::size_t i = next_++;
    if (events_[i].kind == ScriptEvent::Touch) {
      feedTouch(events_[i]);
      continue;
    }
    // actions_ holds plain pointers, so the token must be tested before the action is used: it may
    // have been destroyed since bind.
    if (lives_[i].expired()) {
      log::warning("Input script: line {0}: action '{1}' no longer exists", events_[i].line, events_[i].action);
      continue;
    }
    feed(events_[i], *actions_[i]);
  }
}

void InputScriptPlayer::install(Engine& engine) {
  uninstall();
  engine_ = &engine;
  // The hook captures this, so the player must stay at its address while installed; the destructor
  // removes the hook.
  hook_ = engine.addHook(Phase::Input, [this, e = &engine] { update(e->now()); }, input::kHookPriority - 10);
}

void InputScriptPlayer::uninstall() {
  // The pointer is compared before it is used, so a player that outlives its engine doesn't call
  // into it once another engine, or none, is current.
  if (engine_ && Engine::current() == engine_) engine_->removeHook(hook_);
  engine_ = nullptr;
  hook_ = 0;
}

}  // namespace eng
