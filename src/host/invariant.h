// TARVOSE_ASSERT(cond): an internal invariant, checked only when the project is configured with
// TARVOSE_ASSERTS (the sanitizer build); otherwise cond is not evaluated. It is the project's
// own switch, not NDEBUG, because the default build type defines NDEBUG. A failure prints the
// file, the line and the expression, then aborts.
#pragma once

#if TARVOSE_ASSERTS
#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void HOSTassertFailed(const char* file, int line, const char* expression) {
  std::fprintf(stderr, "%s:%d: assertion failed: %s\n", file, line, expression);
  std::fflush(stderr);
  std::abort();
}
#define TARVOSE_ASSERT(cond) ((cond) ? static_cast<void>(0) : HOSTassertFailed(__FILE__, __LINE__, #cond))
#else
#define TARVOSE_ASSERT(cond) static_cast<void>(sizeof(!(cond)))
#endif
