/*
 * Plays the leaderboard service for tests. A download waits in pending_ until the test answers it
 * through deliver, deliverRaw or fail, which take it out of the list and post its callback to the
 * main queue. Uploads need no such step: their outcome is fixed and posted during the call. Both
 * kinds of request draw ids from one counter, starting at 1.
 */
#include "engine/testing/fake_leaderboard.hpp"

#include <utility>

#include "engine/core/log.hpp"
#include "engine/core/text.hpp"
#include "engine/net/main_queue.hpp"

namespace eng::testing {

FakeLeaderboard::FakeLeaderboard() { setLeaderboard(this); }

FakeLeaderboard::~FakeLeaderboard() {
  // A client installed later must stay in place, so only this one is removed.
  if (&leaderboard() == this) setLeaderboard(nullptr);
}

RequestId FakeLeaderboard::download(std::string publicKey, Ref<GameObject> owner,
                                    std::function<void(RequestId, std::vector<LeaderboardEntry>)> onOk,
                                    std::function<void(RequestId, std::string)> onError) {
  RequestId id = ++nextId_;
  // A disabled download never enters pending_, so it is not listed there and deliver returns false
  // for its id.
  if (!isEnabled) {
    net::post(owner, [id, onError] {
      if (onError) onError(id, net::kOffMessage);
    });
    return id;
  }
  pending_.push_back({id, std::move(publicKey), owner, std::move(onOk), std::move(onError)});
  return id;
}

RequestId FakeLeaderboard::upload(std::string publicKey, std::string username, int score, Ref<GameObject> owner,
                                  std::function<void()> onOk, std::function<void(std::string)> onError) {
  RequestId id = ++nextId_;
  // The switched-off message takes precedence over uploadError. Only an upload without an error is
  // recorded, and the outcome is captured by value, so changing uploadError afterwards does not
  // alter a posted reply.
  std::optional<std::string> error = isEnabled ? uploadError : std::optional<std::string>(net::kOffMessage);
  if (!error) uploads_.push_back({std::move(publicKey), sanitizeName(username, net::kMaxNameLength), score});
  net::post(owner, [error, onOk, onError] {
    if (error) {
      log::warning("Leaderboard upload failed: {0}", *error);   // as the HTTP client logs it
      if (onError) onError(*error);
    } else if (onOk) {
      onOk();
    }
  });
  return id;
}

void FakeLeaderboard::setBoard(std::string key, std::vector<LeaderboardEntry> entries) {
  boards_[std::move(key)] = std::move(entries);
}

std::vector<RequestId> FakeLeaderboard::pendingDownloads() const {
  std::vector<RequestId> out;
  for (const Pending& p : pending_) out.push_back(p.id);
  return out;
}

// Gives an empty string for an unknown id and for a download already answered.
std::string FakeLeaderboard::keyOf(RequestId id) const {
  for (const Pending& p : pending_)
    if (p.id == id) return p.key;
  return {};
}

// Removing the entry before any reply is posted means a download is answered at most once; a
// second deliver or fail with the same id returns false.
std::optional<FakeLeaderboard::Pending> FakeLeaderboard::take(RequestId id) {
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    if (it->id != id) continue;
    Pending p = std::move(*it);
    pending_.erase(it);
    return p;
  }
  return std::nullopt;
}

bool FakeLeaderboard::deliver(RequestId id) {
  auto p = take(id);
  if (!p) return false;
  auto board = boards_.find(p->key);
  // The board is copied now, so a later setBoard does not change this reply. A key without a board
  // succeeds with an empty list.
  std::vector<LeaderboardEntry> entries = board == boards_.end() ? std::vector<LeaderboardEntry>() : board->second;
  net::post(p->owner, [id, cb = p->onOk, list = std::move(entries)]() mutable {
    if (cb) cb(id, std::move(list));
  });
  return true;
}

bool FakeLeaderboard::deliverRaw(RequestId id, std::string_view body) {
  auto p = take(id);
  if (!p) return false;
  std::vector<LeaderboardEntry> entries;
  std::string error;
  // Parsing happens at once, but its result, good or bad, still arrives through the queue. True
  // means the download was found, not that the body was valid.
  if (net::parseBoard(body, entries, error)) {
    net::post(p->owner, [id, cb = p->onOk, list = std::move(entries)]() mutable {
      if (cb) cb(id, std::move(list));
    });
  } else {
    net::post(p->owner, [id, cb = p->onError, error] {
      log::warning("Leaderboard download failed: {0}", error);
      if (cb) cb(id, error);
    });
  }
  return true;
}

bool FakeLeaderboard::fail(RequestId id, std::string message) {
  auto p = take(id);
  if (!p) return false;
  net::post(p->owner, [id, cb = p->onError, message = std::move(message)] {
    log::warning("Leaderboard download failed: {0}", message);
    if (cb) cb(id, message);
  });
  return true;
}

// Each pass removes the front entry, so the loop ends, and replies are posted in request order.
void FakeLeaderboard::deliverAll() {
  while (!pending_.empty()) deliver(pending_.front().id);
}

}  // namespace eng::testing
