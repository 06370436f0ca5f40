#pragma once
// The leaderboard client over cpp-httplib: one worker thread runs the requests in order; each reply is
// posted to the main-thread queue. The address is read on the main thread when a request is made.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/net/leaderboard.hpp"

namespace eng::net {

struct HttpLeaderboardOptions {
  std::chrono::milliseconds timeout{kDefaultTimeoutMs};   // whole request: connect, send and reply
  // Where the address comes from; empty: currentEndpoint(). Tests point a client at their own server.
  std::function<std::string()> endpoint;
};

class HttpLeaderboard : public LeaderboardClient {
 public:
  explicit HttpLeaderboard(HttpLeaderboardOptions opt = {});
  ~HttpLeaderboard() override;   // cuts a running request short and joins the worker
  HttpLeaderboard(const HttpLeaderboard&) = delete;
  HttpLeaderboard& operator=(const HttpLeaderboard&) = delete;

  bool enabled() const override;
  RequestId download(std::string publicKey, Ref<GameObject> owner,
                     std::function<void(RequestId, std::vector<LeaderboardEntry>)> onOk,
                     std::function<void(RequestId, std::string)> onError) override;
  RequestId upload(std::string publicKey, std::string username, int score, Ref<GameObject> owner = {},
                   std::function<void()> onOk = {}, std::function<void(std::string)> onError = {}) override;

  // Requests waiting or running on the worker.
  std::size_t pending() const;

 private:
  struct Job;
  struct Outcome {
    bool ok = false;
    std::string error;   // short, without the address or key
    std::string body;
  };
  std::string endpointText() const;
  // Main thread: checks the address; on failure posts the error and returns false.
  bool enqueue(std::shared_ptr<Job> job);
  void workerLoop();
  Outcome perform(const Job& job);
  static void finish(const Job& job, Outcome outcome);

  HttpLeaderboardOptions opt_;
  RequestId nextId_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Job>> jobs_;
  std::size_t running_ = 0;
  bool stopping_ = false;
  std::thread worker_;
  std::function<void()> abortCurrent_;   // set while a request runs; stops its socket
};

}  // namespace eng::net
