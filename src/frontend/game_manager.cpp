/*
 * Collects the facts of a run from gameplay events and closes them into one GameResult. The first
 * death or end-game event passes through StartGameOver(), which bars later outcomes and starts a
 * timed routine ending in ShowGameOver(). Kills and points gather in separate members and are
 * copied only there, so events that arrive during the wait still count. The round goes straight
 * into gameResult and has to arrive before ShowGameOver() for the panel and the upload to carry
 * it.
 */
#include "frontend/game_manager.hpp"

#include "core/user_name.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/prefs.hpp"
#include "engine/core/random.hpp"
#include "engine/core/text.hpp"
#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/net/leaderboard.hpp"
#include "engine/platform/summary.hpp"
#include "engine/settings/settings_collection.hpp"
#include "frontend/game_over_ui.hpp"
#include "frontend/leaderboard_data.hpp"
#include "frontend/level_preview.hpp"
#include "player/player.hpp"
#include "player/player_inventory.hpp"
#include "player/player_manager.hpp"

namespace holdout {

void VKLGameManager::describe(eng::Fields<VKLGameManager>& f) {
  f.field("gameOverUI", &VKLGameManager::gameOverUI);
  f.field("gameOverCutscene", &VKLGameManager::gameOverCutscene);
  f.field("level", &VKLGameManager::level);
  f.field("gameOverAudioSource", &VKLGameManager::gameOverAudioSource);
  f.field("gameWonAudioClips", &VKLGameManager::gameWonAudioClips);
  f.field("gameOverAudioClips", &VKLGameManager::gameOverAudioClips);
  f.field("settingsProvider", &VKLGameManager::settingsProvider);
}

eng::InstanceSlot<VKLGameManager>& VKLGameManager::slot() {
  // A local static is built on first use, so the slot does not depend on the order in which other
  // files' globals are initialized.
  static eng::InstanceSlot<VKLGameManager> s;
  return s;
}

void VKLGameManager::awake() {
  if (!slot().claim(*this)) eng::log::warning("VKLGameManager: a second game manager in the level is ignored");
}

void VKLGameManager::onEnable() {
  VKLGameplayEvents::OnZombieDeath.subscribe(*this, &VKLGameManager::HandleZombieDeath);
  VKLGameplayEvents::OnPlayerDeath.subscribe(*this, &VKLGameManager::HandlePlayerDeath);
  VKLGameplayEvents::OnEndGame.subscribe(*this, &VKLGameManager::HandleEndGame);
  VKLGameplayEvents::OnWaveSystemFinished.subscribe(*this, &VKLGameManager::HandleWaveSystemFinished);
  VKLGameplayEvents::OnInventorySystemFinished.subscribe(*this, &VKLGameManager::HandleInventorySystemFinished);
}

// Mirrors onEnable() line for line. A handler added there needs its counterpart here, or the event
// would still reach a disabled manager, and enabling it again would subscribe it a second time.
void VKLGameManager::onDisable() {
  VKLGameplayEvents::OnZombieDeath.unsubscribe(*this, &VKLGameManager::HandleZombieDeath);
  VKLGameplayEvents::OnPlayerDeath.unsubscribe(*this, &VKLGameManager::HandlePlayerDeath);
  VKLGameplayEvents::OnEndGame.unsubscribe(*this, &VKLGameManager::HandleEndGame);
  VKLGameplayEvents::OnWaveSystemFinished.unsubscribe(*this, &VKLGameManager::HandleWaveSystemFinished);
  VKLGameplayEvents::OnInventorySystemFinished.unsubscribe(*this, &VKLGameManager::HandleInventorySystemFinished);
}

void VKLGameManager::HandleZombieDeath(ZombieDeathInfo) { ++kills; }

void VKLGameManager::HandlePlayerDeath(PlayerDeathInfo info) {
  if (gameOverStarted) return;   // the run already ended (an escape): it stays what it was
  // Holds only until ShowGameOver() replaces it with the name from the settings; the same goes for
  // the name in HandleEndGame().
  gameResult.username = info.username;
  gameResult.won = false;
  StartGameOver(kDeathDelay);
}

void VKLGameManager::HandleEndGame(EndGameInfo info) {
  if (gameOverStarted) return;   // a death came first: it stays a death
  gameResult.username = info.username;
  gameResult.won = info.won;
  // The escape's listener reports the wallet before this event; an end-game raised by anything else does
  // not, so the player's inventory is read here too.
  VKLPlayer* player = nullptr;
  if (VKLPlayerManager* manager = VKLPlayerManager::Instance()) player = manager->GetPlayer();
  VKLPlayerInventory* inventory = player ? player->GetInventory() : nullptr;
  // When the player manager leads to no inventory, the first one found is used. If there is none
  // at all, points keeps the value last reported by the inventory event.
  if (!inventory) inventory = eng::findFirst<VKLPlayerInventory>(true);
  if (inventory) points = inventory->Points();
  StartGameOver(kEscapeDelay);
}

void VKLGameManager::HandleWaveSystemFinished(WaveSystemFinishedInfo info) {
  // The result counts rounds one higher than the event: an info.round of 4 is stored as 5.
  gameResult.roundReached = info.round + 1;
}

void VKLGameManager::HandleInventorySystemFinished(InventoryFinishedInfo info) {
  // This member is the one that lasts, as ShowGameOver() copies it over gameResult.points. Writing
  // both keeps Result() current before the run ends.
  points = info.points;
  gameResult.points = info.points;
}

void VKLGameManager::StartGameOver(float delay) {
  // Set before the wait begins, so a second outcome arriving during the delay finds it and is
  // turned away.
  gameOverStarted = true;
  if (!startRoutine(GameOverAfterDelay(delay))) ShowGameOver();   // an inactive manager still ends the run
}

eng::Routine VKLGameManager::GameOverAfterDelay(float delay) {
  co_await eng::seconds(delay);
  ShowGameOver();
}

std::string VKLGameManager::ReadUsername() {
  eng::SettingsCollection* settings =
      settingsProvider ? settingsProvider->collection() : eng::globalSettings();
  // A number is drawn on each call but matters only when no name is stored yet; 42 would give "VKL
  // Player 42".
  const std::string fallback = "VKL Player " + std::to_string(eng::random().rangeInclusive(0, 999));
  const std::string key = std::string("settings/") + kUsernameSetting;
  std::string name;
  if (settings) {
    // Has to be asked before getOrCreateString(), after which the setting exists in either case
    // and a first creation could not be told apart.
    const bool existed = settings->exists(kUsernameSetting);
    auto& setting = settings->getOrCreateString(kUsernameSetting, fallback);
    // Made here for the first time: a value stored by an earlier run wins; otherwise keep the new default.
    if (!existed && setting.load(eng::prefs()) == eng::LoadResult::Missing) {
      setting.save(eng::prefs());
      eng::prefs().save();
    }
    name = setting.get();
  } else {
    // No settings in this scene: the same stored setting, created once.
    if (!eng::prefs().hasKey(key)) {
      eng::prefs().setString(key, fallback);
      eng::prefs().save();
    }
    name = eng::prefs().getString(key, fallback);
  }
  // Cleaning comes last, so names from both branches meet the length limit. Only the returned copy
  // changes; the stored setting keeps its text.
  name = eng::sanitizeName(name, eng::net::kMaxNameLength);
  return name.empty() ? std::string(kDefaultUsername) : name;
}

void VKLGameManager::ShowGameOver() {
  // Keeps the panel, the clip and the upload to one time per manager.
  if (gameOverShown_) return;
  gameOverShown_ = true;
  gameResult.kills = kills;
  gameResult.points = points;
  // One read serves the panel and the upload.
  gameResult.username = ReadUsername();

  if (VKLGameOverUI* ui = gameOverUI.get()) {
    // The text goes in before the panel is activated, so it does not appear with old contents.
    ui->SetText(gameResult);
    ui->gameObject().setActive(true);
  } else {
    eng::log::warning("VKLGameManager: no game-over panel to show");
  }
  if (eng::GameObject* cutscene = gameOverCutscene.get()) cutscene->setActive(true);
  eng::input::setCursor(eng::CursorLock::None, true);
  PlayClip();
  UploadRound();
  // Has to follow PlayClip(), which only chooses the clip. If that found an empty list, a clip
  // already on the source is played instead.
  if (eng::AudioSource* source = gameOverAudioSource.get(); source && source->clip()) source->play();
}

void VKLGameManager::PlayClip() {
  eng::AudioSource* source = gameOverAudioSource.get();
  if (!source) return;
  auto& clips = gameResult.won ? gameWonAudioClips : gameOverAudioClips;
  int i = eng::random().index(clips.size());
  // A negative index means the chosen list is empty; testing it before the cast matters, because
  // as a size it would become a huge index.
  if (i < 0) {
    eng::log::warnOnce("game-over-clips", "VKLGameManager: no {0} clip to play",
                       gameResult.won ? "game-won" : "game-over");
    return;
  }
  source->setClip(clips[static_cast<std::size_t>(i)].get());
}

void VKLGameManager::UploadRound() {
  const LeaderboardData* board = level ? level->GetLeaderboardData() : nullptr;
  // A level without a board or key returns before the counter, so it does not appear as an upload
  // attempt.
  if (!board || board->PublicKey().empty()) {
    eng::log::warning("VKLGameManager: the level names no leaderboard; the round is not uploaded");
    return;
  }
  // Counted when the request is made, not when it succeeds; failures are counted separately in the
  // callback.
  ++uploads_;
  // The client logs a failure in one line; the panel stays as it is either way.
  eng::leaderboard().upload(board->PublicKey(), gameResult.username, gameResult.roundReached,
                            eng::Ref<eng::GameObject>(gameObject()), {},
                            [this](std::string) { ++uploadFailures_; });
}

namespace {
void WriteOutcomeSummary(nlohmann::ordered_json& out) {
  VKLGameManager* manager = VKLGameManager::Instance();
  if (!manager) manager = eng::findFirst<VKLGameManager>(true);
  // Without a manager the keys are left out altogether rather than written with defaults.
  if (!manager) return;
  const GameResult& r = manager->Result();
  // False during the wait after a death or escape. Until it turns true, the kills below still read
  // 0, because they are copied into the result only when the panel is shown.
  out["gameOver"] = manager->GameOverShown();
  out["result"] = {{"kills", r.kills},
                   {"username", r.username},
                   {"won", r.won},
                   {"points", r.points},
                   {"round", static_cast<int>(r.roundReached)}};
  out["uploads"] = manager->UploadAttempts();
}
}  // namespace

void AddOutcomeSummaryProvider() {
  static bool added = false;
  if (added) return;
  added = true;
  eng::summary::addProvider(&WriteOutcomeSummary);
}

}  // namespace holdout
