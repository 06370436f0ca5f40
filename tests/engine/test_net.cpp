// The leaderboard client: the wire helpers, and the real HTTP client against a cpp-httplib server on
// 127.0.0.1 that each test starts itself.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <nlohmann/json.hpp>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/prefs.hpp"
#include "engine/net/http_leaderboard.hpp"
#include "engine/net/leaderboard.hpp"
#include "engine/net/main_queue.hpp"
#include "engine/testing/test_world.hpp"

namespace {

using namespace std::chrono_literals;
using eng::LeaderboardEntry;
using eng::RequestId;

// Each row gives an address and what parsing it must yield; the last three columns count only
// where ok is true. With no port in the address the scheme decides, 443 for https and 80 for http,
// and the scheme matches in either case.
TEST(NetWire, EndpointsAreCheckedAndPlainHttpGoesOnlyToLoopback) {
  struct Case {
    const char* url;
    bool ok;
    const char* host;
    int port;
    const char* base;
  };
  // A trailing slash is cut from the base path, "/api/v1/" becoming "/api/v1", because entriesPath
  // puts "/boards/..." straight after it. Port 0, port 99999 and an empty port after the colon are
  // refused, not replaced by the default.
  const Case cases[] = {
      {"https://scores.example.org", true, "scores.example.org", 443, ""},
      {"https://scores.example.org:8443/api/v1/", true, "scores.example.org", 8443, "/api/v1"},
      {"http://127.0.0.1:9000", true, "127.0.0.1", 9000, ""},
      {"HTTP://localhost/lb", true, "localhost", 80, "/lb"},
      {"http://[::1]:81", true, "[::1]", 81, ""},
      {"http://127.0.0.255", true, "127.0.0.255", 80, ""},
      {"http://scores.example.org", false, "", 0, ""},   // plain http off this machine
      {"http://10.0.0.1:80", false, "", 0, ""},
      {"http://127.0.0.1.evil.org", false, "", 0, ""},
      {"ftp://127.0.0.1", false, "", 0, ""},
      {"https://user:pw@scores.example.org", false, "", 0, ""},
      {"https://scores.example.org/?key=1", false, "", 0, ""},
      {"https://scores.example.org:0", false, "", 0, ""},
      {"https://scores.example.org:99999", false, "", 0, ""},
      {"https://scores.example.org:", false, "", 0, ""},
      {"https://", false, "", 0, ""},
      {"https://scores example.org", false, "", 0, ""},
      {"https://scores.example.org/a\nb", false, "", 0, ""},
      {"", false, "", 0, ""},
  };
  for (const Case& c : cases) {
    std::string error;
    auto ep = eng::net::parseEndpoint(c.url, &error);
    EXPECT_EQ(ep.has_value(), c.ok) << c.url << ": " << error;
    // Covers both a refusal and an address accepted by mistake, so the field checks below never
    // read an empty optional.
    if (!ep || !c.ok) {
      EXPECT_FALSE(error.empty()) << c.url;
      // The empty address is left out because find("") matches at position 0 in whatever text it
      // searches, which would fail the check for no reason.
      if (*c.url) {
        EXPECT_EQ(error.find(c.url), std::string::npos) << "the reason repeats the address";
      }
      continue;
    }
    EXPECT_EQ(ep->host, c.host) << c.url;
    EXPECT_EQ(ep->port, c.port) << c.url;
    EXPECT_EQ(ep->basePath, c.base) << c.url;
  }
}

// Keys end up in a URL path and names in a JSON body, so the two need different treatment:
// percent-encoding for the first, trimming, filtering and JSON escaping for the second.
TEST(NetWire, KeysAreUrlEncodedAndNamesWrittenByTheJsonWriter) {
  eng::net::Endpoint ep;
  ep.basePath = "/api";
  EXPECT_EQ(eng::net::entriesPath(ep, "ab-C_9.~"), "/api/boards/ab-C_9.~/entries");
  // Encoding the slash keeps the whole key in one path segment. The dots stay as they are, and
  // without a raw slash beside them they cannot climb a level.
  EXPECT_EQ(eng::net::entriesPath(ep, "a/../b c?d"), "/api/boards/a%2F..%2Fb%20c%3Fd/entries");

  // Outer spaces are trimmed and the tab and \x01 dropped, while quotes, angle brackets and the
  // backslash survive. Parsing the body back shows that the escaping round-trips.
  auto body = nlohmann::json::parse(eng::net::uploadBody("  Bob \"the\"\t\x01 <b>Zed</b>\\ ", 7));
  EXPECT_EQ(body["username"], "Bob \"the\" <b>Zed</b>\\");
  EXPECT_EQ(body["score"], 7);
  auto capped = nlohmann::json::parse(eng::net::uploadBody(std::string(100, 'x'), 1));
  EXPECT_EQ(capped["username"].get<std::string>().size(), eng::net::kMaxNameLength);
}

TEST(NetWire, MalformedBoardsAreErrors) {
  // Several rows are valid JSON with one wrong part: a fractional score, a missing rank, or
  // 99999999999, which does not fit in 32 bits. The last row lacks its closing brace.
  const char* bad[] = {
      "",
      "not json",
      "[]",
      "{}",
      R"({"entries": {}})",
      R"({"entries": [1]})",
      R"({"entries": [{"username": 5, "score": 1, "rank": 1}]})",
      R"({"entries": [{"username": "a", "score": 1.5, "rank": 1}]})",
      R"({"entries": [{"username": "a", "score": 1}]})",
      R"({"entries": [{"username": "a", "score": 99999999999, "rank": 1}]})",
      R"({"entries": [{"username": "a", "score": 1, "rank": 1}])",
  };
  for (const char* body : bad) {
    // Fresh for each row, so that entries or a message left by an earlier row cannot decide this
    // one.
    std::vector<LeaderboardEntry> out;
    std::string error;
    EXPECT_FALSE(eng::net::parseBoard(body, out, error)) << body;
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(out.empty());
  }
  std::vector<LeaderboardEntry> out;
  std::string error;
  // Unknown fields such as "extra" are ignored and a negative score is legal, so a service may add
  // fields without breaking the client.
  ASSERT_TRUE(eng::net::parseBoard(
      R"({"entries": [{"username": "ann", "score": 12, "rank": 1, "extra": true}, {"username": "bo", "score": -3, "rank": 2}]})",
      out, error));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].username, "ann");
  EXPECT_EQ(out[1].score, -3);
  EXPECT_EQ(out[1].rank, 2);
}

