#pragma once
// What the player throws: the data of a throwable kind, the thrown object (a rigid body that takes the
// launch impulse and goes back to the pool) and the timed grenade, which sets off its data's hit effects
// where it lies when the fuse runs out. The blast itself belongs to those effect objects.
#include <vector>

#include "core/hit_effect.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/ui/sprite.hpp"
#include "player/player_item.hpp"

namespace eng {
class Rigidbody;
class Template;
}  // namespace eng

namespace holdout {

class VKLThrowableData : public VKLPlayerItem {
 public:
  std::vector<eng::AssetRef<VKLHitEffect>> hitEffects;   // set off where it goes off, in order
  float throwDelay = 0.5f;                               // seconds from the press to the release
  float aliveTime = 5;                                   // fuse: seconds from the release to going off
  eng::AssetRef<const eng::ui::Sprite> icon;             // next to the count on the HUD

  const std::vector<eng::AssetRef<VKLHitEffect>>& HitEffects() const { return hitEffects; }
  float ThrowDelay() const { return throwDelay; }
  float AliveTime() const { return aliveTime; }
  const eng::ui::Sprite* Icon() const { return icon.get(); }

  // Whether the template's root carries a VKLThrowable (or a kind of it).
  static bool IsThrowableTemplate(const eng::Template& t);
  // A thrown object that could not fly would be left lying about on every throw: reported at load.
  void validate(eng::LoadReport& report) override;
  static void describe(eng::Fields<VKLThrowableData>& f);
};

class VKLThrowable : public eng::Component {
 public:
  eng::Ref<eng::Rigidbody> rb;
  eng::AssetRef<const VKLThrowableData> throwableData;

  virtual ~VKLThrowable() = default;
  // The force as an instant change of momentum.
  virtual void Throw(eng::vec3 force);
  virtual void Despawn();
  const VKLThrowableData* GetThrowableData() const { return throwableData.get(); }

  template <class S>
  static void describe(eng::Fields<S>& f) {
    f.field("rb", &VKLThrowable::rb);
    f.field("throwableData", &VKLThrowable::throwableData);
  }
};

class VKLGrenade : public VKLThrowable {
 public:
  // The throw, then the fuse.
  void Throw(eng::vec3 force) override;

  static void describe(eng::Fields<VKLGrenade>& f);

 private:
  eng::Routine GrenadeFuse();
};

}  // namespace holdout
