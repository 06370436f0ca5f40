#include "world/world_utilities.hpp"

#include <string>

#include "core/gameplay_events.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/random.hpp"
#include "engine/tween/tween.hpp"
#include "player/player.hpp"
#include "player/player_inventory.hpp"

namespace holdout {

void EndGame::describe(eng::Fields<EndGame>& f) { f.field("wonGame", &EndGame::wonGame); }

void EndGame::OnInteracted(VKLPlayer& player) {
  // Once the player is off nobody can read its wallet any more: the run's points go out first.
  if (VKLPlayerInventory* inventory = player.GetInventory())
    VKLGameplayEvents::InventorySystemFinished({inventory->Points()});
  const std::string username = player.GetUsername();
  player.gameObject().setActive(false);
  VKLGameplayEvents::EndGame({username, wonGame});
}

void DisableGameobject::describe(eng::Fields<DisableGameobject>& f) {
  f.field("delay", &DisableGameobject::delay);
  f.field("OnDeactivated", &DisableGameobject::OnDeactivated);
}

void DisableGameobject::onEnable() { DisableSelf(); }

// A component disabled on its own keeps its routines: the wait of an earlier enable must not switch the
// object off early after the next one.
void DisableGameobject::onDisable() { pending.stop(); }

void DisableGameobject::DisableSelf() {
  if (delay > 0) {
    pending.stop();
    pending = startRoutine(DisableAfterDelay());
    return;
  }
  OnDeactivated.invoke();
  gameObject().setActive(false);
}

eng::Routine DisableGameobject::DisableAfterDelay() {
  co_await eng::seconds(delay);
  // Deactivating stops this routine only at its next wait, so the event below still goes out.
  gameObject().setActive(false);
  OnDeactivated.invoke();
}

void MoveObject::describe(eng::Fields<MoveObject>& f) {
  f.field("targetPosition", &MoveObject::targetPosition);
  f.field("time", &MoveObject::time).min(0);
  f.field("easeType", &MoveObject::easeType);
}

void MoveObject::Move() {
  eng::TweenOptions opts;
  opts.ease = easeType;   // NotUsed is the tween layer's default ease
  eng::tween::moveLocal(transform(), targetPosition, time, opts);
}

void RotateObject::describe(eng::Fields<RotateObject>& f) {
  f.field("targetRotation", &RotateObject::targetRotation);
  f.field("time", &RotateObject::time).min(0);
  f.field("easeType", &RotateObject::easeType);
}

void RotateObject::Rotate() {
  eng::TweenOptions opts;
  opts.ease = easeType;
  eng::tween::rotateLocal(transform(), targetRotation, time, opts);
}

void MeshSelector::describe(eng::Fields<MeshSelector>& f) {
  f.field("renderers", &MeshSelector::renderers);
  f.field("selectOnStart", &MeshSelector::selectOnStart);
}

void MeshSelector::validate(eng::LoadReport& r) {
  if (renderers.empty()) r.warning("renderers", "empty: Select does nothing");
  for (std::size_t i = 0; i < renderers.size(); ++i)
    if (!renderers[i]) r.warning("renderers" + eng::indexSegment(i), "empty: skipped when one is chosen");
}

void MeshSelector::start() {
  if (selectOnStart) Select();
}

void MeshSelector::Select() {
  const int chosen = eng::random().index(renderers.size());
  if (chosen < 0) return;
  for (std::size_t i = 0; i < renderers.size(); ++i)
    if (eng::GameObject* g = renderers[i].get()) g->setActive(static_cast<int>(i) == chosen);
}

void DebugDirection::describe(eng::Fields<DebugDirection>& f) { f.field("direction", &DebugDirection::direction); }

void ChalkOutlineManager::describe(eng::Fields<ChalkOutlineManager>&) {}

}  // namespace holdout
