#pragma once
// The data of the procedural motions: per view target (camera or item) and per stance (standing, crouching,
// aiming, running) the curves, multipliers, offsets and springs of the feel; per item its offsets and recoil.
// FeelManager holds the preset the scene uses.
#include <cstdint>
#include <vector>

#include "engine/core/asset.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/curve.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "player/item_animation_data.hpp"
#include "weapons/springs.hpp"

namespace eng {
class Animator;
}

namespace holdout {

enum class MotionType : std::int32_t { Camera = 0, Item = 1 };

// The stance the arms animator's bools say, first match winning: "Running", "Aim", "Crouching", else standing.
enum class FeelStance { Standing, Crouching, Aiming, Running };
FeelStance StanceOf(const eng::Animator* armsAnimator);

using Curves = std::vector<eng::AnimationCurve>;

// (curve0(t), curve1(t), curve2(t)) for exactly three curves; anything else gives nothing.
eng::vec3 EvaluateCurves(const Curves& curves, float t);

class ACurves : public eng::Asset {
 public:
  float locationMultiplier = 1;   // read by the recoil only
  SpringSettings locationSpring;
  Curves locationCurves;          // x, y, z
  float rotationMultiplier = 1;   // read by the recoil only
  SpringSettings rotationSpring;
  Curves rotationCurves;          // x, y, z in Euler degrees

  // The time of the last key of any curve; 0 with no curves.
  float LongestDuration() const;
  static void describe(eng::Fields<ACurves>& f);
};

struct SwayDirection {
  float locationMultiplier = 0;
  Curves locationCurves;
  float rotationMultiplier = 0;
  Curves rotationCurves;
  static void describe(eng::Fields<SwayDirection>& f);
};

class SwayType : public eng::Asset {
 public:
  SwayDirection horizontal;
  SwayDirection vertical;
  static void describe(eng::Fields<SwayType>& f);
};

class SwayData : public eng::Asset {
 public:
  eng::AssetRef<SwayType> look;
  eng::AssetRef<SwayType> movement;
  SpringSettings springSettings;
  static void describe(eng::Fields<SwayData>& f);
};

class FeelStateOffset : public eng::Asset {
 public:
  eng::vec3 offsetLocation{0.f};
  SpringSettings springSettingsLocation;
  eng::vec3 offsetRotation{0.f};   // Euler degrees
  SpringSettings springSettingsRotation;
  static void describe(eng::Fields<FeelStateOffset>& f);
};

struct FeelState {
  eng::AssetRef<FeelStateOffset> offset;
  eng::AssetRef<SwayData> swayData;
  eng::AssetRef<ACurves> jumpingCurves;
  eng::AssetRef<ACurves> fallingCurves;
  eng::AssetRef<ACurves> landingCurves;
  static void describe(eng::Fields<FeelState>& f);
};

class Feel : public eng::Asset {
 public:
  FeelState standing, crouching, aiming, running;

  const FeelState& GetState(FeelStance stance) const;
  const FeelState& GetState(const eng::Animator* armsAnimator) const { return GetState(StanceOf(armsAnimator)); }
  static void describe(eng::Fields<Feel>& f);
};

class FeelPreset : public eng::Asset {
 public:
  eng::AssetRef<Feel> cameraFeel;
  eng::AssetRef<Feel> itemFeel;

  const Feel* GetFeel(MotionType type) const { return type == MotionType::Camera ? cameraFeel.get() : itemFeel.get(); }
  static void describe(eng::Fields<FeelPreset>& f);
};

class FeelManager : public eng::Component {
 public:
  FeelPreset* Preset() const { return preset.get(); }
  void SetPreset(FeelPreset* p) { preset = p; }
  static void describe(eng::Fields<FeelManager>& f);

 private:
  eng::AssetRef<FeelPreset> preset;
};

// ---- per item ----

class RecoilData : public eng::Asset {
 public:
  float standingStateMultiplier = 1;
  eng::AssetRef<ACurves> standingState;
  bool useSin = false;
  float sinXMultiplier = 0, sinYMultiplier = 0, sinZMultiplier = 0;
  bool useCos = false;   // kept for the data; nothing reads it
  float aimingStateMultiplier = 1;
  eng::AssetRef<ACurves> aimingState;
  static void describe(eng::Fields<RecoilData>& f);
};

// Rotations in Euler degrees.
class ItemOffsets : public eng::Asset {
 public:
  eng::vec3 standingLocation{0.f}, standingRotation{0.f};
  eng::vec3 aimingLocation{0.f}, aimingRotation{0.f};
  eng::vec3 runningLocation{0.f}, runningRotation{0.f};
  eng::vec3 crouchingLocation{0.f}, crouchingRotation{0.f};
  eng::vec3 actionLocation{0.f}, actionRotation{0.f};
  static void describe(eng::Fields<ItemOffsets>& f);
};

class LowerData : public eng::Asset {
 public:
  eng::vec3 locationOffset{0.f}, rotationOffset{0.f};
  SpringSettings interpolation;
  static void describe(eng::Fields<LowerData>& f);
};

class LeaningData : public eng::Asset {
 public:
  eng::AssetRef<ACurves> itemAiming, itemStanding, cameraAiming, cameraStanding;
  static void describe(eng::Fields<LeaningData>& f);
};

// The animation data an item carries for the motions. The gun's VKLPlayerGunAnimData is the same data.
class ItemAnimationData : public ItemAnimationDataBehaviour {
 public:
  RecoilData* GetCameraRecoilData() override { return cameraRecoilData.get(); }
  RecoilData* GetWeaponRecoilData() override { return weaponRecoilData.get(); }
  RecoilData* GetRecoilData(MotionType type) override {
    return type == MotionType::Item ? GetWeaponRecoilData() : GetCameraRecoilData();
  }
  LowerData* GetLowerData() override { return lowerData.get(); }
  LeaningData* GetLeaningData() override { return leaningData.get(); }
  ItemOffsets* GetItemOffsets() override { return itemOffsets.get(); }

  template <class S> static void describe(eng::Fields<S>& f) {
    f.field("itemOffsets", &ItemAnimationData::itemOffsets);
    f.field("lowerData", &ItemAnimationData::lowerData);
    f.field("leaningData", &ItemAnimationData::leaningData);
    f.field("cameraRecoilData", &ItemAnimationData::cameraRecoilData);
    f.field("weaponRecoilData", &ItemAnimationData::weaponRecoilData);
  }

  eng::AssetRef<ItemOffsets> itemOffsets;
  eng::AssetRef<LowerData> lowerData;
  eng::AssetRef<LeaningData> leaningData;
  eng::AssetRef<RecoilData> cameraRecoilData;
  eng::AssetRef<RecoilData> weaponRecoilData;
};

class VKLPlayerGunAnimData : public ItemAnimationData {};

}  // namespace holdout
