/*
 * Sends leaderboard downloads and uploads over HTTP from one background thread and reports each
 * outcome through callbacks posted to the main queue. A request becomes a Job, which enqueue
 * checks and queues, workerLoop takes in order, perform sends and finish turns into a posted
 * callback. The queue, the running count, the stop flag and the abort hook are shared between
 * threads under mutex_. Destruction drops queued jobs, aborts the one in flight and joins the
 * worker, so callbacks for those jobs never come.
 */
#include "engine/net/http_leaderboard.hpp"

#include <utility>

#include <httplib.h>

#include "engine/core/log.hpp"
#include "engine/net/main_queue.hpp"

namespace eng::net {

// One request with all it needs, so the worker reads nothing from the caller. A download fills
// only the board callbacks and an upload only the upload ones; finish relies on that.
struct HttpLeaderboard::Job {
  RequestId id = 0;
  bool isUpload = false;
  Endpoint endpoint;
  std::string key;
  std::string body;
  Ref<GameObject> owner;
  std::function<void(RequestId, std::vector<LeaderboardEntry>)> onBoard;
  std::function<void(RequestId, std::string)> onBoardError;
  std::function<void()> onUploaded;
  std::function<void(std::string)> onUploadError;
};

namespace {
using Clock = std::chrono::steady_clock;

// Separates an owner that was never set, which still gets its callback, from one that was set but
// has died or is marked for destruction, which doesn't.
bool ownerGone(const Ref<GameObject>& owner) {
  if (!owner.unsafePtr()) return false;   // nobody asked to be told: nothing can be gone
  GameObject* g = owner.get();
  return !g || g->isMarkedForDestroy();
}
}  // namespace

HttpLeaderboard::HttpLeaderboard(HttpLeaderboardOptions opt) : opt_(std::move(opt)) {
  // A zero or negative timeout falls back to the default, since perform would otherwise have a
  // deadline that has already passed.
  if (opt_.timeout.count() <= 0) opt_.timeout = std::chrono::milliseconds(kDefaultTimeoutMs);
}

HttpLeaderboard::~HttpLeaderboard() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    jobs_.clear();
    // Must run under the lock: perform clears this hook under the same lock before its client goes
    // out of scope, so the hook can't touch a dead client.
    if (abortCurrent_) abortCurrent_();
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

std::string HttpLeaderboard::endpointText() const { return opt_.endpoint ? opt_.endpoint() : currentEndpoint(); }

bool HttpLeaderboard::enabled() const { return !endpointText().empty(); }

// Counts queued jobs plus the one being sent. A job whose callback is posted but hasn't run yet is
// no longer counted.
std::size_t HttpLeaderboard::pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return jobs_.size() + running_;
}

RequestId HttpLeaderboard::download(std::string publicKey, Ref<GameObject> owner,
                                    std::function<void(RequestId, std::vector<LeaderboardEntry>)> onOk,
                                    std::function<void(RequestId, std::string)> onError) {
  auto job = std::make_shared<Job>();
  job->id = ++nextId_;
  job->key = std::move(publicKey);
  job->owner = owner;
  job->onBoard = std::move(onOk);
  job->onBoardError = std::move(onError);
  enqueue(job);
  return job->id;
}

RequestId HttpLeaderboard::upload(std::string publicKey, std::string username, int score, Ref<GameObject> owner,
                                  std::function<void()> onOk, std::function<void(std::string)> onError) {
  auto job = std::make_shared<Job>();
  job->id = ++nextId_;
  job->isUpload = true;
  job->key = std::move(publicKey);
  job->body = uploadBody(username, score);
  job->owner = owner;
  job->onUploaded = std::move(onOk);
  job->onUploadError = std::move(onError);
  enqueue(job);
  return job->id;
}

// False means the job was not queued. The caller still hears of it through a posted error, except
// during shutdown, when the job is dropped silently.
bool HttpLeaderboard::enqueue(std::shared_ptr<Job> job) {
  std::string url = endpointText();
  if (url.empty()) {
    finish(*job, Outcome{false, kOffMessage, {}});
    return false;
  }
  std::string why;
  auto ep = parseEndpoint(url, &why);
  if (!ep) {
    finish(*job, Outcome{false, "bad service address: " + why, {}});
    return false;
  }
  if (job->key.empty()) {
    finish(*job, Outcome{false, "no board key", {}});
    return false;
  }
  // The address is fixed here, so a later change affects only requests made after it.
  job->endpoint = std::move(*ep);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return false;
    jobs_.push_back(std::move(job));
    // The thread starts with the first valid job. Doing this under the lock, after the stopping_
    // test, keeps a new thread from appearing once the destructor has begun.
    if (!worker_.joinable()) worker_ = std::thread([this] { workerLoop(); });
  }
  wake_.notify_one();
  return true;
}

