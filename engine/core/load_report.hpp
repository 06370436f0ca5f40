#pragma once
// Every loader reports through a LoadReport: each problem names the file, the object id and the field path.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.hpp"

namespace eng {

struct LoadProblem {
  log::Level level = log::Level::Error;
  std::string file, object, field, message;
  std::string line() const;   // "file: object 'id', field 'a.b': message"
};

class LoadReport {
 public:
  explicit LoadReport(std::string file = {}) : file_(std::move(file)) {}
  const std::string& file() const { return file_; }
  void setFile(std::string f) { file_ = std::move(f); }
  const std::string& object() const { return object_; }
  void setObject(std::string id) { object_ = std::move(id); }

  // Field paths nest: push "components[2].fields", then the field key.
  void pushField(std::string_view segment);
  void popField();
  std::string fieldPath(std::string_view leaf = {}) const;

  void error(std::string_view field, std::string message);
  void warning(std::string_view field, std::string message);
  bool hasErrors() const;
  std::size_t errorCount() const;
  const std::vector<LoadProblem>& problems() const { return problems_; }
  void merge(const LoadReport& other);
  // Logs every problem not yet logged, one line each.
  void flushToLog();

 private:
  void add(log::Level level, std::string_view field, std::string message);
  std::string file_, object_;
  std::vector<std::string> fieldStack_;
  std::vector<LoadProblem> problems_;
  std::size_t logged_ = 0;
};

// "[i]", the field-path segment of a list element. Built by appends: g++ 12 warns falsely (-Wrestrict)
// on the concatenation.
inline std::string indexSegment(std::size_t i) {
  std::string s = "[";
  s += std::to_string(i);
  s += ']';
  return s;
}

// Pushes a field segment for the life of the scope.
class FieldScope {
 public:
  FieldScope(LoadReport& r, std::string_view seg) : r_(r) { r_.pushField(seg); }
  ~FieldScope() { r_.popField(); }
  FieldScope(const FieldScope&) = delete;
  FieldScope& operator=(const FieldScope&) = delete;

 private:
  LoadReport& r_;
};

}  // namespace eng
