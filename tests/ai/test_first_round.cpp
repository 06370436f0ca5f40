// Round 1 of the shipped level as a newcomer meets it: where the player starts and looks, what the
// starting points buy, and an interaction prompt that reads over whatever it sits on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../game/outpost_world.hpp"
#include "ai/ai_spawn_zone.hpp"
#include "ai/ai_wave_system.hpp"
#include "engine/core/engine.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/physics/collider.hpp"
#include "engine/ui/graphic.hpp"
#include "player/player_hud.hpp"
#include "player/player_inventory.hpp"
#include "weapons/gun_data.hpp"
#include "world/weapon_purchase.hpp"

using namespace holdout;

namespace {

using FirstRound = holdout::testing::OutpostWorld;

bool inside(eng::vec3 p, eng::vec3 lo, eng::vec3 hi) {
  return p.x >= lo.x && p.x <= hi.x && p.z >= lo.z && p.z <= hi.z;
}

// Where a path first crosses into a box (seen from above), found along its segments.
std::optional<eng::vec3> entryInto(const std::vector<eng::vec3>& path, eng::vec3 lo, eng::vec3 hi) {
  for (std::size_t i = 1; i < path.size(); ++i) {
    if (inside(path[i - 1], lo, hi) || !inside(path[i], lo, hi)) continue;
    eng::vec3 a = path[i - 1], b = path[i];
    for (int k = 0; k < 30; ++k) {
      const eng::vec3 m = (a + b) * 0.5f;
      (inside(m, lo, hi) ? b : a) = m;
    }
    return b;
  }
  return std::nullopt;
}

// The player starts in the hall, the zone round 1 spawns in, looking at where its zombies come into the
// room: every path from the hall's spawn points enters within a few degrees of the view's centre.
TEST_F(FirstRound, ThePlayerStartsFacingTheDoorTheFirstZombiesComeIn) {
  VKLPlayer* player = loadAtHall();
  ASSERT_NE(player, nullptr);
  auto* director = eng::findFirst<AIWaveSystem>(true);
  ASSERT_NE(director, nullptr);
  AISpawnZone* hall = director->GetActiveSpawnZone();
  ASSERT_NE(hall, nullptr);
  EXPECT_EQ(hall->gameObject().name(), "Spawn Zone Hall");
  eng::vec3 lo, hi;
  ASSERT_TRUE(hall->gameObject().getComponent<eng::BoxCollider>()->worldBounds(lo, hi));
  for (const auto& point : VKLPlayerManager::Instance()->PlayerSpawnPoints())
    EXPECT_TRUE(inside(point.get()->position(), lo, hi)) << "every start is in the hall";

  const eng::NavMesh* mesh = eng::NavMesh::active();
  ASSERT_NE(mesh, nullptr);
  eng::Transform* cam = player->GetFPCam();
  ASSERT_NE(cam, nullptr);
  const eng::vec3 eye = cam->position();
  const eng::vec2 view = glm::normalize(eng::vec2(cam->forward().x, cam->forward().z));
  ASSERT_GE(hall->SpawnPoints().size(), 2u);
  for (const auto& point : hall->SpawnPoints()) {
    SCOPED_TRACE(point.get()->gameObject().name());
    const std::vector<eng::vec3> path = mesh->findPath(point.get()->position(), player->transform().position());
    const std::optional<eng::vec3> entry = entryInto(path, lo, hi);
    ASSERT_TRUE(entry) << "the path never enters the hall";
    const eng::vec2 toEntry = glm::normalize(eng::vec2(entry->x - eye.x, entry->z - eye.z));
    EXPECT_GT(glm::dot(view, toEntry), std::cos(glm::radians(15.f)));
  }
}

// The starting points buy something at a wall at once (ammunition for the starting rifle), and the kills
// of round 1 alone pay for a wall gun: the first rungs of the price ladder.
TEST_F(FirstRound, TheStartBuysAtAWallAndRoundOnePaysForAWallGun) {
  VKLPlayer* player = loadAtHall();
  ASSERT_NE(player, nullptr);
  const int points = player->GetInventory()->Points();
  std::vector<WeaponPurchaseInteractable*> walls;
  eng::findAll(walls);
  ASSERT_FALSE(walls.empty());
  std::vector<std::string> affordable;
  int cheapestGun = 1 << 30;
  for (WeaponPurchaseInteractable* w : walls) {
    ASSERT_NE(w->GunData(), nullptr);
    cheapestGun = std::min(cheapestGun, w->GunData()->Cost());
    if (w->IsInteractable(*player)) affordable.push_back(w->GetInteractionText(*player));
  }
  EXPECT_FALSE(affordable.empty()) << "nothing at the walls for " << points << " points";
  auto* director = eng::findFirst<AIWaveSystem>(true);
  ASSERT_NE(director, nullptr);
  EXPECT_LE(cheapestGun, points + director->GetRoundQuota() * VKLPlayerInventory::kPointsPerKill);
}

// WCAG's relative luminance and contrast ratio.
float luminance(eng::Color c) {
  auto lin = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}
eng::Color over(eng::Color top, eng::Color below) {
  const float a = top.a;
  return {top.r * a + below.r * (1 - a), top.g * a + below.g * (1 - a), top.b * a + below.b * (1 - a), 1};
}

// The prompt is drawn over the world: over a white gun outline and over a dark wall alike, what is drawn
// under its letters keeps them at a contrast of at least 4.5 to 1.
TEST_F(FirstRound, ThePromptReadsOverWhiteAndOverBlack) {
  ASSERT_NE(loadAtHall(), nullptr);
  auto* hud = eng::findFirst<VKLPlayerUI>();
  ASSERT_NE(hud, nullptr);
  // What the probe does when it meets a station (no frame runs: the probe would take it down again).
  hud->SetInteractionText("You can't afford this.");
  hud->EnableInteractionText();
  eng::ui::Text* prompt = nullptr;
  std::vector<eng::ui::Text*> texts;
  eng::findAll(texts);
  for (eng::ui::Text* t : texts)
    if (t->text() == "You can't afford this.") prompt = t;
  ASSERT_NE(prompt, nullptr);

  // Everything drawn before the letters: graphics of the objects above, then the ones ahead on its own.
  std::vector<const eng::ui::Graphic*> beneath;
  std::vector<eng::Transform*> chain;
  for (eng::Transform* t = prompt->transform().parent(); t; t = t->parent()) chain.insert(chain.begin(), t);
  for (eng::Transform* t : chain) {
    std::vector<eng::ui::Graphic*> g;
    t->gameObject().getComponents(g);
    for (const eng::ui::Graphic* x : g)
      if (x->isLive()) beneath.push_back(x);
  }
  std::vector<eng::ui::Graphic*> own;
  prompt->gameObject().getComponents(own);
  for (const eng::ui::Graphic* x : own) {
    if (x == prompt) break;
    if (x->isLive()) beneath.push_back(x);
  }

  for (eng::Color world : {eng::Color{1, 1, 1, 1}, eng::Color{0, 0, 0, 1}}) {
    eng::Color back = world;
    for (const eng::ui::Graphic* g : beneath) back = over(g->color, back);
    const eng::Color letters = over(prompt->color, back);
    const float a = luminance(letters) + 0.05f, b = luminance(back) + 0.05f;
    EXPECT_GE(std::max(a, b) / std::min(a, b), 4.5f) << "over a world of " << world.r;
  }
}

}  // namespace