void HttpLeaderboard::workerLoop() {
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      // Raised in the same locked section as the pop, so pending() never misses a job between
      // queue and sending.
      ++running_;
    }
    Outcome outcome = perform(*job);
    bool stop;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      --running_;
      stop = stopping_;
    }
    if (stop) return;   // shutting down: nobody is left to tell
    finish(*job, std::move(outcome));
  }
}

HttpLeaderboard::Outcome HttpLeaderboard::perform(const Job& job) {
  const auto start = Clock::now();
  // The client's timeouts limit single steps, not the whole exchange. With a 5 s timeout, chunks
  // arriving at 4 s and 8 s never trip the read limit, but the second is past this deadline and
  // ends the request.
  const auto deadline = start + opt_.timeout;
  const Endpoint& ep = job.endpoint;
  httplib::Client cli(ep.scheme + "://" + ep.host + ":" + std::to_string(ep.port));
  if (!cli.is_valid()) return {false, "could not set up the connection", {}};
  cli.enable_server_certificate_verification(true);
  cli.set_connection_timeout(opt_.timeout);
  cli.set_read_timeout(opt_.timeout);
  cli.set_write_timeout(opt_.timeout);
  // A redirect is not followed, so a 302 ends below as "service answered 302".
  cli.set_follow_location(false);
  cli.set_keep_alive(false);

  httplib::Request req;
  req.method = job.isUpload ? "POST" : "GET";
  req.path = entriesPath(ep, job.key);
  req.set_header("Accept", "application/json");
  if (job.isUpload) {
    req.body = job.body;
    req.set_header("Content-Type", "application/json");
  }
  std::string received;
  bool tooLarge = false, late = false;
  req.content_receiver = [&](const char* data, std::size_t len, std::uint64_t, std::uint64_t) {
    if (Clock::now() > deadline) {
      late = true;
      return false;
    }
    // Tested before appending, so the buffer never exceeds the limit; a reply of exactly
    // kMaxReplyBytes still passes.
    if (received.size() + len > kMaxReplyBytes) {
      tooLarge = true;
      return false;
    }
    received.append(data, len);
    return true;
  };

  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Testing the flag and setting the hook under one lock leaves no gap: either the destructor
    // finds the hook or this sees stopping_. Otherwise the join could wait for a full request.
    if (stopping_) return {false, "stopped", {}};
    abortCurrent_ = [&cli] { cli.stop(); };
  }
  httplib::Response res;
  httplib::Error err = httplib::Error::Success;
  bool sent = cli.send(req, res, err);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    abortCurrent_ = nullptr;
  }
  const bool overTime = Clock::now() > deadline;

  // The flags come before the send result, because a receiver that returns false also makes send
  // fail and the real reason would be lost.
  if (tooLarge) return {false, "reply too large", {}};
  if (late || overTime) return {false, "timed out", {}};   // a reply after the deadline counts for nothing
  if (!sent) {
    switch (err) {
      case httplib::Error::Connection: return {false, "could not connect", {}};
      case httplib::Error::SSLServerVerification: return {false, "certificate check failed", {}};
      case httplib::Error::SSLConnection: return {false, "secure connection failed", {}};
      case httplib::Error::Read:
      case httplib::Error::Write: return {false, "connection lost", {}};
      default: return {false, "request failed", {}};
    }
  }
  if (res.status < 200 || res.status > 299) return {false, "service answered " + std::to_string(res.status), {}};
  return {true, {}, std::move(received)};
}

void HttpLeaderboard::finish(const Job& job, Outcome outcome) {
  // Everything, the log line included, happens on the main thread.
  std::vector<LeaderboardEntry> entries;
  // Parsing happens before posting, on the thread that called finish. A body that doesn't parse
  // turns a successful download into a failure.
  if (outcome.ok && !job.isUpload && !parseBoard(outcome.body, entries, outcome.error)) outcome.ok = false;
  const char* what = job.isUpload ? "upload" : "download";
  RequestId id = job.id;
  Ref<GameObject> owner = job.owner;
  if (outcome.ok) {
    if (job.isUpload) {
      // The lambdas capture copies and not this, so they can run after the HttpLeaderboard is
      // gone. The owner is tested when the callback runs, as it may die while the call waits.
      post({}, [owner, cb = job.onUploaded] {
        if (cb && !ownerGone(owner)) cb();
      });
    } else {
      post({}, [owner, id, cb = job.onBoard, list = std::move(entries)]() mutable {
        if (cb && !ownerGone(owner)) cb(id, std::move(list));
      });
    }
    return;
  }
  post({}, [owner, id, what, error = outcome.error, onBoardError = job.onBoardError,
            onUploadError = job.onUploadError] {
    // No key and no address in the line: the error texts never carry them.
    if (error == kOffMessage) log::info("Leaderboard {0} skipped: {1}", what, error);
    else log::warning("Leaderboard {0} failed: {1}", what, error);
    // Comes after the log call, so a failure is logged even when its owner is gone.
    if (ownerGone(owner)) return;
    if (onBoardError) onBoardError(id, error);
    if (onUploadError) onUploadError(error);
  });
}

}  // namespace eng::net
