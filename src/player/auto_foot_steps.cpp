/*
 * Plays footsteps, jumps, landings, scuffs and cloth sounds from the movement of the object's
 * position alone. lateUpdate runs Tick at an interval, and Tick keeps a short position history,
 * derives speed from it and decides which sound is due. DetectFloorMaterial casts a ray down and
 * stores the floor's name, which is then looked up in the current profile for clip lists. Terrain
 * has no single name, so its layers are blended by weight instead. Names found for colliders,
 * renderers and materials are cached, and one clip counter serves all the lists.
 */
#include "player/auto_foot_steps.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/random.hpp"
#include "engine/core/text.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace holdout {

namespace {
// Empty fragments would match every name: they are skipped.
bool hasFragmentIn(const FootMaterialSpec& spec, std::string_view text) {
  if (text.empty()) return false;
  for (const std::string& fragment : spec.SimilarNames)
    if (!fragment.empty() && eng::containsIgnoreCase(text, fragment)) return true;
  return false;
}

// Height is left out, so falling or rising straight up never counts towards a step.
float horizontalDistance(eng::vec3 a, eng::vec3 b) { return glm::length(eng::vec2(a.x - b.x, a.z - b.z)); }
}  // namespace

// ---- data ----

FootClipList& FootMaterialSpec::ClipsFor(FootstepKind kind) {
  // Terrain layers choose their list here by kind, while ordinary floors pick theirs in Tick. The
  // return after the switch covers a value outside the enum.
  switch (kind) {
    case FootstepKind::Jump: return Jumps;
    case FootstepKind::Land: return Lands;
    case FootstepKind::Walk: return MediumSteps;
    case FootstepKind::Run: return HardSteps;
    case FootstepKind::Crouch: return SoftSteps;
    case FootstepKind::Slip: return Scuffs;
  }
  return MediumSteps;
}

void FootMaterialSpec::describe(eng::Fields<FootMaterialSpec>& f) {
  f.field("MaterialName", &FootMaterialSpec::MaterialName);
  f.field("VolumeMultiplier", &FootMaterialSpec::VolumeMultiplier).min(0);
  f.field("SimilarNames", &FootMaterialSpec::SimilarNames);
  f.field("SoftSteps", &FootMaterialSpec::SoftSteps);
  f.field("MediumSteps", &FootMaterialSpec::MediumSteps);
  f.field("HardSteps", &FootMaterialSpec::HardSteps);
  f.field("Scuffs", &FootMaterialSpec::Scuffs);
  f.field("Jumps", &FootMaterialSpec::Jumps);
  f.field("Lands", &FootMaterialSpec::Lands);
}

// The comparison is exact and case-sensitive, unlike FirstSimilar. The result points into
// MaterialSpecifications, so it must not be kept across a change of that list.
FootMaterialSpec* FootProfile::MatchesCurrentMaterial(std::string_view name) {
  for (FootMaterialSpec& spec : MaterialSpecifications)
    if (spec.MaterialName == name) return &spec;
  return nullptr;
}

// List order decides between several matches. For a material "OldWoodFloor", a specification with
// the fragment "floor" wins over a later one with "wood".
FootMaterialSpec* FootProfile::FirstSimilar(std::string_view text) {
  for (FootMaterialSpec& spec : MaterialSpecifications)
    if (hasFragmentIn(spec, text)) return &spec;
  return nullptr;
}

void FootProfile::describe(eng::Fields<FootProfile>& f) {
  f.field("ProfileName", &FootProfile::ProfileName);
  f.field("MaterialSpecifications", &FootProfile::MaterialSpecifications);
  f.field("foleySFX", &FootProfile::foleySFX);
}

void FootMaterialTag::describe(eng::Fields<FootMaterialTag>& f) {
  f.field("MaterialName", &FootMaterialTag::MaterialName);
}

