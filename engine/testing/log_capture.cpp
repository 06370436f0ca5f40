/*
 * Registers a log sink that copies each line into a vector, which the query methods then scan. The
 * sink captures this, so the destructor must remove it.
 */
#include "engine/testing/log_capture.hpp"

namespace eng::testing {

LogCapture::LogCapture() {
  sink_ = log::addSink([this](log::Level l, std::string_view t) { lines_.push_back({l, std::string(t)}); });
}

LogCapture::~LogCapture() { log::removeSink(sink_); }

bool LogCapture::contains(std::string_view text) const { return countContaining(text) > 0; }

bool LogCapture::contains(log::Level level, std::string_view text) const {
  for (auto& l : lines_)
    if (l.level == level && l.text.find(text) != std::string::npos) return true;
  return false;
}

std::size_t LogCapture::count(log::Level level) const {
  std::size_t n = 0;
  for (auto& l : lines_) n += l.level == level;
  return n;
}

// Counts lines, not occurrences: a line holding the text twice adds one. An empty text matches
// every line.
std::size_t LogCapture::countContaining(std::string_view text) const {
  std::size_t n = 0;
  for (auto& l : lines_) n += l.text.find(text) != std::string::npos;
  return n;
}

std::string LogCapture::dump() const {
  std::string s;
  for (auto& l : lines_) s += "[" + std::string(log::levelName(l.level)) + "] " + l.text + "\n";
  return s;
}

}  // namespace eng::testing