// A loopback service: records what it was sent; the test says how it answers.
class FakeService {
 public:
  // The handlers run on the server's own threads, not on the test's thread. GET sends the
  // configured reply, while POST sends "{}" with the configured status, since an upload has no
  // board to return.
  FakeService() {
    server_.Get(R"(/boards/(.+)/entries)", [this](const httplib::Request& req, httplib::Response& res) {
      // Recorded before the delay, so seen() also lists a request whose client has given up
      // waiting.
      record(req);
      if (delay_.count() > 0) std::this_thread::sleep_for(delay_);
      res.status = status_;
      res.set_content(reply_, "application/json");
    });
    server_.Post(R"(/boards/(.+)/entries)", [this](const httplib::Request& req, httplib::Response& res) {
      record(req);
      if (delay_.count() > 0) std::this_thread::sleep_for(delay_);
      res.status = status_;
      res.set_content("{}", "application/json");
    });
    // The port is chosen here, before the thread starts, so url() is valid as soon as the
    // constructor returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Waits at most 200 times 5 ms, about a second, for the listener to come up, so that a test's
    // first request or an early stop() does not race the start.
    for (int i = 0; i < 200 && !server_.is_running(); ++i) std::this_thread::sleep_for(5ms);
  }
  ~FakeService() {
    // listen_after_bind() returns only once the server is stopped, so joining first would block
    // for good.
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // The handlers read these three fields without taking mutex_, so call this before sending the
  // request it is meant for, not while one is running.
  void answer(std::string body, int status = 200, std::chrono::milliseconds delay = 0ms) {
    reply_ = std::move(body);
    status_ = status;
    delay_ = delay;
  }
  struct Seen {
    std::string method, target, body;
  };
  // Returns a copy made under the lock, so the caller can walk through it while a handler appends
  // more.
  std::vector<Seen> seen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }

