// The leaderboard panel on a fake client: paging with gold, silver and bronze ranks, replies matched to
// the latest request, the page clamped and reset, names drawn inert, errors and the switched-off service.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/text.hpp"
#include "engine/scene/template.hpp"
#include "frontend/leaderboard_ui.hpp"
#include "outcome_fixture.hpp"

namespace holdout::testing {
namespace {

// The last two digits decide before the last one does: 11, 12 and 13 take "th", and so does 112,
// while 21 and 101 go by their final 1. Zero falls through to "th".
TEST(RankSuffix, EnglishOrdinals) {
  const std::pair<int, const char*> cases[] = {{1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},
                                               {11, "11th"}, {12, "12th"}, {13, "13th"}, {21, "21st"},
                                               {22, "22nd"}, {101, "101st"}, {112, "112th"}, {0, "0th"}};
  for (auto [rank, text] : cases) EXPECT_EQ(RankSuffix(rank), text) << rank;
}

// Makes n entries with ranks from 1 and falling scores: p1 has 999, and with n = 25 the last, p25,
// has 975. Zero gives an empty board.
std::vector<eng::LeaderboardEntry> entries(int n, const std::string& prefix = "p") {
  std::vector<eng::LeaderboardEntry> out;
  for (int i = 1; i <= n; ++i) out.push_back({prefix + std::to_string(i), 1000 - i, i});
  return out;
}

// Downloads wait in the fake client until a test delivers them, so a test can look at the panel
// while it loads or answer requests out of order. The panel comes from its shipped template.
class Panel : public OutcomeWorld {
 protected:
  void SetUp() override {
    OutcomeWorld::SetUp();
    other.leaderboardName = "Yard";
    // The fake client files its boards under this key, so it must match the one passed to
    // setBoard.
    other.publicKey = "yard-test";
    const eng::Template* t = eng::assets().load<eng::Template>("templates/leaderboard_panel");
    ASSERT_NE(t, nullptr);
    lb = eng::instantiate(*t).getComponent<VKLLeaderboard>();
    ASSERT_NE(lb, nullptr);
    world.step();
  }

  // Answers the latest download and lets it arrive.
  void answerLatest() {
    // Delivering is not enough: the panel shows the reply after the next step. A failed assert
    // leaves this helper but not the test that called it.
    ASSERT_TRUE(fake.deliver(lb->LatestRequest()));
    world.step();
  }
  std::string title() const { return lb->leaderboardTitle->text(); }
  // Read afresh from the parent's children at each call. Changing page clears the rows, so
  // pointers taken earlier must not be used after that.
  std::vector<VKLLeaderboardUI*> rows() const {
    std::vector<VKLLeaderboardUI*> out;
    eng::Transform& parent = *lb->leaderboardParent.get();
    for (int i = 0; i < parent.childCount(); ++i) out.push_back(parent.child(i).gameObject().getComponent<VKLLeaderboardUI>());
    return out;
  }
  std::vector<std::string> ranks() const {
    std::vector<std::string> out;
    for (auto* r : rows()) out.push_back(r->rank->text());
    return out;
  }

