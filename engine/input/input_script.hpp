#pragma once
// Scripted input for the runner and tests: one event a line, "TIME ACTION press|release|value X [Y]".
// TIME is game seconds; ACTION is an action name (or "Map/Action"), in double quotes when it has spaces:
//   0.5 "Mouse Look" value 3 0
// A finger on the touchscreen: "TIME touch ID began|moved|stationary|ended X Y", ID the finger slot (0 to
// 9), X and Y screen pixels with a bottom-left origin (an action called touch is written "touch" in quotes).
// '#' outside quotes starts a comment to the end of the line; blank lines are fine.
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Engine;
class InputAction;
class InputActionAsset;

struct ScriptEvent {
  double time = 0;
  std::string action;
  enum Kind { Press, Release, Value, Touch } kind = Press;
  float x = 0, y = 0;
  bool hasY = false;
  int touchId = 0;   // Touch: the finger slot
  enum TouchPhase { Began, Moved, Stationary, Ended } touchPhase = Began;
  int line = 0;   // 1-based line of the script, for error messages
};

// On a bad line: error = "line N: <reason>" and an empty result. Events keep file order.
std::vector<ScriptEvent> parseInputScript(std::string_view text, std::string& error);

// Feeds script events through the action system at their times. A press drives the action's first binding
// as if it fired (setControl of 1 on its path, or a 2-vector for a Vector2 action); a release writes 0;
// a value writes X, or (X, Y) for a Vector2 action. An action whose first binding is a composite, unbound
// or missing is driven through InputAction::inject instead. A touch writes the finger's position, and its
// press (1 when it began, 0 when it ended), on "<Touchscreen>/touchN/..." from a scripted touchscreen
// device that the first touch adds, so the UI takes the fingers as it takes real ones.
class InputScriptPlayer {
 public:
  InputScriptPlayer() = default;
  explicit InputScriptPlayer(std::vector<ScriptEvent> events);
  ~InputScriptPlayer();
  InputScriptPlayer(const InputScriptPlayer&) = delete;
  InputScriptPlayer& operator=(const InputScriptPlayer&) = delete;

  // Events are played in time order; equal times keep file order. Resets playback.
  void setEvents(std::vector<ScriptEvent> events);
  // Resolves every event's action (touches need none). On an unknown action: error = "line N: unknown action 'X'", false, and
  // the player stays unbound (plays nothing).
  bool bind(InputActionAsset& asset, std::string& error);
  // The same over several assets: each action is taken from the first asset that has it (the game's
  // actions, then the UI's). Null entries are skipped.
  bool bind(std::span<InputActionAsset* const> assets, std::string& error);
  bool bound() const { return bound_; }

  // Feeds every event with time <= now that has not been fed yet. Values reach the actions in the next
  // processQueued, so call this before the input hook in the same frame (install() does).
  void update(double now);
  // Adds a Phase::Input hook, ahead of the input hook, that calls update(engine.now()). The player must
  // outlive the hook or uninstall() first; the destructor uninstalls while that engine is current.
  void install(Engine& engine);
  void uninstall();

  bool finished() const { return next_ >= events_.size(); }
  std::size_t fedCount() const { return next_; }
  const std::vector<ScriptEvent>& events() const { return events_; }

 private:
  void feed(const ScriptEvent& e, InputAction& a);
  void feedTouch(const ScriptEvent& e);
  std::vector<ScriptEvent> events_;
  std::vector<InputAction*> actions_;
  std::vector<std::weak_ptr<void>> lives_;
  std::size_t next_ = 0;
  bool bound_ = false;
  bool touchAdded_ = false;
  Engine* engine_ = nullptr;
  int hook_ = 0;
};

}  // namespace eng