// Gives every item a random 64-bit key and sorts by key, which takes one draw per item. Equal keys
// keep their old order because the sort is stable.
void randomextensions::Shuffle(std::span<eng::AssetRef<const eng::AudioClip>> items, eng::Rng& rng) {
  std::vector<std::pair<std::uint64_t, eng::AssetRef<const eng::AudioClip>>> keyed;
  keyed.reserve(items.size());
  for (const auto& item : items) keyed.emplace_back(rng.nextU64(), item);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < items.size(); ++i) items[i] = keyed[i].second;
}

// ---- AutoFootSteps ----

void AutoFootSteps::describe(eng::Fields<AutoFootSteps>& f) {
  f.field("Volume", &AutoFootSteps::Volume).min(0);
  f.field("RandomizedVolumeRange", &AutoFootSteps::RandomizedVolumeRange);
  f.field("RandomizedPitchRange", &AutoFootSteps::RandomizedPitchRange);
  f.field("FloorDistance", &AutoFootSteps::FloorDistance).min(0);
  f.field("DistancePerStep", &AutoFootSteps::DistancePerStep).greater(0);
  f.field("_foleyAudioSource", &AutoFootSteps::_foleyAudioSource);
  f.field("CurrentFootProfile", &AutoFootSteps::CurrentFootProfile);
  f.field("CurrentFootMaterialName", &AutoFootSteps::CurrentFootMaterialName);
  f.field("CrouchSpeed", &AutoFootSteps::CrouchSpeed).min(0);
  f.field("WalkSpeed", &AutoFootSteps::WalkSpeed).min(0);
  f.field("RunSpeed", &AutoFootSteps::RunSpeed).min(0);
}

// Maps a world coordinate to a cell index from 0 to cells - 1. With origin -50, size 200 and 512
// cells, x = 25 gives 75 / 200 * 512 = 192. The far edge, x = 150, gives 512 and is clamped to
// 511. A size of zero or a result that is not finite gives cell 0.
int AutoFootSteps::AlphamapCell(float x, float origin, float size, int cells) {
  if (cells <= 0) return 0;
  const float cell = size > 0 ? std::floor((x - origin) / size * static_cast<float>(cells)) : 0.f;
  if (!std::isfinite(cell)) return 0;
  return static_cast<int>(std::clamp(cell, 0.f, static_cast<float>(cells - 1)));
}

void AutoFootSteps::start() {
  footstepAudioSource = eng::Ref<eng::AudioSource>(getComponent<eng::AudioSource>());
  // Measured from where the component starts, not from the origin, so the spawn is not a walk.
  ResetPositionHistory();
}

void AutoFootSteps::ResetPositionHistory() {
  // Filling every slot makes both the current and the earlier speed zero, so neither a step nor a
  // scuff follows from old movement.
  positionHistory.fill(transform().position());
  distanceSinceStep = 0;
}

void AutoFootSteps::lateUpdate() {
  tickTimer += eng::time::dt();
  if (tickTimer < kTickInterval) return;
  // The timer restarts at zero instead of keeping the excess, so a long frame brings one tick and
  // not a burst of them.
  tickTimer = 0;
  Tick();
}

void AutoFootSteps::PushPosition(eng::vec3 p) {
  // Shifts from the oldest end so that no entry is overwritten before it is copied. Index 0 is the
  // newest, and Tick reads up to index 5.
  for (int i = kHistory - 1; i > 0; --i) positionHistory[static_cast<std::size_t>(i)] = positionHistory[static_cast<std::size_t>(i - 1)];
  positionHistory[0] = p;
}

FootMaterialSpec* AutoFootSteps::specNamed(std::string_view name) {
  FootProfile* profile = CurrentFootProfile.get();
  return profile ? profile->MatchesCurrentMaterial(name) : nullptr;
}

// Sets the source's base volume, which the clip's own volume scale then multiplies. Only steps
// call this, so jumps, landings and scuffs play at the volume the last step left.
void AutoFootSteps::setStepVolume(float factor) {
  if (eng::AudioSource* source = footstepAudioSource.get())
    source->setVolume(eng::random().range(RandomizedVolumeRange.x, RandomizedVolumeRange.y) * Volume * factor);
}

