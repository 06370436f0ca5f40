/*
 * Hands out the active leaderboard client and holds the rules for its address, paths and JSON.
 * leaderboard() prefers an installed override and otherwise builds the HTTP client on first use.
 * parseEndpoint() turns address text into parts, and entriesPath() builds on the base path it has
 * trimmed. uploadBody() and parseBoard() are the two directions of the JSON. installNet() hooks
 * the reply queue into the input phase, and shutdownNet() stops the worker before it empties that
 * queue.
 */
#include "engine/net/leaderboard.hpp"

#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/engine.hpp"
#include "engine/core/prefs.hpp"
#include "engine/core/text.hpp"
#include "engine/net/http_leaderboard.hpp"
#include "engine/net/main_queue.hpp"
#include "engine/settings/settings_collection.hpp"

namespace eng {

namespace {
std::unique_ptr<net::HttpLeaderboard> gHttp;
LeaderboardClient* gOverride = nullptr;
// Optional, so that an override holding an empty string still counts as set and hides the
// settings.
std::optional<std::string> gEndpointOverride;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlnum(char c) { return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isLoopbackHost(const std::string& hostIn) {
  std::string host = toLower(hostIn);
  if (host == "localhost" || host == "[::1]") return true;
  // 127.0.0.0/8 in dotted-quad form only.
  int parts = 0;
  std::size_t i = 0;
  int first = -1;
  while (i <= host.size()) {
    std::size_t j = i;
    int value = 0;
    while (j < host.size() && isDigit(host[j]) && j - i < 3) value = value * 10 + (host[j++] - '0');
    if (j == i || value > 255) return false;
    if (parts == 0) first = value;
    ++parts;
    if (j == host.size()) break;
    if (host[j] != '.') return false;
    i = j + 1;
  }
  return parts == 4 && first == 127;
}

bool fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}
}  // namespace

LeaderboardClient& leaderboard() {
  if (gOverride) return *gOverride;
  if (!gHttp) gHttp = std::make_unique<net::HttpLeaderboard>();
  return *gHttp;
}

void setLeaderboard(LeaderboardClient* c) { gOverride = c; }

namespace net {

std::optional<Endpoint> parseEndpoint(std::string_view url, std::string* error) {
  Endpoint ep;
  for (char c : url) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F) {
      fail(error, "the address has spaces, control or non-ASCII characters");
      return std::nullopt;
    }
  }
  // The lowered copy serves only the prefix test; `rest` is cut from `url`, so host and path keep
  // their case.
  std::string lower = toLower(url);
  std::string_view rest;
  if (lower.rfind("https://", 0) == 0) {
    ep.scheme = "https";
    ep.port = 443;
    rest = url.substr(8);
  } else if (lower.rfind("http://", 0) == 0) {
    ep.scheme = "http";
    ep.port = 80;
    rest = url.substr(7);
  } else {
    fail(error, "the address must start with https:// (or http:// for this machine)");
    return std::nullopt;
  }
  if (rest.find_first_of("?#") != std::string_view::npos) {
    fail(error, "the address may not have a query or fragment");
    return std::nullopt;
  }
  std::size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  std::string_view path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  if (authority.find('@') != std::string_view::npos) {
    fail(error, "the address may not carry a user name or password");
    return std::nullopt;
  }
  std::string_view portText;
  if (!authority.empty() && authority.front() == '[') {
    std::size_t close = authority.find(']');
    if (close == std::string_view::npos || close < 2) {
      fail(error, "the address has a bad IPv6 host");
      return std::nullopt;
    }
    for (char c : authority.substr(1, close - 1)) {
      if (!(isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.')) {
        fail(error, "the address has a bad IPv6 host");
        return std::nullopt;
      }
    }
    ep.host = std::string(authority.substr(0, close + 1));
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') {
        fail(error, "the address has a bad host");
        return std::nullopt;
      }
      portText = after.substr(1);
      if (portText.empty()) {
        fail(error, "the address has an empty port");
        return std::nullopt;
      }
    }
  } else {
    // A second colon lands in the port text and fails the digit check, so an IPv6 host needs its
    // brackets.
    std::size_t colon = authority.find(':');
    ep.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) {
      portText = authority.substr(colon + 1);
      if (portText.empty()) {
        fail(error, "the address has an empty port");
        return std::nullopt;
      }
    }
    if (ep.host.empty() || ep.host.size() > 253) {
      fail(error, "the address has no host");
      return std::nullopt;
    }
    for (char c : ep.host) {
      if (!(isAlnum(c) || c == '.' || c == '-')) {
        fail(error, "the address has a bad host name");
        return std::nullopt;
      }
    }
  }
  if (!portText.empty()) {
    // Five digits at most keep the sum at 99999, so `port` cannot overflow before the range check.
    if (portText.size() > 5) {
      fail(error, "the address has a bad port");
      return std::nullopt;
    }
    int port = 0;
    for (char c : portText) {
      if (!isDigit(c)) {
        fail(error, "the address has a bad port");
        return std::nullopt;
      }
      port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535) {
      fail(error, "the address has a port outside 1 to 65535");
      return std::nullopt;
    }
    ep.port = port;
  }
  for (char c : path) {
    if (!(isAlnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~' || c == '%')) {
      fail(error, "the address has a bad path");
      return std::nullopt;
    }
  }
  // Dropping every trailing slash turns "/api/v1//" into "/api/v1" and "/" into "", so
  // entriesPath() can add "/boards" without doubling the slash.
  std::string p(path);
  while (!p.empty() && p.back() == '/') p.pop_back();
  ep.basePath = std::move(p);
  ep.loopback = isLoopbackHost(ep.host);
  if (ep.scheme == "http" && !ep.loopback) {
    fail(error, "plain http is allowed only to this machine (loopback); use https");
    return std::nullopt;
  }
  if (error) error->clear();
  return ep;
}

