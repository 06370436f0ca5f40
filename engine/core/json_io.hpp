#pragma once
// Records the game stores itself (the touch layout, small save data): one JSON object per record, keys
// in declaration order, floats written as "%.9g" whatever the locale, so that a float reads back exactly.
// The record describes its fields like any component: `static void describe(eng::Fields<R>&)`.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/core/fields.hpp"
#include "engine/core/load_report.hpp"

namespace eng::json {

template <class R>
std::string write(const R& record, int indent = -1) {
  return detail::dumpJson(FieldSet::of<R>().write(&record), indent);
}

// Reads into `record`, which keeps its values where the text is missing or wrong. False when the text is
// not a JSON object or any field had an error (each problem is in the report).
template <class R>
bool read(R& record, std::string_view text, LoadReport& report) {
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    report.error("", "not valid JSON");
    return false;
  }
  if (!doc.is_object()) {
    report.error("", "expected a JSON object");
    return false;
  }
  const std::size_t before = report.errorCount();
  ReadContext ctx(report);
  const FieldSet& set = FieldSet::of<R>();
  set.read(&record, doc, ctx);
  set.validateRecord(&record, report);
  return report.errorCount() == before;
}

}  // namespace eng::json
