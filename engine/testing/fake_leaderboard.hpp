#pragma once
// A leaderboard client for headless tests: records uploads, serves scripted boards, and delivers each
// download's reply when and in the order the test says. Replies go through the main-thread queue (the
// next input phase, only while the owner lives) and raw bodies through the real reply parser, as with the
// HTTP client. Installs itself as eng::leaderboard() while it lives.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/leaderboard.hpp"

namespace eng::testing {

class FakeLeaderboard : public LeaderboardClient {
 public:
  struct Upload {
    std::string key;
    std::string username;   // as the HTTP client would send it (sanitized)
    int score = 0;
  };

  FakeLeaderboard();
  ~FakeLeaderboard() override;
  FakeLeaderboard(const FakeLeaderboard&) = delete;
  FakeLeaderboard& operator=(const FakeLeaderboard&) = delete;

  bool isEnabled = true;                    // false: behaves as with no service address
  std::optional<std::string> uploadError;   // set: uploads fail with this message

  bool enabled() const override { return isEnabled; }
  RequestId download(std::string publicKey, Ref<GameObject> owner,
                     std::function<void(RequestId, std::vector<LeaderboardEntry>)> onOk,
                     std::function<void(RequestId, std::string)> onError) override;
  RequestId upload(std::string publicKey, std::string username, int score, Ref<GameObject> owner = {},
                   std::function<void()> onOk = {}, std::function<void(std::string)> onError = {}) override;

  void setBoard(std::string key, std::vector<LeaderboardEntry> entries);
  const std::vector<Upload>& uploads() const { return uploads_; }
  // Downloads not yet answered, in request order.
  std::vector<RequestId> pendingDownloads() const;
  std::string keyOf(RequestId id) const;
  // Answers one download: with its key's board (none set: an empty board), with a raw reply body, or with
  // an error. False when no such download waits.
  bool deliver(RequestId id);
  bool deliverRaw(RequestId id, std::string_view body);
  bool fail(RequestId id, std::string message);
  void deliverAll();

 private:
  struct Pending {
    RequestId id;
    std::string key;
    Ref<GameObject> owner;
    std::function<void(RequestId, std::vector<LeaderboardEntry>)> onOk;
    std::function<void(RequestId, std::string)> onError;
  };
  std::optional<Pending> take(RequestId id);

  RequestId nextId_ = 0;
  std::map<std::string, std::vector<LeaderboardEntry>, std::less<>> boards_;
  std::vector<Pending> pending_;
  std::vector<Upload> uploads_;
};

}  // namespace eng::testing
