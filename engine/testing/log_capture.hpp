#pragma once
// Collects log lines with their level while it lives, for assertions.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.hpp"

namespace eng::testing {

class LogCapture {
 public:
  struct Line {
    log::Level level;
    std::string text;
  };
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<Line>& lines() const { return lines_; }
  bool contains(std::string_view text) const;                       // any level
  bool contains(log::Level level, std::string_view text) const;
  std::size_t count(log::Level level) const;
  std::size_t countContaining(std::string_view text) const;
  std::string dump() const;   // every line, for failure messages
  void clear() { lines_.clear(); }

 private:
  int sink_;
  std::vector<Line> lines_;
};

}  // namespace eng::testing
