/*
 * Prints the failed condition with its place and message to stderr, flushes it and aborts the
 * process.
 */
#include "engine/core/check.hpp"

#include <cstdio>
#include <cstdlib>

namespace eng::detail {

void assertFailed(const char* condition, const char* message, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, condition, message);
  std::fflush(stderr);
  std::abort();
}

}  // namespace eng::detail