void AutoFootSteps::Tick() {
  const eng::vec3 here = transform().position();
  // A jump this large between two ticks is a relocation, not movement. The history restarts at the
  // new place and this tick plays nothing.
  if (glm::distance(here, positionHistory[0]) > kTeleportDistance) {
    ResetPositionHistory();
    return;
  }
  // The new position is pushed after this line, so the distance added is that of the previous
  // tick's move.
  distanceSinceStep += horizontalDistance(positionHistory[0], positionHistory[1]);
  PushPosition(here);
  // The factor 8 treats positions as an eighth of a second apart: a move of 0.5 units means 4
  // units per second. The speed below includes the vertical part.
  const eng::vec3 v = (positionHistory[0] - positionHistory[1]) * 8.f;
  const float speed = glm::length(v);
  FootMaterialSpec* spec = nullptr;

  // Take-off: the set of the floor left behind.
  if (v.y > DistancePerStep / 10 && CurrentFootMaterialName != kAir) {
    // Copied before the detection overwrites it, because a jump sounds like the floor being left.
    const std::string left = CurrentFootMaterialName;
    DetectFloorMaterial();
    // This is set even when the floor is still underfoot, as on a climb, and the step and scuff
    // code below uses it before looking up another.
    spec = specNamed(left);
    if (CurrentFootMaterialName == kAir) {
      if (spec) {
        PlayClips(&spec->Jumps, 1);
      } else if (left == kTerrain) {
        PlayTerrainFootstep(FootstepKind::Jump);
        spec = nullptr;
      }
    }
  }

  // Landing: the set of the floor met.
  if (v.y < -DistancePerStep / 5 && CurrentFootMaterialName == kAir) {
    // A fall that has not met a floor yet leaves the name as air, so the next tick tries again.
    // With a DistancePerStep of 2, landing needs a downward speed above 0.4, and take-off an
    // upward speed above 0.2.
    DetectFloorMaterial();
    if (!spec) spec = specNamed(CurrentFootMaterialName);
    if (CurrentFootMaterialName != kAir) {
      if (spec) {
        PlayClips(&spec->Lands, 1);
      } else if (CurrentFootMaterialName == kTerrain) {
        PlayTerrainFootstep(FootstepKind::Land);
        spec = nullptr;
      }
    }
  }

  if (distanceSinceStep > DistancePerStep) {
    // Any excess over the step length is dropped. The count also restarts when nothing can play,
    // so steps do not pile up in the air.
    distanceSinceStep = 0;
    DetectFloorMaterial();
    if (!spec) spec = specNamed(CurrentFootMaterialName);
    if (spec) {
      setStepVolume(spec->VolumeMultiplier);
      FootClipList& clips = speed < SoftMediumLimit()   ? spec->SoftSteps
                            : speed < MediumHardLimit() ? spec->MediumSteps
                                                        : spec->HardSteps;
      PlayClips(&clips, 1);
      // Cloth sounds accompany steps on ordinary floors, not those on terrain.
      PlayFoley();
    } else if (CurrentFootMaterialName == kTerrain) {
      FootstepKind kind = FootstepKind::Run;
      float factor = 1;
      if (speed < SoftMediumLimit()) {
        kind = FootstepKind::Crouch;
        factor = 0.8f;
      } else if (speed < MediumHardLimit()) {
        kind = FootstepKind::Walk;
      }
      // The layers' own volume multipliers are applied later, in PlayTerrainFootstep, so just the
      // crouch reduction goes in here.
      setStepVolume(factor);
      PlayTerrainFootstep(kind);
      spec = nullptr;
    }
  }

  // Scuff: slow now, but fast half a second ago.
  const float earlierSpeed = glm::distance(positionHistory[5], positionHistory[4]) * 8.f;
  // Index 0 is the current position, so entries 4 and 5 bound a move that ended 4 / 8 = 0.5
  // seconds ago. The floor is not detected again; the last known name is used.
  if (speed < SoftMediumLimit() && earlierSpeed > MediumHardLimit()) {
    if (!spec) spec = specNamed(CurrentFootMaterialName);
    if (spec) PlayClips(&spec->Scuffs, 1);
    else if (CurrentFootMaterialName == kTerrain) PlayTerrainFootstep(FootstepKind::Slip);
  }
}

