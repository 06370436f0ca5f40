#pragma once
// The base of every item definition: guns, the quick knife, throwables and perks derive from it.
#include <optional>
#include <string>

#include "engine/anim/controller.hpp"
#include "engine/core/asset.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/math.hpp"

namespace holdout {

class VKLPlayerItem : public eng::Asset {
 public:
  std::string itemName;                                   // shown in prompts; perks are looked up by it
  eng::TemplateRef itemPrefab;                            // created under the weapon holder when held
  eng::AssetRef<eng::AnimatorController> PCHAnimator;     // the arms' controller while this item is in hand

  // The view offset the arms take while this item is in hand; none leaves the offset as it was. Gun
  // definitions return their extraOffset.
  virtual std::optional<eng::vec3> GetViewOffset() const { return std::nullopt; }

  template <class S>
  static void describe(eng::Fields<S>& f) {
    f.field("itemName", &VKLPlayerItem::itemName);
    f.field("itemPrefab", &VKLPlayerItem::itemPrefab);
    f.field("pchAnimator", &VKLPlayerItem::PCHAnimator);
  }
};

}  // namespace holdout
