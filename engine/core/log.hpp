#pragma once
// The engine log: levels, sinks that tests can read, and once-only warnings.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/text.hpp"

namespace eng::log {

enum class Level { Debug = 0, Info = 1, Warning = 2, Error = 3 };
std::string_view levelName(Level);

using Sink = std::function<void(Level, std::string_view)>;
int addSink(Sink);                 // returns an id for removeSink
void removeSink(int id);
void setConsoleLevel(Level);       // lines below this level are not printed to stderr (default Info)
Level consoleLevel();
void setConsoleEnabled(bool);      // the runner silences it with --quiet; sinks still receive every line

void write(Level, std::string_view message);
void resetOnce();                  // forgets warnOnce keys (a new run or test world)
bool firstTime(std::string_view key);   // true the first time a key is seen since resetOnce

template <class... A> void debug(std::string_view p, const A&... a) { write(Level::Debug, eng::format(p, a...)); }
template <class... A> void info(std::string_view p, const A&... a) { write(Level::Info, eng::format(p, a...)); }
template <class... A> void warning(std::string_view p, const A&... a) { write(Level::Warning, eng::format(p, a...)); }
template <class... A> void error(std::string_view p, const A&... a) { write(Level::Error, eng::format(p, a...)); }
template <class... A> void warnOnce(std::string_view key, std::string_view p, const A&... a) {
  if (firstTime(key)) write(Level::Warning, eng::format(p, a...));
}

}  // namespace eng::log
