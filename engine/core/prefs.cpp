/*
 * Keeps typed settings in a key-ordered map and mirrors them to one JSON file. Setters and deletes
 * change only the map; nothing reaches disk until save() is called, and load() discards unsaved
 * changes. Getters never convert between kinds, so a key written as one kind reads as the default
 * through the others. An empty path marks a memory store, which save() and load() leave alone. The
 * shared store behind prefs() is created on first use and swapped by setPrefs().
 */
#include "engine/core/prefs.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "engine/core/log.hpp"

namespace eng {
namespace fs = std::filesystem;

namespace {

// Writes all bytes to a new file and flushes them to disk before returning.
bool writeDurably(const fs::path& path, const std::string& data, std::string& why) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  const char* p = data.data();
  std::size_t left = data.size();
  // write() may take fewer bytes than asked: if 4096 of 5000 go out, the loop continues with the
  // remaining 904. A signal that interrupts the call before any byte is written just causes a
  // retry.
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The error text is taken before close(), which could overwrite errno.
      why = std::strerror(errno);
      ::close(fd);
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // The data must be on disk before save() renames the file; otherwise a crash could leave the new
  // name pointing at incomplete contents.
  if (::fsync(fd) != 0) {
    why = std::strerror(errno);
    ::close(fd);
    return false;
  }
  // close() can still report a delayed write error, so its result counts as part of the write.
  if (::close(fd) != 0) {
    why = std::strerror(errno);
    return false;
  }
  return true;
}

void syncFolder(const fs::path& folder) {
  // Makes the rename itself durable; a failure here loses nothing already written.
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

std::unique_ptr<Prefs> Prefs::openFile(fs::path file) {
  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<Prefs> p(new Prefs());
  if (file.empty()) {
    log::warning("Prefs: no file given, keeping preferences in memory");
    return p;
  }
  p->file_ = std::move(file);
  // The result is ignored on purpose: after a failed load the store is empty but usable, and still
  // tied to the file.
  p->load();
  return p;
}

std::unique_ptr<Prefs> Prefs::memory() { return std::unique_ptr<Prefs>(new Prefs()); }

// True for a value of any kind, so a key can exist while getInt() on it still returns the default.
bool Prefs::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void Prefs::deleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

void Prefs::deleteAll() { values_.clear(); }

std::string Prefs::getString(std::string_view key, std::string def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return def;
}

void Prefs::setString(std::string_view key, std::string value) { values_.insert_or_assign(std::string(key), std::move(value)); }

int Prefs::getInt(std::string_view key, int def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  auto* v = std::get_if<std::int64_t>(&it->second);
  // The file may hold any 64-bit integer: 3000000000 loads fine but does not fit an int, so the
  // default is returned instead of a wrapped number.
  if (!v || *v < INT_MIN || *v > INT_MAX) return def;
  return static_cast<int>(*v);
}

void Prefs::setInt(std::string_view key, int value) {
  values_.insert_or_assign(std::string(key), static_cast<std::int64_t>(value));
}

float Prefs::getFloat(std::string_view key, float def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  // Only a JSON number with a fraction or exponent loads as a double, so a hand-edited 2 gives the
  // default here while 2.0 is accepted.
  auto* v = std::get_if<double>(&it->second);
  if (!v) return def;
  auto f = static_cast<float>(*v);
  return std::isfinite(f) ? f : def;
}

void Prefs::setFloat(std::string_view key, float value) {
  // Kept as the double nearest the float's shortest text, so the file says 0.1 rather than
  // 0.10000000149011612 and still reads back to the same float.
  double d = static_cast<double>(value);
  if (std::isfinite(value)) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    if (r.ec == std::errc{}) std::from_chars(buf, r.ptr, d);
  }
  values_.insert_or_assign(std::string(key), d);
}

bool Prefs::save() {
  if (inMemory()) return true;
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& [key, value] : values_) {
    if (auto* s = std::get_if<std::string>(&value)) doc[key] = *s;
    else if (auto* i = std::get_if<std::int64_t>(&value)) doc[key] = *i;
    else if (auto* d = std::get_if<double>(&value); d && std::isfinite(*d)) doc[key] = *d;
    // A non-finite float has no JSON form; it would read back as the default anyway.
  }
  // The replace handler swaps invalid UTF-8 for the replacement character; the default handler
  // would throw out of save().
  std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

