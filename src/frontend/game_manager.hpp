#pragma once
// The end of a run. The level's game manager listens to the gameplay event hub, counts kills, and turns
// the first death or escape into one GameResult: after a short wait in game time it fills and shows the
// game-over panel, starts the game-over cutscene, frees the cursor, plays a won or lost clip and uploads
// the round reached to the level's leaderboard.
//
// The first outcome wins: a death followed by an escape during the wait (or the other way round) stays
// what it was. On an escape the points are also read from the player's inventory, in case the
// end-game event came from something other than the escape's listener, which reports them first. The
// name shown and the name uploaded come from one read of the "username" setting, which is created once
// with its default and saved. The upload's failure is logged; the panel shows either way.
#include <cstdint>
#include <string>
#include <vector>

#include "core/game_result.hpp"
#include "core/gameplay_events.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/settings/setting_row.hpp"
#include "frontend/game_over_ui.hpp"
#include "frontend/level_preview.hpp"

namespace eng {
class Registry;
}

namespace holdout {

class VKLGameManager : public eng::Component {
 public:
  static constexpr float kDeathDelay = 2.5f;
  static constexpr float kEscapeDelay = 0.1f;
  static constexpr const char* kUsernameSetting = "username";

  eng::Ref<VKLGameOverUI> gameOverUI;
  eng::Ref<eng::GameObject> gameOverCutscene;
  eng::AssetRef<const LevelPreviewData> level;
  eng::Ref<eng::AudioSource> gameOverAudioSource;
  std::vector<eng::AssetRef<const eng::AudioClip>> gameWonAudioClips;
  std::vector<eng::AssetRef<const eng::AudioClip>> gameOverAudioClips;
  eng::Ref<eng::SettingsProvider> settingsProvider;   // none: the global settings

  static VKLGameManager* Instance() { return slot().get(); }
  const LevelPreviewData* Level() const { return level.get(); }

  const GameResult& Result() const { return gameResult; }
  bool GameOverStarted() const { return gameOverStarted; }
  bool GameOverShown() const { return gameOverShown_; }
  int UploadAttempts() const { return uploads_; }
  int UploadFailures() const { return uploadFailures_; }

  // The user name as shown and uploaded: the "username" setting (created with "VKL Player " and a number
  // from 0 to 999 when missing, then saved), sanitized; "VKL PLAYER" when nothing usable is left.
  std::string ReadUsername();

  void awake() override;
  void onEnable() override;
  void onDisable() override;

  static void describe(eng::Fields<VKLGameManager>& f);

 private:
  static eng::InstanceSlot<VKLGameManager>& slot();

  void HandleZombieDeath(ZombieDeathInfo info);
  void HandlePlayerDeath(PlayerDeathInfo info);
  void HandleEndGame(EndGameInfo info);
  void HandleWaveSystemFinished(WaveSystemFinishedInfo info);
  void HandleInventorySystemFinished(InventoryFinishedInfo info);
  void StartGameOver(float delay);
  eng::Routine GameOverAfterDelay(float delay);
  void ShowGameOver();
  void PlayClip();
  void UploadRound();

  GameResult gameResult;
  std::int32_t kills = 0;
  std::int32_t points = 0;
  bool gameOverStarted = false;
  bool gameOverShown_ = false;
  int uploads_ = 0;
  int uploadFailures_ = 0;
};

// The headless summary's "gameOver", "result" and "uploads" keys (added once).
void AddOutcomeSummaryProvider();

}  // namespace holdout
