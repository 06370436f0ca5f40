#pragma once
// Names for the rows of a table test: each row's `situation` in camel case ("gun not owned" becomes
// "GunNotOwned"), so a failure names the row that broke.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace holdout::testing {

inline std::string camelName(const char* situation) {
  std::string name;
  bool start = true;
  for (const char* c = situation; *c; ++c) {
    const auto ch = static_cast<unsigned char>(*c);
    if (std::isalnum(ch)) name += static_cast<char>(start ? std::toupper(ch) : ch);
    start = !std::isalnum(ch);
  }
  return name;
}

template <class Row>
std::string situationName(const ::testing::TestParamInfo<Row>& row) {
  return camelName(row.param.situation);
}

}  // namespace holdout::testing