std::string currentEndpoint() {
  if (gEndpointOverride) return *gEndpointOverride;
  if (SettingsCollection* settings = globalSettings()) {
    // A setting of another type fails the cast and falls through to the stored preference.
    if (auto* s = dynamic_cast<TypedSetting<std::string>*>(settings->find(kEndpointSetting))) return s->get();
  }
  return prefs().getString(std::string("settings/") + kEndpointSetting, "");
}

void setEndpointOverride(std::optional<std::string> url) { gEndpointOverride = std::move(url); }

std::string urlEncode(std::string_view s) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size() * 3);
  for (char c : s) {
    if (isAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      // The unsigned cast keeps bytes from 0x80 up from giving a negative index where char is
      // signed. The byte 0xE9 becomes "%E9", and '/' becomes "%2F", so a slash in a key adds no
      // path segment.
      unsigned char u = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

std::string uploadBody(std::string_view username, int score) {
  nlohmann::json body = {{"username", sanitizeName(username, kMaxNameLength)}, {"score", score}};
  // The replace handler writes U+FFFD for invalid UTF-8, where the default handler would throw.
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool parseBoard(std::string_view body, std::vector<LeaderboardEntry>& out, std::string& error) {
  // `out` is emptied here and filled only at the very end, so a failed read leaves no partial
  // board.
  out.clear();
  if (body.size() > kMaxReplyBytes) {
    error = "reply too large";
    return false;
  }
  // With exceptions turned off, bad JSON comes back as a discarded value, which is tested next.
  nlohmann::json doc = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "malformed reply";
    return false;
  }
  auto it = doc.find("entries");
  if (it == doc.end() || !it->is_array()) {
    error = "malformed reply: no entries";
    return false;
  }
  if (it->size() > kMaxEntries) {
    error = "reply too large";
    return false;
  }
  auto readInt = [](const nlohmann::json& e, const char* key, int& v) {
    auto f = e.find(key);
    if (f == e.end() || !f->is_number_integer()) return false;
    // The parser stores non-negative integers as unsigned, so each form gets its own range check:
    // 2147483648 fails here and -2147483649 fails below. A score of 1.0 is a float and was refused
    // above.
    if (f->is_number_unsigned()) {
      auto u = f->get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(INT32_MAX)) return false;
      v = static_cast<int>(u);
      return true;
    }
    auto i = f->get<std::int64_t>();
    if (i < INT32_MIN || i > INT32_MAX) return false;
    v = static_cast<int>(i);
    return true;
  };
  std::vector<LeaderboardEntry> entries;
  entries.reserve(it->size());
  for (const auto& e : *it) {
    LeaderboardEntry entry;
    auto name = e.is_object() ? e.find("username") : e.end();
    if (!e.is_object() || name == e.end() || !name->is_string() || !readInt(e, "score", entry.score) ||
        !readInt(e, "rank", entry.rank)) {
      error = "malformed reply: bad entry";
      return false;
    }
    entry.username = name->get<std::string>();
    entries.push_back(std::move(entry));
  }
  out = std::move(entries);
  return true;
}

std::string entriesPath(const Endpoint& ep, std::string_view publicKey) {
  return ep.basePath + "/boards/" + urlEncode(publicKey) + "/entries";
}

void installNet(Engine& engine) {
  // Replies left from an earlier run must not be delivered in the new one.
  clearQueue();
  engine.addHook(Phase::Input, [] { drain(); }, 50);
}

void shutdownNet() {
  // The client goes first: its destructor joins the worker, so the worker cannot post again after
  // clearQueue() below.
  gHttp.reset();
  gOverride = nullptr;
  gEndpointOverride.reset();
  clearQueue();
}

}  // namespace net
}  // namespace eng