 private:
  void record(const httplib::Request& req) {
    std::lock_guard<std::mutex> lock(mutex_);
    seen_.push_back({req.method, req.target, req.body});
  }
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::string reply_ = R"({"entries": []})";
  int status_ = 200;
  std::chrono::milliseconds delay_{0};
  std::mutex mutex_;
  std::vector<Seen> seen_;
};

// Collects the callbacks of one client, which run in the test world's input phase.
struct Replies {
  std::vector<std::pair<RequestId, std::vector<LeaderboardEntry>>> boards;
  std::vector<std::pair<RequestId, std::string>> errors;
  int uploaded = 0;
  std::vector<std::string> uploadErrors;
  // Counts failures as well as successes, so waitFor() ends on either outcome and a failing
  // request does not cost the full wait.
  std::size_t total() const { return boards.size() + errors.size() + uploaded + uploadErrors.size(); }
};

// Member order matters: endpoint is initialised from service.url(), so service has to come first.
// Clients are locals of the test bodies and therefore die before the fixture members their
// callbacks write to.
class NetClient : public ::testing::Test {
 protected:
  eng::net::HttpLeaderboard makeClient(std::chrono::milliseconds timeout = 2000ms) {
    eng::net::HttpLeaderboardOptions opt;
    opt.timeout = timeout;
    // Reads the fixture's member at call time, so a test can change the address after the client
    // has been made.
    opt.endpoint = [this] { return endpoint; };
    return eng::net::HttpLeaderboard(opt);
  }
  RequestId download(eng::net::HttpLeaderboard& c, std::string key, eng::Ref<eng::GameObject> owner = {}) {
    return c.download(
        std::move(key), owner,
        [this](RequestId id, std::vector<LeaderboardEntry> e) { replies.boards.emplace_back(id, std::move(e)); },
        [this](RequestId id, std::string m) { replies.errors.emplace_back(id, std::move(m)); });
  }
  // Steps frames until `n` callbacks ran (or 5 s of wall time).
  void waitFor(std::size_t n) {
    // Callbacks run only inside a frame, so merely sleeping would never deliver one. Running out
    // of time is not reported here, which is why callers assert the count afterwards.
    auto until = std::chrono::steady_clock::now() + 5s;
    while (replies.total() < n && std::chrono::steady_clock::now() < until) {
      world.step();
      std::this_thread::sleep_for(2ms);
    }
  }
  eng::testing::TestWorld world;
  FakeService service;
  std::string endpoint = service.url();
  Replies replies;
};

// eng::net::HttpLeaderboard is not movable; the helper returns by guaranteed elision.
TEST_F(NetClient, UploadSendsTheSanitizedNameAsJsonUnderTheEncodedKey) {
  auto client = makeClient();
  client.upload("key with/slash", "  Ann \"Q\"\x07\n ", 12, {}, [this] { ++replies.uploaded; },
                [this](std::string m) { replies.uploadErrors.push_back(m); });
  waitFor(1);
  ASSERT_EQ(replies.uploaded, 1) << world.log().dump();
  auto seen = service.seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  // The target is compared as sent, still encoded: the space is %20 and the slash %2F.
  EXPECT_EQ(seen[0].target, "/boards/key%20with%2Fslash/entries");
  auto body = nlohmann::json::parse(seen[0].body);
  // Compares the whole object, so an additional field in the body fails the test too.
  EXPECT_EQ(body, nlohmann::json({{"username", "Ann \"Q\""}, {"score", 12}}));
}

TEST_F(NetClient, DownloadDeliversTheBoardOnTheMainThreadInTheInputPhase) {
  service.answer(R"({"entries": [{"username": "ann", "score": 30, "rank": 1}, {"username": "bo", "score": 20, "rank": 2}]})");
  auto client = makeClient();
  auto& owner = eng::createObject("Panel");
  RequestId id = download(client, "outpost", eng::Ref<eng::GameObject>(owner));
  EXPECT_NE(id, 0u);
  // Nothing runs before a frame drains the queue, whatever the worker has done by then.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(replies.total(), 0u);
  waitFor(1);
  ASSERT_EQ(replies.boards.size(), 1u) << world.log().dump();
  EXPECT_EQ(replies.boards[0].first, id);
  ASSERT_EQ(replies.boards[0].second.size(), 2u);
  EXPECT_EQ(replies.boards[0].second[1].username, "bo");
  EXPECT_EQ(service.seen().at(0).target, "/boards/outpost/entries");
}