void AutoFootSteps::DetectFloorMaterial() {
  // The distance is measured from the object's own position, so FloorDistance has to cover the
  // height of that point above the ground.
  const auto hit = eng::physics::raycast(transform().position(), {0, -1, 0}, eng::physics::kMaxQueryDistance);
  if (!hit || !hit->collider || hit->distance > FloorDistance) {
    CurrentFootMaterialName = kAir;
    return;
  }
  const eng::Collider& collider = *hit->collider;
  // A cached name is final for that collider: a surface that later reports another name is not
  // asked again.
  if (auto it = colliderMaterialCache.find(collider.id()); it != colliderMaterialCache.end()) {
    CurrentFootMaterialName = it->second;
    return;
  }
  eng::GameObject& object = collider.gameObject();
  // A surface that names itself takes precedence over terrain and over anything derived from
  // materials.
  if (const IFootSurface* surface = object.getComponent<IFootSurface>()) {
    CurrentFootMaterialName = surface->FootSurfaceName();
    colliderMaterialCache[collider.id()] = CurrentFootMaterialName;
    return;
  }
  if (IFootTerrain* terrain = object.getComponent<IFootTerrain>()) {
    CurrentFootMaterialName = kTerrain;
    CurrentTerrain = eng::Ref<IFootTerrain>(terrain);
    const eng::vec3 origin = terrain->TerrainPosition(), size = terrain->TerrainSize();
    // Terrain is not cached, because the layer weights depend on the cell that was hit.
    const int column = AlphamapCell(hit->point.x, origin.x, size.x, terrain->AlphamapWidth());
    const int row = AlphamapCell(hit->point.z, origin.z, size.z, terrain->AlphamapHeight());
    CurrentTerrainAlphas.clear();
    terrain->SampleAlphas(column, row, CurrentTerrainAlphas);
    return;
  }
  // Passes the triangle's first index, which GetMaterialName divides by 3 again: triangle 7
  // becomes 21 and then 7. A negative triangle index stays negative and leads to the renderer's
  // materials instead.
  CurrentFootMaterialName = GetMaterialName(collider, hit->triangleIndex * 3);
  // A mesh with several submeshes can differ from triangle to triangle, so one name per collider
  // would be wrong for it.
  const bool perTriangle = collider.kind() == eng::ColliderKind::Mesh && !collider.convex() &&
                           collider.sharedMesh() && collider.sharedMesh()->submeshStarts.size() > 1;
  if (!perTriangle) colliderMaterialCache[collider.id()] = CurrentFootMaterialName;
}

const std::string* AutoFootSteps::cachedMaterialName(const eng::Material& m) {
  // A material without an asset id has no key to be cached under, so its name is worked out each
  // time.
  if (m.assetId().empty()) return nullptr;
  auto it = materialNameCache.find(m.assetId());
  return it == materialNameCache.end() ? nullptr : &it->second;
}

// Tries the tag, then the material of the submesh that was hit, then all materials of the nearest
// renderer on the object or its parents. A tag's name is returned as it stands, without matching
// it against the profile.
std::string AutoFootSteps::GetMaterialName(const eng::Collider& collider, int firstIndex) {
  eng::GameObject& object = collider.gameObject();
  if (const FootMaterialTag* tag = object.getComponent<FootMaterialTag>()) return tag->MaterialName;

  const eng::MeshRenderer* own = object.getComponent<eng::MeshRenderer>();
  if (own && collider.kind() == eng::ColliderKind::Mesh && !collider.convex() && firstIndex >= 0) {
    const int submesh = static_cast<const eng::MeshCollider&>(collider).submeshOf(firstIndex / 3);
    if (submesh >= 0) {
      const eng::Material& material = own->materialFor(submesh);
      if (const std::string* cached = cachedMaterialName(material)) return *cached;
      const eng::Material* one[] = {&material};
      std::string name = FindMaterialName(one);
      if (!material.assetId().empty()) materialNameCache[material.assetId()] = name;
      return name;
    }
  }

  const eng::MeshRenderer* renderer = object.getComponentInParent<eng::MeshRenderer>();
  if (!renderer) return {};
  if (auto it = rendererMaterialCache.find(renderer->id()); it != rendererMaterialCache.end()) return it->second;
  std::vector<const eng::Material*> materials;
  for (const auto& m : renderer->materials)
    if (m) materials.push_back(m.get());
  std::string name = FindMaterialName(materials);
  // An empty result is stored too, so a renderer with no match is not searched again.
  rendererMaterialCache[renderer->id()] = name;
  return name;
}

