/*
 * Collects load problems in order, stamping each with the file, object and field path in force
 * when it is added. Callers therefore set that context first and report second.
 */
#include "engine/core/load_report.hpp"

namespace eng {

std::string LoadProblem::line() const {
  std::string s = file.empty() ? std::string("<memory>") : file;
  std::string where;
  if (!object.empty()) where += "object '" + object + "'";
  if (!field.empty()) where += std::string(where.empty() ? "" : ", ") + "field '" + field + "'";
  s += where.empty() ? ": " : ": " + where + ": ";
  s += message;
  return s;
}

void LoadReport::pushField(std::string_view segment) { fieldStack_.emplace_back(segment); }
void LoadReport::popField() {
  if (!fieldStack_.empty()) fieldStack_.pop_back();
}

std::string LoadReport::fieldPath(std::string_view leaf) const {
  std::string p;
  for (auto& s : fieldStack_) {
    // An index segment joins without a dot: "components", "[2]" and "fields" give
    // "components[2].fields".
    if (!p.empty() && !s.empty() && s[0] != '[') p += '.';
    p += s;
  }
  if (!leaf.empty()) {
    if (!p.empty() && leaf[0] != '[') p += '.';
    p += leaf;
  }
  return p;
}

void LoadReport::add(log::Level level, std::string_view field, std::string message) {
  problems_.push_back({level, file_, object_, fieldPath(field), std::move(message)});
}

void LoadReport::error(std::string_view field, std::string message) { add(log::Level::Error, field, std::move(message)); }
void LoadReport::warning(std::string_view field, std::string message) {
  add(log::Level::Warning, field, std::move(message));
}

bool LoadReport::hasErrors() const { return errorCount() > 0; }

std::size_t LoadReport::errorCount() const {
  std::size_t n = 0;
  for (auto& p : problems_) n += p.level == log::Level::Error;
  return n;
}

void LoadReport::merge(const LoadReport& other) {
  // The copies keep their own file, object and field path, and count as not yet logged here even
  // if the other report has already flushed them.
  problems_.insert(problems_.end(), other.problems_.begin(), other.problems_.end());
}

void LoadReport::flushToLog() {
  // logged_ persists between calls, so a repeated flush writes only the problems added since the
  // last one.
  for (; logged_ < problems_.size(); ++logged_) log::write(problems_[logged_].level, problems_[logged_].line());
}

}  // namespace eng
