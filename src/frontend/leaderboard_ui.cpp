/*
 * Shows one page of an online board as pooled rows. GetLeaderboard clears the rows and starts a
 * download whose id is kept in latest_; the reply handlers compare ids before they touch the
 * panel, then OnLeaderboardReceived stores the list, corrects the page and spawns its rows. The
 * page buttons only move page_ and go through the same download. page_ counts from zero, and
 * currentDisplayRange is rewritten from it by SyncRange.
 */
#include "frontend/leaderboard_ui.hpp"

#include <algorithm>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/text.hpp"
#include "engine/pool/pool.hpp"
#include "engine/scene/template.hpp"

namespace holdout {

void VKLLeaderboardUI::describe(eng::Fields<VKLLeaderboardUI>& f) {
  f.field("username", &VKLLeaderboardUI::username);
  f.field("score", &VKLLeaderboardUI::score);
  f.field("rank", &VKLLeaderboardUI::rank);
}

void VKLLeaderboard::describe(eng::Fields<VKLLeaderboard>& f) {
  f.field("leaderboardData", &VKLLeaderboard::leaderboardData);
  f.field("leaderboardEntryPrefab", &VKLLeaderboard::leaderboardEntryPrefab);
  f.field("leaderboardTitle", &VKLLeaderboard::leaderboardTitle);
  f.field("leaderboardParent", &VKLLeaderboard::leaderboardParent);
  f.field("maxDisplayEntries", &VKLLeaderboard::maxDisplayEntries).min(1);
  f.field("currentDisplayRange", &VKLLeaderboard::currentDisplayRange);
}

// The last two digits decide first, since 11 to 13 take "th" whatever their last digit: 112 gives
// 12 and "112th", while 21 gives 1 and "21st". The sign is dropped after the remainder is taken,
// so even the lowest int does not overflow; -1 becomes "-1st".
std::string RankSuffix(int rank) {
  const int lastTwo = (rank < 0 ? -(rank % 100) : rank % 100);
  const int last = lastTwo % 10;
  const char* suffix = "th";
  if (lastTwo < 11 || lastTwo > 13) {
    if (last == 1) suffix = "st";
    else if (last == 2) suffix = "nd";
    else if (last == 3) suffix = "rd";
  }
  return std::to_string(rank) + suffix;
}

void VKLLeaderboardUI::SetLeaderboardData(const std::string& userName, int scoreValue, const std::string& rankText) {
  // The colour is chosen by the rank's text, so it depends on the exact forms RankSuffix makes:
  // "21st" matches none of them and stays white. White is set explicitly because rows are reused
  // from the pool and may still carry a medal colour.
  const std::string key = eng::toLower(rankText);
  eng::Color colour{1.f, 1.f, 1.f, 1.f};
  if (key == "1st") colour = kGold;
  else if (key == "2nd") colour = kSilver;
  else if (key == "3rd") colour = kBronze;
  if (eng::ui::Text* t = rank.get()) {
    t->color = colour;
    t->setText(rankText);
  }
  // A name from the service is plain text: no control characters, a capped length, no markup.
  if (eng::ui::Text* t = username.get()) t->setText(eng::escapeRichText(eng::sanitizeName(userName, eng::net::kMaxNameLength)));
  if (eng::ui::Text* t = score.get()) t->setText(std::to_string(scoreValue));
}

void VKLLeaderboard::start() {
  // The range's first row picks the opening page: with 10 rows a page, 25 gives page 2, and
  // SyncRange then moves the range back to start at 20. A negative start gives page 0.
  page_ = std::max(0, eng::toInt(currentDisplayRange.x) / PerPage());
  SyncRange();
}

std::string VKLLeaderboard::BoardName() const {
  return leaderboardData ? leaderboardData->LeaderboardName() : std::string();
}

void VKLLeaderboard::SetTitle(const std::string& text) {
  if (eng::ui::Text* t = leaderboardTitle.get()) t->setText(text);
}

void VKLLeaderboard::SyncRange() {
  const int first = page_ * PerPage();
  int end = first + PerPage();
  // Until a list has arrived the range is a full page. With 23 entries, page 2 runs from 20 to 23;
  // if the page lies past the end of the list, the max below makes the range empty instead of
  // reversed.
  if (entries_) end = std::min(end, static_cast<int>(entries_->size()));
  currentDisplayRange = {static_cast<float>(first), static_cast<float>(std::max(end, first))};
}

void VKLLeaderboard::GetLeaderboard(const LeaderboardData* board) {
  // Null, or the board already shown, keeps the page and the old list, which is what the page
  // buttons rely on.
  if (board && board != leaderboardData.get()) {
    // Another board: its pages start again at the first, and the old board's size says nothing.
    leaderboardData = board;
    page_ = 0;
    entries_.reset();
  }
  SyncRange();
  ClearEntries();
  if (!leaderboardData) {
    // Forgets the request in flight, so its late reply fails the id check and cannot replace this
    // title.
    latest_ = 0;
    SetTitle("No leaderboard");
    eng::log::warnOnce("leaderboard-no-board", "Leaderboard: {0} has no board to show", gameObject().name());
    return;
  }
  if (!eng::leaderboard().enabled()) {
    latest_ = 0;   // whatever was in flight is no longer wanted
    SetTitle(kOffText);
    return;
  }
  SetTitle("Loading Leaderboard for " + BoardName() + "...");
  latest_ = eng::leaderboard().download(
      leaderboardData->PublicKey(), eng::Ref<eng::GameObject>(gameObject()),
      [this](eng::RequestId id, std::vector<eng::LeaderboardEntry> list) { OnLeaderboardReceived(id, std::move(list)); },
      [this](eng::RequestId id, std::string message) { OnLeaderboardFailed(id, std::move(message)); });
}

void VKLLeaderboard::IncrementPage() {
  if (!entries_) return;
  // Compares the next page's first row with the count: 23 entries at 10 a page allow page 2, as 20
  // is below 23, while exactly 20 entries stop at page 1.
  if ((page_ + 1) * PerPage() >= static_cast<int>(entries_->size())) return;
  ++page_;
  GetLeaderboard(nullptr);
}

void VKLLeaderboard::DecrementPage() {
  if (!entries_ || page_ <= 0) return;
  --page_;
  GetLeaderboard(nullptr);
}

void VKLLeaderboard::OnLeaderboardReceived(eng::RequestId id, std::vector<eng::LeaderboardEntry> list) {
  if (id != latest_) return;   // a reply for a board or page no longer asked for
  SetTitle("Showing Leaderboard for " + BoardName());
  eng::log::info("Leaderboard received");
  entries_ = std::move(list);
  // The board may have shrunk since the page was chosen: stay on its last page that has rows.
  const int count = static_cast<int>(entries_->size());
  // Subtracting one keeps a full last page from counting as one more: 20 entries give page 1, 21
  // give page 2. An empty board is handled apart and gives page 0.
  const int lastPage = count > 0 ? (count - 1) / PerPage() : 0;
  page_ = std::min(page_, lastPage);
  SyncRange();
  ClearEntries();
  ShowPage();
}

void VKLLeaderboard::OnLeaderboardFailed(eng::RequestId id, std::string message) {
  if (id != latest_) return;
  SetTitle("Failed to get Leaderboard for " + BoardName());
  eng::log::info("Failed to get leaderboard");
  (void)message;   // the client has logged why; the panel only says that it failed
  // The list from an earlier download is kept, so the page buttons still work after a failure and
  // ask the service again.
  ClearEntries();
}

void VKLLeaderboard::ShowPage() {
  if (!entries_) return;
  const int first = page_ * PerPage();
  const int end = std::min(first + PerPage(), static_cast<int>(entries_->size()));
  if (first >= end) return;
  const eng::Template* row = leaderboardEntryPrefab.get();
  eng::Transform* parent = leaderboardParent.get();
  if (!row || !parent) {
    eng::log::warnOnce("leaderboard-no-row", "Leaderboard: {0} has no row template or row parent",
                       gameObject().name());
    return;
  }
  for (int i = first; i < end; ++i) {
    eng::log::info("Starting at : {0}", first);
    eng::GameObject& g = eng::pool::spawn(*row, parent->position(), eng::quat(1.f, 0.f, 0.f, 0.f), parent);
    const eng::LeaderboardEntry& e = (*entries_)[static_cast<std::size_t>(i)];
    if (auto* ui = g.getComponent<VKLLeaderboardUI>()) ui->SetLeaderboardData(e.username, e.score, RankSuffix(e.rank));
  }
}

// Every child of the row parent is taken for a row and handed to the pool, so nothing else, such
// as a header, may be placed under it.
void VKLLeaderboard::ClearEntries() {
  eng::Transform* parent = leaderboardParent.get();
  if (!parent) return;
  // Collect first: despawning moves each row under the pool's root.
  std::vector<eng::GameObject*> rows;
  for (int i = 0; i < parent->childCount(); ++i) rows.push_back(&parent->child(i).gameObject());
  for (eng::GameObject* g : rows) eng::pool::despawn(*g);
}

}  // namespace holdout
