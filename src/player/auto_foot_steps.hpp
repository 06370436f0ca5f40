#pragma once
// The player's footsteps, jumps, landings and scuffs, with no help from the movement code: eight times a
// second the component samples its own position, derives distance and velocity from a short history, finds
// the floor below with one ray and plays clips of the floor's material from a footstep profile. Floors are
// named by the impact surface on the collider's object, by terrain layers, by an explicit tag, or by the
// names of the floor's materials and textures. Each clip list plays in a shuffled cycle.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/asset.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "player/foot_surface.hpp"

namespace eng {
class AudioClip;
class AudioSource;
class Collider;
class Material;
class Rng;
}  // namespace eng

namespace holdout {

enum class FootstepKind : std::int32_t { Jump = 0, Land = 1, Walk = 2, Run = 3, Crouch = 4, Slip = 5 };

using FootClipList = std::vector<eng::AssetRef<const eng::AudioClip>>;

struct FootMaterialSpec {
  std::string MaterialName;                 // compared with the detected floor name exactly
  float VolumeMultiplier = 1;
  std::vector<std::string> SimilarNames;    // fragments found, ignoring case, in material and texture names
  FootClipList SoftSteps, MediumSteps, HardSteps, Scuffs, Jumps, Lands;

  FootClipList& ClipsFor(FootstepKind kind);
  static void describe(eng::Fields<FootMaterialSpec>& f);
};

class FootProfile : public eng::Asset {
 public:
  std::string ProfileName;
  std::vector<FootMaterialSpec> MaterialSpecifications;   // searched in order
  FootClipList foleySFX;                                  // rustle played with every material step

  // The first spec whose MaterialName equals the name; null when none does.
  FootMaterialSpec* MatchesCurrentMaterial(std::string_view name);
  // The first spec (in order) with a fragment contained in the text, ignoring case.
  FootMaterialSpec* FirstSimilar(std::string_view text);
  static void describe(eng::Fields<FootProfile>& f);
};

// On a floor object: the floor name for its colliders, before material and texture names.
class FootMaterialTag : public eng::Component {
 public:
  std::string MaterialName;
  static void describe(eng::Fields<FootMaterialTag>& f);
};

// Kept for scenes that carry it; it does nothing.
class VKLAutoFootSteps : public eng::Component {
 public:
  static void describe(eng::Fields<VKLAutoFootSteps>&) {}
};

// What the footsteps need of a floor that blends texture layers (a terrain). Implemented by a component on
// the floor collider's object.
class IFootTerrain {
 public:
  virtual ~IFootTerrain() = default;
  virtual eng::vec3 TerrainPosition() const = 0;   // world position of the corner at the lowest x and z
  virtual eng::vec3 TerrainSize() const = 0;
  virtual int AlphamapWidth() const = 0;
  virtual int AlphamapHeight() const = 0;
  // The layer weights of one alphamap cell, in layer order.
  virtual void SampleAlphas(int column, int row, std::vector<float>& out) const = 0;
  virtual std::string_view LayerTextureName(int layer) const = 0;   // the layer's diffuse texture
};

namespace randomextensions {
// The elements ordered by one random integer drawn for each; equal keys keep their order.
void Shuffle(std::span<eng::AssetRef<const eng::AudioClip>> items, eng::Rng& rng);
}  // namespace randomextensions

class AutoFootSteps : public eng::Component {
 public:
  static constexpr float kTickInterval = 0.125f;
  static constexpr int kHistory = 6;
  // A sampled move longer than this in one tick is a teleport (spawn, a scripted move), not a walk: the
  // history starts again from there, and nothing plays.
  static constexpr float kTeleportDistance = 4.f;
  static constexpr const char* kAir = "Air";
  static constexpr const char* kTerrain = "Terrain";

  float Volume = 0.33f;
  eng::vec2 RandomizedVolumeRange{0.95f, 1.05f};
  eng::vec2 RandomizedPitchRange{0.95f, 1.05f};
  float FloorDistance = 0.55f;
  float DistancePerStep = 1.7f;
  eng::Ref<eng::AudioSource> _foleyAudioSource;
  eng::AssetRef<FootProfile> CurrentFootProfile;
  std::string CurrentFootMaterialName;
  eng::Ref<IFootTerrain> CurrentTerrain;
  std::vector<float> CurrentTerrainAlphas;   // layer weights under the feet
  float CrouchSpeed = 2.5f;
  float WalkSpeed = 5;
  float RunSpeed = 10;

  float SoftMediumLimit() const { return CrouchSpeed + (WalkSpeed - CrouchSpeed) * 0.5f; }
  float MediumHardLimit() const { return WalkSpeed + (RunSpeed - WalkSpeed) * 0.5f; }

  // The history holds the current position only: the next tick measures from here.
  void ResetPositionHistory();
  void DetectFloorMaterial();
  void PlayClips(FootClipList* clips, float volumeScale);
  void PlayTerrainFootstep(FootstepKind kind);
  void PlayFoley();
  // One sample of the tick, run by lateUpdate at most eight times a second.
  void Tick();

  std::uint32_t ClipCounter() const { return clipCounter; }
  float DistanceSinceStep() const { return distanceSinceStep; }
  eng::AudioSource* FootstepAudioSource() const { return footstepAudioSource.get(); }

  // The alphamap cell of a coordinate along one axis of a terrain: floor((x - origin) / size x cells),
  // kept inside [0, cells - 1] so the far edge reads the last cell.
  static int AlphamapCell(float x, float origin, float size, int cells);

  void start() override;
  void lateUpdate() override;
  static void describe(eng::Fields<AutoFootSteps>& f);

 private:
  std::string GetMaterialName(const eng::Collider& collider, int firstIndex);
  std::string FindMaterialName(std::span<const eng::Material* const> materials);
  const std::string* cachedMaterialName(const eng::Material& m);
  void PushPosition(eng::vec3 p);
  FootMaterialSpec* specNamed(std::string_view name);
  void setStepVolume(float factor);

  eng::Ref<eng::AudioSource> footstepAudioSource;
  std::array<eng::vec3, kHistory> positionHistory{};
  float tickTimer = 0;
  float distanceSinceStep = 0;
  // Keyed by object id, which is never reused in a run, so a collider or renderer made after a scene load
  // never reads the name of one that stood at the same address; materials by asset id.
  std::unordered_map<eng::ObjectId, std::string> colliderMaterialCache;
  std::unordered_map<eng::ObjectId, std::string> rendererMaterialCache;
  std::unordered_map<std::string, std::string> materialNameCache;
  std::uint32_t clipCounter = 0;
};

}  // namespace holdout