  LeaderboardData other;
  VKLLeaderboard* lb = nullptr;
};

TEST_F(Panel, PagesOfTwentyFiveWithGoldSilverAndBronze) {
  fake.setBoard("outpost-test", entries(25));
  lb->IncrementPage();   // nothing downloaded yet: paging does nothing
  EXPECT_TRUE(fake.pendingDownloads().empty());

  lb->GetLeaderboard(&board);
  EXPECT_EQ(title(), "Loading Leaderboard for Outpost...");
  EXPECT_EQ(fake.keyOf(lb->LatestRequest()), "outpost-test");
  answerLatest();
  EXPECT_EQ(title(), "Showing Leaderboard for Outpost");
  auto r = rows();
  ASSERT_EQ(r.size(), 10u);
  EXPECT_EQ(r[0]->rank->text(), "1st");
  EXPECT_EQ(r[0]->rank->color, VKLLeaderboardUI::kGold);
  EXPECT_EQ(r[1]->rank->color, VKLLeaderboardUI::kSilver);
  EXPECT_EQ(r[2]->rank->color, VKLLeaderboardUI::kBronze);
  EXPECT_EQ(r[3]->rank->color, eng::Color(1.f, 1.f, 1.f, 1.f));
  EXPECT_EQ(r[0]->username->text(), "p1");
  EXPECT_EQ(r[0]->score->text(), "999");

  lb->IncrementPage();
  answerLatest();
  EXPECT_EQ(ranks().front(), "11th");
  // The top row of the second page is rank 11 and stays white: the colour follows the rank, not
  // the place on the page.
  EXPECT_EQ(rows().front()->rank->color, eng::Color(1.f, 1.f, 1.f, 1.f));
  EXPECT_EQ(ranks().size(), 10u);
  lb->IncrementPage();
  answerLatest();
  EXPECT_EQ(ranks(), (std::vector<std::string>{"21st", "22nd", "23rd", "24th", "25th"}));
  // The range starts at entry 20 and stops before 25: its end is cut to the entry count instead of
  // running on to 30.
  EXPECT_EQ(lb->currentDisplayRange, eng::vec2(20.f, 25.f));
  // A page change sends a new download, so an unchanged request shows that nothing was asked for.
  const auto before = lb->LatestRequest();
  lb->IncrementPage();   // the last page: nothing
  EXPECT_EQ(lb->LatestRequest(), before);
  lb->DecrementPage();
  // The range moves back at once, before the reply arrives.
  EXPECT_EQ(lb->currentDisplayRange, eng::vec2(10.f, 20.f));
  EXPECT_TRUE(rows().empty()) << "rows are cleared while the page loads";
  answerLatest();
  EXPECT_EQ(ranks().front(), "11th");
}

TEST_F(Panel, OnlyTheLatestRequestsReplyIsShown) {
  fake.setBoard("outpost-test", entries(3, "out"));
  fake.setBoard("yard-test", entries(2, "yard"));
  lb->GetLeaderboard(&board);
  const auto first = lb->LatestRequest();
  lb->GetLeaderboard(&other);
  answerLatest();
  // The older request is answered after the newer one. The assert proves its reply was really
  // delivered, so the checks below show that it was ignored and not merely absent.
  ASSERT_TRUE(fake.deliver(first));   // the board no longer shown answers late
  world.step();
  EXPECT_EQ(title(), "Showing Leaderboard for Yard");
  ASSERT_EQ(rows().size(), 2u);
  EXPECT_EQ(rows()[0]->username->text(), "yard1");
}

TEST_F(Panel, ThePageIsClampedOnReceiptAndResetForAnotherBoard) {
  fake.setBoard("outpost-test", entries(25));
  fake.setBoard("yard-test", entries(30));
  lb->GetLeaderboard(&board);
  answerLatest();
  lb->IncrementPage();
  answerLatest();
  lb->IncrementPage();
  fake.setBoard("outpost-test", entries(12));   // the board shrank while the third page was asked for
  answerLatest();
  // Twelve entries at ten a page end on page index 1, so the requested index 2 is pulled back and
  // shows ranks 11 and 12.
  EXPECT_EQ(lb->Page(), 1);
  EXPECT_EQ(ranks(), (std::vector<std::string>{"11th", "12th"}));

  lb->GetLeaderboard(&other);
  // Checked before the reply: the page is reset when another board is asked for, not when it
  // arrives.
  EXPECT_EQ(lb->Page(), 0);
  answerLatest();
  EXPECT_EQ(ranks().front(), "1st");
  lb->GetLeaderboard(&other);   // the same board again keeps its page
  EXPECT_EQ(lb->Page(), 0);
}

TEST_F(Panel, AnEmptyBoardShowsItsTitleAndNoRows) {
  // No board was set on the fake client, so the reply holds no entries; that still counts as a
  // success, not a failure.
  lb->GetLeaderboard(&board);
  answerLatest();
  EXPECT_EQ(title(), "Showing Leaderboard for Outpost");
  EXPECT_TRUE(rows().empty());
}

TEST_F(Panel, AMalformedReplyIsShownAsAFailureWithNoRows) {
  fake.setBoard("outpost-test", entries(5));
  lb->GetLeaderboard(&board);
  answerLatest();
  ASSERT_EQ(rows().size(), 5u);
  // Null asks again for the board already shown, as the title below confirms.
  lb->GetLeaderboard(nullptr);
  // The reply is valid JSON, but its score is text where a number is needed.
  ASSERT_TRUE(fake.deliverRaw(lb->LatestRequest(), R"({"entries": [{"username": "x", "score": "lots"}]})"));
  world.step();
  EXPECT_EQ(title(), "Failed to get Leaderboard for Outpost");
  EXPECT_TRUE(rows().empty());
  EXPECT_TRUE(world.log().contains("Failed to get leaderboard"));
  EXPECT_EQ(lb->EntryCount(), 5u) << "paging still acts on the previous board";
}

TEST_F(Panel, NamesFromTheServiceAreStrippedCappedAndInert) {
  // The hex escape ends at '<', which is not a hex digit. That control character and the newline
  // are to be stripped, while the colour tag must survive as plain text.
  fake.setBoard("outpost-test", {{"\x01<color=red>Eve</color>\n", 5, 1}, {std::string(80, 'w'), 4, 2}});
  lb->GetLeaderboard(&board);
  answerLatest();
  auto r = rows();
  ASSERT_EQ(r.size(), 2u);
  // The stored text is the escaped form; shownText() is what the player reads, with the tag
  // visible as typed.
  EXPECT_EQ(r[0]->username->text(), eng::escapeRichText("<color=red>Eve</color>"));
  EXPECT_EQ(r[0]->username->shownText(), "<color=red>Eve</color>");
  EXPECT_FALSE(r[0]->username->richText);
  EXPECT_EQ(r[1]->username->text().size(), eng::net::kMaxNameLength);
}

TEST_F(Panel, WithNoServiceThePanelSaysTheLeaderboardIsOff) {
  // Switched off before the request, so the panel must answer by itself without starting a
  // download.
  fake.isEnabled = false;
  lb->GetLeaderboard(&board);
  EXPECT_EQ(title(), VKLLeaderboard::kOffText);
  EXPECT_TRUE(fake.pendingDownloads().empty());
}

}  // namespace
}  // namespace holdout::testing
