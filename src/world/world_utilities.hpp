#pragma once
// Small behaviours level designers put on objects and drive from event lists: the escape that ends the
// run, an object that switches itself off, tweened moves and turns, a random pick among alternative
// models, an editor-only direction marker and an empty marker.
#include <cstdint>
#include <vector>

#include "core/interactable.hpp"
#include "engine/core/event_list.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/tween/ease.hpp"

namespace holdout {

// The escape's listener: ends the run. The wallet is reported while the player is still on, then the
// player goes off, then the end-game event goes out with the player's name.
class EndGame : public InteractableListener {
 public:
  bool wonGame = true;

  void OnInteracted(VKLPlayer& player) override;

  static void describe(eng::Fields<EndGame>& f);
};

// Switches its own object off each time it is enabled: at once, or after `delay` seconds of game time.
class DisableGameobject : public eng::Component {
 public:
  float delay = 0;              // 0 or less: at once
  eng::EventList OnDeactivated;

  void onEnable() override;
  void onDisable() override;

  static void describe(eng::Fields<DisableGameobject>& f);

 private:
  void DisableSelf();
  eng::Routine DisableAfterDelay();

  eng::RoutineHandle pending;
};

class MoveObject : public eng::Component {
 public:
  eng::vec3 targetPosition{0.f};   // local
  float time = 0;                  // seconds
  eng::Ease easeType = eng::Ease::NotUsed;

  // Tweens the local position to targetPosition; a second call runs alongside the first.
  void Move();

  static void describe(eng::Fields<MoveObject>& f);
};

class RotateObject : public eng::Component {
 public:
  eng::vec3 targetRotation{0.f};   // local Euler angles, degrees
  float time = 0;
  eng::Ease easeType = eng::Ease::NotUsed;

  void Rotate();

  static void describe(eng::Fields<RotateObject>& f);
};

// Shows one of its alternatives, picked with the shared random generator, and hides the others.
class MeshSelector : public eng::Component {
 public:
  std::vector<eng::Ref<eng::GameObject>> renderers;
  bool selectOnStart = false;

  void start() override;
  void validate(eng::LoadReport& r) override;
  void Select();

  static void describe(eng::Fields<MeshSelector>& f);
};

enum class DebugDirectionKind : std::int32_t { Up = 0, Down = 1, Left = 2, Right = 3, LocalForward = 4 };

// A marker for the level's authors; it does nothing in the running game.
class DebugDirection : public eng::Component {
 public:
  DebugDirectionKind direction = DebugDirectionKind::Up;

  static void describe(eng::Fields<DebugDirection>& f);
};

// An empty marker.
class ChalkOutlineManager : public eng::Component {
 public:
  static void describe(eng::Fields<ChalkOutlineManager>& f);
};

}  // namespace holdout