TEST_F(NetClient, BadRepliesAreErrorsLoggedWithoutKeyOrAddress) {
  struct Case {
    std::string body;
    int status;
    const char* error;
  };
  // The 503 row carries a valid board, so only the status can make it fail. The oversized row is
  // all spaces, ten bytes over the limit, and must be reported as too large and not as malformed.
  const Case cases[] = {
      {"<html>oops</html>", 200, "malformed reply"},
      {R"({"entries": [{"username": "a"}]})", 200, "malformed reply"},
      {std::string(eng::net::kMaxReplyBytes + 10, ' '), 200, "reply too large"},
      {R"({"entries": []})", 503, "service answered 503"},
  };
  auto client = makeClient();
  std::size_t n = 0;
  for (const Case& c : cases) {
    service.answer(c.body, c.status);
    download(client, "secret-board-key");
    // Replies accumulate over the loop, so each round waits for one callback more than the last.
    waitFor(++n);
    ASSERT_EQ(replies.errors.size(), n) << c.error;
    EXPECT_NE(replies.errors.back().second.find(c.error), std::string::npos) << replies.errors.back().second;
  }
  EXPECT_TRUE(replies.boards.empty());
  EXPECT_EQ(world.log().countContaining("Leaderboard download failed"), n);
  EXPECT_EQ(world.log().countContaining("secret-board-key"), 0u);
  EXPECT_EQ(world.log().countContaining("127.0.0.1"), 0u);
}

TEST_F(NetClient, AReplyAfterTheTimeoutIsATimeOutAndNeverABoard) {
  service.answer(R"({"entries": [{"username": "late", "score": 1, "rank": 1}]})", 200, 250ms);
  auto client = makeClient(60ms);
  download(client, "outpost");
  waitFor(1);
  ASSERT_EQ(replies.errors.size(), 1u) << world.log().dump();
  EXPECT_EQ(replies.errors[0].second, "timed out");
  // The server's answer arrives later still; nothing more is delivered.
  std::this_thread::sleep_for(250ms);
  // The client gave up after about 60 ms of the 250, so the sleep above outlasts the remaining 190
  // or so. These frames would deliver a late board if one had been queued.
  world.stepFrames(3);
  EXPECT_TRUE(replies.boards.empty());
  EXPECT_EQ(client.pending(), 0u);
}

