/*
 * Holds the process-wide quit flag and the helpers for the working folder, file names and web
 * addresses. openUrl() checks the address, then gives it to the recorder if one is set, or else
 * starts xdg-open and leaves a detached thread to wait for it.
 */
#include "engine/core/app.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/text.hpp"

extern char** environ;

namespace eng::app {

Event<> starting;
Event<> quitting;

namespace {
std::atomic<bool> quitFlag{false};

// Guards the function that recorder() returns; hold it for every access.
std::mutex recorderMutex;
std::function<void(std::string_view)>& recorder() {
  static std::function<void(std::string_view)> r;
  return r;
}

// Only s is lowered, so the prefix must already be lower case.
bool startsWithIgnoreCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && toLower(s.substr(0, prefix.size())) == prefix;
}
}  // namespace

std::string_view version() { return HOLDOUT_VERSION; }

std::filesystem::path workingDir() {
  std::error_code ec;
  auto p = std::filesystem::current_path(ec);
  return ec ? std::filesystem::path() : p;
}

void quit() { quitFlag = true; }
bool quitRequested() { return quitFlag; }
void resetQuit() { quitFlag = false; }

std::string safeFileName(std::string_view in) {
  std::string s = sanitizeName(in, 100);   // valid UTF-8, no control characters, trimmed
  for (char& c : s) {
    switch (c) {
      case '/': case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|': c = '_'; break;
      default: break;
    }
  }
  while (s.find("..") != std::string::npos) s = replaceAll(std::move(s), "..", "_");
  if (s.empty() || s == ".") return "_";
  return s;
}

bool openUrl(std::string_view url) {
  std::string_view rest;
  if (startsWithIgnoreCase(url, "https://")) rest = url.substr(8);
  else if (startsWithIgnoreCase(url, "http://")) rest = url.substr(7);
  bool clean = !rest.empty();
  for (char c : url) {
    // Unsigned, so that UTF-8 bytes from 0x80 up don't turn negative and fail the test below.
    auto b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b == 0x7F) clean = false;
  }
  if (!clean) {
    log::warning("openUrl: refused \"{0}\" (only http:// and https:// addresses open)", sanitizeName(url, 200));
    return false;
  }
  std::function<void(std::string_view)> record;
  {
    // Copied under the lock but called outside it, so a recorder may itself call
    // setOpenUrlRecorder() without deadlock.
    std::lock_guard lock(recorderMutex);
    record = recorder();
  }
  if (record) {
    record(url);
    return true;
  }
  std::string arg(url);
  std::vector<char*> argv{const_cast<char*>("xdg-open"), arg.data(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ);
  // posix_spawnp returns the error number rather than setting errno.
  if (rc != 0) {
    log::warning("openUrl: cannot start xdg-open: {0}", std::error_code(rc, std::generic_category()).message());
    return false;
  }
  // Reap the child off the main thread so no zombie is left, however long the browser hand-off takes.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  // True means xdg-open was started; its exit status is not looked at.
  return true;
}

void setOpenUrlRecorder(std::function<void(std::string_view)> r) {
  std::lock_guard lock(recorderMutex);
  recorder() = std::move(r);
}

}  // namespace eng::app