  std::error_code ec;
  fs::path folder = file_.parent_path();
  if (!folder.empty()) fs::create_directories(folder, ec);
  if (ec) {
    log::warning("Prefs: cannot create folder {0}: {1}", folder.string(), ec.message());
    return false;
  }
  fs::path tmp = file_;
  // Staying in the same folder keeps the rename within one file system, and the process id keeps
  // two running copies from writing the same temporary file.
  tmp += ".tmp" + std::to_string(::getpid());
  std::string why;
  if (!writeDurably(tmp, text, why)) {
    log::warning("Prefs: cannot write {0}: {1}", tmp.string(), why);
    fs::remove(tmp, ec);
    return false;
  }
  fs::rename(tmp, file_, ec);
  if (ec) {
    log::warning("Prefs: cannot replace {0}: {1}", file_.string(), ec.message());
    std::error_code ignored;
    fs::remove(tmp, ignored);
    return false;
  }
  syncFolder(folder);
  return true;
}

bool Prefs::load() {
  if (inMemory()) return true;
  // Cleared before the file is examined, so the failure returns below all leave an empty store
  // rather than stale values.
  values_.clear();
  std::error_code ec;
  auto status = fs::status(file_, ec);
  if (!fs::exists(status)) return true;   // first run
  if (!fs::is_regular_file(status)) {
    log::warning("Prefs: {0} is not a file; starting empty", file_.string());
    return false;
  }
  std::ifstream in(file_, std::ios::binary);
  std::ostringstream buf;
  buf << in.rdbuf();
  if (!in && !in.eof()) {
    log::warning("Prefs: cannot read {0}; starting empty", file_.string());
    return false;
  }
  // The false argument turns off exceptions; bad syntax, including an empty file, comes back as a
  // discarded value.
  nlohmann::json doc = nlohmann::json::parse(buf.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    // Moving the file aside keeps its contents recoverable, since the next save() would otherwise
    // replace them.
    fs::path bad = file_;
    bad += ".bad";
    fs::rename(file_, bad, ec);   // replaces an older .bad
    if (ec) log::warning("Prefs: {0} is corrupt and could not be moved aside ({1}); starting empty", file_.string(), ec.message());
    else log::warning("Prefs: {0} is corrupt; moved to {1} and starting empty", file_.string(), bad.string());
    return false;
  }
  for (auto& [key, value] : doc.items()) {
    if (value.is_string()) values_.insert_or_assign(key, value.get<std::string>());
    else if (value.is_number_integer() && !value.is_number_unsigned()) values_.insert_or_assign(key, value.get<std::int64_t>());
    else if (value.is_number_unsigned()) {
      auto u = value.get<std::uint64_t>();
      // The parser classes non-negative integers as unsigned, so a plain 5 arrives here. Values
      // above INT64_MAX have no place in the variant and are dropped.
      if (u <= static_cast<std::uint64_t>(INT64_MAX)) values_.insert_or_assign(key, static_cast<std::int64_t>(u));
    } else if (value.is_number_float()) values_.insert_or_assign(key, value.get<double>());
    // Other kinds (true, null, lists) were never written by us: skipped, so reads give the default.
  }
  return true;
}

fs::path defaultPrefsFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored, as if it were unset.
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "holdout";
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    // Without HOME, the user database supplies the home folder; failing that too, the path is
    // relative to the working directory.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) home = pw->pw_dir;
  }
  if (!home || !*home) return fs::path(".config") / "holdout";
  return fs::path(home) / ".config" / "holdout";
}

namespace {
std::unique_ptr<Prefs>& globalPrefs() {
  static std::unique_ptr<Prefs> p;
  return p;
}
}  // namespace

Prefs& prefs() {
  auto& p = globalPrefs();
  if (!p) p = Prefs::memory();
  return *p;
}

// The previous store is destroyed without being saved, and references obtained earlier from
// prefs() become invalid.
void setPrefs(std::unique_ptr<Prefs> p) { globalPrefs() = p ? std::move(p) : Prefs::memory(); }

}  // namespace eng
