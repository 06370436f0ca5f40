/*
 * Keeps a zone's list of spawn points and tells the round director when the player enters. At
 * start the zone settles its director and turns its direct children into spawn points; later draws
 * read that list. Entry by the player looks the director up and hands it this zone.
 */
#include "ai/ai_spawn_zone.hpp"

#include "ai/ai_wave_system.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"

namespace holdout {

// Dropping dead references before the draw keeps the odds even: with four points of which one is
// gone, the index is drawn from three. An empty list gives a negative index, hence no position.
std::optional<eng::vec3> AISpawnZone::GetRandomSpawnPoint() const {
  std::vector<const eng::Transform*> live;
  live.reserve(spawnPoints.size());
  for (const auto& p : spawnPoints)
    if (const eng::Transform* t = p.get()) live.push_back(t);
  const int i = eng::random().index(live.size());
  if (i < 0) return std::nullopt;
  return live[static_cast<std::size_t>(i)]->position();
}

// A director set in data wins over the search through the parents. The result is not stored here;
// CollectSpawnPoints does that.
AIWaveSystem* AISpawnZone::FindWaveSystem() {
  if (AIWaveSystem* w = waveSystem.get()) return w;
  return gameObject().getComponentInParent<AIWaveSystem>();
}

void AISpawnZone::validate(eng::LoadReport& r) {
  if (!FindWaveSystem())
    r.error("waveSystem", "no round director set, on this object or above it: the zone is never used");
  // Either source is enough, because CollectSpawnPoints leaves the given list alone when there are
  // no children.
  if (transform().childCount() == 0 && spawnPoints.empty())
    r.warning("spawnPoints", "no children and no spawn points: nothing can spawn in this zone");
}

void AISpawnZone::CollectSpawnPoints() {
  if (!waveSystem) waveSystem = eng::Ref<AIWaveSystem>(FindWaveSystem());
  eng::Transform& self = transform();
  if (self.childCount() == 0) {
    eng::log::warning("They are no spawn points!");
    return;
  }
  // Cleared only after the check for children. Points set by hand are replaced, not added to, and
  // a second call makes no duplicates.
  spawnPoints.clear();
  for (int i = 0; i < self.childCount(); ++i) spawnPoints.emplace_back(&self.child(i));
}

void AISpawnZone::start() { CollectSpawnPoints(); }

void AISpawnZone::onTriggerEnter(eng::Collider& other) {
  if (!other.gameObject().compareTag(kPlayerTag)) return;
  AIWaveSystem* director = FindWaveSystem();
  if (!director) {
    if (!warnedNoDirector_)
      eng::log::warning("AISpawnZone: '{0}' has no round director; the player's entry is ignored", path());
    warnedNoDirector_ = true;
    return;
  }
  director->SetActiveSpawnZone(this);
}

void AISpawnZone::describe(eng::Fields<AISpawnZone>& f) {
  f.field("waveSystem", &AISpawnZone::waveSystem);
  f.field("spawnPoints", &AISpawnZone::spawnPoints);
}

}  // namespace holdout
