/*
 * Sends a message to stderr if the console is on and the level is high enough, then to the
 * registered sinks whatever the level. The state is shared by the whole process, and its mutex
 * guards the sink list and the set of once-only keys.
 */
#include "engine/core/log.hpp"

#include <cstdio>
#include <mutex>
#include <set>
#include <vector>

namespace eng::log {
namespace {
struct State {
  std::mutex mutex;
  std::vector<std::pair<int, Sink>> sinks;
  int nextId = 1;
  Level console = Level::Info;
  bool consoleOn = true;
  std::set<std::string, std::less<>> once;
};
State& state() {
  static State s;
  return s;
}
}  // namespace

std::string_view levelName(Level l) {
  switch (l) {
    case Level::Debug: return "debug";
    case Level::Info: return "info";
    case Level::Warning: return "warning";
    case Level::Error: return "error";
  }
  return "?";
}

int addSink(Sink s) {
  auto& st = state();
  std::lock_guard lock(st.mutex);
  st.sinks.emplace_back(st.nextId, std::move(s));
  // Ids count up from 1 and are not handed out again after a removal, so a stale id given to
  // removeSink matches nothing.
  return st.nextId++;
}

void removeSink(int id) {
  auto& st = state();
  std::lock_guard lock(st.mutex);
  std::erase_if(st.sinks, [id](const auto& p) { return p.first == id; });
}

void setConsoleLevel(Level l) { state().console = l; }
Level consoleLevel() { return state().console; }
void setConsoleEnabled(bool on) { state().consoleOn = on; }

void write(Level level, std::string_view message) {
  auto& st = state();
  std::vector<Sink> sinks;
  {
    std::lock_guard lock(st.mutex);
    if (st.consoleOn && level >= st.console) {
      std::string line = std::string("[") + std::string(levelName(level)) + "] " + std::string(message) + "\n";
      std::fwrite(line.data(), 1, line.size(), stderr);
    }
    sinks.reserve(st.sinks.size());
    // Working from copies means a sink removed during this write still gets the message, while one
    // added during it starts with the next.
    for (auto& [id, s] : st.sinks) sinks.push_back(s);
  }
  // Sinks run outside the lock so a sink may log or remove itself.
  for (auto& s : sinks) s(level, message);
}

void resetOnce() {
  auto& st = state();
  std::lock_guard lock(st.mutex);
  st.once.clear();
}

bool firstTime(std::string_view key) {
  auto& st = state();
  std::lock_guard lock(st.mutex);
  // The insertion succeeds only for a new key, so repeats return false until resetOnce empties the
  // set.
  return st.once.emplace(key).second;
}

}  // namespace eng::log