std::string AutoFootSteps::FindMaterialName(std::span<const eng::Material* const> materials) {
  FootProfile* profile = CurrentFootProfile.get();
  if (!profile) return {};
  // All material names are tried before any texture name, so a name match on the second material
  // beats a texture match on the first.
  for (const eng::Material* m : materials)
    if (const FootMaterialSpec* spec = profile->FirstSimilar(m->name())) return spec->MaterialName;
  // The material has one texture property, its main texture.
  for (const eng::Material* m : materials)
    if (const FootMaterialSpec* spec = profile->FirstSimilar(m->textureName())) return spec->MaterialName;
  return {};
}

// Plays the next clip of the list and reshuffles the list in place after each full cycle. The
// counter is shared by all lists: at 6, a list of four plays index 2, and at 7 it plays index 3,
// after which 8 % 4 is 0 and the shuffle follows. An empty entry uses up its turn silently.
void AutoFootSteps::PlayClips(FootClipList* clips, float volumeScale) {
  if (!clips || clips->empty()) return;
  eng::AudioSource* source = footstepAudioSource.get();
  if (source) source->setPitch(eng::random().range(RandomizedPitchRange.x, RandomizedPitchRange.y));
  const std::size_t count = clips->size();
  const eng::AudioClip* clip = (*clips)[clipCounter % count].get();
  if (source && clip) source->playOneShot(*clip, volumeScale);
  ++clipCounter;
  if (clipCounter % count == 0 && count > 1) {
    // Copied before the shuffle, which moves the entries around.
    const auto last = clips->back();
    randomextensions::Shuffle(*clips, eng::shuffleRandom());
    // The cycle's last clip never opens the next one.
    if (clips->front() == last) std::swap(clips->front(), clips->back());
  }
}

void AutoFootSteps::PlayTerrainFootstep(FootstepKind kind) {
  FootProfile* profile = CurrentFootProfile.get();
  const IFootTerrain* terrain = CurrentTerrain.get();
  if (!profile || !terrain) return;
  for (std::size_t layer = 0; layer < CurrentTerrainAlphas.size(); ++layer) {
    const float weight = CurrentTerrainAlphas[layer];
    // Written as a negation so that a weight that is not a number is skipped as well.
    if (!(weight > 0)) continue;
    if (FootMaterialSpec* spec = profile->FirstSimilar(terrain->LayerTextureName(static_cast<int>(layer))))
      PlayClips(&spec->ClipsFor(kind), weight * spec->VolumeMultiplier);
  }
}

void AutoFootSteps::PlayFoley() {
  FootProfile* profile = CurrentFootProfile.get();
  eng::AudioSource* source = _foleyAudioSource.get();
  if (!profile || profile->foleySFX.empty() || !source) return;
  const auto* pick = eng::random().pick(profile->foleySFX);
  if (!pick || !pick->get()) return;
  // Cloth stays at a tenth of the randomized range and ignores Volume: a range of 0.9 to 1.1 gives
  // 0.09 to 0.11.
  source->setVolume(eng::random().range(RandomizedVolumeRange.x, RandomizedVolumeRange.y) * 0.1f);
  source->setPitch(eng::random().range(0.85f, 1.15f));
  source->playOneShot(*pick->get());
}

}  // namespace holdout
