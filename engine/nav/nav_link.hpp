#pragma once
// Run-time switches of the navigation mesh: off-mesh links (a jump down, a window to climb through) and
// blockers (a barricaded window, a closed door). Both are open or closed through polygon flags, so
// switching them costs nothing; agents whose path used them plan again.
#include <cstdint>

#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace eng {

// An off-mesh connection from `start` to `end`, open while the component is live. Its ends must lie
// within `radius` of the mesh. The link joins the mesh the first time it is enabled (the Detour mesh is
// rebuilt once for every batch of new or moved links); after that, enabling and disabling only switch it.
class NavLink : public Component {
 public:
  static void describe(Fields<NavLink>& f);

  Ref<Transform> start, end;
  float radius = 0.5f;
  bool bidirectional = true;

  bool isOpen() const;                 // live and part of the current mesh
  vec3 startPosition() const;          // the transforms' world positions (this object's without them)
  vec3 endPosition() const;

 protected:
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class NavSystem;
  bool registered_ = false;
  std::uint64_t startStamp_ = 0, endStamp_ = 0;   // the transforms when the mesh took the link
};

// A box, centred on `center` in this object's space, whose floor polygons are closed while the component
// is live. Blockers that exist when the mesh is baked get polygons of their own, so they close exactly
// their box; a blocker made later closes every polygon its box overlaps.
class NavBlocker : public Component {
 public:
  static void describe(Fields<NavBlocker>& f);

  vec3 size{1.f, 2.f, 1.f};
  vec3 center{0.f};

  int closedPolygonCount() const { return closed_; }   // as of the last Navigation phase

 protected:
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class NavSystem;
  bool registered_ = false;
  std::uint64_t stamp_ = 0;
  int closed_ = 0;
};

}  // namespace eng