TEST_F(NetClient, RepliesForAGoneOwnerAreDropped) {
  auto client = makeClient();
  auto& owner = eng::createObject("Panel");
  download(client, "outpost", eng::Ref<eng::GameObject>(owner));
  // The owner goes before a frame has had the chance to deliver the reply.
  eng::destroy(owner);
  world.step();
  // No frame is stepped during this wait, so whatever the worker posts stays queued until the two
  // frames below, when the owner is already gone.
  auto until = std::chrono::steady_clock::now() + 2s;
  while (client.pending() > 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(2ms);
  world.stepFrames(2);
  EXPECT_EQ(replies.total(), 0u);
  EXPECT_EQ(eng::net::queuedCount(), 0u);
}

TEST_F(NetClient, AnEmptyAddressTurnsTheLeaderboardOffAndABadOneIsAnError) {
  auto client = makeClient();
  endpoint.clear();
  EXPECT_FALSE(client.enabled());
  download(client, "outpost");
  endpoint = "http://scores.example.org";   // plain http off this machine
  // enabled() only tells whether an address is set. A refused address still counts as enabled, and
  // the refusal arrives through the error callback.
  EXPECT_TRUE(client.enabled());
  download(client, "outpost");
  waitFor(2);
  ASSERT_EQ(replies.errors.size(), 2u);
  EXPECT_EQ(replies.errors[0].second, eng::net::kOffMessage);
  EXPECT_NE(replies.errors[1].second.find("bad service address"), std::string::npos);
  // Neither download reached the network: one had no address, the other was refused before
  // connecting.
  EXPECT_TRUE(service.seen().empty());
}

TEST_F(NetClient, TheEndpointComesFromTheOverrideElseTheStoredSetting) {
  eng::prefs().setString("settings/leaderboardEndpoint", "https://stored.example.org");
  EXPECT_EQ(eng::net::currentEndpoint(), "https://stored.example.org");
  eng::net::setEndpointOverride(service.url());
  EXPECT_EQ(eng::net::currentEndpoint(), service.url());
  // The override is set through a free function and is not part of this fixture, so it is cleared
  // here to keep later tests from seeing this service's address.
  eng::net::setEndpointOverride(std::nullopt);
}

TEST_F(NetClient, ClosingTheClientCutsARunningRequestShort) {
  service.answer(R"({"entries": []})", 200, 600ms);
  auto started = std::chrono::steady_clock::now();
  {
    auto client = makeClient(5000ms);
    download(client, "outpost");
    std::this_thread::sleep_for(50ms);   // the request is on the wire, waiting for the answer
  }
  // A client that waited for the answer would take at least 600 ms, and one that waited for its
  // own timeout 5 s. The 450 ms limit leaves about 400 ms for closing after the 50 ms sleep.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 450ms);
  world.stepFrames(2);
  EXPECT_EQ(replies.total(), 0u) << "nobody is told after the client is gone";
}

// Writes a fresh self-signed certificate for 127.0.0.1 and its key: a server no trust store vouches for.
bool writeSelfSigned(const std::filesystem::path& certFile, const std::filesystem::path& keyFile) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  if (!key || !cert) return false;
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  // Valid from now for one hour, so the dates give the client no reason to refuse it.
  X509_gmtime_adj(X509_getm_notBefore(cert), 0);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // Issuer equal to subject, signed with its own key, is what makes the certificate self-signed.
  X509_set_issuer_name(cert, name);
  // Signing comes last because the signature covers the fields set above. X509_sign returns the
  // signature size, or 0 on failure.
  bool ok = X509_sign(cert, key, EVP_sha256()) > 0;
  if (FILE* f = std::fopen(certFile.c_str(), "wb")) {
    // The write stands before "&& ok", so it runs even when signing failed, and the earlier
    // failure is still kept.
    ok = PEM_write_X509(f, cert) == 1 && ok;
    std::fclose(f);
  } else {
    ok = false;
  }
  if (FILE* f = std::fopen(keyFile.c_str(), "wb")) {
    // No cipher and no passphrase: the key is written unencrypted, so the server can load it
    // without asking for a password.
    ok = PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1 && ok;
    std::fclose(f);
  } else {
    ok = false;
  }
  X509_free(cert);
  EVP_PKEY_free(key);
  return ok;
}

TEST_F(NetClient, HttpsChecksTheServersCertificate) {
  // The process id keeps test processes running at the same time out of each other's directory.
  auto dir = std::filesystem::temp_directory_path() / ("holdout-net-tls-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(writeSelfSigned(dir / "cert.pem", dir / "key.pem"));
  httplib::SSLServer tls((dir / "cert.pem").c_str(), (dir / "key.pem").c_str());
  ASSERT_TRUE(tls.is_valid());
  std::atomic<int> served{0};
  tls.Get(R"(/boards/(.+)/entries)", [&](const httplib::Request&, httplib::Response& res) {
    ++served;
    res.set_content(R"({"entries": []})", "application/json");
  });
  int port = tls.bind_to_any_port("127.0.0.1");
  std::thread t([&] { tls.listen_after_bind(); });
  for (int i = 0; i < 200 && !tls.is_running(); ++i) std::this_thread::sleep_for(5ms);

  endpoint = "https://127.0.0.1:" + std::to_string(port);
  auto client = makeClient();
  download(client, "outpost");
  waitFor(1);
  // Stop and join before the assertions: a failed ASSERT returns at once, and destroying a thread
  // that is still joinable ends the program.
  tls.stop();
  t.join();
  std::filesystem::remove_all(dir);
  ASSERT_EQ(replies.errors.size(), 1u) << world.log().dump();
  EXPECT_EQ(replies.errors[0].second, "certificate check failed");
  // The handler never ran, so the client broke off during the handshake, before sending the
  // request with its key.
  EXPECT_EQ(served.load(), 0);
}

}  // namespace
