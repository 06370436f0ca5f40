/*
 * Turns the current physics and navigation state into coloured line segments and, while the
 * overlay is on, hands them to the renderer once per frame. The installed render hook has
 * collectLines fill one vector, colliders first, then navigation polygons, then agents, and
 * submits it line by line. The on/off flag and the generation counter are shared by the whole
 * file, so there is one overlay state however many engines come and go.
 */
#include "engine/platform/debug_draw.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/nav/nav.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/renderer.hpp"

namespace eng {

namespace {

bool g_enabled = false;
// Goes up by one on every install and shutdown. A hook keeps the number it was installed with and
// does nothing once the two differ.
int g_generation = 0;

constexpr int kCircleSegments = 16;
constexpr float kTwoPi = 6.28318530718f;
const Color kStaticColor{0.3f, 0.9f, 0.3f, 1.f};
const Color kDynamicColor{0.3f, 0.6f, 1.f, 1.f};
const Color kSleepingColor{0.5f, 0.5f, 0.6f, 1.f};
const Color kTriggerColor{1.f, 0.8f, 0.2f, 1.f};
const Color kNavOpenColor{0.2f, 0.8f, 0.9f, 1.f};
const Color kNavClosedColor{0.9f, 0.3f, 0.2f, 1.f};
const Color kNavLinkColor{0.9f, 0.4f, 0.9f, 1.f};
const Color kAgentColor{1.f, 1.f, 1.f, 1.f};
const Color kPathColor{1.f, 0.5f, 0.1f, 1.f};

Color colliderColor(const DebugCollider& c) {
  // Tested before the body state, so a static or sleeping trigger still shows in the trigger
  // colour.
  if (c.trigger) return kTriggerColor;
  switch (c.state) {
    case BodyState::Static: return kStaticColor;
    case BodyState::Sleeping: return kSleepingColor;
    case BodyState::Kinematic:
    case BodyState::Dynamic: return kDynamicColor;
  }
  return kStaticColor;
}

// The twelve edges of a box given its eight corners, indexed by bits (x, y, z).
void boxEdges(const std::array<vec3, 8>& p, Color col, std::vector<debugdraw::Line>& out) {
  // An edge joins two corners that differ in one bit. Starting only from corners where that bit is
  // clear gives each edge once: corner 0 yields 0-1, 0-2 and 0-4, corner 7 yields none.
  for (int i = 0; i < 8; ++i)
    for (int bit = 1; bit < 8; bit <<= 1)
      if ((i & bit) == 0) out.push_back({p[static_cast<std::size_t>(i)], p[static_cast<std::size_t>(i | bit)], col});
}

// u and v must be perpendicular unit vectors, or the outline is not a circle of radius r. Each of
// the 16 steps turns 22.5 degrees, and the last one lands back on the start.
void circle(vec3 centre, vec3 u, vec3 v, float r, Color col, std::vector<debugdraw::Line>& out) {
  vec3 prev = centre + u * r;
  for (int i = 1; i <= kCircleSegments; ++i) {
    const float t = kTwoPi * static_cast<float>(i) / static_cast<float>(kCircleSegments);
    const vec3 next = centre + (u * std::cos(t) + v * std::sin(t)) * r;
    out.push_back({prev, next, col});
    prev = next;
  }
}

void colliderLines(const DebugCollider& c, std::vector<debugdraw::Line>& out) {
  const Color col = colliderColor(c);
  const vec3 ax = c.rotation * vec3(1, 0, 0), ay = c.rotation * vec3(0, 1, 0), az = c.rotation * vec3(0, 0, 1);
  switch (c.kind) {
    case ColliderKind::Box: {
      std::array<vec3, 8> p{};
      for (int i = 0; i < 8; ++i) {
        // The bits of i pick the signs, in the order boxEdges relies on: i = 5 is binary 101, so x
        // and z are positive and y is negative.
        const vec3 s((i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f, (i & 4) ? 1.f : -1.f);
        p[static_cast<std::size_t>(i)] = c.position + ax * (s.x * c.halfExtents.x) + ay * (s.y * c.halfExtents.y) +
                                         az * (s.z * c.halfExtents.z);
      }
      boxEdges(p, col, out);
      return;
    }
    case ColliderKind::Sphere:
      circle(c.position, ax, ay, c.radius, col, out);
      circle(c.position, ay, az, c.radius, col, out);
      circle(c.position, az, ax, c.radius, col, out);
      return;
    case ColliderKind::Capsule: {
      const vec3 axes[3] = {ax, ay, az};
      // An axis outside 0 to 2 falls back to y. The modulo below then finds the two side axes: a =
      // 1 gives up = y, u = z and v = x.
      const int a = c.axis >= 0 && c.axis < 3 ? c.axis : 1;
      const vec3 up = axes[a], u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
      // The height includes the round caps, so height 2 with radius 0.5 leaves a half length of
      // 0.5. A capsule shorter than its own diameter is clamped to 0, and both ends meet at the
      // centre.
      const float half = std::max(c.height * 0.5f - c.radius, 0.f);
      const vec3 top = c.position + up * half, bottom = c.position - up * half;
      circle(top, u, v, c.radius, col, out);
      circle(bottom, u, v, c.radius, col, out);
      for (const vec3 side : {u, -u, v, -v}) out.push_back({top + side * c.radius, bottom + side * c.radius, col});
      // Cap outlines in two planes through the axis.
      circle(top, u, up, c.radius, col, out);
      circle(bottom, v, up, c.radius, col, out);
      return;
    }
    case ColliderKind::Mesh: {
      // Triangle meshes can be large: their world bounds say enough.
      std::array<vec3, 8> p{};
      for (int i = 0; i < 8; ++i)
        p[static_cast<std::size_t>(i)] = vec3((i & 1) ? c.boundsMax.x : c.boundsMin.x,
                                              (i & 2) ? c.boundsMax.y : c.boundsMin.y,
                                              (i & 4) ? c.boundsMax.z : c.boundsMin.z);
      boxEdges(p, col, out);
      return;
    }
  }
}

}  // namespace

namespace debugdraw {

void setEnabled(bool on) { g_enabled = on; }
bool enabled() { return g_enabled; }
void toggle() { g_enabled = !g_enabled; }

void collectLines(std::vector<Line>& out) {
  for (const DebugCollider& c : physics::debugColliders()) colliderLines(c, out);

  // Lifted a little so the outlines are not hidden in the floor they lie on.
  const vec3 lift(0.f, 0.05f, 0.f);
  for (const nav::DebugPolygon& p : nav::debugPolygons()) {
    // Also guarantees that front() and back() below have something to return.
    if (p.verts.size() < 2) continue;
    const Color col = p.offMeshLink ? kNavLinkColor : (p.open ? kNavOpenColor : kNavClosedColor);
    if (p.offMeshLink) {
      out.push_back({p.verts.front() + lift, p.verts.back() + lift, col});
      continue;
    }
    // The modulo joins the last vertex to the first and so closes the outline.
    for (std::size_t i = 0; i < p.verts.size(); ++i)
      out.push_back({p.verts[i] + lift, p.verts[(i + 1) % p.verts.size()] + lift, col});
  }

  for (const nav::DebugAgent& a : nav::debugAgents()) {
    // The lower limits of 0.1 here and on the height keep an agent of zero size visible.
    circle(a.position + lift, vec3(1, 0, 0), vec3(0, 0, 1), std::max(a.radius, 0.1f), kAgentColor, out);
    out.push_back({a.position, a.position + vec3(0.f, std::max(a.height, 0.1f), 0.f), kAgentColor});
    for (std::size_t i = 1; i < a.path.size(); ++i) out.push_back({a.path[i - 1] + lift, a.path[i] + lift, kPathColor});
  }
}

}  // namespace debugdraw

void installDebugDraw(Engine& engine) {
  g_enabled = false;
  const int gen = ++g_generation;
  // Ahead of the renderer's own render hook, so this frame's lines are drawn this frame.
  engine.addHook(Phase::Render, [gen] {
    // Tested before anything is collected, so a hidden overlay costs next to nothing per frame.
    if (gen != g_generation || !g_enabled) return;
    std::vector<debugdraw::Line> lines;
    debugdraw::collectLines(lines);
    for (const debugdraw::Line& l : lines) renderer::debugLine(l.a, l.b, l.color);
  }, -1000);
}

void shutdownDebugDraw() {
  // The hook is not removed here; the new number is what silences it, even if the overlay is
  // switched on again later.
  ++g_generation;
  g_enabled = false;
}

}  // namespace eng
