#pragma once
// The leaderboard panel (VKLLeaderboard) and its rows (VKLLeaderboardUI). The panel downloads a whole
// board and shows one page of it; each page change downloads again so the rows follow the service's
// order. Only the reply to the latest request is taken: a late reply for a board or page no longer asked
// for is dropped. Names from the service are outside text: they are stripped of control characters,
// capped and drawn inert.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/net/leaderboard.hpp"
#include "engine/ui/graphic.hpp"
#include "frontend/leaderboard_data.hpp"

namespace holdout {

// 1st, 2nd, 3rd, 4th, 11th, 12th, 13th, 21st, 112th.
std::string RankSuffix(int rank);

class VKLLeaderboardUI : public eng::Component {
 public:
  static constexpr eng::Color kGold{1.f, 0.8431373f, 0.f, 1.f};
  static constexpr eng::Color kSilver{0.6901961f, 0.7686275f, 0.8705882f, 1.f};
  static constexpr eng::Color kBronze{0.8f, 0.5f, 0.2f, 1.f};

  eng::Ref<eng::ui::Text> username;
  eng::Ref<eng::ui::Text> score;
  eng::Ref<eng::ui::Text> rank;

  // Colours the rank gold, silver or bronze for "1st", "2nd" and "3rd" (white otherwise) and fills the
  // three texts; the name is sanitized, capped and escaped first.
  void SetLeaderboardData(const std::string& userName, int scoreValue, const std::string& rankText);

  static void describe(eng::Fields<VKLLeaderboardUI>& f);
};

class VKLLeaderboard : public eng::Component {
 public:
  static constexpr const char* kOffText = "Leaderboard off: no leaderboard service is set";

  eng::AssetRef<const LeaderboardData> leaderboardData;
  eng::TemplateRef leaderboardEntryPrefab;   // carries a VKLLeaderboardUI
  eng::Ref<eng::ui::Text> leaderboardTitle;
  eng::Ref<eng::Transform> leaderboardParent;
  std::int32_t maxDisplayEntries = 10;
  eng::vec2 currentDisplayRange{0.f, 10.f};   // x first row, y end (exclusive) of the page shown

  // With a board: it becomes the board shown (a different board starts again at the first page). Then
  // downloads the board and shows the current page. Menu buttons bind the no-argument form.
  void GetLeaderboard(const LeaderboardData* board);
  void GetLeaderboard() { GetLeaderboard(nullptr); }
  void IncrementPage();
  void DecrementPage();

  // What tests and the summary read.
  int Page() const { return page_; }
  bool HasEntries() const { return entries_.has_value(); }
  std::size_t EntryCount() const { return entries_ ? entries_->size() : 0; }
  eng::RequestId LatestRequest() const { return latest_; }

  void start() override;
  static void describe(eng::Fields<VKLLeaderboard>& f);

 private:
  void OnLeaderboardReceived(eng::RequestId id, std::vector<eng::LeaderboardEntry> entries);
  void OnLeaderboardFailed(eng::RequestId id, std::string message);
  void ShowPage();
  void ClearEntries();
  void SetTitle(const std::string& text);
  std::string BoardName() const;
  int PerPage() const { return maxDisplayEntries > 0 ? maxDisplayEntries : 1; }
  void SyncRange();

  std::optional<std::vector<eng::LeaderboardEntry>> entries_;
  int page_ = 0;
  eng::RequestId latest_ = 0;
};

}  // namespace holdout
