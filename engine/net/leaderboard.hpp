#pragma once
// The leaderboard client: download a board by its public key, upload an entry of user name and score.
// Requests run off the main thread; their callbacks run on the main thread in the input phase, only while
// the owner given with the request is alive (no owner: always). Every request gets a RequestId so callers
// can drop replies that are not their latest.
//
// The wire (the service's base address is the setting "leaderboardEndpoint"; empty means off):
//   GET  {endpoint}/boards/{key}/entries  ->  {"entries": [{"username": s, "score": n, "rank": n}, ...]}
//   POST {endpoint}/boards/{key}/entries  <-  {"username": s, "score": n}
// The key is URL-encoded and the bodies are built by the JSON writer. A public key names a board; it is
// no secret, and the game ships no write secret. HTTPS verifies certificates; plain HTTP goes only to
// loopback. A malformed, oversized or late reply is an error, never a crash.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"

namespace eng {

class Engine;

using RequestId = std::uint64_t;   // 0 is never a request

struct LeaderboardEntry {
  std::string username;
  int score = 0;
  int rank = 0;
};

class LeaderboardClient {
 public:
  virtual ~LeaderboardClient() = default;

  // False while no service address is set: requests then fail at once with "leaderboard off".
  virtual bool enabled() const = 0;
  virtual RequestId download(std::string publicKey, Ref<GameObject> owner,
                             std::function<void(RequestId, std::vector<LeaderboardEntry>)> onOk,
                             std::function<void(RequestId, std::string)> onError) = 0;
  virtual RequestId upload(std::string publicKey, std::string username, int score, Ref<GameObject> owner = {},
                           std::function<void()> onOk = {}, std::function<void(std::string)> onError = {}) = 0;
};

// The installed client: a test's (setLeaderboard), else the HTTP client that installNet made.
LeaderboardClient& leaderboard();
// Replaces the client (tests install a FakeLeaderboard); null goes back to the HTTP client. Not owned.
void setLeaderboard(LeaderboardClient*);

namespace net {

inline constexpr const char* kEndpointSetting = "leaderboardEndpoint";
inline constexpr std::size_t kMaxNameLength = 32;          // code points, after sanitizeName
inline constexpr std::size_t kMaxReplyBytes = 1u << 20;    // a larger reply is an error
inline constexpr std::size_t kMaxEntries = 10000;
inline constexpr int kDefaultTimeoutMs = 10000;
inline constexpr const char* kOffMessage = "leaderboard off";

struct Endpoint {
  std::string scheme;     // "http" or "https"
  std::string host;       // as written ("[::1]" keeps its brackets)
  int port = 0;           // the scheme's default when not written
  std::string basePath;   // "" or "/api/v1", no trailing slash
  bool loopback = false;
};

// Checks a service address: http or https, a host, an optional port and path; no user info, query or
// fragment. Plain http only to loopback (127.0.0.0/8, localhost, [::1]). On failure returns none and
// says why in `error` (which never repeats the address).
std::optional<Endpoint> parseEndpoint(std::string_view url, std::string* error = nullptr);

// The address in force: the override (the runner's --leaderboard-url) when set, else the text setting
// "leaderboardEndpoint" of the global settings, else its stored value in the preferences. Main thread.
std::string currentEndpoint();
void setEndpointOverride(std::optional<std::string> url);

// Percent-encodes everything but the unreserved characters (A-Z a-z 0-9 - . _ ~).
std::string urlEncode(std::string_view);
// {"username": sanitizeName(name, kMaxNameLength), "score": score}, written by the JSON writer.
std::string uploadBody(std::string_view username, int score);
// Reads a board reply. False, with a short reason, for anything but an object whose "entries" is an array
// of objects with a string "username" and 32-bit integer "score" and "rank" (other keys are ignored).
bool parseBoard(std::string_view body, std::vector<LeaderboardEntry>& out, std::string& error);
// "/boards/{key}/entries" under the endpoint's base path.
std::string entriesPath(const Endpoint&, std::string_view publicKey);

// Adds the input-phase hook that drains the main-thread queue and makes the HTTP client (once).
void installNet(Engine&);
// Stops the HTTP client's worker, drops queued replies and removes a test's client.
void shutdownNet();

}  // namespace net
}  // namespace eng
