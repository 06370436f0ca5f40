/*
 * Holds what a round draws from and keeps track of: spawn templates, spawned agents, and start and
 * end sounds. A draw takes two steps, first a template set from the wave, then a template from
 * that set, and either step can yield null. Agents entered through RegisterAI are the ones AIAlive
 * counts, until ResetWave empties the list.
 */
#include "ai/ai_wave_data.hpp"

#include <algorithm>

#include "ai/ai_agent.hpp"
#include "ai/zombie_profiles.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/random.hpp"
#include "engine/scene/template.hpp"

namespace holdout {

// ---------------- AIWaveAudioData ----------------

namespace {

// A missing clip returns before the pitch is touched. The pitch is set on the source, so it has to
// come before the play call.
void playWithPitch(eng::AudioSource& source, const eng::AudioClip* clip) {
  if (!clip) return;
  source.setPitch(eng::random().range(AIWaveAudioData::kMinPitch, AIWaveAudioData::kMaxPitch));
  source.playOneShot(*clip);
}

}  // namespace

void AIWaveAudioData::PlayWaveStart(eng::AudioSource& source) const { playWithPitch(source, waveStartAudioClip.get()); }

void AIWaveAudioData::PlayWaveEnd(eng::AudioSource& source) const { playWithPitch(source, waveEndAudioClip.get()); }

// ---------------- AISpawnData ----------------

const eng::Template* AISpawnData::GetRandomTemplate() const {
  // Empty entries are left out first, so they cannot win the draw. A template listed twice counts
  // twice: from A, A, B and an empty entry, the index is drawn from three and A has two chances of
  // them.
  std::vector<const eng::Template*> usable;
  usable.reserve(aiTemplates.size());
  for (const eng::TemplateRef& t : aiTemplates)
    if (const eng::Template* p = t.get()) usable.push_back(p);
  const int i = eng::random().index(usable.size());
  return i < 0 ? nullptr : usable[static_cast<std::size_t>(i)];
}

void AISpawnData::validate(eng::LoadReport& r) {
  for (std::size_t i = 0; i < aiTemplates.size(); ++i)
    if (!aiTemplates[i]) r.error("aiTemplates", "entry " + std::to_string(i) + " is no template; it is never drawn");
}

// ---------------- AIWaveData ----------------

int AIWaveData::AIAlive() const {
  // Counts afresh on each call. With five entries, of which one reference is gone, one agent is
  // inactive and one is dead, the result is 2.
  int alive = 0;
  for (const eng::Ref<VKLAI>& ref : spawnedAI) {
    const VKLAI* ai = ref.get();
    // An agent back in the pool is out of the round even if nothing zeroed its health; counting it would
    // keep the round from ever ending.
    if (ai && ai->gameObject().activeInHierarchy() && !ai->IsDead()) ++alive;
  }
  return alive;
}

// Compares by address, because a pooled agent can come back as the same object within a round. A
// second entry for it would make AIAlive count that one agent twice.
void AIWaveData::RegisterAI(VKLAI& agent) {
  const bool known =
      std::any_of(spawnedAI.begin(), spawnedAI.end(), [&](const eng::Ref<VKLAI>& r) { return r.get() == &agent; });
  if (!known) spawnedAI.emplace_back(&agent);
}

AISpawnData* AIWaveData::GetRandomSpawnData() const {
  std::vector<AISpawnData*> usable;
  usable.reserve(spawnableAI.size());
  for (const auto& s : spawnableAI)
    if (AISpawnData* p = s.get()) usable.push_back(p);
  const int i = eng::random().index(usable.size());
  return i < 0 ? nullptr : usable[static_cast<std::size_t>(i)];
}

// Only forgets the agents, without killing or despawning them: AIAlive gives 0 afterwards even if
// some are still active in the scene.
void AIWaveData::ResetWave() {
  spawnedAI.clear();
  if (VKLZombieAIHealthProfile* p = healthProfile.get()) p->ResetHealth();
  aiLeftToSpawn = 0;
}

void AIWaveData::validate(eng::LoadReport& r) {
  // One usable set is enough to avoid the closing error. Three entries with one empty report just
  // that entry, while an empty list reports only the closing error.
  bool any = false;
  for (std::size_t i = 0; i < spawnableAI.size(); ++i) {
    if (spawnableAI[i])
      any = true;
    else
      r.error("spawnableAI", "entry " + std::to_string(i) + " is no template set; it is never drawn");
  }
  if (!any) r.error("spawnableAI", "holds no template set: rounds of this wave spawn nothing");
  if (!healthProfile) r.warning("healthProfile", "none: its zombies keep their own starting health");
}

void AIWaveAudioData::describe(eng::Fields<AIWaveAudioData>& f) {
  f.field("waveStartAudioClip", &AIWaveAudioData::waveStartAudioClip);
  f.field("waveEndAudioClip", &AIWaveAudioData::waveEndAudioClip);
}

void AISpawnData::describe(eng::Fields<AISpawnData>& f) {
  f.field("aiTemplates", &AISpawnData::aiTemplates).nonEmpty();
}

void AIWaveData::describe(eng::Fields<AIWaveData>& f) {
  f.field("waveAudioData", &AIWaveData::waveAudioData);
  f.field("spawnableAI", &AIWaveData::spawnableAI).nonEmpty();
  f.field("healthProfile", &AIWaveData::healthProfile);
  f.field("timeBetweenSpawns", &AIWaveData::timeBetweenSpawns).min(0);
  f.field("maxSpawnCount", &AIWaveData::maxSpawnCount).min(0);
  f.field("maxSpawnCountMultiplier", &AIWaveData::maxSpawnCountMultiplier).min(0);
}

}  // namespace holdout
