#include "world/powerup_system.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "ai/ai_wave_data.hpp"
#include "ai/barricade.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/registry.hpp"
#include "engine/platform/summary.hpp"
#include "engine/pool/pool.hpp"
#include "engine/scene/template.hpp"
#include "player/player.hpp"
#include "player/player_hud.hpp"
#include "world/powerup.hpp"
#include "world/powerup_data.hpp"

namespace holdout {

namespace {
const eng::vec3 kDropLift{0.f, 1.f, 0.f};
}  // namespace

void VKLPowerupSystem::describe(eng::Fields<VKLPowerupSystem>& f) {
  f.field("powerups", &VKLPowerupSystem::powerups);
  f.field("maxAmmoPowerup", &VKLPowerupSystem::maxAmmoPowerup);
  f.field("maxAmmoWaves", &VKLPowerupSystem::maxAmmoWaves);
}

// Looked up rather than claimed: while a level loads over the last one both directors exist for a frame,
// and a claim by the old one would leave the new level without one once it goes.
VKLPowerupSystem* VKLPowerupSystem::Instance() { return eng::findFirst<VKLPowerupSystem>(); }

// ---- lifecycle ----

// A running effect ends with its level: a player who outlives the director keeps no override of it.
void VKLPowerupSystem::onDestroy() {
  for (KindState& s : kinds_)
    if (s.powerUpTimer > 0)
      if (VKLPlayer* player = s.playerCache.get()) s.data->ResetPlayerValues(*player);
}

void VKLPowerupSystem::start() {
  if (powerups.empty()) eng::log::error(kNoPowerupsLine);
  ResetRuntimeState();
  CacheBarricades();
}

void VKLPowerupSystem::onEnable() {
  VKLGameplayEvents::OnZombieDeath.subscribe(*this, &VKLPowerupSystem::HandleZombieDeath);
  VKLGameplayEvents::OnWaveSystemRoundEnd.subscribe(*this, &VKLPowerupSystem::HandleRoundEnd);
  // A deactivation stopped the countdowns; the effects they time carry on from where they stood.
  for (KindState& s : kinds_)
    if (s.powerUpTimer > 0 && !s.countdown.running()) s.countdown = startRoutine(PowerupTimerRoutine(s.data));
}

void VKLPowerupSystem::onDisable() {
  VKLGameplayEvents::OnZombieDeath.unsubscribe(*this, &VKLPowerupSystem::HandleZombieDeath);
  VKLGameplayEvents::OnWaveSystemRoundEnd.unsubscribe(*this, &VKLPowerupSystem::HandleRoundEnd);
}

// Every kind the director names starts idle, the max-ammunition kind included.
void VKLPowerupSystem::ResetRuntimeState() {
  kinds_.clear();
  for (const auto& p : powerups)
    if (p) StateOf(*p);
  if (maxAmmoPowerup) StateOf(*maxAmmoPowerup);
}

void VKLPowerupSystem::CacheBarricades() {
  std::vector<AIBarricade*> all;
  eng::findAll(all, true);
  barricadeCache_.clear();
  for (AIBarricade* b : all) barricadeCache_.emplace_back(b);
}

VKLPowerupSystem::KindState& VKLPowerupSystem::StateOf(const VKLPowerupData& data) {
  auto it = std::find_if(kinds_.begin(), kinds_.end(), [&](const KindState& s) { return s.data == &data; });
  if (it != kinds_.end()) return *it;
  KindState& s = kinds_.emplace_back();
  s.data = &data;
  return s;
}

const VKLPowerupSystem::KindState* VKLPowerupSystem::FindState(const VKLPowerupData& data) const {
  auto it = std::find_if(kinds_.begin(), kinds_.end(), [&](const KindState& s) { return s.data == &data; });
  return it == kinds_.end() ? nullptr : &*it;
}

// ---- drops ----

VKLPowerupData* VKLPowerupSystem::GetRandomPowerup() {
  eng::AssetRef<VKLPowerupData>* picked = eng::random().pick(powerups);
  return picked ? picked->get() : nullptr;
}

void VKLPowerupSystem::HandleZombieDeath(ZombieDeathInfo info) {
  const eng::vec3 at = info.position + kDropLift;
  // At most one kind per death: one kind is drawn, and only its chance is rolled.
  if (const VKLPowerupData* kind = GetRandomPowerup()) kind->TrySpawnPowerup(at, eng::random());
  lastDropPosition = at;
}

void VKLPowerupSystem::HandleRoundEnd(WaveRoundEndInfo info) {
  const VKLPowerupData* kind = maxAmmoPowerup.get();
  if (!kind || !info.wave) return;
  for (const auto& wave : maxAmmoWaves)
    if (wave.get() == info.wave) kind->SpawnPowerup(lastDropPosition);
}

// ---- collecting ----

void VKLPowerupSystem::ActivatePowerup(const VKLPowerupData& data, VKLPlayer& player) {
  StateOf(data).playerCache = eng::Ref<VKLPlayer>(&player);
  data.ApplyPowerupEffects(player, barricadeCache_);
  // A kill-all's deaths may have met new kinds and grown the list: look the state up again.
  CreatePowerupUI(StateOf(data));
  if (data.isTimed) StartPowerupTimer(StateOf(data));
  if (data.fillAmmo)
    if (VKLPlayerInventory* inventory = player.GetInventory()) inventory->FillAmmo();
}

void VKLPowerupSystem::CreatePowerupUI(KindState& state) {
  const VKLPowerupData& data = *state.data;
  if (state.powerUpTimer >= 1 || !data.spawnUI) return;   // this kind's entry is already shown
  VKLPlayerUI* hud = VKLPlayerUI::Get();
  eng::Transform* holder = hud ? hud->PowerupUIHolder() : nullptr;
  const eng::Template* entry = data.powerupUIPrefab.get();
  if (!holder || !entry) return;
  eng::GameObject& made = eng::pool::spawn(*entry, eng::vec3(0.f), eng::kIdentityQuat, holder);
  VKLPowerupUI* ui = made.getComponent<VKLPowerupUI>();
  state.powerupUI = eng::Ref<VKLPowerupUI>(ui);
  if (ui) ui->SetPowerupData(data);
  else eng::log::warning("VKLPowerupSystem: the HUD entry of \"{0}\" has no VKLPowerupUI on its root", data.PowerupName());
}

void VKLPowerupSystem::StartPowerupTimer(KindState& state) {
  state.powerUpTimer = state.data->duration;
  if (state.countdown.running()) SetTimer(state);   // the running countdown carries on from the new value
  else state.countdown = startRoutine(PowerupTimerRoutine(state.data));
}

void VKLPowerupSystem::SetTimer(KindState& state) {
  if (VKLPowerupUI* ui = state.powerupUI.get()) ui->SetTimer(state.powerUpTimer);
}

eng::Routine VKLPowerupSystem::PowerupTimerRoutine(const VKLPowerupData* data) {
  SetTimer(StateOf(*data));
  while (StateOf(*data).powerUpTimer > 0) {
    co_await eng::seconds(1.f);
    KindState& s = StateOf(*data);
    s.powerUpTimer -= 1;
    SetTimer(s);
    if (s.powerUpTimer <= 0) EndEffect(s);
  }
}

void VKLPowerupSystem::EndEffect(KindState& state) {
  state.powerUpTimer = 0;
  if (VKLPowerupUI* ui = state.powerupUI.get()) eng::pool::despawn(ui->gameObject());
  state.powerupUI = {};
  if (VKLPlayer* player = state.playerCache.get()) state.data->ResetPlayerValues(*player);
}

// ---- state ----

int VKLPowerupSystem::SecondsLeft(const VKLPowerupData& data) const {
  const KindState* s = FindState(data);
  return s ? s->powerUpTimer : 0;
}

VKLPowerupUI* VKLPowerupSystem::EntryOf(const VKLPowerupData& data) const {
  const KindState* s = FindState(data);
  return s ? s->powerupUI.get() : nullptr;
}

std::vector<VKLPowerupSystem::ActiveTimed> VKLPowerupSystem::ActiveTimedPowerups() const {
  std::vector<ActiveTimed> out;
  for (const KindState& s : kinds_)
    if (s.data->isTimed && s.powerUpTimer > 0) out.push_back({s.data->PowerupName(), s.powerUpTimer});
  return out;
}

// ---- summary and registration ----

void WritePowerupSummary(nlohmann::ordered_json& out) {
  const VKLPowerupSystem* director = VKLPowerupSystem::Instance();
  if (!director) return;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& a : director->ActiveTimedPowerups()) list.push_back({{"name", a.name}, {"secondsLeft", a.secondsLeft}});
  out["powerups"] = std::move(list);
}

void registerPowerups(eng::Registry& reg) {
  reg.asset<VKLPowerupData>("VKLPowerupData");
  reg.component<VKLPowerupSystem>("VKLPowerupSystem");
  reg.component<VKLPowerup>("VKLPowerup");
  reg.component<VKLPowerupUI>("VKLPowerupUI");
  static bool summaryAdded = false;
  if (!summaryAdded) eng::summary::addProvider(&WritePowerupSummary);
  summaryAdded = true;
}

}  // namespace holdout
