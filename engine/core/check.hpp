#pragma once
// ENG_ASSERT stops the program on a broken invariant: a state that validated data cannot reach, so only
// a programmer error gets there. It is on in debug and sanitizer builds and compiles away in release.
// Data from files, the network or the player is validated where it enters and reported, never asserted.

namespace eng::detail {
[[noreturn]] void assertFailed(const char* condition, const char* message, const char* file, int line);
}

#if defined(HOLDOUT_ASSERTS) || !defined(NDEBUG)
#define ENG_ASSERTS_ON 1
#define ENG_ASSERT(condition, message) \
  ((condition) ? static_cast<void>(0) : ::eng::detail::assertFailed(#condition, message, __FILE__, __LINE__))
#else
#define ENG_ASSERTS_ON 0
#define ENG_ASSERT(condition, message) static_cast<void>(sizeof(!(condition)))
#endif
